#!/usr/bin/python3
"""Check every file of the asset tables in assets/.

Pictures: present, decode completely, right format, exact size, strips cut
into the listed cells with every animated cell drawn and the animation
actually changing.  Fonts: opened by FreeType itself (through ctypes), the
text fonts scalable, "glint.fon" a 13-pixel fixed-width bitmap font inside
an MZ/NE executable.  Sounds: decode, plausible duration, no clipping,
the WAV files in the stated PCM format, integrated loudness within their
class's band and true peak under the limit (printed as a table).  Also: no
stray files, total size under the budget.  Exits 1 on any failure.

    python3 tools/assetgen/check_assets.py [ASSET_DIR]
"""

import ctypes
import ctypes.util
import os
import struct
import subprocess
import sys
import wave

HERE = os.path.dirname(os.path.abspath(__file__))

try:
    import numpy as np
    from PIL import Image
except ImportError:  # another python3 first on PATH: use Debian's
    if os.path.exists("/usr/bin/python3") and sys.executable != "/usr/bin/python3":
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

sys.path.insert(0, HERE)
from loudness import integrated_loudness, true_peak  # noqa: E402
from manifest import (ALL, MAX_TOTAL_BYTES, MAX_TRUE_PEAK, NO_LOUDER_THAN,  # noqa: E402
                      POINTER_FRAMES, loudness_band)

# cells the program draws of each strip (the rest are spare)
USED_CELLS = {"Alien_Ship01.png": 19, "Asteroid.png": 28, "Explode01.png": 20,
              "Player_Ship.png": 21, "Respawn.png": 36}
EXTRA_FILES = {"LICENSES.md"}


class Failures(list):
    def check(self, ok, name, what):
        if not ok:
            self.append("%s: %s" % (name, what))
        return ok


# ---------------------------------------------------------------- pictures
def used_cells(asset):
    stem = os.path.basename(asset.name)[:-4]
    if stem in POINTER_FRAMES:
        return POINTER_FRAMES[stem]
    if stem.startswith("Bonus_"):
        return 19
    return USED_CELLS.get(asset.name, asset.cells[2])


def check_picture(path, asset, fail):
    try:
        img = Image.open(path)
        fmt = img.format
        img.load()
    except Exception as e:  # noqa: BLE001 - any decoder error is a failure
        fail.append("%s: does not decode (%s)" % (asset.name, e))
        return
    want_fmt = "JPEG" if asset.kind == "jpg" else "PNG"
    fail.check(fmt == want_fmt, asset.name, "is %s, not %s" % (fmt, want_fmt))
    if not fail.check(img.size == asset.size, asset.name,
                      "is %dx%d, not %dx%d" % (img.size + asset.size)):
        return
    if not asset.cells:
        lum = np.asarray(img.convert("RGBA"), dtype=np.float32)
        fail.check(lum[..., :3].max() > 0 and lum[..., 3].max() > 0, asset.name, "is blank")
        return
    cw, ch, count = asset.cells
    fail.check(cw * count == img.width and ch == img.height, asset.name,
               "strip %dx%d is not %d cells of %dx%d" % (img.width, img.height, count, cw, ch))
    arr = np.asarray(img.convert("RGBA"), dtype=np.int16)
    n = used_cells(asset)
    cells = [arr[:, i * cw:(i + 1) * cw] for i in range(n)]
    blank = [i for i, c in enumerate(cells) if c[..., 3].max() == 0 or c[..., :3].max() == 0]
    fail.check(not blank, asset.name, "blank cells %s" % blank)
    if n > 1:
        distinct = {c.tobytes() for c in cells}
        fail.check(len(distinct) > 1, asset.name, "all %d animated cells are identical" % n)
    # sprites rotate about the cell centre: nothing may touch the cell corners
    if img.mode == "RGBA":
        corners = [c[y, x, 3] for c in cells for y in (0, -1) for x in (0, -1)]
        fail.check(max(corners) == 0 or asset.name.startswith("ORB_Graphics/Mouse"),
                   asset.name, "cell corners are not transparent")


# ------------------------------------------------------------------ fonts
class FT_Generic(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("finalizer", ctypes.c_void_p)]


