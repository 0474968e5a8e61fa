// The real quorvane program under the test display, driven like a player with the mouse and the
// keys: through the loading bar and the intro to the menu; the high-score window and the credits
// box opened and closed; a new game with thrust and fire (screenshots show play and the ship
// moving); Esc to the menu and back; "Exit", with exit code 0 and the score file written.
#include <gtest/gtest.h>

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
// the game shows it: scaled to fit, centred between black bars.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    // The display position of a game pixel.
    std::pair<int, int> on_display(int game_x, int game_y) const {
        const double scale = std::min(width / 800.0, height / 600.0);
        const int ox = (width - static_cast<int>(800 * scale)) / 2;
        const int oy = (height - static_cast<int>(600 * scale)) / 2;
        return {std::clamp(ox + static_cast<int>(game_x * scale), 0, width - 1),
                std::clamp(oy + static_cast<int>(game_y * scale), 0, height - 1)};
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
    // Pixels of a game-coordinate box that are clearly yellow.
    int yellow_pixels(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const auto [dx, dy] = on_display(x, y);
                const unsigned char* p = &rgb[(static_cast<std::size_t>(dy) * width + dx) * 3];
                n += p[0] > 180 && p[1] > 180 && p[2] < 90;
            }
        }
        return n;
    }
    // Pixels of a game-coordinate box at least this bright.
    int bright_pixels(int x0, int y0, int x1, int y1, int at_least) const {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) n += brightness(x, y) >= at_least;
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
// after, once the ship has left (the slowly turning backgrounds change far less).
struct Point {
    int x, y;
};
std::vector<Point> ship_pixels(const Screenshot& before, const Screenshot& after) {
    std::vector<Point> pixels;
    for (int y = 300 - 28; y <= 300 + 28; ++y) {
        for (int x = 400 - 33; x <= 400 + 33; ++x) {
            if (std::abs(before.brightness(x, y) - after.brightness(x, y)) > 40) pixels.push_back({x, y});
        }
    }
    return pixels;
}

// How far the ship's pixels of before are from the picture after, moved up by -dy (wrapping).
double mismatch(const Screenshot& before, const Screenshot& after, const std::vector<Point>& ship, int dy) {
    double sum = 0;
    for (const Point& p : ship) {
        const int y = ((p.y + dy) % 600 + 600) % 600;
        sum += std::abs(before.brightness(p.x, p.y) - after.brightness(p.x, y));
    }
    return sum / static_cast<double>(ship.size());
}

// Ends the program when the test stops early, so that no game outlives its display.
struct ChildGuard {
    pid_t pid = 0;
    ~ChildGuard() {
        if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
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

TEST(EndToEnd, MenuWindowsPlayPauseAndExit) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (the test run provides Xvfb)";
    const int credits_ok = credits_ok_y();
    const fs::path dir = fs::temp_directory_path() / ("quorvane_e2e_" + std::to_string(getpid()));
    fs::create_directories(dir);
    ASSERT_EQ(chdir(dir.c_str()), 0);  // the game runs in the directory it is started from

    setenv("QUORVANE_SCORE_SERVER", "127.0.0.1:1", 1);  // no score server answers
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(QUORVANE_EXECUTABLE), nullptr};
    ASSERT_EQ(posix_spawn(&pid, QUORVANE_EXECUTABLE, nullptr, nullptr, argv, environ), 0);
    ChildGuard guard{pid};

    // Loading bar and intro (the bottom rows show the bar; then the intro picture fades in and
    // out). The menu is there once its stars fill the corner the intro leaves black and the logo
    // and the buttons are drawn.
    Screenshot menu;
    const auto menu_is_shown = [&](const Screenshot& shot) {
        return !shot.rgb.empty() && shot.bright_pixels(0, 45, 45, 190, 60) > 0 &&
               shot.bright_pixels(80, 60, 720, 290, 200) > 500 && shot.bright_pixels(320, 321, 480, 461, 150) > 100 &&
               shot.bright_pixels(600, 7, 760, 37, 120) == 0;  // no lives icons: not play
    };
    ASSERT_TRUE(wait_for(90s, [&] {
        menu = take_screenshot(dir, "menu");
        return menu_is_shown(menu);
    })) << "no menu within 90 s";

