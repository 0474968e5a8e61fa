#include "replay/verify.h"

#include <algorithm>
#include <utility>

#include "game/gameplay_version.h"
#include "game/play_input.h"
#include "game/play_state.h"
#include "game/world.h"
#include "kit/headless.h"
#include "kit/random.h"
#include "kit/system.h"
#include "replay/recorder.h"
#include "replay/replay_file.h"
#include "replay/state_hash.h"
#include "shell/shell_state.h"
#include "shell/sound_bank.h"

namespace quorvane {
namespace {

// The gameplay state of whatever ran before is put aside for the replay and comes back after it.
class SetAside {
public:
    SetAside()
        : play_(std::exchange(play(), PlayState{})),
          world_(std::exchange(world(), World{})),
          clock_(game_clock()),
          random_(kit::main_random()),
          input_(std::exchange(play_input(), PlayInput{})),
          game_state_(shell().game_state),
          sound_enabled_(std::exchange(sound_bank().sound_enabled, 0)),
          drawing_recorded_(kit::is_headless() && kit::headless::recording()) {
        if (drawing_recorded_) kit::headless::set_recording(false);
        replay_end().reset();
    }
    ~SetAside() {
        play() = std::move(play_);
        world() = std::move(world_);
        game_clock() = clock_;
        kit::main_random() = random_;
        play_input() = input_;
        shell().game_state = game_state_;
        sound_bank().sound_enabled = sound_enabled_;
        if (drawing_recorded_) kit::headless::set_recording(true);
        replay_end().reset();
    }
    SetAside(const SetAside&) = delete;
    SetAside& operator=(const SetAside&) = delete;

private:
    PlayState play_;
    World world_;
    GameClock clock_;
    kit::Random random_;
    PlayInput input_;
    int game_state_;
    int sound_enabled_;
    bool drawing_recorded_;
};

// The gameplay clock in milliseconds is an int, which overflows after 24.8 days: a start later
// than 20 days into a run would leave no room for the longest replay (max_replay_slots).
constexpr std::int64_t latest_start_slot = 20ll * 24 * 3600 * frame_slots_per_second;

// What a game of this version can start from: any weapon class (a new game from the menu keeps
// the last one), the one fire interval, and timers no further off than their durations.
std::string implausible_start(const ReplayStart& s) {
    if (s.weapon_class < 1 || s.weapon_class > 4) return "weapon class " + std::to_string(s.weapon_class);
    if (s.fire_interval_ms != 250) return "fire interval " + std::to_string(s.fire_interval_ms);
    if (s.fire_due_in_ms < -1 || s.fire_due_in_ms > s.fire_interval_ms) return "fire timer out of range";
    if (s.score_tick_due_in_ms < -1 || s.score_tick_due_in_ms > 6) return "score timer out of range";
    if (s.start_slot < 0 || s.start_slot > latest_start_slot) return "start slot out of range";
    return {};
}

Timer timer_due_in(std::int32_t ms) {
    Timer t;
    t.start_ms = game_ms();
    t.due_ms = game_ms() + ms;
    return t;
}

// The same start as begin_game and setup_level make for a game from the menu.
void start_replayed_game(const ReplayStart& s) {
    game_clock().slot = s.start_slot;
    kit::main_random().reseed(static_cast<int>(s.seed));
    play_input().replaying = true;
    play().max_lives = 5;
    new_ship();
    Ship& ship = *play().ship;
    ship.weapon_class = s.weapon_class;
    ship.fire_interval_ms = s.fire_interval_ms;
    ship.fire_timer = timer_due_in(s.fire_due_in_ms);
    play().score_tick_timer = timer_due_in(s.score_tick_due_in_ms);
    reset_play_state();
    setup_level(1);
}

Verdict mismatch(Verdict v, std::uint32_t checkpoint, std::string what) {
    v.kind = Verdict::mismatch;
    v.checkpoint = checkpoint;
    v.detail = std::move(what);
    return v;
}

Verdict play_again(const Replay& replay, Verdict v) {
    SetAside aside;
    start_replayed_game(replay.start);
    const std::uint32_t final_checkpoint = static_cast<std::uint32_t>(replay.checkpoints.size()) + 1;
    const std::uint64_t last_frame = replay.frame_count();
    const std::uint64_t interval = replay.checkpoint_interval;
    std::uint64_t frame = 0;
    for (const FrameRun& run : replay.runs) {
        for (std::uint64_t left = run.frames; left > 0;) {
            // A paused frame moves nothing but the clock, so the paused frames up to the next
            // checkpoint pass in one step: a long pause costs no more than its checkpoints.
            const std::uint64_t step = run.played ? 1 : std::min(left, interval - frame % interval);
            left -= step;
            frame += step;
            game_clock().slot += static_cast<std::int64_t>(step - 1);
            replay_frame(run.reads);
            if (run.played) update_game();
            if (replay_end()) {
                const ReplayEnd end = *replay_end();
                if (frame != last_frame) {
                    return mismatch(v, static_cast<std::uint32_t>(frame / interval) + 1,
                                    "the game ended at frame " + std::to_string(frame));
                }
                if (end.score != replay.final_score || end.level != replay.final_level || end.hash != replay.final_hash) {
                    return mismatch(v, final_checkpoint,
                                    "ended with score " + std::to_string(end.score) + " on level " +
                                        std::to_string(end.level));
                }
                v.kind = Verdict::verified;
                return v;
            }
            // No periodic hash is kept for the last frame: the final state's hash stands for it.
            if (frame % interval == 0 && frame != last_frame) {
                const std::size_t index = frame / interval - 1;
                if (gameplay_state_hash() != replay.checkpoints[index]) {
                    return mismatch(v, static_cast<std::uint32_t>(index + 1), "state differs at frame " + std::to_string(frame));
                }
            }
            game_clock().slot += 1;
        }
    }
    return mismatch(v, final_checkpoint, "the game did not end");
}

}  // namespace

Verdict verify_replay(std::string_view bytes, std::uint64_t max_frames) {
    Verdict v;
    DecodedReplay decoded = decode_replay(bytes);
    if (!decoded.replay) {
        v.detail = decoded.error;
        return v;
    }
    const Replay& replay = *decoded.replay;
    v.score = replay.final_score;
    v.level = replay.final_level;
    v.frames = replay.frame_count();
    v.gameplay_version = replay.gameplay_version;
    if (const std::uint64_t played = replay.played_frame_count(); played > max_frames) {
        v.detail = std::to_string(played) + " frames of play, over the limit of " + std::to_string(max_frames);
        return v;
    }
    if (replay.gameplay_version != gameplay_version) {
        v.kind = Verdict::unverifiable;
        return v;
    }
    if (auto why = implausible_start(replay.start); !why.empty()) {
        v.detail = "impossible start: " + why;
        return v;
    }
    return play_again(replay, v);
}

std::string verdict_line(const Verdict& v) {
    switch (v.kind) {
        case Verdict::verified:
            return "verified score " + std::to_string(v.score) + " level " + std::to_string(v.level) + " frames " +
                   std::to_string(v.frames);
        case Verdict::mismatch: return "mismatch at checkpoint " + std::to_string(v.checkpoint) + ": " + v.detail;
        case Verdict::unverifiable: return "unverifiable gameplay version " + std::to_string(v.gameplay_version);
        case Verdict::malformed: break;
    }
    return "malformed: " + v.detail;
}

}  // namespace quorvane
