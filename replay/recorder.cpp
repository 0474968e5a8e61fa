#include "replay/recorder.h"

#include <algorithm>

#include "game/gameplay_version.h"
#include "game/play_state.h"
#include "game/ship.h"
#include "kit/time.h"
#include "replay/state_hash.h"

namespace quorvane {
namespace {

struct Recorder {
    bool recording = false;
    Replay replay;
    std::optional<Replay> finished;
    std::function<int()> seed_source;
    std::optional<ReplayEnd> replay_end;
};

Recorder& recorder() {
    static Recorder r;
    return r;
}

// A timer as milliseconds after now; -1 for any timer already due. They all behave alike, so the
// timer itself is set to that too, and a replay's start matches the game's bit for bit.
std::int32_t settle(Timer& timer) {
    const std::int32_t due_in = std::max(timer.due_ms - game_ms(), -1);
    timer.due_ms = game_ms() + due_in;
    return due_in;
}

}  // namespace

void begin_game() {
    Recorder& r = recorder();
    const int seed = r.seed_source ? r.seed_source() : kit::varying_seed();
    kit::seed_rnd(seed);
    Ship& ship = *play().ship;
    r.replay = Replay{};
    r.replay.gameplay_version = gameplay_version;
    r.replay.checkpoint_interval = checkpoint_interval;
    // seed_rnd makes 0 into 4660: the recorded seed is the one in effect.
    r.replay.start = {static_cast<std::uint32_t>(seed == 0 ? 4660 : seed),
                      game_clock().slot,
                      static_cast<std::uint8_t>(ship.weapon_class),
                      ship.fire_interval_ms,
                      settle(ship.fire_timer),
                      settle(play().score_tick_timer)};
    r.finished.reset();
    r.recording = true;
    take_frame_reads();  // reads made before the game began are not part of it
}

void recorder_end_frame() {
    Recorder& r = recorder();
    const bool played = play_input().played;
    const ControlFrame reads = take_frame_reads();
    if (!r.recording || play_input().replaying) return;
    r.replay.append_frame(played, reads);
    if (r.replay.frame_count() % r.replay.checkpoint_interval == 0) {
        r.replay.checkpoints.push_back(gameplay_state_hash());
    }
}

void end_game() {
    Recorder& r = recorder();
    const PlayState& p = play();
    const ReplayEnd end{p.score, p.level, gameplay_state_hash()};
    if (play_input().replaying) {
        r.replay_end = end;
        return;
    }
    if (!r.recording) return;
    // The frame that ended the game counts with the reads it made up to here.
    const bool played = play_input().played;  // before the take, which clears it
    r.replay.append_frame(played, take_frame_reads());
    r.replay.final_score = end.score;
    r.replay.final_level = end.level;
    r.replay.final_hash = end.hash;
    r.finished = std::move(r.replay);
    r.replay = Replay{};
    r.recording = false;
}

const std::optional<Replay>& finished_replay() { return recorder().finished; }

void set_game_seed_source(std::function<int()> source) { recorder().seed_source = std::move(source); }

void reset_recorder() {
    Recorder& r = recorder();
    r.recording = false;
    r.replay = Replay{};
    r.finished.reset();
    r.replay_end.reset();
}

std::optional<ReplayEnd>& replay_end() { return recorder().replay_end; }

}  // namespace quorvane
