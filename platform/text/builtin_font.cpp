// The fixed bitmap font compiled into the kit: hard-edged 8-pixel cells, usable with no assets.
#include <charconv>
#include <unordered_map>

#include "text/builtin_font_data.h"
#include "text/font.h"

namespace kit::detail {
namespace {

Glyph cell_glyph(const BuiltinGlyphRows& rows) {
    Glyph glyph;
    glyph.width = builtin_cell_width;
    glyph.height = builtin_cell_ascent + builtin_cell_descent;
    glyph.top = builtin_cell_ascent;
    glyph.advance = builtin_cell_width;
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.height);
    const std::string_view hex = rows.hex_rows;
    // Two hex digits make one row, top row first. The bound stops before an incomplete pair, and
    // rows the string doesn't reach stay blank, as resize zeroed them.
    for (int y = 0; y < glyph.height && static_cast<std::size_t>(y) * 2 + 2 <= hex.size(); ++y) {
        unsigned bits = 0;
        std::from_chars(hex.data() + y * 2, hex.data() + y * 2 + 2, bits, 16);
        for (int x = 0; x < glyph.width; ++x) {
            // The highest bit is the leftmost pixel: in an 8-pixel cell the row "81" gives bits
            // 129, so x = 0 and x = 7 are ink and the six between are 0.
            const bool ink = (bits >> (builtin_cell_width - 1 - x)) & 1u;
            glyph.coverage[static_cast<std::size_t>(y) * glyph.width + x] = ink ? 255 : 0;
        }
    }
    return glyph;
}

class BuiltinFont final : public Font {
public:
    BuiltinFont() {
        for (const BuiltinGlyphRows& rows : builtin_glyph_rows) glyphs_.emplace(rows.code_point, cell_glyph(rows));
    }

    const Glyph& glyph(char32_t code_point) override {
        const auto found = glyphs_.find(code_point);
        // The table must hold '?', since at() throws without it. The map doesn't change after the
        // constructor, so returned references last as long as the font.
        return found != glyphs_.end() ? found->second : glyphs_.at(U'?');
    }
    int ascent() const override { return builtin_cell_ascent; }
    int line_height() const override { return builtin_cell_ascent + builtin_cell_descent; }
    bool smooth() const override { return false; }

private:
    std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace

const FontRef& builtin_font() {
    // Built on the first call; later calls return the same font.
    static const FontRef font = std::make_shared<BuiltinFont>();
    return font;
}

}  // namespace kit::detail
