// The kit's text conversions and the toolkit's character-position editing, on any bytes, held
// against each other: decoding, encoding and the Latin-1 conversions agree on every character,
// and editing cuts text only where the decoder sees a character begin.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "io/latin1.h"
#include "kit/utf8.h"
#include "orbel/text_helpers.h"

namespace {

// Where each character of the text begins, as the decoder steps, and the text's end.
std::vector<std::size_t> character_starts(std::string_view utf8) {
    std::vector<std::size_t> starts;
    for (std::size_t pos = 0; pos < utf8.size();) {
        starts.push_back(pos);
        const std::size_t before = pos;
        kit::next_code_point(utf8, pos);
        FUZZ_CHECK(pos > before && pos <= utf8.size());
    }
    starts.push_back(utf8.size());
    return starts;
}

void check_conversions(std::string_view bytes) {
    const std::u32string characters = kit::decode_utf8(bytes);
    const std::vector<std::size_t> starts = character_starts(bytes);
    FUZZ_CHECK(characters.size() + 1 == starts.size());

    // Encoding gives well-formed text that decodes to the same characters.
    const std::string encoded = kit::encode_utf8(characters);
    FUZZ_CHECK(kit::decode_utf8(encoded) == characters);
    FUZZ_CHECK(kit::encode_utf8(kit::decode_utf8(encoded)) == encoded);

    // To Latin-1: one byte per character the decoder sees, '?' for what has no Latin-1 byte.
    std::string latin1;
    for (char32_t c : characters) latin1 += static_cast<char>(c <= 0xFF ? c : U'?');
    FUZZ_CHECK(kit::detail::latin1_from_utf8(bytes) == latin1);

    // From Latin-1: every byte is the character of the same value, and the way back is exact.
    const std::string from_latin1 = kit::detail::utf8_from_latin1(bytes);
    const std::u32string widened = kit::decode_utf8(from_latin1);
    FUZZ_CHECK(widened.size() == bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) FUZZ_CHECK(widened[i] == static_cast<unsigned char>(bytes[i]));
    FUZZ_CHECK(kit::detail::latin1_from_utf8(from_latin1) == bytes);
}

// remove_chars and insert_text count characters as the decoder does.
void check_editing(std::string_view text, std::string_view piece, int pos, int count) {
    const std::vector<std::size_t> starts = character_starts(text);
    const int length = static_cast<int>(starts.size()) - 1;
    const auto start_of = [&](int character) { return starts[static_cast<std::size_t>(std::clamp(character, 0, length))]; };

    std::string expected(text);
    if (pos >= 0 && count >= 1 && pos < length) {
        expected = std::string(text.substr(0, start_of(pos))) + std::string(text.substr(start_of(pos + count)));
    }
    FUZZ_CHECK(orbel::remove_chars(text, pos, count) == expected);

    expected = std::string(text.substr(0, start_of(pos))) + std::string(piece) + std::string(text.substr(start_of(pos)));
    FUZZ_CHECK(orbel::insert_text(text, piece, pos) == expected);
}

}  // namespace

// The first two bytes choose the editing position and count; the rest is the text, whose first
// few bytes are also the piece inserted.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int pos = static_cast<int>(data[0]) - 2;
    const int count = static_cast<int>(data[1]) - 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    check_conversions(text);
    check_editing(text, text.substr(0, 5), pos, count);
    // Well-formed text, as the program makes it, is edited the same way.
    check_editing(kit::encode_utf8(kit::decode_utf8(text)), "\xc3\xa9", pos, count);
    return 0;
}
