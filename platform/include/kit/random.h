/// @file
/// Seeded random generators whose numbers are the same on every platform for the same seed: the
/// engine is the standard 64-bit Mersenne twister and the mapping to ranges is our own (the
/// standard distributions differ between libraries).
#pragma once

#include <cstdint>
#include <random>

namespace kit {

/// A seeded generator: the same seed gives the same numbers on every platform.
class Random {
public:
    /// Seeded as reseed(seed) does.
    explicit Random(int seed = 0) { reseed(seed); }

    void reseed(int seed);                 ///< 0 becomes 4660
    double rnd_float(double a, double b);  ///< from the lower bound up to (not including) the upper
    int rnd_int(int a, int b);             ///< both bounds included, in either order
    /// Numbers drawn since the last reseed: two runs that drew differently part here first.
    std::uint64_t draws() const { return draws_; }

private:
    double unit();  ///< uniform in [0, 1) with 53 bits

    std::mt19937_64 engine_;
    std::uint64_t draws_ = 0;
};

/// The program's main generator, behind rnd_float, rnd_int and seed_rnd (kit/time.h).
Random& main_random();

}  // namespace kit
