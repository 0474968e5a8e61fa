// Degrees, truncation and the collision distance shared by every gameplay object.
#pragma once

#include <cmath>
#include <numbers>

namespace quorvane {

inline double sin_deg(double degrees) { return std::sin(degrees * std::numbers::pi / 180.0); }
inline double cos_deg(double degrees) { return std::cos(degrees * std::numbers::pi / 180.0); }

// Every float-to-integer conversion of gameplay truncates toward zero.
inline int trunc_int(double value) { return static_cast<int>(value); }

// Between whole-pixel points; a collision is a distance strictly below the test's radius.
inline float distance(int x1, int y1, int x2, int y2) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

template <typename A, typename B>
bool within(const A& a, const B& b, float radius) {
    return distance(trunc_int(a.x), trunc_int(a.y), trunc_int(b.x), trunc_int(b.y)) < radius;
}

}  // namespace quorvane
