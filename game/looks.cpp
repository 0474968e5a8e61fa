/*
 * Keeps one generator for the whole program, seeded on first use.
 */
#include "game/looks.h"

#include "kit/time.h"

namespace quorvane {

kit::Random& looks_random() {
    static kit::Random generator(kit::varying_seed());
    return generator;
}

}  // namespace quorvane
