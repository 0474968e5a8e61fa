// The real quorvane program, each run on a display server of its own, driven like a player with
// the mouse and the keys: through the loading bar and the intro to the menu; the high-score window
// and the credits box opened and closed; the display switched to a window and back to full screen
// in the Options window; a new game with thrust and fire (screenshots show play
// and the ship moving); Esc to the menu and back; "Exit", with exit code 0 and the score file
// written to the data folder, not the working directory. Then an option changed in the Options
// window and found again after a restart, the game as its Debian package installs it, and the
// game ending when its display goes away.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "frontend/main_menu.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "orbel/text_helpers.h"
#include "orbel/toolkit.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A screenshot of the whole display, with the game's 800 x 600 back buffer mapped into it the way
// the game shows it: full screen scaled to fit, centred between black bars; in a window unscaled,
// the window in the middle of the display.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool windowed = false;

    double scale() const { return windowed ? 1.0 : std::min(width / 800.0, height / 600.0); }
    int picture_width() const { return static_cast<int>(800 * scale()); }
    int picture_height() const { return static_cast<int>(600 * scale()); }
    // The display position of a game pixel.
    std::pair<int, int> on_display(int game_x, int game_y) const {
        const int ox = (width - picture_width()) / 2, oy = (height - picture_height()) / 2;
        return {std::clamp(ox + static_cast<int>(game_x * scale()), 0, width - 1),
                std::clamp(oy + static_cast<int>(game_y * scale()), 0, height - 1)};
    }
    int brightness(int game_x, int game_y) const {
        const auto [x, y] = on_display(game_x, game_y);
        const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return (p[0] + p[1] + p[2]) / 3;
    }
    // Pixels of a game-coordinate box whose brightness differs clearly from another screenshot's.
    int changed_pixels(const Screenshot& other, int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) n += std::abs(brightness(x, y) - other.brightness(x, y)) > 60;
        }
        return n;
    }
    // Pixels of a game-coordinate box whose colour passes a test.
    int pixels_where(int x0, int y0, int x1, int y1, const std::function<bool(const unsigned char*)>& test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const auto [dx, dy] = on_display(x, y);
                n += test(&rgb[(static_cast<std::size_t>(dy) * width + dx) * 3]);
            }
        }
        return n;
    }
    int yellow_pixels(int x0, int y0, int x1, int y1) const {
        return pixels_where(x0, y0, x1, y1,
                            [](const unsigned char* p) { return p[0] > 180 && p[1] > 180 && p[2] < 90; });
    }
    // The skin's check marks are orange.
    int orange_pixels(int x0, int y0, int x1, int y1) const {
        return pixels_where(x0, y0, x1, y1,
                            [](const unsigned char* p) { return p[0] > 180 && p[1] > 70 && p[1] < 170 && p[2] < 80; });
    }
    // Pixels of a game-coordinate box at least this bright.
    int bright_pixels(int x0, int y0, int x1, int y1, int at_least) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) n += brightness(x, y) >= at_least;
        }
        return n;
    }
    // Display pixels outside the game's picture that are not black.
    int lit_pixels_beside_the_picture() const {
        const auto [x0, y0] = on_display(0, 0);
        const int x1 = x0 + picture_width(), y1 = y0 + picture_height();
        int n = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
                n += (x < x0 || x >= x1 || y < y0 || y >= y1) && p[0] + p[1] + p[2] > 30;
            }
        }
        return n;
    }
};

Screenshot take_screenshot(const fs::path& dir, const std::string& name) {
    const fs::path file = dir / (name + ".ppm");
    Screenshot shot;
    if (std::system(("import -window root -depth 8 " + file.string()).c_str()) != 0) return shot;
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int max_value = 0;
    in >> magic >> shot.width >> shot.height >> max_value;
    in.get();
    if (magic != "P6" || max_value != 255) return Screenshot{};
    shot.rgb.resize(static_cast<std::size_t>(shot.width) * shot.height * 3);
    in.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size()));
    return shot;
}

// What a shell command prints, for failure messages.
std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

void xdotool(const std::string& args) { ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args; }

