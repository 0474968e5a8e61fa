#!/usr/bin/env python3
"""Writes platform/text/builtin_font_data.cpp, the kit's built-in bitmap font, from a PCF font.

Usage: make_builtin_font.py [font.pcf.gz] > platform/text/builtin_font_data.cpp

The default source is the public-domain misc-fixed 8x13 font of Debian's xfonts-base package.
Only character-cell fonts 8 pixels wide are accepted: every glyph is stored as one byte per row.
"""

import gzip
import struct
import sys

DEFAULT_SOURCE = "/usr/share/fonts/X11/misc/8x13.pcf.gz"
CELL_WIDTH = 8
# Printable ASCII, Latin-1, and the replacement character that malformed UTF-8 decodes to.
CODE_POINTS = list(range(0x20, 0x7F)) + list(range(0xA0, 0x100)) + [0xFFFD]

PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8
PCF_COMPRESSED_METRICS = 0x100


class Table:
    """One PCF table: its format word decides the byte order of everything after it."""

    def __init__(self, data, offset):
        (self.format,) = struct.unpack_from("<I", data, offset)
        self.data = data
        self.pos = offset + 4
        self.order = ">" if self.format & (1 << 2) else "<"

    def read(self, kind):
        (value,) = struct.unpack_from(self.order + kind, self.data, self.pos)
        self.pos += struct.calcsize(kind)
        return value


def read_tables(data):
    if data[:4] != b"\x01fcp":
        sys.exit("not a PCF font")
    (count,) = struct.unpack_from("<I", data, 4)
    tables = {}
    for i in range(count):
        kind, _fmt, _size, offset = struct.unpack_from("<IIII", data, 8 + 16 * i)
        tables[kind] = offset
    return tables


def read_metrics(table):
    """(left bearing, right bearing, advance, ascent, descent) per glyph."""
    metrics = []
    if table.format & PCF_COMPRESSED_METRICS:
        for _ in range(table.read("H")):
            metrics.append(tuple(table.read("B") - 0x80 for _ in range(5)))
    else:
        for _ in range(table.read("I")):
            metrics.append(tuple(table.read("h") for _ in range(5)))
            table.read("H")  # attributes
    return metrics


def read_bitmaps(table, metrics):
    """Rows of each glyph as integers, most significant bit leftmost."""
    count = table.read("I")
    offsets = [table.read("I") for _ in range(count)]
    sizes = [table.read("I") for _ in range(4)]
    row_pad = 1 << (table.format & 3)
    scan_unit = 1 << ((table.format >> 4) & 3)
    msb_bit_first = bool(table.format & (1 << 3))
    msb_byte_first = bool(table.format & (1 << 2))
    start = table.pos
    blob = table.data[start:start + sizes[table.format & 3]]
    glyphs = []
    for offset, (left, right, _adv, ascent, descent) in zip(offsets, metrics):
        width = right - left
        row_bytes = ((width + row_pad * 8 - 1) // (row_pad * 8)) * row_pad
        rows = []
        for r in range(ascent + descent):
            raw = bytearray(blob[offset + r * row_bytes: offset + (r + 1) * row_bytes])
            if msb_byte_first != msb_bit_first:
                for u in range(0, len(raw), scan_unit):
                    raw[u:u + scan_unit] = raw[u:u + scan_unit][::-1]
            if not msb_bit_first:
                raw = bytearray(int(f"{b:08b}"[::-1], 2) for b in raw)
            rows.append(int.from_bytes(raw, "big") >> (len(raw) * 8 - width) if width > 0 else 0)
        glyphs.append(rows)
    return glyphs


def read_encoding(table):
    """Code point -> glyph index."""
    min2, max2, min1, max1 = (table.read("H") for _ in range(4))
    table.read("H")  # default char
    encoding = {}
    for byte1 in range(min1, max1 + 1):
        for byte2 in range(min2, max2 + 1):
            index = table.read("H")
            if index != 0xFFFF:
                encoding[byte1 * 256 + byte2] = index
    return encoding


def read_ascent_descent(data, tables):
    table = Table(data, tables.get(PCF_BDF_ACCELERATORS, tables[PCF_ACCELERATORS]))
    table.pos += 8  # eight flag bytes
    return table.read("i"), table.read("i")


def cell_rows(rows, metric, ascent, descent):
    """The glyph placed in its full cell, one byte per row."""
    left, right, _adv, glyph_ascent, _glyph_descent = metric
    cell = [0] * (ascent + descent)
    for r, bits in enumerate(rows):
        y = ascent - glyph_ascent + r
        shift = CELL_WIDTH - right
        if 0 <= y < len(cell) and left >= 0 and shift >= 0:
            cell[y] = (bits << shift) & 0xFF
    return cell


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    with gzip.open(source, "rb") if source.endswith(".gz") else open(source, "rb") as f:
        data = f.read()
    tables = read_tables(data)
    metrics = read_metrics(Table(data, tables[PCF_METRICS]))
    glyphs = read_bitmaps(Table(data, tables[PCF_BITMAPS]), metrics)
    encoding = read_encoding(Table(data, tables[PCF_BDF_ENCODINGS]))
    ascent, descent = read_ascent_descent(data, tables)
    if any(m[2] != CELL_WIDTH for m in metrics):
        sys.exit("the font is not a character-cell font %d pixels wide" % CELL_WIDTH)

    out = sys.stdout
    out.write("// Generated by tools/fontgen/make_builtin_font.py from the misc-fixed 8x13 font\n")
    out.write("// (Debian package xfonts-base, file 8x13.pcf.gz): \"Public domain font. Share and enjoy.\"\n")
    out.write("// Do not edit; run the script again.\n")
    out.write('#include "text/builtin_font_data.h"\n\n')
    out.write("namespace kit::detail {\n\n")
    out.write(f"const int builtin_cell_ascent = {ascent};\n")
    out.write(f"const int builtin_cell_descent = {descent};\n\n")
    out.write("namespace {\n")
    out.write("// One byte per row in hex, top row first, most significant bit leftmost.\n")
    out.write("constexpr BuiltinGlyphRows glyph_rows[] = {\n")
    for code in CODE_POINTS:
        if code not in encoding:
            sys.exit("the font has no glyph for U+%04X" % code)
        index = encoding[code]
        rows = cell_rows(glyphs[index], metrics[index], ascent, descent)
        hex_rows = "".join("%02X" % b for b in rows)
        out.write(f'    {{0x{code:04X}, "{hex_rows}"}},\n')
    out.write("};\n}  // namespace\n\n")
    out.write("const std::span<const BuiltinGlyphRows> builtin_glyph_rows{glyph_rows};\n\n")
    out.write("}  // namespace kit::detail\n")


if __name__ == "__main__":
    main()
