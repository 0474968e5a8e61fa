"""Fonts: two TrueType files copied from Debian's free font packages and a
Windows bitmap font (.fon) built from the public-domain X11 7x13 font."""

import gzip
import shutil
import struct

from PIL import Image, PcfFontFile

from common import HUD_FONT_SRC, TEXT_FONT_SRC, out_path

PCF_SRC = "/usr/share/fonts/X11/misc/7x13-ISO8859-1.pcf.gz"
FACE_NAME = b"Glint"
CELL_W, CELL_H, ASCENT = 7, 13, 11
FIRST, LAST = 32, 255
DEFAULT = ord("?")


def load_cells(path=PCF_SRC):
    """Glyph cells (CELL_W x CELL_H, mode '1') for FIRST..LAST from a PCF."""
    with gzip.open(path, "rb") as fp:
        pcf = PcfFontFile.PcfFontFile(fp, "iso8859-1")
    cells = {}
    for code in range(FIRST, LAST + 1):
        g = pcf.glyph[code] if code < len(pcf.glyph) else None
        if g is None:
            continue
        _, (left, top, _, _), _, bitmap = g
        cell = Image.new("1", (CELL_W, CELL_H), 0)
        cell.paste(bitmap, (left, ASCENT + top))
        cells[code] = cell
    return cells


def fnt_resource(cells):
    """A FNT version 2 raster font resource (fixed pitch, one byte column
    per glyph since the cells are at most 8 pixels wide)."""
    count = LAST - FIRST + 1
    header_size = 118
    table_size = (count + 1) * 4
    bitmaps = b""
    table = b""
    offset = header_size + table_size
    blank = Image.new("1", (CELL_W, CELL_H), 0)
    for code in range(FIRST, LAST + 1):
        cell = cells.get(code, cells.get(DEFAULT, blank))
        rows = bytes(int("".join("1" if cell.getpixel((x, y)) else "0" for x in range(CELL_W))
                         .ljust(8, "0"), 2) for y in range(CELL_H))
        table += struct.pack("<HH", CELL_W, offset + len(bitmaps))
        bitmaps += rows
    # sentinel entry (an absolute space of the same width)
    table += struct.pack("<HH", CELL_W, offset + len(bitmaps))
    bitmaps += bytes(CELL_H)
    face_offset = offset + len(bitmaps)
    size = face_offset + len(FACE_NAME) + 1
    copyright_text = b"Glint 7x13, from the public-domain X11 misc-fixed font".ljust(60, b"\0")
    header = struct.pack(
        "<HI60sHHHHHHHBBBHBHHBHHBBBBHIIIIB",
        0x0200, size, copyright_text,
        0,            # raster font
        10, 96, 96,   # 10 points at 96 dpi = 13 pixels
        ASCENT, 0, 0,
        0, 0, 0, 400,  # not italic, underlined or struck out; normal weight
        0,            # ANSI character set
        CELL_W, CELL_H,
        0x30,         # fixed pitch (low bit clear), modern family
        CELL_W, CELL_W,
        FIRST, LAST, DEFAULT - FIRST, ord(" ") - FIRST,
        count,        # bytes per row of the glyph bitmaps
        0, face_offset, 0, offset,
        0)
    assert len(header) == header_size
    return header + table + bitmaps + FACE_NAME + b"\0", header


def _pad(data, align):
    return data + bytes(-len(data) % align)


def ne_executable(font, header):
    """Wrap one FONT resource (and its FONTDIR) in a minimal 16-bit NE
    executable, which is what a .fon file is."""
    shift = 4
    align = 1 << shift
    fontdir = struct.pack("<HH", 1, 1) + header[:113] + bytes(4) + b"\0" + FACE_NAME + b"\0"
    resident = bytes([5]) + b"GLINT" + struct.pack("<H", 0) + b"\0"
    description = b"FONTRES 100,96,96 : Glint 10 (8859-1)"
    nonresident = bytes([len(description)]) + description + struct.pack("<H", 0) + b"\0"
    entry = b"\0\0"

    ne_off = 0x40
    rsrc_rel = 0x40
    rsrc_len = 2 + (8 + 12) * 2 + 2  # shift, two type blocks of one entry, end mark
    restab_rel = rsrc_rel + rsrc_len
    modtab_rel = restab_rel + len(resident)
    enttab_rel = modtab_rel
    nrestab_abs = ne_off + enttab_rel + len(entry)
    data_start = nrestab_abs + len(nonresident)
    data_start += -data_start % align
    fontdir_abs = data_start
    font_abs = fontdir_abs + len(_pad(fontdir, align))

    def res_block(type_id, abs_off, length, res_id, flags):
        return (struct.pack("<HHI", type_id, 1, 0)
                + struct.pack("<HHHHHH", abs_off >> shift, (length + align - 1) >> shift,
                              flags, res_id, 0, 0))

    rsrc = (struct.pack("<H", shift)
            + res_block(0x8007, fontdir_abs, len(fontdir), 0x8001,
                        0x0C50)
            + res_block(0x8008, font_abs, len(font), 0x8001, 0x1C30)
            + struct.pack("<H", 0))
    assert len(rsrc) == rsrc_len

    ne = struct.pack(
        "<2sBBHHIHHHHIIHHHHHHHHIHHHBBHHHH",
        b"NE", 5, 10,
        enttab_rel, len(entry),
        0,
        0x8300,           # library module, protected-mode only
        0, 0, 0, 0, 0,
        0,                # no segments
        0,                # no module references
        len(nonresident),
        rsrc_rel,         # segment table (empty) sits where the resources begin
        rsrc_rel, restab_rel, modtab_rel, modtab_rel,
        nrestab_abs,
        0, shift, 2,      # movable entries, alignment, resource segments
        2, 0,             # Windows, no other flags
        0, 0, 0, 0x0300)
    assert len(ne) == 64

    stub = bytearray(0x40)
    struct.pack_into("<2sHHHHHHHHHHHHH", stub, 0, b"MZ", 0x80, 1, 0, 4, 0, 0xFFFF, 0, 0xB8,
                     0, 0, 0, 0x40, 0)
    struct.pack_into("<I", stub, 0x3C, ne_off)

    out = bytes(stub) + ne + rsrc + resident + entry + nonresident
    out = _pad(out, align)
    assert len(out) == fontdir_abs
    out += _pad(fontdir, align)
    assert len(out) == font_abs
    out += _pad(font, align)
    return out


def build_fon(path):
    font, header = fnt_resource(load_cells())
    with open(path, "wb") as f:
        f.write(ne_executable(font, header))


def generate():
    shutil.copyfile(HUD_FONT_SRC, out_path("EUROSTI2.TTF"))
    shutil.copyfile(TEXT_FONT_SRC, out_path("arial.ttf"))
    build_fon(out_path("glint.fon"))