class FT_BBox(ctypes.Structure):
    _fields_ = [(n, ctypes.c_long) for n in ("xMin", "yMin", "xMax", "yMax")]


class FT_Bitmap_Size(ctypes.Structure):
    _fields_ = [("height", ctypes.c_short), ("width", ctypes.c_short), ("size", ctypes.c_long),
                ("x_ppem", ctypes.c_long), ("y_ppem", ctypes.c_long)]


class FT_Glyph_Metrics(ctypes.Structure):
    _fields_ = [(n, ctypes.c_long) for n in ("width", "height", "horiBearingX", "horiBearingY",
                                             "horiAdvance", "vertBearingX", "vertBearingY",
                                             "vertAdvance")]


class FT_Bitmap(ctypes.Structure):
    _fields_ = [("rows", ctypes.c_uint), ("width", ctypes.c_uint), ("pitch", ctypes.c_int),
                ("buffer", ctypes.POINTER(ctypes.c_ubyte)), ("num_grays", ctypes.c_ushort),
                ("pixel_mode", ctypes.c_ubyte), ("palette_mode", ctypes.c_ubyte),
                ("palette", ctypes.c_void_p)]


class FT_GlyphSlotRec(ctypes.Structure):
    _fields_ = [("library", ctypes.c_void_p), ("face", ctypes.c_void_p), ("next", ctypes.c_void_p),
                ("glyph_index", ctypes.c_uint), ("generic", FT_Generic),
                ("metrics", FT_Glyph_Metrics), ("linearHoriAdvance", ctypes.c_long),
                ("linearVertAdvance", ctypes.c_long), ("advance_x", ctypes.c_long),
                ("advance_y", ctypes.c_long), ("format", ctypes.c_int), ("bitmap", FT_Bitmap),
                ("bitmap_left", ctypes.c_int), ("bitmap_top", ctypes.c_int)]


class FT_FaceRec(ctypes.Structure):
    _fields_ = [("num_faces", ctypes.c_long), ("face_index", ctypes.c_long),
                ("face_flags", ctypes.c_long), ("style_flags", ctypes.c_long),
                ("num_glyphs", ctypes.c_long), ("family_name", ctypes.c_char_p),
                ("style_name", ctypes.c_char_p), ("num_fixed_sizes", ctypes.c_int),
                ("available_sizes", ctypes.POINTER(FT_Bitmap_Size)),
                ("num_charmaps", ctypes.c_int), ("charmaps", ctypes.POINTER(ctypes.c_void_p)),
                ("generic", FT_Generic), ("bbox", FT_BBox), ("units_per_EM", ctypes.c_ushort),
                ("ascender", ctypes.c_short), ("descender", ctypes.c_short),
                ("height", ctypes.c_short), ("max_advance_width", ctypes.c_short),
                ("max_advance_height", ctypes.c_short), ("underline_position", ctypes.c_short),
                ("underline_thickness", ctypes.c_short), ("glyph", ctypes.POINTER(FT_GlyphSlotRec)),
                ("size", ctypes.c_void_p), ("charmap", ctypes.c_void_p)]


FACE_SCALABLE, FACE_FIXED_SIZES, FACE_FIXED_WIDTH = 1, 2, 4
LOAD_RENDER = 4


class FreeType:
    def __init__(self):
        name = ctypes.util.find_library("freetype") or "libfreetype.so.6"
        self.ft = ctypes.CDLL(name)
        self.ft.FT_New_Face.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_long,
                                        ctypes.POINTER(ctypes.POINTER(FT_FaceRec))]
        for fn in ("FT_Set_Pixel_Sizes", "FT_Get_Char_Index", "FT_Load_Char", "FT_Set_Charmap",
                   "FT_Done_Face"):
            getattr(self.ft, fn).argtypes = [ctypes.POINTER(FT_FaceRec)] + {
                "FT_Set_Pixel_Sizes": [ctypes.c_uint, ctypes.c_uint],
                "FT_Get_Char_Index": [ctypes.c_ulong],
                "FT_Load_Char": [ctypes.c_ulong, ctypes.c_int32],
                "FT_Set_Charmap": [ctypes.c_void_p],
                "FT_Done_Face": []}[fn]
        self.lib = ctypes.c_void_p()
        if self.ft.FT_Init_FreeType(ctypes.byref(self.lib)):
            raise RuntimeError("FT_Init_FreeType failed")

    def open(self, path):
        face = ctypes.POINTER(FT_FaceRec)()
        err = self.ft.FT_New_Face(self.lib, path.encode(), 0, ctypes.byref(face))
        return face if not err else None

    def glyph(self, face, ch):
        """(advance in pixels, rendered bitmap bytes) of a character."""
        if self.ft.FT_Load_Char(face, ord(ch), LOAD_RENDER):
            return None
        g = face.contents.glyph.contents
        bm = g.bitmap
        data = bytes(bm.buffer[:bm.rows * abs(bm.pitch)]) if bm.buffer else b""
        return g.advance_x / 64.0, data


