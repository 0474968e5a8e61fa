// Font loading through the kit (TrueType and OpenType outlines, Windows .fon bitmap fonts), on
// any file: a font that loads renders and measures text with glyphs that are whole.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_asset.h"
#include "fuzz_check.h"
#include "kit/graphics.h"
#include "text/font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string url = fuzz::as_asset(data, size);
    // Smoothed, bold and italic outlines at one size; hard-edged plain glyphs at another.
    constexpr std::pair<int, int> sizes_and_styles[] = {
        {16, kit::font_smooth | kit::font_bold | kit::font_italic}, {9, 0}};
    for (const auto& [pixels, style] : sizes_and_styles) {
        const kit::FontRef font = kit::load_font(url, pixels, style);
        if (!font) return 0;
        for (char32_t c : {U'A', U'g', U' ', U'\0', U'\u00e9', U'\u20ac', U'\U0010FFFF'}) {
            const kit::Glyph& glyph = font->glyph(c);
            FUZZ_CHECK(glyph.width >= 0 && glyph.height >= 0);
            FUZZ_CHECK(glyph.coverage.size() == static_cast<std::size_t>(glyph.width) * glyph.height);
        }
        kit::set_font(font);
        kit::text_width("Quorvane \xc3\xa9t\xc3\xa9 \xe2\x82\xac");
        kit::text_height();
        kit::set_font(nullptr);
    }
    return 0;
}
