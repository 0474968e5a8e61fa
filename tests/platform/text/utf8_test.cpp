// UTF-8 decoding and encoding, malformed input included.
#include <gtest/gtest.h>

#include "text/font.h"

namespace kit::detail {
namespace {

// The loop has no step of its own: it ends only because next_code_point moves pos forward by at
// least one byte while input remains, malformed bytes included.
std::u32string decode_all(std::string_view utf8) {
    std::u32string out;
    for (std::size_t pos = 0; pos < utf8.size();) out += next_code_point(utf8, pos);
    return out;
}

TEST(Utf8, DecodesEachSequenceLength) {
    // One, two, three and four bytes in turn: ten bytes become four code points.
    EXPECT_EQ(decode_all("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9A\x80"), U"A\u00E9\u20AC\U0001F680");
    std::size_t pos = 0;
    EXPECT_EQ(next_code_point("\xE2\x82\xAC!", pos), U'\u20AC');
    EXPECT_EQ(pos, 3u);
    pos = 5;
    EXPECT_EQ(next_code_point("abc", pos), 0u);  // past the end: nothing, pos untouched
    EXPECT_EQ(pos, 5u);
}

TEST(Utf8, MalformedBytesBecomeReplacementsAndDecodingGoesOn) {
    // A cut, overlong or out-of-range sequence gives one replacement for all its bytes, while FF
    // and FE, which can start nothing, give one each. A byte that cannot continue a sequence is
    // not swallowed: the x after E2 82 is decoded on its own.
    const struct {
        const char* name;
        std::string_view bytes;
        std::u32string expected;
    } cases[] = {
        {"stray continuation", "a\x80z", U"a\uFFFDz"},
        {"lone Latin-1 byte", "caf\xE9!", U"caf\uFFFD!"},
        {"cut two-byte", "\xC3", U"\uFFFD"},
        {"cut three-byte then ascii", "\xE2\x82x", U"\uFFFDx"},
        {"cut four-byte at the end", "\xF0\x9F\x9A", U"\uFFFD"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD"},
        {"overlong three-byte", "\xE0\x80\xAF", U"\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD"},
        {"impossible lead", "\xFF\xFEok", U"\uFFFD\uFFFDok"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_all(c.bytes), c.expected) << c.name;
}

TEST(Utf8, EncodingRoundTripsAndRefusesInvalidCodePoints) {
    std::string out;
    // These sit on the edges between lengths: U+07FF is the last two-byte code point, U+0800 the
    // first of three, U+10000 the first of four and U+10FFFF the last of all.
    for (char32_t c : {U'A', U'\u00E9', U'\u07FF', U'\u0800', U'\uFFFD', U'\U00010000', U'\U0010FFFF'}) {
        out.clear();
        append_utf8(out, c);
        std::size_t pos = 0;
        EXPECT_EQ(next_code_point(out, pos), c);
        EXPECT_EQ(pos, out.size());
    }
    out.clear();
    // A surrogate and the first value past the range are each written as U+FFFD, bytes EF BF BD.
    // The string is not cleared in between, so both appear.
    append_utf8(out, 0xD800);
    append_utf8(out, 0x110000);
    EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace kit::detail
