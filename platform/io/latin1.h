// Streams carry text as one byte per character (code points up to 255); the program uses UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace kit::detail {

// Each byte becomes the code point of the same value.
std::string utf8_from_latin1(std::string_view bytes);
// Each code point becomes one byte; code points above 255 and each malformed sequence (as
// next_code_point delimits it) become "?".
std::string latin1_from_utf8(std::string_view utf8);

}  // namespace kit::detail
