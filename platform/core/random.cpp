// One seeded generator for the whole program; the same seed replays the same numbers on every
// platform (the standard distributions are not portable, so the mapping is our own).
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>

#include "kit/time.h"

namespace kit {
namespace {
std::mt19937_64& generator() {
    static std::mt19937_64 engine(4660);
    return engine;
}

// Uniform in [0, 1) with 53 bits.
double unit() { return static_cast<double>(generator()() >> 11) * 0x1.0p-53; }
}  // namespace

void seed_rnd(int seed) { generator().seed(static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed == 0 ? 4660 : seed))); }

// The system's entropy source where it has one, mixed with the wall clock, so that even a platform
// whose source is deterministic starts a different game each time.
int varying_seed() {
    std::random_device device;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto nanoseconds = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    const std::uint64_t mixed = (static_cast<std::uint64_t>(device()) << 32 | device()) ^ nanoseconds;
    return static_cast<int>(static_cast<std::uint32_t>(mixed ^ (mixed >> 32)));
}

double rnd_float(double a, double b) {
    if (a > b) std::swap(a, b);
    return a + (b - a) * unit();
}

int rnd_int(int a, int b) {
    if (a > b) std::swap(a, b);
    const double span = static_cast<double>(b) - static_cast<double>(a) + 1.0;
    return static_cast<int>(static_cast<double>(a) + std::floor(unit() * span));
}

}  // namespace kit
