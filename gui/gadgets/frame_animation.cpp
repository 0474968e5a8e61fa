/*
 * Steps frame_index each time the timer expires, then starts a new timer of frame_ms.
 */
#include "orbel/frame_animation.h"

#include "orbel/draw_helpers.h"

namespace orbel {

void FrameAnimation::advance() {
    if (!animating || !frame_timer->expired()) return;
    switch (anim_mode) {
    case anim::play_once:
        if (frame_index < frame_count - 1) ++frame_index;
        break;
    case anim::loop:
        if (++frame_index >= frame_count) frame_index = 0;
        break;
    case anim::ping_pong:
        // Overshooting turns the direction and steps back onto the end frame, which therefore
        // shows for two intervals: four frames run 2, 3, 3, 2.
        frame_index += anim_forward ? 1 : -1;
        if (frame_index > frame_count - 1) {
            anim_forward = toggle(anim_forward);
            frame_index = frame_count - 1;
        } else if (frame_index < 0) {
            anim_forward = toggle(anim_forward);
            frame_index = 0;
        }
        break;
    default:
        return;  // unknown modes leave the timer run out
    }
    frame_timer = Countdown::create(frame_ms);
}

}  // namespace orbel
