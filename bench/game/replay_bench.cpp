// Replay sizes and the cost of verifying them. A scripted player (tests/game/scripted_player.h)
// plays whole games headless, with the field set up as the verifier sets it up (no pictures, no
// drawing recorded); each game is recorded, then verified as quorvane-verify does. Printed per
// game: its length, the replay's bytes and bytes per minute of play, the verification time and
// the CPU time per minute of play; then a 10-minute game's size at the largest rate seen.
//   replay_bench [games]   (default 6)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "game/play_state.h"
#include "game/world.h"
#include "kit/graphics.h"
#include "kit/headless.h"
#include "replay/recorder.h"
#include "replay/verify.h"
#include "scripted_player.h"
#include "shell/timer.h"

namespace {

using namespace quorvane;
namespace hl = kit::headless;

double cpu_ms() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// One game from "New Game" to its end, as the main loop runs it.
Replay record_game(int seed, testing::Style style) {
    set_game_seed_source([seed] { return seed; });
    world() = World{};
    play() = PlayState{};
    new_ship();
    reset_play_state();
    begin_game();
    setup_level(1);
    hl::on_flip([](int) { hl::tap_key(kit::vk::escape); });  // leaves the game-over screen
    testing::ScriptedPlayer player(style, false);
    for (int frame = 1; !finished_replay(); ++frame) {
        player.before_frame(frame);
        update_game();
        end_frame_slot();
    }
    player.release_all();
    return *finished_replay();
}

}  // namespace

int main(int argc, char** argv) {
    const int games = argc > 1 ? std::atoi(argv[1]) : 6;
    hl::init_headless_platform();
    hl::set_recording(false);
    kit::open_graphics(800, 600, 0, 75);
    double worst_bytes_per_minute = 0;
    std::printf("%-6s %8s %8s %10s %12s %14s\n", "seed", "minutes", "bytes", "bytes/min", "verify ms", "CPU ms/minute");
    for (int g = 0; g < games; ++g) {
        const int seed = 1000 + 37 * g;
        const Replay replay = record_game(seed, g % 3 == 0 ? testing::Style::straight : testing::Style::aiming);
        const std::string bytes = encode_replay(replay);
        const double minutes = static_cast<double>(replay.frame_count()) / 75.0 / 60.0;
        const auto wall = std::chrono::steady_clock::now();
        const double cpu = cpu_ms();
        const Verdict v = verify_replay(bytes);
        const double cpu_spent = cpu_ms() - cpu;
        const double wall_spent = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
        if (v.kind != Verdict::verified) {
            std::printf("seed %d: %s\n", seed, verdict_line(v).c_str());
            return 1;
        }
        const double per_minute = static_cast<double>(bytes.size()) / minutes;
        if (per_minute > worst_bytes_per_minute) worst_bytes_per_minute = per_minute;
        std::printf("%-6d %8.2f %8zu %10.0f %12.1f %14.1f\n", seed, minutes, bytes.size(), per_minute, wall_spent,
                    cpu_spent / minutes);
    }
    std::printf("a 10-minute game at the largest rate: %.0f KB (goal: tens of KB)\n", worst_bytes_per_minute * 10 / 1024);
    return 0;
}
