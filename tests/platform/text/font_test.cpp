// FreeType fonts (TrueType and Windows bitmap fonts) and the built-in font.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "text/font.h"
#include "windows_font_file.h"

namespace kit::detail {
namespace {

// From Debian's fonts-dejavu-core, which the dependency script installs.
constexpr const char* truetype_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A file that cannot be opened gives an empty vector, not an error, so a test that needs the bytes
// has to check for that. Binary mode keeps the bytes as they are on disk.
std::vector<std::uint8_t> read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts every pixel with some coverage, so a faint grey one weighs as much as a full one: this
// measures the area touched, not the darkness.
int ink(const Glyph& glyph) {
    return static_cast<int>(std::count_if(glyph.coverage.begin(), glyph.coverage.end(), [](auto c) { return c > 0; }));
}

// A glyph with no pixels passes too, so callers that expect a drawn glyph check ink() as well.
bool only_hard_edges(const Glyph& glyph) {
    return std::all_of(glyph.coverage.begin(), glyph.coverage.end(), [](auto c) { return c == 0 || c == 255; });
}

class TrueTypeFont : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a missing font is reported
    // once by its path and not as a string of failed loads.
    void SetUp() override { ASSERT_FALSE(bytes.empty()) << truetype_path << " is missing"; }
    // Read again for each test, as GoogleTest builds a new fixture object every time; the
    // initializer runs before SetUp looks at the result.
    std::vector<std::uint8_t> bytes = read_file(truetype_path);
};

TEST_F(TrueTypeFont, MetricsFollowTheSize) {
    const FontRef small = load_freetype_font(bytes, 12, 0);
    const FontRef large = load_freetype_font(bytes, 24, 0);
    ASSERT_TRUE(small && large);
    EXPECT_GT(small->ascent(), 6);
    EXPECT_LE(small->ascent(), small->line_height());
    EXPECT_NEAR(small->line_height(), 14, 2);  // DejaVu's line spacing is about 1.16 em
    // Size 24 gives about 27.8 pixels at 1.16 em and twice the 14 of size 12 is 28; the slack of 2
    // absorbs rounding to whole pixels.
    EXPECT_NEAR(large->line_height(), 2 * small->line_height(), 2);
    EXPECT_NEAR(measure_text_width(*large, "Quorvane"), 2 * measure_text_width(*small, "Quorvane"), 4);
    EXPECT_EQ(measure_text_height(*small), small->line_height());
}

TEST_F(TrueTypeFont, WidthGrowsWithTheText) {
    const FontRef font = load_freetype_font(bytes, 16, 0);
    ASSERT_TRUE(font);
    EXPECT_EQ(measure_text_width(*font, ""), 0);
    const int one = measure_text_width(*font, "W");
    EXPECT_GT(one, 0);
    // Holds exactly only while the width is the plain sum of the advances, with nothing added or
    // taken away between two letters.
    EXPECT_EQ(measure_text_width(*font, "WW"), 2 * one);
    EXPECT_GT(measure_text_width(*font, "WWi"), measure_text_width(*font, "WW"));
    // The two bytes C3 A9 must count as one character: the width is that of "cafe" with the
    // advance of e swapped for that of é. Counting bytes would add a fourth and a fifth glyph
    // instead.
    EXPECT_EQ(measure_text_width(*font, "caf\xC3\xA9"), measure_text_width(*font, "cafe") -
                                                        font->glyph(U'e').advance + font->glyph(U'\u00E9').advance);
}

TEST_F(TrueTypeFont, SmoothStyleGivesGreyEdgesAndPlainStyleHardOnes) {
    const FontRef hard = load_freetype_font(bytes, 20, 0);
    const FontRef smooth = load_freetype_font(bytes, 20, font_smooth);
    ASSERT_TRUE(hard && smooth);
    EXPECT_FALSE(hard->smooth());
    EXPECT_TRUE(smooth->smooth());
    for (char32_t c : {U'O', U'@', U'\u00E9'}) {
        const Glyph& hard_glyph = hard->glyph(c);
        const Glyph& smooth_glyph = smooth->glyph(c);
        EXPECT_GT(ink(hard_glyph), 10);
        EXPECT_TRUE(only_hard_edges(hard_glyph));
        // Fails unless at least one pixel lies strictly between 0 and 255.
        EXPECT_FALSE(only_hard_edges(smooth_glyph));
        // Coverage is one byte per pixel with no padding between rows, which is what lets y *
        // width + x find a pixel.
        EXPECT_EQ(smooth_glyph.coverage.size(), static_cast<std::size_t>(smooth_glyph.width) * smooth_glyph.height);
        EXPECT_GT(smooth_glyph.top, 0);
    }
}

TEST_F(TrueTypeFont, BoldInksMoreAndGlyphsStayPut) {
    const FontRef regular = load_freetype_font(bytes, 20, font_smooth);
    const FontRef bold = load_freetype_font(bytes, 20, font_smooth | font_bold);
    const FontRef italic = load_freetype_font(bytes, 20, font_smooth | font_italic);
    ASSERT_TRUE(regular && bold && italic);
    // The letter l is little more than one upright stem, so a thicker stem shows directly in the
    // pixel count.
    EXPECT_GT(ink(bold->glyph(U'l')), ink(regular->glyph(U'l')));
    EXPECT_GT(italic->glyph(U'l').width, regular->glyph(U'l').width);  // the stem leans
    // The address is kept while 224 more characters, U+0020 to U+00FF, are looked up. A reference
    // from glyph() must survive later lookups; a glyph store that moved its entries as it grew
    // would leave callers with dangling references.
    const Glyph* first = &regular->glyph(U'A');
    for (char32_t c = U' '; c < U'\u0100'; ++c) regular->glyph(c);
    EXPECT_EQ(first, &regular->glyph(U'A'));
}

TEST_F(TrueTypeFont, MissingCharactersFallBackToTheQuestionMark) {
    const FontRef font = load_freetype_font(bytes, 16, 0);
    ASSERT_TRUE(font);
    // Comparing addresses shows that the very same glyph object is handed out, not a lookalike.
    EXPECT_EQ(&font->glyph(U'\U0001F680'), &font->glyph(U'?'));  // no rocket in this font
}

TEST(FreeTypeFont, DataThatIsNoFontGivesNull) {
    const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'};
    EXPECT_FALSE(load_freetype_font({}, 12, 0));
    EXPECT_FALSE(load_freetype_font(text, 12, 0));
    std::vector<std::uint8_t> cut = read_file(truetype_path);
    // The first twentieth still starts like a real TrueType file, so the loader gets past the
    // opening bytes and has to notice that the rest is gone.
    cut.resize(cut.size() / 20);
    EXPECT_FALSE(load_freetype_font(cut, 12, 0));
}

TEST(WindowsBitmapFont, FntAndFonFilesOpenWithTheirGlyphs) {
    for (const auto& bytes : {test::make_fnt(), test::make_fon()}) {
        // Both the size of 30 and the smooth flag are requests such a font cannot meet: the checks
        // below expect its own 12-pixel height and hard edges, and the load must still succeed.
        const FontRef font = load_freetype_font(bytes, 30, font_smooth);  // only one size exists
        ASSERT_TRUE(font);
        EXPECT_FALSE(font->smooth());
        EXPECT_EQ(font->ascent(), test::windows_font_ascent);
        EXPECT_EQ(font->line_height(), test::windows_font_pixel_height);
        const Glyph& a = font->glyph(U'A');
        EXPECT_EQ(a.advance, test::windows_font_glyph_width);
        // The bitmap fills the whole line cell, so its top sits at the ascent: 10 of the 12 rows
        // are above the baseline and 2 below.
        EXPECT_EQ(a.top, test::windows_font_ascent);
        // The size checks are fatal because the row comparison below steps through coverage by
        // width and height, and a wrong size could take it out of bounds.
        ASSERT_EQ(a.width, test::windows_font_glyph_width);
        ASSERT_EQ(a.height, test::windows_font_pixel_height);
        // The row byte 1010'0100 is read from its highest bit: 1, 0, 1, 0, 0, 1 become the six
        // pixels, and the two lowest bits lie beyond the width.
        const std::vector<std::uint8_t> row = {255, 0, 255, 0, 0, 255};  // bits of windows_font_a_row
        for (int y = 0; y < a.height; ++y)
            EXPECT_TRUE(std::equal(row.begin(), row.end(), a.coverage.begin() + y * a.width)) << "row " << y;
        // The font holds only '?', '@' and 'A', so é has to fall back.
        EXPECT_EQ(&font->glyph(U'\u00E9'), &font->glyph(U'?'));
        // '@' has no ink in this font but still advances, giving 3 * 6 = 18.
        EXPECT_EQ(measure_text_width(*font, "AA@"), 3 * test::windows_font_glyph_width);
    }
}

TEST(WindowsBitmapFont, TheGamesOwnFonFileOpens) {
    const auto bytes = read_file(KIT_ASSETS_DIR "/glint.fon");
    ASSERT_FALSE(bytes.empty());
    const FontRef font = load_freetype_font(bytes, 12, 0);
    ASSERT_TRUE(font);
    EXPECT_GT(font->line_height(), 0);
    EXPECT_GT(ink(font->glyph(U'A')), 0);
    EXPECT_TRUE(only_hard_edges(font->glyph(U'A')));
    EXPECT_GT(measure_text_width(*font, "OK"), 0);
}

TEST(BuiltinFont, HardEdgedCellsForAsciiAndLatin1) {
    // The handle is a temporary, so this reference relies on the built-in font outliving it; the
    // next line checks that a second call yields the same object.
    Font& font = *builtin_font();
    EXPECT_EQ(&font, builtin_font().get());
    EXPECT_FALSE(font.smooth());
    EXPECT_EQ(font.ascent(), 11);
    EXPECT_EQ(font.line_height(), 13);
    EXPECT_EQ(measure_text_width(font, "Score: 1250"), 11 * 8);
    EXPECT_EQ(measure_text_width(font, "\xC3\xA9t\xC3\xA9"), 3 * 8);  // two-byte é counts once
    // The list takes in both ends of the accented range and U+FFFD, which the UTF-8 decoder gives
    // for malformed bytes and which must therefore draw something visible.
    for (char32_t c : {U'A', U'\u00E9', U'~', U'\u00FF', U'\uFFFD'}) {
        const Glyph& glyph = font.glyph(c);
        EXPECT_EQ(glyph.width, 8);
        EXPECT_EQ(glyph.height, 13);
        EXPECT_GT(ink(glyph), 4) << static_cast<unsigned>(c);
        EXPECT_TRUE(only_hard_edges(glyph));
    }
    EXPECT_EQ(ink(font.glyph(U' ')), 0);
    // 'A' has a closed top and two legs reaching the baseline row above the descent.
    const Glyph& a = font.glyph(U'A');
    // Pixels are stored row by row from the top. With an ascent of 11, rows 0 to 10 lie above the
    // baseline and rows 11 and 12 form the descent, so y = 10 is where the legs end.
    const auto at = [&a](int x, int y) { return a.coverage[static_cast<std::size_t>(y) * a.width + x]; };
    EXPECT_EQ(at(1, 10), 255);
    EXPECT_EQ(at(6, 10), 255);
    EXPECT_EQ(at(3, 10), 0);
    // Equal counts would suggest that the accent was lost and é drawn as a plain e.
    EXPECT_NE(ink(font.glyph(U'\u00E9')), ink(font.glyph(U'e')));
    EXPECT_EQ(&font.glyph(U'\u4E2D'), &font.glyph(U'?'));
}

}  // namespace
}  // namespace kit::detail
