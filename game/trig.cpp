// Argument reduction by pi/2 in three parts and the minimax kernels on [-pi/4, pi/4]: the classic
// scheme of the freely available math libraries, written with plain double operations only (the
// game is built without contraction into fused multiply-adds), so every build rounds alike.
#include "game/trig.h"

#include <cmath>
#include <numbers>

namespace quorvane {
namespace {

// pi/2 split into 33-bit parts, each with the tail that follows it.
constexpr double inverse_half_pi = 6.36619772367581382433e-01;
constexpr double half_pi_1 = 1.57079632673412561417e+00;
constexpr double half_pi_1_tail = 6.07710050650619224932e-11;
constexpr double half_pi_2 = 6.07710050630396597660e-11;
constexpr double half_pi_2_tail = 2.02226624879595063154e-21;
constexpr double half_pi_3 = 2.02226624871116645580e-21;
constexpr double half_pi_3_tail = 8.47842766036889956997e-32;
// Beyond this the three parts no longer give every bit of the remainder.
constexpr double reduction_limit = 1647099.0;  // about 2^20 * pi/2

// x = quadrant * pi/2 + (head + tail), |head + tail| <= pi/4.
struct Reduced {
    int quadrant;
    double head, tail;
};

Reduced reduce(double x) {
    if (x == 0.0) return {0, x, 0.0};
    const double fn = std::floor(std::fabs(x) * inverse_half_pi + 0.5) * (x < 0 ? -1.0 : 1.0);
    const int exponent = std::ilogb(x);
    double r = x - fn * half_pi_1;  // exact: fn has at most 21 bits
    double w = fn * half_pi_1_tail;
    double head = r - w;
    if (head != 0.0 && exponent - std::ilogb(head) > 16) {
        // Cancellation took bits: subtract the next part of pi/2 as well.
        double t = r;
        w = fn * half_pi_2;
        r = t - w;
        w = fn * half_pi_2_tail - ((t - r) - w);
        head = r - w;
        if (head != 0.0 && exponent - std::ilogb(head) > 49) {
            t = r;
            w = fn * half_pi_3;
            r = t - w;
            w = fn * half_pi_3_tail - ((t - r) - w);
            head = r - w;
        }
    }
    const double tail = (r - head) - w;
    return {static_cast<int>(static_cast<long long>(fn) & 3), head, tail};
}

// sin(x + y) for |x + y| <= pi/4, y the tail of x.
double sin_kernel(double x, double y) {
    constexpr double s1 = -1.66666666666666324348e-01, s2 = 8.33333333332248946124e-03,
                     s3 = -1.98412698298579493134e-04, s4 = 2.75573137070700676789e-06,
                     s5 = -2.50507602534068634195e-08, s6 = 1.58969099521155010221e-10;
    const double z = x * x;
    const double w = z * z;
    const double r = s2 + z * (s3 + z * s4) + z * w * (s5 + z * s6);
    const double v = z * x;
    return x - ((z * (0.5 * y - v * r) - y) - v * s1);
}

// cos(x + y) for |x + y| <= pi/4.
double cos_kernel(double x, double y) {
    constexpr double c1 = 4.16666666666666019037e-02, c2 = -1.38888888888741095749e-03,
                     c3 = 2.48015872894767294178e-05, c4 = -2.75573143513906633035e-07,
                     c5 = 2.08757232129817482790e-09, c6 = -1.13596475577881948265e-11;
    const double z = x * x;
    const double zz = z * z;
    const double r = z * (c1 + z * (c2 + z * c3)) + zz * zz * (c4 + z * (c5 + z * c6));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + (z * r - x * y));
}

// The argument the C library would be given: (heading * pi) / 180 in doubles.
double radians_of(float heading) {
    double degrees = heading;
    // A heading turned for thousands of hours: one exact turn-reduction first.
    if (std::fabs(degrees) * std::numbers::pi / 180.0 >= reduction_limit) degrees = std::fmod(degrees, 360.0);
    return degrees * std::numbers::pi / 180.0;
}

}  // namespace

double sin_heading(float heading) {
    const Reduced r = reduce(radians_of(heading));
    switch (r.quadrant) {
        case 0: return sin_kernel(r.head, r.tail);
        case 1: return cos_kernel(r.head, r.tail);
        case 2: return -sin_kernel(r.head, r.tail);
        default: return -cos_kernel(r.head, r.tail);
    }
}

double cos_heading(float heading) {
    const Reduced r = reduce(radians_of(heading));
    switch (r.quadrant) {
        case 0: return cos_kernel(r.head, r.tail);
        case 1: return -sin_kernel(r.head, r.tail);
        case 2: return -cos_kernel(r.head, r.tail);
        default: return sin_kernel(r.head, r.tail);
    }
}

}  // namespace quorvane
