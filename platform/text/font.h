// Fonts inside the kit: glyph bitmaps with their metrics, from FreeType or the built-in font.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "graphics/image.h"
#include "kit/graphics.h"

namespace kit {

struct Glyph {
    int width = 0;   // bitmap size in pixels
    int height = 0;
    int left = 0;    // bitmap's left edge relative to the pen position
    int top = 0;     // bitmap's top edge above the baseline
    int advance = 0; // pen movement in whole pixels
    std::vector<std::uint8_t> coverage;  // width * height values, 0-255; hard-edged fonts use 0 and 255
};

struct Font {
    virtual ~Font() = default;
    // The glyph of a code point, or the font's fallback glyph; references stay valid for the
    // font's whole life.
    virtual const Glyph& glyph(char32_t code_point) = 0;
    virtual int ascent() const = 0;       // baseline distance below the top of a text line
    virtual int line_height() const = 0;  // height of a text line
    virtual bool smooth() const = 0;      // anti-aliased coverage

    std::unique_ptr<detail::GpuResource> gpu;  // the renderer's glyph atlas
};

namespace detail {

// TrueType/OpenType or Windows .fon bitmap fonts through FreeType; null when the data is no font.
FontRef load_freetype_font(std::span<const std::uint8_t> bytes, int size, int style);
// The fixed bitmap font compiled into the kit, usable before anything is loaded.
const FontRef& builtin_font();

// Decodes one UTF-8 code point at pos and moves pos past it; malformed bytes give U+FFFD.
char32_t next_code_point(std::string_view utf8, std::size_t& pos);
void append_utf8(std::string& out, char32_t code_point);

int measure_text_width(Font& font, std::string_view utf8);
int measure_text_height(Font& font);

}  // namespace detail
}  // namespace kit
