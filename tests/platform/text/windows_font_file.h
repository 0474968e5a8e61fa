// Builds tiny Windows bitmap fonts (.fnt, and .fon wrapping one) for the font tests.
#pragma once

#include <cstdint>
#include <vector>

namespace kit::test {

// A raster font with the glyphs '?', '@' and 'A', each windows_font_glyph_width pixels wide and
// windows_font_pixel_height rows high; every row of 'A' is windows_font_a_row.
inline constexpr int windows_font_glyph_width = 6;
inline constexpr int windows_font_pixel_height = 12;
inline constexpr int windows_font_ascent = 10;
inline constexpr std::uint8_t windows_font_a_row = 0b1010'0100;

std::vector<std::uint8_t> make_fnt();
// The same font inside the minimal executable wrapper of a .fon file.
std::vector<std::uint8_t> make_fon();

}  // namespace kit::test
