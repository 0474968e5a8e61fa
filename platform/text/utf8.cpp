// UTF-8 decoding and encoding; malformed input never stops a text from being drawn.
#include <string>

#include "text/font.h"

namespace kit::detail {
namespace {

constexpr char32_t replacement_character = 0xFFFD;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Surrogate halves and numbers past U+10FFFF are no characters.
bool is_character(char32_t code_point) {
    return code_point <= 0x10FFFF && !(code_point >= 0xD800 && code_point <= 0xDFFF);
}

struct Sequence {
    unsigned char lead_mask;   // lead byte bits that tell the length ...
    unsigned char lead_value;  // ... and what they must be
    unsigned char lead_bits;   // the code point bits the lead byte carries
    int length;
    char32_t smallest;  // below this the sequence is overlong
};

constexpr Sequence multi_byte_sequences[] = {
    {0xE0, 0xC0, 0x1F, 2, 0x80},
    {0xF0, 0xE0, 0x0F, 3, 0x800},
    {0xF8, 0xF0, 0x07, 4, 0x10000},
};

const Sequence* sequence_for(unsigned char lead) {
    for (const Sequence& sequence : multi_byte_sequences)
        if ((lead & sequence.lead_mask) == sequence.lead_value) return &sequence;
    return nullptr;
}

}  // namespace

char32_t next_code_point(std::string_view utf8, std::size_t& pos) {
    if (pos >= utf8.size()) return 0;
    const auto lead = static_cast<unsigned char>(utf8[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    const Sequence* sequence = sequence_for(lead);
    if (!sequence) {
        ++pos;  // a stray continuation byte or an impossible lead byte
        return replacement_character;
    }
    char32_t code_point = lead & sequence->lead_bits;
    // A broken sequence is skipped up to the first byte that cannot continue it, so the
    // character after it still decodes.
    std::size_t next = pos + 1;
    for (int i = 1; i < sequence->length; ++i, ++next) {
        if (next >= utf8.size() || !is_continuation(static_cast<unsigned char>(utf8[next]))) {
            pos = next;
            return replacement_character;
        }
        code_point = (code_point << 6) | (static_cast<unsigned char>(utf8[next]) & 0x3F);
    }
    pos = next;
    if (code_point < sequence->smallest || !is_character(code_point)) return replacement_character;
    return code_point;
}

void append_utf8(std::string& out, char32_t code_point) {
    if (!is_character(code_point)) code_point = replacement_character;
    const auto byte = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
    if (code_point < 0x80) {
        byte(code_point);
    } else if (code_point < 0x800) {
        byte(0xC0 | (code_point >> 6));
        byte(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        byte(0xE0 | (code_point >> 12));
        byte(0x80 | ((code_point >> 6) & 0x3F));
        byte(0x80 | (code_point & 0x3F));
    } else {
        byte(0xF0 | (code_point >> 18));
        byte(0x80 | ((code_point >> 12) & 0x3F));
        byte(0x80 | ((code_point >> 6) & 0x3F));
        byte(0x80 | (code_point & 0x3F));
    }
}

}  // namespace kit::detail
