// Seeded generators; the same seed replays the same numbers on every platform.
#include "kit/random.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "kit/time.h"

namespace kit {

void Random::reseed(int seed) {
    engine_.seed(static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed == 0 ? 4660 : seed)));
    draws_ = 0;
}

double Random::unit() {
    ++draws_;
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

double Random::rnd_float(double a, double b) {
    if (a > b) std::swap(a, b);
    return a + (b - a) * unit();
}

int Random::rnd_int(int a, int b) {
    if (a > b) std::swap(a, b);
    const double span = static_cast<double>(b) - static_cast<double>(a) + 1.0;
    return static_cast<int>(static_cast<double>(a) + std::floor(unit() * span));
}

Random& main_random() {
    static Random generator(4660);
    return generator;
}

void seed_rnd(int seed) { main_random().reseed(seed); }
double rnd_float(double a, double b) { return main_random().rnd_float(a, b); }
int rnd_int(int a, int b) { return main_random().rnd_int(a, b); }

// The system's entropy source where it has one, mixed with the wall clock, so that even a platform
// whose source is deterministic starts a different game each time.
int varying_seed() {
    std::random_device device;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto nanoseconds = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    const std::uint64_t mixed = (static_cast<std::uint64_t>(device()) << 32 | device()) ^ nanoseconds;
    return static_cast<int>(static_cast<std::uint32_t>(mixed ^ (mixed >> 32)));
}

}  // namespace kit
