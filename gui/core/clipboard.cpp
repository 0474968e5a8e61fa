/*
 * Hands clipboard text to and from the kit, unchanged when read but cut to 8-bit characters when
 * set.
 */
#include "orbel/clipboard.h"

#include "kit/system.h"

namespace orbel {
namespace {

// Each code point cut to its low 8 bits, written back as UTF-8 (the kit's text encoding).
std::string to_8bit(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // A stray continuation byte counts as a character of its own. The mask below keeps the
        // lead byte's payload: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
        const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        char32_t code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < utf8.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        // Bytes E2 82 AC decode to 0x20AC, are cut to 0xAC and go out as C2 AC.
        const auto byte = static_cast<unsigned char>(code & 0xFF);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

}  // namespace

std::string clipboard_text() { return kit::clipboard_text(); }

void set_clipboard_text(const std::string& utf8) { kit::set_clipboard_text(to_8bit(utf8)); }

}  // namespace orbel
