/*
 * Checks text that comes from a client and keeps no state, so the functions can be called in any
 * order and from any thread. Each one tests the length first and then looks at the bytes one by
 * one.
 */
#include "validation.h"

#include <charconv>

namespace scored {

bool is_identifier(std::string_view text) {
    if (text.empty() || text.size() > max_identifier_length) return false;
    // A single dot between other characters passes: "a.b" is accepted, "a..b" is not.
    if (text == "." || text.find("..") != std::string_view::npos) return false;
    for (const char c : text) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!allowed) return false;
    }
    return true;
}

bool is_player_name(std::string_view bytes) {
    if (bytes.size() > max_player_name_length) return false;
    for (const char c : bytes) {
        // Where char is signed, bytes from 0x80 up are negative and would fail the 0xA0 test
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        const bool printable = (byte >= 0x20 && byte <= 0x7E) || byte >= 0xA0;
        if (!printable) return false;
    }
    return true;
}

std::optional<int64_t> parse_whole_number(std::string_view text, int64_t max) {
    // Ten digits already exceed every range we accept; the bound also keeps from_chars from
    // ever overflowing.
    if (text.empty() || text.size() > 10) return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    int64_t value = 0;
    // The result needs no check: only digits are left, and 9,999,999,999 fits in int64_t. Leading
    // zeros count towards the ten characters.
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value > max) return std::nullopt;
    return value;
}

}  // namespace scored
