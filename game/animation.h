// The cell animation of strips: the next cell once the object's animation timer has run out.
#pragma once

#include "shell/timer.h"

namespace quorvane {

template <typename T>
void step_animation(T& object) {
    if (!object.anim_timer.expired()) return;
    object.frame = (object.frame + 1) % object.frame_count;
    object.anim_timer = Timer(object.anim_ms);
}

}  // namespace quorvane
