#include "replay/playback.h"

#include <algorithm>
#include <utility>

#include "game/play_input.h"
#include "game/play_state.h"
#include "game/world.h"
#include "kit/headless.h"
#include "kit/random.h"
#include "kit/system.h"
#include "replay/recorder.h"
#include "replay/state_hash.h"
#include "shell/shell_state.h"
#include "shell/sound_bank.h"

namespace quorvane {
namespace {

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

}  // namespace

// The gameplay state of whatever ran before is put aside for the replay and comes back after it.
class ReplayPlayback::SetAside {
public:
    explicit SetAside(bool shown)
        : play_(std::exchange(play(), PlayState{})),
          world_(std::exchange(world(), World{})),
          clock_(game_clock()),
          random_(kit::main_random()),
          input_(std::exchange(play_input(), PlayInput{})),
          game_state_(shell().game_state),
          sound_enabled_(sound_bank().sound_enabled),
          drawing_recorded_(kit::is_headless() && kit::headless::recording()),
          shown_(shown) {
        if (!shown_) {
            sound_bank().sound_enabled = 0;
            if (drawing_recorded_) kit::headless::set_recording(false);
        } else {
            lend_looks(world_, world());
        }
        replay_end().reset();
    }
    ~SetAside() {
        if (shown_) lend_looks(world(), world_);
        play() = std::move(play_);
        world() = std::move(world_);
        game_clock() = clock_;
        kit::main_random() = random_;
        play_input() = input_;
        shell().game_state = game_state_;
        sound_bank().sound_enabled = sound_enabled_;
        if (!shown_ && drawing_recorded_) kit::headless::set_recording(true);
        replay_end().reset();
    }
    SetAside(const SetAside&) = delete;
    SetAside& operator=(const SetAside&) = delete;

private:
    // The named backgrounds, banners and flash, made once at the start, for a game that is seen:
    // they only show (the verifier plays without them).
    static void lend_looks(World& from, World& to) {
        to.background_list = std::move(from.background_list);
        to.banner_list = std::move(from.banner_list);
        to.flash_list = std::move(from.flash_list);
    }

    PlayState play_;
    World world_;
    GameClock clock_;
    kit::Random random_;
    PlayInput input_;
    int game_state_;
    int sound_enabled_;
    bool drawing_recorded_;
    bool shown_;
};

ReplayPlayback::ReplayPlayback(const Replay& replay, bool shown)
    : replay_(replay), aside_(std::make_unique<SetAside>(shown)), shown_(shown) {
    start_replayed_game(replay.start);
}

ReplayPlayback::~ReplayPlayback() = default;

bool ReplayPlayback::next_frame_played() const {
    return status_ == Status::playing && run_ < replay_.runs.size() && replay_.runs[run_].played;
}

ReplayPlayback::Status ReplayPlayback::diverge(std::uint32_t check, std::string what) {
    failed_check_ = check;
    detail_ = std::move(what);
    return status_ = Status::diverged;
}

ReplayPlayback::Status ReplayPlayback::step() {
    if (status_ != Status::playing) return status_;
    const auto final_check = static_cast<std::uint32_t>(replay_.checkpoints.size()) + 1;
    if (run_ == replay_.runs.size()) return diverge(final_check, "the game did not end");
    const FrameRun& run = replay_.runs[run_];
    // A paused frame moves nothing but the clock, so where nothing is shown the paused frames up
    // to the next checkpoint pass in one step: a long pause costs no more than its checkpoints.
    const std::uint64_t interval = replay_.checkpoint_interval;
    const std::uint32_t frames = run.played || shown_
                                     ? 1
                                     : static_cast<std::uint32_t>(std::min<std::uint64_t>(
                                           run.frames - in_run_, interval - frame_ % interval));
    in_run_ += frames;
    if (in_run_ == run.frames) {
        ++run_;
        in_run_ = 0;
    }
    frame_ += frames;
    game_clock().slot += frames - 1;
    replay_frame(run.reads);
    if (run.played) update_game();
    if (replay_end()) {
        const ReplayEnd end = *replay_end();
        end_score_ = end.score;
        end_level_ = end.level;
        end_hash_ = end.hash;
        if (frame_ != replay_.frame_count()) {
            return diverge(static_cast<std::uint32_t>(frame_ / replay_.checkpoint_interval) + 1,
                           "the game ended at frame " + std::to_string(frame_));
        }
        if (end.score != replay_.final_score || end.level != replay_.final_level || end.hash != replay_.final_hash) {
            return diverge(final_check,
                           "ended with score " + std::to_string(end.score) + " on level " + std::to_string(end.level));
        }
        return status_ = Status::ended;
    }
    // No periodic hash is kept for the last frame: the final state's hash stands for it.
    if (frame_ % replay_.checkpoint_interval == 0 && frame_ != replay_.frame_count()) {
        const std::size_t index = frame_ / replay_.checkpoint_interval - 1;
        if (gameplay_state_hash() != replay_.checkpoints[index]) {
            return diverge(static_cast<std::uint32_t>(index + 1), "state differs at frame " + std::to_string(frame_));
        }
    }
    game_clock().slot += 1;
    return status_;
}

}  // namespace quorvane
