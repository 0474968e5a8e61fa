#include "io/latin1.h"

namespace kit::detail {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the UTF-8 sequence a lead byte announces, or 0 for a byte that cannot start one.
std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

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

std::string latin1_from_utf8(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = sequence_length(lead);
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= utf8.size() || !is_continuation(static_cast<unsigned char>(utf8[i + k]))) {
                length = 0;  // truncated sequence: replace only its lead byte
                break;
            }
        }
        if (length == 1) {
            bytes += static_cast<char>(lead);
        } else if (length == 2 && lead <= 0xC3) {  // U+0080 to U+00FF
            bytes += static_cast<char>(((lead & 0x1F) << 6) | (utf8[i + 1] & 0x3F));
        } else {
            bytes += '?';
        }
        i += length == 0 ? 1 : length;
    }
    return bytes;
}

}  // namespace kit::detail
