// The gameplay's sine and cosine against the C library of the build they run on.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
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

// Within an ulp of the library's value for the angle in degrees. MinGW's library reduces its
// argument with the x87 unit's 66-bit pi, which leaves it |x| * 2^-66 off (x in radians): a few
// ulps for tiny results near the multiples of 90 degrees and far-turned headings, where ours keep
// glibc's accuracy. Up to that much is allowed; glibc itself is always within the ulp.
bool near_library(double ours, double library, double degrees) {
    const double radians = std::fabs(degrees * std::numbers::pi / 180.0);
    return ulps_apart(ours, library) <= 1 || std::fabs(ours - library) <= radians * 0x1p-66;
}

double library_sin(double degrees) { return std::sin(degrees * std::numbers::pi / 180.0); }
double library_cos(double degrees) { return std::cos(degrees * std::numbers::pi / 180.0); }

TEST(Trig, TheDegreeTableIsWithinAnUlpOfTheLibraryForEveryWholeDegree) {
    for (int d = 0; d < 360; ++d) {
        EXPECT_TRUE(near_library(sin_deg(d), library_sin(d), d)) << d;
        EXPECT_TRUE(near_library(cos_deg(d), library_cos(d), d)) << d;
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
        EXPECT_TRUE(near_library(sin_heading(heading), library_sin(heading), heading)) << heading;
        EXPECT_TRUE(near_library(cos_heading(heading), library_cos(heading), heading)) << heading;
    };
    // The steps a turning ship takes, the quadrant edges, and far-turned headings.
    for (float h = -90.0f; h < 630.0f; h += 0.1f) check(h);
    for (float h : {0.0f, 90.0f, -90.0f, 180.0f, -180.0f, 270.0f, 360.0f, 45.0f, 1e-30f, -1e-7f}) check(h);
    kit::Random random(5);
    for (int i = 0; i < 20000; ++i) check(static_cast<float>(random.rnd_float(-200000, 200000)));
}

// The bits themselves, the same in the Linux build and the Windows build: a fingerprint of the
// table and of the heading functions over a ship's worth of headings.
TEST(Trig, EveryBuildComputesTheSameBits) {
    std::uint64_t fingerprint = 0xcbf29ce484222325ull;
    const auto mix = [&](double value) {
        fingerprint = (fingerprint ^ std::bit_cast<std::uint64_t>(value)) * 0x100000001b3ull;
    };
    for (int d = 0; d < 360; ++d) {
        mix(sin_deg(d));
        mix(cos_deg(d));
    }
    for (float h = -90.0f; h < 630.0f; h += 0.1f) {
        mix(sin_heading(h));
        mix(cos_heading(h));
    }
    for (float h : {1e5f, -123456.7f, 3e6f, 1e9f}) {
        mix(sin_heading(h));
        mix(cos_heading(h));
    }
    EXPECT_EQ(fingerprint, 0xa5757d4fd33334d6ull);
}

}  // namespace
}  // namespace quorvane
