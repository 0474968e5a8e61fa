/// @file
/// UTF-8, the encoding of text inside the program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

/// Decodes the code point at pos and moves pos past it; malformed bytes give U+FFFD.
char32_t next_code_point(std::string_view utf8, std::size_t& pos);
/// Appends the code point encoded as UTF-8 (an invalid one as U+FFFD).
void append_utf8(std::string& out, char32_t code_point);

/// The code points of the text; malformed bytes give U+FFFD.
std::u32string decode_utf8(std::string_view utf8);
/// The code points as UTF-8.
std::string encode_utf8(std::u32string_view code_points);

}  // namespace kit
