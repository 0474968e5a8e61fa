#include "io/latin1.h"

#include "kit/utf8.h"

namespace kit::detail {

std::string utf8_from_latin1(std::string_view bytes) {
    std::string utf8;
    utf8.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

// Characters as the kit's decoder delimits them, so a line written out has one byte for each
// character the program counted and drew.
std::string latin1_from_utf8(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const char32_t c = next_code_point(utf8, pos);
        bytes += static_cast<char>(c <= 0xFF ? c : U'?');
    }
    return bytes;
}

}  // namespace kit::detail
