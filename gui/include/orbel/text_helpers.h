/// @file
/// Text helpers for editing and for multi-line texts ("|" separates lines). Positions count
/// characters (code points of the UTF-8 text), not bytes.
#pragma once

#include <string>
#include <string_view>

namespace orbel {

/// The first pos characters followed by everything after the first pos + count characters;
/// pos at or past the end leaves the text unchanged.
std::string remove_chars(std::string_view text, int pos, int count);
/// The piece inserted after the pos-th character (at the front for pos <= 0, at the end past it).
std::string insert_text(std::string_view text, std::string_view piece, int pos);

/// The two texts are equal after ASCII upper-casing.
bool equal_ignoring_case(std::string_view a, std::string_view b);

/// A number as sliders and spinners show it: whole_values 1 truncates it toward zero to a whole
/// number; otherwise 9 significant digits with trailing zeros kept (1.5 shows as 1.50000000).
std::string format_number(float value, int whole_values);

/// Size of a multi-line text in the kit's built-in font, which is left current.
int text_block_height(std::string_view text);
/// Width of the widest line.
int text_block_width(std::string_view text);

/// Calls line(text) for each "|"-separated line; a trailing "|" closes the last line, so "ab|"
/// is one line and "" is one empty line.
template <class LineFn>
void for_each_line(std::string_view text, LineFn&& line) {
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = text.find('|', start);
        if (bar == std::string_view::npos) {
            if (start < text.size() || text.empty()) line(text.substr(start));
            return;
        }
        line(text.substr(start, bar - start));
        start = bar + 1;
        if (start == text.size()) return;
    }
}

}  // namespace orbel
