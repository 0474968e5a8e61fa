// Decoded sounds: what load_sound makes and the mixer plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

struct Sound {
    std::vector<std::int16_t> samples;  // interleaved stereo frames (left, right)
    int rate = 0;                       // frames per second
    bool loop = false;

    std::size_t frames() const { return samples.size() / 2; }
    bool empty() const { return samples.empty() || rate <= 0; }
};

}  // namespace kit

namespace kit::detail {

// Limits a sound file may not exceed, whatever its header claims: rates outside are refused and
// decoding stops at the frame cap (ten minutes at the highest rate).
inline constexpr int min_sound_rate = 1000;
inline constexpr int max_sound_rate = 192000;
inline constexpr std::size_t max_sound_frames = std::size_t{max_sound_rate} * 600;

inline bool sound_rate_ok(long rate) { return rate >= min_sound_rate && rate <= max_sound_rate; }

}  // namespace kit::detail