bool wait_for(std::chrono::seconds limit, const std::function<bool()>& ready) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (ready()) return true;
        std::this_thread::sleep_for(500ms);
    }
    return false;
}

// The ship's pixels around the centre: where the picture before differs strongly from the one
// now, once the ship has left (the slowly turning backgrounds change far less).
struct Point {
    int x, y;
};
constexpr int ship_half_width = 33, ship_half_height = 28;
std::vector<Point> ship_pixels(const Screenshot& before, const Screenshot& now) {
    std::vector<Point> pixels;
    for (int y = 300 - ship_half_height; y <= 300 + ship_half_height; ++y) {
        for (int x = 400 - ship_half_width; x <= 400 + ship_half_width; ++x) {
            if (std::abs(before.brightness(x, y) - now.brightness(x, y)) > 40) pixels.push_back({x, y});
        }
    }
    return pixels;
}

// How far the ship's pixels of before are from the picture now, moved by dy (wrapping).
double mismatch(const Screenshot& before, const Screenshot& now, const std::vector<Point>& ship, int dy) {
    double sum = 0;
    for (const Point& p : ship) {
        const int y = ((p.y + dy) % 600 + 600) % 600;
        sum += std::abs(before.brightness(p.x, p.y) - now.brightness(p.x, y));
    }
    return sum / static_cast<double>(ship.size());
}

// The ship flies straight up its column (it points up and only thrusts). It is found when it has
// left the centre and one place of its column, clear of the 40-pixel HUD bands, matches its picture
// far better than the column does typically.
struct ShipMatch {
    double best = 0, typical = 0;
    int dy = 0;
    bool clear = false;
};
ShipMatch find_ship_away_from_centre(const Screenshot& before, const Screenshot& now) {
    ShipMatch match;
    if (now.rgb.empty()) return match;
    const auto ship = ship_pixels(before, now);
    if (ship.size() <= 50) return match;  // still at the centre
    std::vector<double> column;
    match.best = std::numeric_limits<double>::max();
    for (int dy = -598; dy <= 598; dy += 2) {
        const double m = mismatch(before, now, ship, dy);
        column.push_back(m);
        const int centre_y = ((300 + dy) % 600 + 600) % 600;
        const bool off_centre = std::abs(centre_y - 300) > 2 * ship_half_height;
        const bool clear_of_bands = centre_y - ship_half_height >= 40 && centre_y + ship_half_height < 560;
        if (off_centre && clear_of_bands && m < match.best) {
            match.best = m;
            match.dy = dy;
        }
    }
    std::nth_element(column.begin(), column.begin() + column.size() / 2, column.end());
    match.typical = column[column.size() / 2];
    match.clear = match.best < match.typical * 0.5;
    return match;
}

