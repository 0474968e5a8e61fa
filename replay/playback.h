// Plays a recorded game again, one frame slot at a time, through the game's own update_game with
// the recorded control reads: the one simulation path of both the verifier (silent, as fast as
// it can) and the game's replay screen (seen and heard). The game that ran before is put aside
// while the replay plays and comes back when the playback ends.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "replay/replay_file.h"

namespace quorvane {

class ReplayPlayback {
public:
    enum class Status {
        playing,   // frames are left
        ended,     // the game ended on the last frame with the recorded score, level and state
        diverged,  // a check failed: see failed_check() and detail()
    };
    // shown: drawing and sounds go on as the game has them; otherwise sounds are off and the
    // headless backend records no drawing.
    ReplayPlayback(const Replay& replay, bool shown);
    ~ReplayPlayback();
    ReplayPlayback(const ReplayPlayback&) = delete;
    ReplayPlayback& operator=(const ReplayPlayback&) = delete;

    // Plays the next recorded frame (update_game for a frame of play, nothing for a paused one),
    // checks it, and moves the gameplay clock on by one slot. Unshown, it passes the paused frames
    // up to the next checkpoint in one step.
    Status step();
    Status status() const { return status_; }
    // The frame the next step plays is a frame of play (false for a paused one or at the end).
    bool next_frame_played() const;
    std::uint64_t frames_played() const { return frame_; }
    // diverged: the first check that failed (1 to the number of periodic checkpoints, one more
    // for the end) and what differed.
    std::uint32_t failed_check() const { return failed_check_; }
    const std::string& detail() const { return detail_; }
    // The score, level and state hash the game ended with (ended or diverged at the end).
    std::int32_t end_score() const { return end_score_; }
    std::int32_t end_level() const { return end_level_; }
    std::uint64_t end_hash() const { return end_hash_; }

private:
    class SetAside;
    Status diverge(std::uint32_t check, std::string what);

    const Replay& replay_;
    std::unique_ptr<SetAside> aside_;
    bool shown_;
    Status status_ = Status::playing;
    std::uint64_t frame_ = 0;
    std::size_t run_ = 0;        // the run the next frame is in
    std::uint32_t in_run_ = 0;   // frames of that run already played
    std::uint32_t failed_check_ = 0;
    std::string detail_;
    std::int32_t end_score_ = 0, end_level_ = 0;
    std::uint64_t end_hash_ = 0;
};

}  // namespace quorvane
