// The cost of the replay screen at four times the speed: every shown frame plays four recorded
// frames through update_game and shows the last one's picture. A scripted player
// (tests/game/scripted_player.h) plays a whole game from the level set-up, recorded as the game
// records it; the game is then watched from its start to its end at that speed, on the headless
// backend (CPU time; draw calls not recorded) and through OpenGL when a display is there (wall
// time of whole frames, the flip not waiting for the refresh), each against the 13.3 ms frame
// budget of 75 Hz.
//   watch_bench [headless]   (by default both, each in a process of its own)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "game/play_state.h"
#include "game/world.h"
#include "kit/headless.h"
#include "own_process.h"
#include "kit/kit.h"
#include "kit/stream.h"
#include "replay/replay_file.h"
#include "replay/playback.h"
#include "replay/recorder.h"
#include "scripted_player.h"
#include "shell/startup.h"
#include "shell/timer.h"
#include "shell/watch_screen.h"

namespace {

using namespace quorvane;
namespace hl = kit::headless;
constexpr double frame_budget_ms = 1000.0 / 75.0;

double cpu_ms() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// A game of several levels, played from a new game to its end as the main loop plays it.
Replay record_game() {
    set_game_seed_source([] { return 2027; });
    world() = World{};  // the start-up's ship goes too
    play() = PlayState{};
    new_ship();
    play().ship->weapon_class = 4;
    reset_play_state();
    begin_game();
    setup_level(1);
    hl::on_flip([](int) { hl::tap_key(kit::vk::escape); });  // leaves the game-over screen
    testing::ScriptedPlayer player(testing::Style::aiming, false);
    for (int frame = 1; !finished_replay(); ++frame) {
        player.before_frame(frame);
        kit::clear_screen();
        update_game();
        end_frame_slot();
    }
    player.release_all();
    hl::on_flip({});
    return *finished_replay();
}

void watch_fast(const Replay& replay, const char* backend, bool opengl) {
    ReplayPlayback playback(replay, true);
    int shown = 0;
    const double cpu = cpu_ms();
    const auto wall = std::chrono::steady_clock::now();
    while (playback.status() == ReplayPlayback::Status::playing) {
        play_shown_frame(playback, fast_watch_speed);
        kit::flip_frame();
        ++shown;
    }
    const double wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
    const double spent = opengl ? wall_ms : cpu_ms() - cpu;
    const double per_frame = spent / shown;
    std::printf("%s: %llu recorded frames (%.1f minutes) shown in %d frames at x%d; %.3f ms per shown frame (%s), "
                "%.0f %% of the %.1f ms budget; the game ended %s\n",
                backend, static_cast<unsigned long long>(replay.frame_count()), replay.frame_count() / 75.0 / 60.0,
                shown, fast_watch_speed, per_frame, opengl ? "wall" : "CPU", 100 * per_frame / frame_budget_ms,
                frame_budget_ms, playback.status() == ReplayPlayback::Status::ended ? "as recorded" : "otherwise");
}

// Records the game and watches it headless; the replay goes to `replay_file` for the OpenGL run
// (where no scripted key can end the game-over screen that ends the recording).
void headless_run(const std::string& replay_file) {
    hl::init_headless_platform();
    hl::set_recording(false);
    run_startup();
    const Replay replay = record_game();
    kit::replace_file(replay_file, encode_replay(replay));
    watch_fast(replay, "headless", false);
}

void opengl_run(const std::string& replay_file) {
    const auto bytes = kit::read_file_head(replay_file, max_replay_bytes);
    const auto decoded = bytes ? decode_replay(*bytes) : DecodedReplay{};
    if (!decoded.replay) {
        std::puts("opengl: no recorded game to watch");
        return;
    }
    if (!std::getenv("DISPLAY")) {
        std::puts("opengl: no display, skipped (run under xvfb-run for it)");
        return;
    }
    kit::init_platform();
    run_startup();
    kit::set_swap_interval(0);
    watch_fast(*decoded.replay, "OpenGL", true);
    kit::shutdown_platform();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    char replay_file[] = "/tmp/watch_bench_XXXXXX";
    const int fd = mkstemp(replay_file);
    if (fd < 0) return 1;
    close(fd);
    quorvane::bench::in_own_process([&] { headless_run(replay_file); });
    if (only != "headless") quorvane::bench::in_own_process([&] { opengl_run(replay_file); });
    unlink(replay_file);
}
