// The generator for what only shows (the ship's flicker, an explosion's turn): drawing from it
// leaves the gameplay generator, and so a replayed game, untouched.
#pragma once

#include "kit/random.h"

namespace quorvane {

kit::Random& looks_random();

}  // namespace quorvane
