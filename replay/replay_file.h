// The replay file: everything needed to play a finished game again and check that it ends as it
// claims. All numbers are little-endian; "varint" is 7 bits per byte, low bits first.
//
//   "QRPL"                  magic
//   u16  format version     (replay_format_version)
//   u16  gameplay version   (the rules the game was played by, game/gameplay_version.h)
//   u32  seed               of the gameplay generator at the game's start
//   i64  start slot         the gameplay clock's frame slot at the start
//   u8   weapon class       of the ship at the start (a new game from the menu keeps it)
//   i32  fire interval      ms, and the ship's fire timer and the score count-up timer,
//   i32  fire due in        each as ms after the start (-1: already due)
//   i32  score tick due in
//   u32  checkpoint interval  frames between two state hashes
//   i32  final score, i32 final level, u64 final state hash  (at the moment the game ended)
//   varint run count, then runs of equal frames:
//        varint frames, u8 flags (bits 0-4 controls held, bit 6 a frame of play, bit 7 presses
//        follow), then with bit 7: u8 mask of controls pressed, a varint count per set bit
//        (1 to max_recorded_presses, of held controls only)
//   varint checkpoint count (frames - 1) / interval, then a u64 state hash after every interval
//   u32  CRC-32 of every byte before it
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/play_input.h"

namespace quorvane {

inline constexpr std::uint16_t replay_format_version = 1;
// Bounds for files from elsewhere: four hours of play (paused frames do not count), four days of
// frames in all, and the bytes such a file may take.
inline constexpr std::uint64_t max_replay_frames = 4ull * 3600 * 75;
inline constexpr std::uint64_t max_replay_slots = 4ull * 24 * 3600 * 75;
inline constexpr std::size_t max_replay_bytes = 4 * 1024 * 1024;

struct ReplayStart {
    std::uint32_t seed = 0;
    std::int64_t start_slot = 0;
    std::uint8_t weapon_class = 1;
    std::int32_t fire_interval_ms = 250;
    std::int32_t fire_due_in_ms = -1;
    std::int32_t score_tick_due_in_ms = -1;

    bool operator==(const ReplayStart&) const = default;
};

// Consecutive frames that read the same.
struct FrameRun {
    std::uint32_t frames = 0;
    bool played = false;  // false: a paused frame (menu), the field stood still
    ControlFrame reads;

    bool operator==(const FrameRun&) const = default;
};

struct Replay {
    std::uint16_t gameplay_version = 0;
    ReplayStart start;
    std::uint32_t checkpoint_interval = 0;
    std::int32_t final_score = 0;
    std::int32_t final_level = 0;
    std::uint64_t final_hash = 0;
    std::vector<FrameRun> runs;
    std::vector<std::uint64_t> checkpoints;

    std::uint64_t frame_count() const;         // every frame, paused ones included
    std::uint64_t played_frame_count() const;  // the frames of play alone
    // Adds a frame, joining the last run when it reads the same.
    void append_frame(bool played, const ControlFrame& reads);
    bool operator==(const Replay&) const = default;
};

std::string encode_replay(const Replay& replay);

// The replay, or the reason the bytes are not one: damaged, cut short, out of bounds, or holding
// what the game never records. A game starts with a paused frame (the one "New Game" was clicked
// in), a pause lasts at least two frames (the one Esc was pressed in and the menu's), controls
// are pressed only while held, and no more presses are kept for a frame than the recorder keeps.
struct DecodedReplay {
    std::optional<Replay> replay;
    std::string error;
};
DecodedReplay decode_replay(std::string_view bytes);

}  // namespace quorvane
