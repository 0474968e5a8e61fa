#include "windows_font_file.h"

#include <algorithm>
#include <string_view>

namespace kit::test {
namespace {

class Writer {
public:
    std::vector<std::uint8_t> bytes;

    void u8(unsigned value) { bytes.push_back(static_cast<std::uint8_t>(value)); }
    void u16(unsigned value) {
        u8(value & 0xFF);
        u8(value >> 8);
    }
    void u32(unsigned value) {
        u16(value & 0xFFFF);
        u16(value >> 16);
    }
    void text(std::string_view s, std::size_t field) {
        for (std::size_t i = 0; i < field; ++i) u8(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
    }
    void pad_to(std::size_t size) { bytes.resize(size, 0); }
};

constexpr unsigned first_char = '?';
constexpr unsigned last_char = 'A';
constexpr unsigned header_size = 118;  // version 2.0 header
constexpr unsigned glyph_count = last_char - first_char + 1;
constexpr unsigned table_size = (glyph_count + 1) * 4;  // one spare entry closes the table
constexpr unsigned face_name_offset = header_size + table_size;
constexpr std::string_view face_name = "Tiny";
constexpr unsigned bits_offset = face_name_offset + face_name.size() + 1;
constexpr unsigned file_size = bits_offset + glyph_count * windows_font_pixel_height;

}  // namespace

std::vector<std::uint8_t> make_fnt() {
    Writer w;
    w.u16(0x0200);
    w.u32(file_size);
    w.text("test font", 60);
    w.u16(0);   // raster
    w.u16(9);   // nominal point size
    w.u16(96);  // vertical and horizontal resolution
    w.u16(96);
    w.u16(windows_font_ascent);
    w.u16(0);  // internal and external leading
    w.u16(0);
    w.u8(0), w.u8(0), w.u8(0);  // italic, underline, strike-out
    w.u16(400);                 // weight
    w.u8(0);                    // ANSI character set
    w.u16(0);                   // proportional
    w.u16(windows_font_pixel_height);
    w.u8(0);  // pitch and family
    w.u16(windows_font_glyph_width);
    w.u16(windows_font_glyph_width);
    w.u8(first_char), w.u8(last_char);
    w.u8(0), w.u8(0);  // default and break characters, relative to the first
    w.u16(1);          // bytes per row
    w.u32(0);          // no device name
    w.u32(face_name_offset);
    w.u32(0);  // bits pointer
    w.u32(bits_offset);
    w.u8(0);
    for (unsigned i = 0; i <= glyph_count; ++i) {
        w.u16(windows_font_glyph_width);
        w.u16(bits_offset + std::min(i, glyph_count - 1) * windows_font_pixel_height);
    }
    w.text(face_name, face_name.size() + 1);
    // Glyph bits go column by column; these glyphs are a single 8-pixel column.
    for (unsigned code = first_char; code <= last_char; ++code)
        for (int row = 0; row < windows_font_pixel_height; ++row)
            w.u8(code == 'A' ? windows_font_a_row : code == '?' ? 0x78 : 0x00);
    return w.bytes;
}

std::vector<std::uint8_t> make_fon() {
    constexpr unsigned ne_offset = 0x40;
    constexpr unsigned resource_table = 0x40;  // from the NE header
    constexpr unsigned alignment_shift = 4;
    constexpr unsigned font_offset = 0x100;
    const std::vector<std::uint8_t> fnt = make_fnt();

    Writer w;
    w.u8('M'), w.u8('Z');
    w.pad_to(0x3C);
    w.u32(ne_offset);
    w.pad_to(ne_offset);
    w.u8('N'), w.u8('E');
    w.pad_to(ne_offset + 0x24);
    w.u16(resource_table);
    w.u16(resource_table + 0x30);  // resident names, unused here
    w.pad_to(ne_offset + resource_table);
    w.u16(alignment_shift);
    w.u16(0x8008);  // FONT resources
    w.u16(1);
    w.u32(0);
    w.u16(font_offset >> alignment_shift);
    w.u16(static_cast<unsigned>((fnt.size() + 15) >> alignment_shift));
    w.u16(0x0030), w.u16(0x8001), w.u16(0), w.u16(0);  // flags, id, handle, usage
    w.u16(0);                                          // end of the resource types
    w.pad_to(font_offset);
    w.bytes.insert(w.bytes.end(), fnt.begin(), fnt.end());
    w.pad_to(font_offset + ((fnt.size() + 15) & ~std::size_t{15}));
    return w.bytes;
}

}  // namespace kit::test