def check_font(path, asset, fail, ft):
    face = ft.open(path)
    if not fail.check(face is not None, asset.name, "FreeType cannot open it"):
        return
    f = face.contents
    name = asset.name
    try:
        if asset.kind == "ttf":
            fail.check(f.face_flags & FACE_SCALABLE, name, "is not a scalable font")
            for px in (13, 20):
                fail.check(ft.ft.FT_Set_Pixel_Sizes(face, 0, px) == 0, name,
                           "cannot be set to %d pixels" % px)
            chars = "AZaz09%"
            missing = [c for c in chars if ft.ft.FT_Get_Char_Index(face, ord(c)) == 0]
            fail.check(not missing, name, "has no glyphs for %r" % missing)
            a, i = ft.glyph(face, "W"), ft.glyph(face, "i")
            fail.check(a and a[1].strip(b"\0"), name, "renders 'W' empty")
            if name == "arial.ttf":
                fail.check(a and i and i[0] < a[0], name, "is not proportional")
            return
        # the Windows bitmap font
        with open(path, "rb") as fh:
            head = fh.read(0x40)
            ne_off = struct.unpack_from("<I", head, 0x3C)[0]
            fh.seek(ne_off)
            fail.check(head[:2] == b"MZ" and fh.read(2) == b"NE", name,
                       "is not an MZ/NE executable")
        fail.check(f.face_flags & FACE_FIXED_WIDTH, name, "is not fixed width")
        sizes = [f.available_sizes[k].height for k in range(f.num_fixed_sizes)]
        fail.check(13 in sizes, name, "has no 13-pixel strike (has %s)" % sizes)
        fail.check(ft.ft.FT_Set_Pixel_Sizes(face, 0, 13) == 0, name, "cannot be set to 13 pixels")
        # FreeType selects no charmap for Windows fonts by itself; use the first
        if fail.check(f.num_charmaps > 0, name, "has no charmap"):
            ft.ft.FT_Set_Charmap(face, f.charmaps[0])
        glyphs = {c: ft.glyph(face, c) for c in "A?iW0 "}
        if not fail.check(all(glyphs.values()), name, "cannot render basic characters"):
            return
        widths = {g[0] for g in glyphs.values()}
        fail.check(len(widths) == 1, name, "advances differ: %s" % sorted(widths))
        fail.check(glyphs["A"][1] != glyphs["?"][1] and glyphs["A"][1] != glyphs["W"][1], name,
                   "characters render as the same glyph")
    finally:
        ft.ft.FT_Done_Face(face)


# ------------------------------------------------------------------ sounds
def sox_stat(path):
    out = subprocess.run(["sox", path, "-n", "stat"], capture_output=True, text=True)
    if out.returncode:
        return None
    stats = {}
    for line in out.stderr.splitlines():
        if ":" in line:
            k, v = line.rsplit(":", 1)
            try:
                stats[k.strip()] = float(v)
            except ValueError:
                pass
    return stats


def decoded_samples(path):
    """(mono samples in -1..1, rate) as sox decodes the file."""
    rate = subprocess.run(["soxi", "-r", path], capture_output=True, text=True, check=True)
    pcm = subprocess.run(["sox", path, "-t", "f32", "-c", "1", "-"], capture_output=True, check=True)
    return np.frombuffer(pcm.stdout, dtype="<f4").astype(np.float64), int(rate.stdout)


