/*
 * Turns text into a 32-bit number in one forward pass: the magnitude grows in 64 bits, and sign
 * and range are applied last.
 */
#include "frontend/text_number.h"

#include <algorithm>
#include <limits>

namespace quorvane {

std::int32_t parse_leading_int(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // 2147483648, the magnitude of the lowest 32-bit value, so "-2147483648" stays exact.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Capping at each digit keeps endless digits from overflowing 64 bits.
        value = std::min(value * 10 + (text[i] - '0'), limit);
    }
    if (negative) value = -value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace quorvane