// Ends the program when the test stops early, so that no game outlives its display.
struct ChildGuard {
    pid_t pid = 0;
    ~ChildGuard() {
        if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
    }
    // Whether the child still runs, or how it ended (without reaping it), for failure messages.
    std::string state() const {
        siginfo_t info{};
        if (pid <= 0 || waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
            return "cannot be asked";
        if (info.si_pid == 0) return "still runs";
        return info.si_code == CLD_EXITED ? "exited with " + std::to_string(info.si_status)
                                          : "ended by signal " + std::to_string(info.si_status);
    }
};

// Where the credits box puts its "Ok": the box is centred on the screen and sized by its text,
// measured here with the toolkit's own fonts.
int credits_ok_y() {
    kit::headless::init_headless_platform();
    kit::register_embedded_assets();
    kit::open_graphics(800, 600, 32, 75);
    orbel::gui_start(1, 0);
    const int h = orbel::text_block_height(quorvane::credits_text) + 100;
    orbel::gui_stop();
    return 300 - h / 2 + 21 + (h - 55) + 11;  // box top, title bar, button row, half a button
}

// Starts a display server of the test's own and answers its display name (":N"), or "" when none
// starts. It never resets: by default the server resets when its last client leaves, and drops any
// client still connecting at that moment, so a screenshot ending just as the game connects would
// leave the game without a display.
std::string start_own_display(ChildGuard& server) {
    int ready[2];
    if (pipe(ready) != 0) return "";
    const std::string fd = std::to_string(ready[1]);
    char* argv[] = {const_cast<char*>("Xvfb"), const_cast<char*>("-displayfd"), const_cast<char*>(fd.c_str()),
                    const_cast<char*>("-screen"), const_cast<char*>("0"), const_cast<char*>("1024x768x24"),
                    const_cast<char*>("-nolisten"), const_cast<char*>("tcp"), const_cast<char*>("-noreset"), nullptr};
    const int spawned = posix_spawnp(&server.pid, "Xvfb", nullptr, nullptr, argv, environ);
    close(ready[1]);
    std::string number;
    char c = 0;
    while (spawned == 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    return number.empty() ? "" : ":" + number;
}

// The menu is there once its stars fill the corner the intro leaves black and the logo and the
// buttons are drawn.
bool menu_is_shown(const Screenshot& shot) {
    return !shot.rgb.empty() && shot.bright_pixels(0, 45, 45, 190, 60) > 0 &&
           shot.bright_pixels(80, 60, 720, 290, 200) > 500 && shot.bright_pixels(320, 321, 480, 461, 150) > 100 &&
           shot.bright_pixels(600, 7, 760, 37, 120) == 0;  // no lives icons: not play
}

// One run of the real game on a display server of its own (so no other test's pointer or window
// gets in the way), started in the test's directory, where it keeps its files, with no score
// server answering.
struct GameRun {
    fs::path dir;
    std::string executable = QUORVANE_EXECUTABLE;
    ChildGuard server, guard;  // the game ends before its display server
    Screenshot menu;  // the first screenshot that showed the menu
    bool windowed = false;  // the game shows a window, not full screen

    // The game's data folder, where it keeps its score and settings files.
    fs::path data() const { return dir / "xdg" / "quorvane"; }

    // Starts the game and waits through the loading bar and the intro for the menu.
    void start_and_wait_for_menu() {
        const std::string display = start_own_display(server);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        setenv("DISPLAY", display.c_str(), 1);  // for the game, xdotool and the screenshots
        ASSERT_EQ(chdir(dir.c_str()), 0);
        setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);  // the game's files go to data()
        setenv("QUORVANE_SCORE_SERVER", "127.0.0.1:1", 1);
        char* argv[] = {executable.data(), nullptr};
        posix_spawn_file_actions_t output;  // the game's messages go to game.log in its folder
        posix_spawn_file_actions_init(&output);
        const std::string log = (dir / "game.log").string();
        posix_spawn_file_actions_addopen(&output, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&output, 1, 2);
        const int spawned = posix_spawn(&guard.pid, executable.c_str(), &output, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&output);
        ASSERT_EQ(spawned, 0);
        bool shown = false;
        wait_for(300s, [&] {  // or until the game ends without it
            menu = take_screenshot(dir, "menu");
            shown = menu_is_shown(menu);
            return shown || guard.state() != "still runs";
        });
        ASSERT_TRUE(shown) << "no menu; screenshots in " << dir << "; " << what_the_game_does();
    }

    // For a start that never shows the menu: whether the game still runs, its messages, the
    // display's windows and, while the game runs, where each of its threads is.
    std::string what_the_game_does() const {
        const std::string state = guard.state();
        std::string report = "the game " + state + "\n--- game.log:\n" + output_of("cat '" + (dir / "game.log").string() + "'") +
                             "--- windows of " + (getenv("DISPLAY") ? getenv("DISPLAY") : "") + " (its server " +
                             server.state() + "):\n" + output_of("xwininfo -root -tree");
        if (state == "still runs")
            report += "--- threads:\n" + output_of("gdb -p " + std::to_string(guard.pid) + " -batch -ex 'thread apply all bt'");
        return report;
    }

    // A held click rests on the spot and holds the button long enough for the game to see the
    // press and the release in frames of their own; a quick click (xdotool's click, a touchpad tap)
    // sends both at once, often between two frames.
    void point_at(int game_x, int game_y) {
        menu.windowed = windowed;
        const auto [x, y] = menu.on_display(game_x, game_y);
        xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
        std::this_thread::sleep_for(500ms);
    }
    void held_click(int game_x, int game_y) {
        point_at(game_x, game_y);
        xdotool("mousedown 1");
        std::this_thread::sleep_for(500ms);
        xdotool("mouseup 1");
    }
    void click(int game_x, int game_y) {
        point_at(game_x, game_y);
        xdotool("click 1");
    }
    // Waits up to a minute for a screenshot that shows what `seen` looks for.
    bool shows(const char* name, const std::function<bool(const Screenshot&)>& seen) const {
        return wait_for(60s, [&] {
            Screenshot shot = take_screenshot(dir, name);
            shot.windowed = windowed;
            return seen(shot);
        });
    }

    // Clicks the menu's "Exit" and expects the game to end with exit code 0.
    void exit_from_menu() {
        click(400, 452);
        int status = 0;
        ASSERT_TRUE(wait_for(60s, [&] { return waitpid(guard.pid, &status, WNOHANG) == guard.pid; }))
            << "Exit did not end the game";
        guard.pid = 0;
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
};

fs::path fresh_directory(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / (name + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The Options window, centred on the screen: its check boxes' marks, "Ok" and "Cancel".
int sound_mark(const Screenshot& shot) { return shot.orange_pixels(228, 199, 248, 219); }
int gamepad_mark(const Screenshot& shot) { return shot.orange_pixels(228, 341, 248, 361); }
constexpr int options_ok_x = 262, options_cancel_x = 537, options_buttons_y = 410;
// Its "Display" list: the button that opens it, and the two entries then shown below.
constexpr int display_list_x = 560, display_list_y = 279, full_screen_entry_y = 296, window_entry_y = 311;

// The whole picture at its place, with the Options window open over the menu: both of the window's
// check marks, the stars in the menu's top left corner, and nothing lit beside the picture.
bool options_over_the_menu(const Screenshot& shot) {
    return !shot.rgb.empty() && sound_mark(shot) > 10 && gamepad_mark(shot) > 10 &&
           shot.bright_pixels(0, 45, 45, 190, 60) > 0 && shot.lit_pixels_beside_the_picture() == 0;
}


TEST(EndToEnd, MenuWindowsPlayPauseAndExit) {
    const int credits_ok = credits_ok_y();
    GameRun game{fresh_directory("quorvane_e2e")};
    const fs::path& dir = game.dir;
    game.start_and_wait_for_menu();
    if (HasFatalFailure()) return;
    const Screenshot& menu = game.menu;
    // Gadgets on the desktop sit below its client origin, y 21: "New Game" spans y 321 to 344.
    // The high-score window's yellow headers.
    const auto headers = [](const Screenshot& shot) { return shot.yellow_pixels(160, 95, 640, 115); };
    // The credits box covers the middle of the menu (the turning backgrounds alone change a few
    // hundred of these pixels between two screenshots, the box thousands).
    const auto box_over_menu = [&](const Screenshot& shot) { return shot.changed_pixels(menu, 250, 250, 550, 340) > 2500; };
    const auto box_gone = [&](const Screenshot& shot) {
        return menu_is_shown(shot) && shot.changed_pixels(menu, 250, 250, 550, 340) < 800;
    };

    game.held_click(400, 362);  // "High Scores"
    ASSERT_TRUE(game.shows("scores", [&](const Screenshot& s) { return headers(s) > 50; })) << "no high-score window";
    game.click(202, 507);  // its "Ok"
    ASSERT_TRUE(game.shows("scores_closed", [&](const Screenshot& s) { return headers(s) == 0; }));

    game.click(400, 422);  // "Credits"
    ASSERT_TRUE(game.shows("credits", box_over_menu)) << "no credits box";
    game.click(400, credits_ok);
    ASSERT_TRUE(game.shows("credits_closed", box_gone)) << "the credits box did not close";

    // Options: the display switched to a window and back to full screen, each showing the whole
    // picture at its place; play follows at full screen.
    game.click(400, 392);  // "Options"
    ASSERT_TRUE(game.shows("options", options_over_the_menu)) << "no Options window";
    for (const bool windowed : {true, false}) {
        game.click(display_list_x, display_list_y);
        std::this_thread::sleep_for(1s);  // the list opens in the next frame
        game.click(400, windowed ? window_entry_y : full_screen_entry_y);
        game.windowed = windowed;
        ASSERT_TRUE(game.shows(windowed ? "windowed" : "full_screen_again", options_over_the_menu))
            << (windowed ? "the window" : "full screen") << " does not show the whole picture";
    }
    game.click(options_ok_x, options_buttons_y);
    ASSERT_TRUE(game.shows("options_closed", [](const Screenshot& s) { return gamepad_mark(s) == 0; }));

    game.click(400, 332);  // "New Game"
    Screenshot play;
    // The HUD's lives icons at the top right show that play is drawn.
    ASSERT_TRUE(wait_for(60s, [&] {
        play = take_screenshot(dir, "play");
        return play.bright_pixels(600, 7, 760, 37, 120) > 50;
    }));
    // A fresh trigger press that fires makes the ship solid (a held key is read on the next frame).
    xdotool("keydown space");
    std::this_thread::sleep_for(500ms);
    xdotool("keyup space");
    // The ship is solid and still once two screenshots a second apart agree at the centre (the
    // respawn effect's rings and flash change it from frame to frame).
    Screenshot before;
    ASSERT_TRUE(wait_for(60s, [&] {
        const Screenshot first = take_screenshot(dir, "settling");
        std::this_thread::sleep_for(1s);
        before = take_screenshot(dir, "before");
        return !first.rgb.empty() && !before.rgb.empty() && ship_pixels(first, before).size() < 20;
    })) << "the ship never settled at the centre";

    // Thrust (and fire) until the ship's picture is seen again away from the centre, clear of the
    // HUD bands; the screenshots are taken while it flies, however fast this machine draws.
    xdotool("keydown Up");
    xdotool("keydown space");
    ShipMatch found;
    const bool flew = wait_for(60s, [&] {
        found = find_ship_away_from_centre(before, take_screenshot(dir, "flying"));
        return found.clear;
    });
    xdotool("keyup Up");
    xdotool("keyup space");
    EXPECT_TRUE(flew) << "the ship was not seen away from the centre; last best match " << found.best << " at dy "
                      << found.dy << ", typical " << found.typical;

    // Esc to the menu, Esc to resume, Esc to the menu again.
    const auto in_play = [](const Screenshot& s) { return s.bright_pixels(600, 7, 760, 37, 120) > 50; };
    xdotool("key Escape");
    ASSERT_TRUE(game.shows("paused", menu_is_shown)) << "Esc did not bring the menu";
    xdotool("key Escape");
    ASSERT_TRUE(game.shows("resumed", in_play)) << "Esc did not resume play";
    xdotool("key Escape");
    ASSERT_TRUE(game.shows("paused_again", menu_is_shown));

    game.exit_from_menu();

    // The score file: five placeholder records (score 0, fifteen dashes XOR 15, CR LF, level 0).
    std::string placeholder(4, '\0');
    placeholder += std::string(15, '"') + "\r\n" + std::string(4, '\0');
    std::string expected;
    for (int i = 0; i < 5; ++i) expected += placeholder;
    std::ifstream file(game.data() / "Quorvane.sco", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), expected);
    EXPECT_FALSE(fs::exists(dir / "Quorvane.sco")) << "the score file was written to the working directory";
    if (HasFailure()) {
        std::printf("screenshots kept in %s\n", dir.c_str());
    } else {
        fs::remove_all(dir);
    }
}

// A player's first look at a kept game: the top local row chosen in the high-score window, its
// game watched on the replay screen (the field moves, the bottom line says whose replay it is),
// Esc back to the window.
TEST(EndToEnd, TheTopLocalGameIsWatchedFromTheHighScoreWindow) {
    const fs::path dir = fresh_directory("quorvane_watch");
    GameRun game{dir};
    // A table whose best game (5 points on level 1) has its replay kept beside the score file.
    fs::create_directories(game.data() / "replays");
    fs::copy_file(QUORVANE_GOLDEN_REPLAY, game.data() / "replays" / "5-1.qrp");
    {
        std::ofstream table(game.data() / "Quorvane.sco", std::ios::binary);
        const auto record = [&](int score, const std::string& name, int level) {
            const char le_score[4] = {static_cast<char>(score), 0, 0, 0}, le_level[4] = {static_cast<char>(level), 0, 0, 0};
            table.write(le_score, 4);
            for (char c : name) table.put(static_cast<char>(c ^ static_cast<int>(name.size())));
            table << "\r\n";
            table.write(le_level, 4);
        };
        record(5, "ACE", 1);
        for (int i = 0; i < 4; ++i) record(0, "---------------", 0);
    }
    game.start_and_wait_for_menu();
    if (HasFatalFailure()) return;
    const auto headers = [](const Screenshot& shot) { return shot.yellow_pixels(160, 95, 640, 115); };
    const auto replay_line = [](const Screenshot& shot) { return shot.bright_pixels(450, 568, 790, 594, 200); };

    game.held_click(400, 362);  // "High Scores"
    ASSERT_TRUE(game.shows("scores", [&](const Screenshot& s) { return headers(s) > 50; })) << "no high-score window";
    game.click(200, 128);  // the top row's name
    game.click(287, 507);  // "Watch"
    Screenshot first;
    ASSERT_TRUE(wait_for(60s, [&] {
        first = take_screenshot(dir, "watching");
        return replay_line(first) > 30 && headers(first) == 0;
    })) << "no replay line";
    // The game goes on by itself: a later picture of the field differs.
    EXPECT_TRUE(wait_for(60s, [&] {
        return take_screenshot(dir, "watching_later").changed_pixels(first, 0, 45, 800, 555) > 300;
    })) << "the replayed field did not move";
    xdotool("key Escape");
    EXPECT_TRUE(game.shows("back_to_scores", [&](const Screenshot& s) { return headers(s) > 50 && replay_line(s) == 0; }))
        << "Esc did not bring the high-score window back";
    game.click(202, 507);  // its "Ok"
    ASSERT_TRUE(game.shows("scores_closed", [&](const Screenshot& s) { return headers(s) == 0; }));
    game.exit_from_menu();
    if (HasFailure()) {
        std::printf("screenshots kept in %s\n", dir.c_str());
    } else {
        fs::remove_all(dir);
    }
}

// "Sound" switched off in the Options window and confirmed with "Ok" is still off when the game
// starts again, read back from the settings file it wrote.
TEST(EndToEnd, OptionsChosenInTheWindowLastAcrossStarts) {
    const fs::path dir = fresh_directory("quorvane_options");
    const auto open_options = [](GameRun& game) {
        game.click(400, 392);  // "Options"
        return game.shows("options", [](const Screenshot& s) { return gamepad_mark(s) > 10; });
    };
    {
        GameRun game{dir};
        game.start_and_wait_for_menu();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(open_options(game)) << "no Options window";
        ASSERT_TRUE(game.shows("sound_on", [](const Screenshot& s) { return sound_mark(s) > 10; }))
            << "sound is not on at the first start";
        game.click(238, 209);  // the "Sound" box
        ASSERT_TRUE(game.shows("sound_off", [](const Screenshot& s) { return sound_mark(s) == 0; }));
        game.click(options_ok_x, options_buttons_y);
        ASSERT_TRUE(game.shows("options_closed", [](const Screenshot& s) { return gamepad_mark(s) == 0; }));
        game.exit_from_menu();
    }
    std::ifstream settings(dir / "xdg" / "quorvane" / "quorvane.cfg");
    const std::string written(std::istreambuf_iterator<char>(settings), {});
    EXPECT_NE(written.find("sound=0\r\n"), std::string::npos) << written;

    GameRun again{dir};
    again.start_and_wait_for_menu();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(open_options(again)) << "no Options window after the restart";
    Screenshot shown;
    ASSERT_TRUE(again.shows("options_again", [&](const Screenshot& s) {
        shown = s;
        return gamepad_mark(s) > 10;
    }));
    EXPECT_EQ(sound_mark(shown), 0) << "the Sound box is checked again after the restart";
    again.click(options_cancel_x, options_buttons_y);
    ASSERT_TRUE(again.shows("options_cancelled", [](const Screenshot& s) { return gamepad_mark(s) == 0; }));
    again.exit_from_menu();
    if (HasFailure()) {
        std::printf("screenshots kept in %s\n", dir.c_str());
    } else {
        fs::remove_all(dir);
    }
}

// The game as its Debian package installs it, unpacked into a folder of its own and started from
// another: everything it needs is inside it or on the system, and it keeps its files in the data
// folder.
TEST(EndToEnd, PackagedGameKeepsItsFilesInTheDataFolder) {
    const fs::path dir = fresh_directory("quorvane_packaged");
    fs::path package;
    std::error_code no_folder;
    for (const auto& entry : fs::directory_iterator(QUORVANE_DIST_DIR, no_folder))
        if (entry.path().filename().string().starts_with("quorvane_") && entry.path().extension() == ".deb")
            package = entry.path();
    ASSERT_FALSE(package.empty()) << "no quorvane package in " QUORVANE_DIST_DIR " (scripts/build-packages.sh makes it)";
    const fs::path root = dir / "root";
    ASSERT_EQ(std::system(("dpkg-deb -x '" + package.string() + "' '" + root.string() + "'").c_str()), 0);

    GameRun game{dir / "work"};
    fs::create_directories(game.dir);
    game.executable = (root / "usr/games/quorvane").string();
    game.start_and_wait_for_menu();
    if (HasFatalFailure()) return;
    game.exit_from_menu();
    EXPECT_TRUE(fs::is_regular_file(game.data() / "Quorvane.sco")) << "no score file in " << game.data();
    EXPECT_FALSE(fs::exists(game.dir / "Quorvane.sco")) << "the score file was written to the working directory";
    if (HasFailure()) {
        std::printf("screenshots kept in %s\n", dir.c_str());
    } else {
        fs::remove_all(dir);
    }
}

// The display server ends under a running game (a logout, a crash): the game must end promptly,
// not wait on the dead connection.
TEST(EndToEnd, TheGameEndsWhenItsDisplayGoesAway) {
    ChildGuard server;
    const std::string display = start_own_display(server);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    const fs::path dir = fs::temp_directory_path() / ("quorvane_display_" + std::to_string(getpid()));
    fs::create_directories(dir);
    ASSERT_EQ(chdir(dir.c_str()), 0);

    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    setenv("QUORVANE_SCORE_SERVER", "127.0.0.1:1", 1);
    const std::string display_var = "DISPLAY=" + display;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.push_back(*e);
    env.push_back(const_cast<char*>(display_var.c_str()));
    env.push_back(nullptr);
    ChildGuard game;
    char* argv[] = {const_cast<char*>(QUORVANE_EXECUTABLE), nullptr};
    ASSERT_EQ(posix_spawn(&game.pid, QUORVANE_EXECUTABLE, nullptr, nullptr, argv, env.data()), 0);

    // Once its window is there, the game is drawing on the display.
    const std::string find_window = "DISPLAY=" + display + " xdotool search --name Quorvane >/dev/null 2>&1";
    ASSERT_TRUE(wait_for(60s, [&] { return std::system(find_window.c_str()) == 0; })) << "no game window";
    std::this_thread::sleep_for(1s);

    ASSERT_EQ(kill(server.pid, SIGTERM), 0);
    waitpid(server.pid, nullptr, 0);
    server.pid = 0;
    // A game stuck on the dead connection never ends; one that noticed ends within moments, or
    // within a minute or two on a busy machine.
    int status = 0;
    EXPECT_TRUE(wait_for(120s, [&] { return waitpid(game.pid, &status, WNOHANG) == game.pid; }))
        << "the game still runs 120 s after its display ended";
    if (!HasFailure()) game.pid = 0;
    fs::remove_all(dir);
}

}  // namespace
