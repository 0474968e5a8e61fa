// The gameplay's sine and cosine against the C library of the build they run on.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "game/trig.h"
#include "kit/random.h"

namespace quorvane {
namespace {

// How many representable doubles lie between a and b.
double ulps_apart(double a, double b) {
    if (a == b) return 0;
    const double ulp = std::fabs(std::nextafter(b, a) - b);
    return std::fabs(a - b) / ulp;
}

double library_sin(double degrees) { return std::sin(degrees * std::numbers::pi / 180.0); }
double library_cos(double degrees) { return std::cos(degrees * std::numbers::pi / 180.0); }

TEST(Trig, TheDegreeTableIsWithinAnUlpOfTheLibraryForEveryWholeDegree) {
    for (int d = 0; d < 360; ++d) {
        EXPECT_LE(ulps_apart(sin_deg(d), library_sin(d)), 1) << d;
        EXPECT_LE(ulps_apart(cos_deg(d), library_cos(d)), 1) << d;
    }
    // Whole turns either way read the same entry.
    for (int d : {-721, -360, -90, -1, 360, 405, 100000}) {
        EXPECT_EQ(sin_deg(d), sin_deg(((d % 360) + 360) % 360)) << d;
        EXPECT_EQ(cos_deg(d), cos_deg(((d % 360) + 360) % 360)) << d;
    }
    EXPECT_EQ(sin_deg(0), 0.0);
    EXPECT_EQ(cos_deg(0), 1.0);
}

TEST(Trig, TheHeadingPolynomialIsWithinAnUlpOfTheLibrary) {
    auto check = [](float heading) {
        EXPECT_LE(ulps_apart(sin_heading(heading), library_sin(heading)), 1) << heading;
        EXPECT_LE(ulps_apart(cos_heading(heading), library_cos(heading)), 1) << heading;
    };
    // The steps a turning ship takes, the quadrant edges, and far-turned headings.
    for (float h = -90.0f; h < 630.0f; h += 0.1f) check(h);
    for (float h : {0.0f, 90.0f, -90.0f, 180.0f, -180.0f, 270.0f, 360.0f, 45.0f, 1e-30f, -1e-7f}) check(h);
    kit::Random random(5);
    for (int i = 0; i < 20000; ++i) check(static_cast<float>(random.rnd_float(-200000, 200000)));
}

}  // namespace
}  // namespace quorvane
