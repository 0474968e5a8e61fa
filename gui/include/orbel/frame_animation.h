/// @file
/// Frame stepping of the animated strips (strip buttons and picture strips).
#pragma once

#include "orbel/countdown.h"

namespace orbel {

/// The FrameAnimation modes.
namespace anim {
/// @{
/// Play once and hold the last frame, loop, or go back and forth.
inline constexpr int play_once = 110, loop = 120, ping_pong = 130;
/// @}
}

/// The frame an animated strip shows and when it moves on.
struct FrameAnimation {
    int frame_index = 0;  ///< the frame shown
    int frame_count = 1;  ///< frames in the strip
    int anim_forward = 0;  ///< ping-pong direction, 1 forward
    int anim_mode = anim::loop;  ///< one of orbel::anim
    int animating = 1;  ///< 0 holds the current frame
    int frame_ms = 0;  ///< milliseconds per frame
    CountdownRef frame_timer = Countdown::create(0);  ///< runs out when the next frame is due

    /// Starts at `first` with `count` frames, one every `ms` milliseconds.
    void set_frames(int first, int count, int ms) {
        frame_index = first;
        frame_count = count;
        frame_ms = ms;
    }

    /// One step each time the frame timer has run out, while animating: play once holds the last
    /// frame, loop wraps to 0, ping-pong turns at either end (putting the frame back on the end
    /// it passed, so end frames show for two periods). Unknown modes change nothing.
    void advance();
};

}  // namespace orbel