    // Clicks rest on the spot and hold the button long enough for the game to see the press and
    // the release in frames of their own (software drawing makes frames slow). Gadgets on the
    // desktop sit below its client origin, y 21: "New Game" spans y 321 to 344.
    const auto click = [&](int game_x, int game_y) {
        const auto [x, y] = menu.on_display(game_x, game_y);
        xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
        std::this_thread::sleep_for(500ms);
        xdotool("mousedown 1");
        std::this_thread::sleep_for(500ms);
        xdotool("mouseup 1");
    };
    const auto shows = [&](const char* name, const std::function<bool(const Screenshot&)>& seen) {
        return wait_for(20s, [&] { return seen(take_screenshot(dir, name)); });
    };
    // The high-score window's yellow headers.
    const auto headers = [](const Screenshot& shot) { return shot.yellow_pixels(160, 95, 640, 115); };
    // The credits box covers the middle of the menu (the turning backgrounds alone change a few
    // hundred of these pixels between two screenshots, the box thousands).
    const auto box_over_menu = [&](const Screenshot& shot) { return shot.changed_pixels(menu, 250, 250, 550, 340) > 2500; };
    const auto box_gone = [&](const Screenshot& shot) {
        return menu_is_shown(shot) && shot.changed_pixels(menu, 250, 250, 550, 340) < 800;
    };

    click(400, 362);  // "High Scores"
    ASSERT_TRUE(shows("scores", [&](const Screenshot& s) { return headers(s) > 50; })) << "no high-score window";
    click(202, 507);  // its "Ok"
    ASSERT_TRUE(shows("scores_closed", [&](const Screenshot& s) { return headers(s) == 0; }));

    click(400, 422);  // "Credits"
    ASSERT_TRUE(shows("credits", box_over_menu)) << "no credits box";
    click(400, credits_ok);
    ASSERT_TRUE(shows("credits_closed", box_gone)) << "the credits box did not close";

    click(400, 332);  // "New Game"
    Screenshot play;
    // The HUD's lives icons at the top right show that play is drawn.
    ASSERT_TRUE(wait_for(20s, [&] {
        play = take_screenshot(dir, "play");
        return play.bright_pixels(600, 7, 760, 37, 120) > 50;
    }));
    // A fresh trigger press that fires makes the ship solid (a held key is read on the next frame).
    xdotool("keydown space");
    std::this_thread::sleep_for(500ms);
    xdotool("keyup space");
    std::this_thread::sleep_for(2000ms);
    const Screenshot before = take_screenshot(dir, "before");

    // Thrust builds up slowly (0.06 pixels per frame each frame) and software drawing is slow.
    xdotool("keydown Up");
    xdotool("keydown space");
    std::this_thread::sleep_for(1500ms);
    xdotool("keyup Up");
    xdotool("keyup space");
    std::this_thread::sleep_for(300ms);
    const Screenshot after = take_screenshot(dir, "after");

    // The ship has left the centre, and its picture is found again further up its column (or
    // wrapped round to the bottom): a far better match there than the column's typical one.
    const auto ship = ship_pixels(before, after);
    ASSERT_GT(ship.size(), 50u) << "no ship at the centre before thrusting";
    std::vector<double> column;
    double best = std::numeric_limits<double>::max();
    int best_dy = 0;
    for (int dy = -598; dy <= -8; dy += 2) {
        column.push_back(mismatch(before, after, ship, dy));
        if (column.back() < best) {
            best = column.back();
            best_dy = dy;
        }
    }
    std::nth_element(column.begin(), column.begin() + column.size() / 2, column.end());
    const double typical = column[column.size() / 2];
    EXPECT_LT(best, typical * 0.5) << "best match " << best << " at dy " << best_dy << ", typical " << typical;

    // Esc to the menu, Esc to resume, Esc to the menu again.
    const auto in_play = [](const Screenshot& s) { return s.bright_pixels(600, 7, 760, 37, 120) > 50; };
    xdotool("key Escape");
    ASSERT_TRUE(shows("paused", menu_is_shown)) << "Esc did not bring the menu";
    xdotool("key Escape");
    ASSERT_TRUE(shows("resumed", in_play)) << "Esc did not resume play";
    xdotool("key Escape");
    ASSERT_TRUE(shows("paused_again", menu_is_shown));

    click(400, 452);  // "Exit"
    int status = 0;
    ASSERT_TRUE(wait_for(20s, [&] { return waitpid(pid, &status, WNOHANG) == pid; })) << "Exit did not end the game";
    guard.pid = 0;
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The score file: five placeholder records (score 0, fifteen dashes XOR 15, CR LF, level 0).
    std::string placeholder(4, '\0');
    placeholder += std::string(15, '"') + "\r\n" + std::string(4, '\0');
    std::string expected;
    for (int i = 0; i < 5; ++i) expected += placeholder;
    std::ifstream file(dir / "Quorvane.sco", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), expected);
    if (HasFailure()) {
        std::printf("screenshots kept in %s\n", dir.c_str());
    } else {
        fs::remove_all(dir);
    }
}

}  // namespace
