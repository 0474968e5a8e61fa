// Decoded sounds: what load_sound makes and the mixer plays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kit {

using Pcm = std::vector<std::int16_t>;

struct Sound {
    // Interleaved frames, one sample (mono) or left and right each. Never changed once made, so
    // sounds loaded from the same built-in file share them.
    std::shared_ptr<const Pcm> samples;
    int channels = 2;  // 1 or 2; a mono sound plays the same sample on both sides
    int rate = 0;      // frames per second
    bool loop = false;

    std::size_t frames() const { return samples ? samples->size() / static_cast<std::size_t>(channels) : 0; }
    bool empty() const { return frames() == 0 || rate <= 0; }
    // The sample a side (0 left, 1 right) plays at a frame.
    std::int16_t sample(std::size_t frame, int side) const {
        return (*samples)[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(side % channels)];
    }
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
