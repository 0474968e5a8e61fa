// The public face of the kit's UTF-8 routines.
#include "kit/utf8.h"
#include "text/font.h"

namespace kit {

char32_t next_code_point(std::string_view utf8, std::size_t& pos) { return detail::next_code_point(utf8, pos); }
void append_utf8(std::string& out, char32_t code_point) { detail::append_utf8(out, code_point); }

std::u32string decode_utf8(std::string_view utf8) {
    std::u32string out;
    // The loop ends because each call with pos inside the text moves it on by at least one byte,
    // malformed bytes included; those come out as U+FFFD rather than stopping the decoding.
    for (std::size_t pos = 0; pos < utf8.size();) out += detail::next_code_point(utf8, pos);
    return out;
}

std::string encode_utf8(std::u32string_view code_points) {
    std::string out;
    for (char32_t c : code_points) detail::append_utf8(out, c);
    return out;
}

}  // namespace kit