def check_loudness(sounds, fail):
    """Every sound within its class's band and under the true-peak limit, and
    the pairs of NO_LOUDER_THAN in order; prints the table."""
    measured = {}
    print("%-34s %-8s %9s %13s %8s" % ("sound", "class", "LUFS", "band", "dBTP"))
    for path, asset in sounds:
        samples, rate = decoded_samples(path)
        lufs, peak = integrated_loudness(samples, rate), true_peak(samples)
        measured[asset.name] = lufs
        quiet, loud = loudness_band(asset)
        print("%-34s %-8s %9.2f %6.1f..%-6.1f %8.2f" % (asset.name, asset.loudness, lufs, quiet, loud, peak))
        fail.check(quiet <= lufs <= loud, asset.name,
                   "integrated loudness %.2f LUFS is outside %.1f..%.1f" % (lufs, quiet, loud))
        fail.check(peak <= MAX_TRUE_PEAK, asset.name,
                   "true peak %.2f dBTP is above %.1f" % (peak, MAX_TRUE_PEAK))
    for name, other in NO_LOUDER_THAN.items():
        if name in measured and other in measured:
            fail.check(measured[name] <= measured[other], name, "is louder than %s" % other)


def check_sound(path, asset, fail):
    name = asset.name
    if asset.kind == "ogg":
        info = subprocess.run(["ogginfo", path], capture_output=True, text=True)
        fail.check(info.returncode == 0 and "Vorbis" in info.stdout, name,
                   "ogginfo rejects it or it is not Vorbis")
    else:
        try:
            with wave.open(path, "rb") as w:
                fmt = (w.getnchannels(), w.getsampwidth() * 8, w.getframerate())
                fail.check(fmt == (1, 16, 48000), name,
                           "is %d ch / %d bit / %d Hz, not mono 16-bit 48000 Hz" % fmt)
        except (wave.Error, EOFError) as e:
            fail.append("%s: not a PCM WAV file (%s)" % (name, e))
            return
    stats = sox_stat(path)
    if not fail.check(stats is not None, name, "does not decode"):
        return
    length = stats.get("Length (seconds)", 0)
    lo, hi = asset.duration
    fail.check(lo <= length <= hi, name, "lasts %.2f s, expected %.2f-%.2f" % (length, lo, hi))
    peak = max(stats.get("Maximum amplitude", 1), -stats.get("Minimum amplitude", -1))
    fail.check(peak < 0.99, name, "peaks at %.3f (clipping)" % peak)
    fail.check(stats.get("RMS     amplitude", 0) > 0.01, name, "is (nearly) silent")


# -------------------------------------------------------------------- main
def main(asset_dir):
    fail = Failures()
    ft = FreeType()
    total = 0
    sounds = []
    for asset in ALL:
        path = os.path.join(asset_dir, asset.name)
        if not fail.check(os.path.isfile(path), asset.name, "missing"):
            continue
        total += os.path.getsize(path)
        if asset.kind in ("png", "jpg"):
            check_picture(path, asset, fail)
        elif asset.kind in ("ttf", "fon"):
            check_font(path, asset, fail, ft)
        else:
            check_sound(path, asset, fail)
            sounds.append((path, asset))
    check_loudness(sounds, fail)
    known = {a.name for a in ALL} | EXTRA_FILES
    for root, _, files in os.walk(asset_dir):
        for fn in files:
            rel = os.path.relpath(os.path.join(root, fn), asset_dir).replace(os.sep, "/")
            fail.check(rel in known, rel, "is not in the asset tables")
    fail.check(total < MAX_TOTAL_BYTES, "assets", "total %d bytes exceeds %d" % (total,
                                                                                  MAX_TOTAL_BYTES))
    for f in fail:
        print("FAIL", f)
    print("%d files, %.2f MB, %s" % (len(ALL), total / 1e6,
                                     "all checks passed" if not fail else "%d failures" % len(fail)))
    return 1 if fail else 0


if __name__ == "__main__":
    repo = os.path.dirname(os.path.dirname(HERE))
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(repo, "assets")))
