#include "orbel/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kit/graphics.h"
#include "kit/utf8.h"

namespace orbel {
namespace {

// Byte offset of the character at position pos (the text's size when pos is at or past the end).
// Characters are counted as the kit's decoder counts them, a malformed byte being one character,
// so positions agree with the length the gadgets measure.
std::size_t byte_offset(std::string_view text, int pos) {
    std::size_t offset = 0;
    for (int n = 0; n < pos && offset < text.size(); ++n) kit::next_code_point(text, offset);
    return offset;
}

}  // namespace

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char p, char q) { return upper(p) == upper(q); });
}

std::string remove_chars(std::string_view text, int pos, int count) {
    if (pos < 0 || count < 1) return std::string(text);
    const std::size_t from = byte_offset(text, pos);
    if (from >= text.size()) return std::string(text);
    const std::size_t to = from + byte_offset(text.substr(from), count);
    std::string result(text.substr(0, from));
    result.append(text.substr(to));
    return result;
}

std::string format_number(float value, int whole_values) {
    char text[64];
    if (whole_values) {
        std::snprintf(text, sizeof text, "%.0f", std::trunc(value) + 0.0f);  // no "-0"
    } else {
        std::snprintf(text, sizeof text, "%#.9g", static_cast<double>(value));
    }
    return text;
}

std::string insert_text(std::string_view text, std::string_view piece, int pos) {
    const std::size_t at = byte_offset(text, std::max(pos, 0));
    std::string result(text.substr(0, at));
    result.append(piece);
    result.append(text.substr(at));
    return result;
}

int text_block_height(std::string_view text) {
    kit::set_font(nullptr);
    int lines = 0;
    for_each_line(text, [&](std::string_view) { ++lines; });
    return lines * kit::text_height();
}

int text_block_width(std::string_view text) {
    kit::set_font(nullptr);
    int widest = 0;
    for_each_line(text, [&](std::string_view line) { widest = std::max(widest, kit::text_width(line)); });
    return widest;
}

}  // namespace orbel
