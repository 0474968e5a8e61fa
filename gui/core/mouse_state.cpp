/*
 * Takes one snapshot of the mouse per update(), which gadgets then read through the flags,
 * take_wheel() and over().
 */
#include "orbel/mouse_state.h"

#include "kit/input.h"

namespace orbel {

void MouseState::update() {
    x = kit::mouse_x();
    y = kit::mouse_y();
    z = kit::mouse_z();
    if (z == last_z) wheel = 0;
    // One step per update however far the wheel moved: z going from 3 to 6 gives -1.
    if (z > last_z) {
        wheel = -1;
        last_z = z;
    }
    if (z < last_z) {
        wheel = 1;
        last_z = z;
    }
    left_hit = kit::mouse_hit(1) != 0;
    if (left_hit) {
        press_x = x;
        press_y = y;
    }
    left_down_before = left_down;
    left_down = kit::mouse_down(1);
    left_released = left_down_before && !left_down;
    if (left_released) {
        // For an area at 0 or beyond, -1 makes over() with require_press fail already in the
        // update that reports the release.
        press_x = -1;
        press_y = -1;
    }
    right_hit = kit::mouse_hit(2) != 0;
}

int MouseState::take_wheel() {
    const int notch = wheel;
    wheel = 0;
    return notch;
}

bool MouseState::over(int ax, int ay, int w, int h, bool require_press) {
    if (x < ax || x > ax + w || y < ay || y > ay + h) return false;
    if (!require_press) return true;
    return press_x >= ax && press_x <= ax + w - 1 && press_y >= ay && press_y <= ay + h - 1;
}

void MouseState::reset() {
    x = y = z = last_z = wheel = 0;
    left_hit = left_down = left_down_before = left_released = right_hit = false;
    press_x = press_y = 0;
}

}  // namespace orbel
