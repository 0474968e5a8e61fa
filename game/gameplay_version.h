// The version of the gameplay rules. A replay is played again only by the rules it was recorded
// with: raise this with every change that can make the same seed and inputs play differently
// (speeds, radii, timings, random draws, their order), so that older replays are reported as
// unverifiable instead of failing.
#pragma once

#include <cstdint>

namespace quorvane {

inline constexpr std::uint16_t gameplay_version = 1;

}  // namespace quorvane
