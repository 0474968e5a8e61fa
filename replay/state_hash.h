// A 64-bit fingerprint of everything that decides how a game goes on: the play state, every
// gameplay object (positions and velocities bit for bit, timers), the gameplay clock and how many
// numbers the gameplay generator has drawn. Looks (animation cells, alphas of effects) stay out.
#pragma once

#include <cstdint>

namespace quorvane {

std::uint64_t gameplay_state_hash();

}  // namespace quorvane
