// Plays a replay again and tells whether it reaches what it claims. The platform must be started
// (the headless backend serves) with the game's 800 x 600 screen open; the gameplay state of a
// game in progress is put aside and comes back afterwards, so verifying leaves nothing behind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "replay/replay_file.h"

namespace quorvane {

struct Verdict {
    enum Kind { verified, mismatch, unverifiable, malformed };
    Kind kind = malformed;
    // mismatch: the first check that failed, 1 to the number of periodic checkpoints, or one more
    // for the final score, level and state.
    std::uint32_t checkpoint = 0;
    std::string detail;  // malformed: why; mismatch: what differed
    std::int32_t score = 0, level = 0;  // as claimed by the replay
    std::uint64_t frames = 0;
    std::uint16_t gameplay_version = 0;
};

// The checks made before a replay is played: its bytes (size, checksum, format), its length, its
// gameplay version and a start this version's games can have. The replay when it can be played,
// else the verdict that refuses it (malformed or unverifiable).
struct CheckedReplay {
    Verdict verdict;
    std::optional<Replay> replay;
};
CheckedReplay check_replay(std::string_view bytes, std::uint64_t max_frames = max_replay_frames);

// A replay with more than max_frames frames of play (paused frames do not count) is refused as
// malformed before it is played.
Verdict verify_replay(std::string_view bytes, std::uint64_t max_frames = max_replay_frames);

// The verdict as the one line quorvane-verify prints (without the line end).
std::string verdict_line(const Verdict& verdict);

}  // namespace quorvane
