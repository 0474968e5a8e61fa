// The replay screen: a recorded game shown as it was played (pictures, sounds, HUD, level
// changes) through the verifier's own simulation, with a line saying whose game it is. The
// player only watches: Esc (or the pad's B) leaves, Space (or A) pauses, Right held (or the right
// shoulder) plays four times as fast, showing only the last of each four frames.
#pragma once

#include <cstdint>
#include <string>

#include "replay/replay_file.h"

namespace quorvane {

inline constexpr int fast_watch_speed = 4;

struct WatchResult {
    enum Kind {
        ended,     // the game was watched to its end, as recorded
        left,      // the player left before the end
        diverged,  // the game did not go as recorded (detail says where)
    };
    Kind kind = left;
    std::string detail;
    std::int32_t score = 0, level = 0;  // where the game ended (ended)
    std::uint64_t hash = 0;             // its final state's hash (ended)
    std::uint64_t frames = 0;           // recorded frames played
};

// Plays the replay as a screen loop of its own (paced by the frame ticker, the gameplay clock
// moved by the replay) and returns to the caller's screen, with the game put aside before it
// back as it was. The replay must have passed check_replay.
WatchResult watch_replay(const Replay& replay, const std::string& whose);

class ReplayPlayback;
// Plays `speed` recorded frames and leaves the picture of the last one to be shown: a clear before
// each drops what the one before it drew.
void play_shown_frame(ReplayPlayback& playback, int speed);

// The line the replay screen shows at the bottom, for the watcher's state.
std::string watch_line(const std::string& whose, bool paused, bool fast);

}  // namespace quorvane
