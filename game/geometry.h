// Trigonometry in degrees (game/trig.h), truncation, the collision test and the screen wrap shared by every gameplay object.
#pragma once

#include "game/trig.h"
#include "kit/graphics.h"

namespace quorvane {

// Every float-to-integer conversion of gameplay truncates toward zero.
inline int trunc_int(double value) { return static_cast<int>(value); }

// A collision: the distance between the objects' centres, truncated to whole pixels, is strictly
// below the radius. The squares are compared (exact in double for screen-sized values, the same
// verdict as the square root): the collision scans call this tens of thousands of times a frame.
template <typename A, typename B>
bool within(const A& a, const B& b, float radius) {
    const double dx = trunc_int(b.x) - trunc_int(a.x);
    const double dy = trunc_int(b.y) - trunc_int(a.y);
    return dx * dx + dy * dy < static_cast<double>(radius) * radius;
}

// An object that leaves the screen on one side comes back on the other.
template <typename T>
void wrap_to_screen(T& object) {
    const float w = static_cast<float>(kit::screen_width());
    const float h = static_cast<float>(kit::screen_height());
    if (object.x > w) object.x = 0;
    if (object.y > h) object.y = 0;
    if (object.x < 0) object.x = w;
    if (object.y < 0) object.y = h;
}

}  // namespace quorvane
