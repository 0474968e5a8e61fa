// The gameplay's sine and cosine, the same bits on every platform: C libraries differ in the last
// bit, and one bit can move a truncated position by a pixel and change a whole replayed game.
// Whole degrees come from a table of glibc's values; the ship's heading (any float) goes through a
// fixed argument reduction and polynomial made of plain double operations.
#pragma once

namespace quorvane {

namespace detail {
extern const double degree_sines[360];
extern const double degree_cosines[360];
inline int degree_index(int degrees) { return ((degrees % 360) + 360) % 360; }
}  // namespace detail

inline double sin_deg(int degrees) { return detail::degree_sines[detail::degree_index(degrees)]; }
inline double cos_deg(int degrees) { return detail::degree_cosines[detail::degree_index(degrees)]; }

// The sine and cosine of (heading * pi) / 180, within an ulp of the C library's.
double sin_heading(float heading);
double cos_heading(float heading);

}  // namespace quorvane
