// Whole numbers read from text the way every reply and label is read.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvane {

// Leading blanks and one sign are accepted, digits are read up to the first other character,
// and text that does not start with a number gives 0. Values beyond 32 bits are clamped.
std::int32_t parse_leading_int(std::string_view text);

}  // namespace quorvane
