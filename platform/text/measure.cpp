// Text extents as the renderer lays text out: one line, pen advancing glyph by glyph.
#include "text/font.h"

namespace kit::detail {

int measure_text_width(Font& font, std::string_view utf8) {
    int width = 0;
    for (std::size_t pos = 0; pos < utf8.size();) width += font.glyph(next_code_point(utf8, pos)).advance;
    return width;
}

int measure_text_height(Font& font) { return font.line_height(); }

}  // namespace kit::detail
