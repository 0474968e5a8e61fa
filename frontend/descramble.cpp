/*
 * XORs each character with the character count: "AB" (count 2) becomes "C@", and back.
 */
#include "frontend/descramble.h"

#include "kit/utf8.h"

namespace quorvane {

std::string descramble(std::string_view utf8) {
    std::u32string text = kit::decode_utf8(utf8);
    const auto n = static_cast<char32_t>(text.size());
    for (char32_t& c : text) c ^= n;
    return kit::encode_utf8(text);
}

}  // namespace quorvane
