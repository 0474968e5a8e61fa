// Records each game as a replay while it is played, and gives the verifier the same start and
// end points when it plays one again.
#pragma once

#include <functional>
#include <optional>

#include "replay/replay_file.h"

namespace quorvane {

// Frames between two state hashes: three seconds of play.
inline constexpr std::uint32_t checkpoint_interval = 3 * 75;

// A new game begins (after reset_play_state, with the game's ship made, before setup_level): the
// gameplay generator gets the game's own seed and the recording starts from the state now.
void begin_game();
// The end of a frame slot: the frame's control reads join the recording, and every
// checkpoint_interval frames the state's hash.
void recorder_end_frame();
// The game is over (the last life is lost, the score flushed): the recording is complete.
void end_game();

// The replay of the last game that ended, until the next one begins.
const std::optional<Replay>& finished_replay();
// Where seeds of new games come from (tests fix them); an empty function restores the default,
// a seed that differs from one game to the next.
void set_game_seed_source(std::function<int()> source);
// Stops a recording in progress and forgets the last one.
void reset_recorder();

// The verifier's end point: set when end_game runs while a replay is played.
struct ReplayEnd {
    std::int32_t score = 0;
    std::int32_t level = 0;
    std::uint64_t hash = 0;
};
std::optional<ReplayEnd>& replay_end();

}  // namespace quorvane
