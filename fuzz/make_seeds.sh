#!/usr/bin/env bash
# Makes the seed files of the fuzz targets again (they are kept in the tree; run this only to change
# them). Small valid files, one per shape a reader meets: text formats written here, pictures by
# ImageMagick, the OGG sound taken from assets/, the TrueType font cut down from assets/arial.ttf
# with Debian's python3-fonttools, and the bitmap font taken from assets/ as it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fuzz=$root/fuzz
python=/usr/bin/python3

"$python" - "$fuzz" <<'EOF'
import struct, sys, os
fuzz = sys.argv[1]

def write(target, name, data):
    os.makedirs(f"{fuzz}/{target}/seeds", exist_ok=True)
    with open(f"{fuzz}/{target}/seeds/{name}", "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("latin-1"))

# Score file: a little-endian score, the name with each byte XOR-ed with its length, CR LF, the level.
def record(score, name, level):
    raw = name.encode("latin-1")
    return struct.pack("<i", score) + bytes(b ^ len(raw) for b in raw) + b"\r\n" + struct.pack("<i", level)
write("score_file", "one_record", record(125000, "DEFAULT_PLAYER", 7))
write("score_file", "table", b"".join(record(s, n, l) for s, n, l in
      [(900000, "ACE", 12), (4500, "Zoë", 2), (4500, "Ünal", 2), (0, "", 1), (-5, "x" * 40, 0)]))
write("score_file", "cut_short", record(300, "ANNA", 3) + record(200, "BEN", 2)[:7])

# Settings, as the game writes them and as a player might edit them.
write("settings_file", "written", "sound=1\r\nhud_line=1\r\ngamepad=1\r\nvolume=100\r\ndisplay=full_screen\r\n")
write("settings_file", "edited", "# mine\n volume = 35 \nsound=0\ndisplay=window\nvolume=80%\ngamepad=2\nhud_line\n")

# Score server replies: the list (three lines a record, or a marks line and four) and the counter.
write("online_replies", "list", "987654\r\nACE\r\n12\r\n4500\r\nZo\xeb\r\n2\r\n4500\r\nZo\xeb\r\n2\r\n10\r\n+\r\n1\r\n")
write("online_replies", "counter", "1234\r\n")
write("online_replies", "unix_lines", "77\nBOB\n3\n-1\n\n0")
write("online_replies", "marks", "marks\r\n4500\r\nZo\xeb\r\n2\r\n0\r\n4500\r\nZo\xeb\r\n2\r\n1\r\n10\r\nBOB\r\n1\r\n")
write("online_replies", "marks_ids", "marks\r\n4500\r\nZo\xeb\r\n2\r\n1 17\r\n300\r\nBOB\r\n1\r\n0\r\n20\r\nX\r\n1\r\n1 9x\r\n")

# Text: two bytes of editing position and count, then the text.
write("text", "ascii", b"\x03\x02Hello, world|second line")
write("text", "latin1", b"\x00\x01Zo\xeb \xdcnal \xff")
write("text", "utf8", b"\x02\x03" + "Zoë — €5 𝄞 ✓".encode())
write("text", "broken", b"\x05\x09a\xc3\xe2\x82b\xf0\x9f\x98\xed\xa0\x80\xc0\xaf\xf5\x80\x80\x80\xff\x80z")

# WAV: 8-bit mono and 16-bit stereo PCM, a short tone each.
def wav(channels, bits, rate, frames):
    data = bytearray()
    for i in range(frames):
        for c in range(channels):
            v = (i * 37 + c * 11) % 256
            data += bytes([v]) if bits == 8 else struct.pack("<h", (v - 128) * 200)
    block = channels * bits // 8
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + bytes(data)
    return b"RIFF" + struct.pack("<I", len(body)) + body
write("sound", "mono8.wav", wav(1, 8, 11025, 64))
write("sound", "stereo16.wav", wav(2, 16, 44100, 48))

# Replay: a short made-up game (its checkpoint is no real state's, so it plays to a mismatch).
import zlib
def varint(n):
    out = b""
    while n >= 0x80:
        out += bytes([n & 0x7F | 0x80]); n >>= 7
    return out + bytes([n])
def run(frames, held=0, played=True, presses={}):
    flags = held | (0x40 if played else 0) | (0x80 if presses else 0)
    out = varint(frames) + bytes([flags])
    if presses:
        out += bytes([sum(1 << c for c in presses)]) + b"".join(varint(presses[c]) for c in sorted(presses))
    return out
# As the game records: a paused first frame, pauses of two frames or more, presses of held controls.
runs = [run(1, played=False), run(39), run(1, 0x10, presses={4: 1}), run(60, 0x11), run(20, played=False),
        run(1, 0x12, presses={1: 1, 4: 2}), run(158, 0x06)]
frames = 1 + 39 + 1 + 60 + 20 + 1 + 158
body = (b"QRPL" + struct.pack("<HHIqBiiiIiiQ", 1, 1, 11, 50000, 2, 250, -1, 6, 75, 120, 1, 0x1234) +
        varint(len(runs)) + b"".join(runs) + varint((frames - 1) // 75) + struct.pack("<Q", 0xFEED) * ((frames - 1) // 75))
write("replay", "made_up_280_frames.qrp", body + struct.pack("<I", zlib.crc32(body)))
EOF

# Replays of real games: the golden games the replay test records, when the game's tests are built.
replay_test=${QUORVANE_BUILD:-$root/build}/tests/game/game_replay_test
if [ -x "$replay_test" ]; then
  recorded=$(mktemp -d)
  TMPDIR=$recorded "$replay_test" --gtest_filter='*FreshVerifierProcess*' >/dev/null
  for game in short_game pause_in_the_middle; do cp "$recorded"/*/replay_$game.qrp "$fuzz/replay/seeds/$game.qrp"; done
  rm -rf "$recorded"
fi

seeds=$fuzz/picture/seeds
mkdir -p "$seeds"
magick=/usr/bin/convert  # ImageMagick's own
"$magick" -size 6x5 gradient:red-blue -alpha set -channel A -evaluate set 60% +channel "PNG32:$seeds/rgba.png"
"$magick" -size 5x3 gradient:white-black -depth 16 "PNG48:$seeds/rgb16.png"
"$magick" -size 7x4 gradient:white-black -colorspace Gray "PNG8:$seeds/gray.png"
"$magick" -size 4x4 xc:red -fill blue -draw "point 1,1" -transparent red "PNG8:$seeds/palette_trns.png"
"$magick" -size 9x9 gradient:yellow-green -interlace PNG "PNG24:$seeds/interlaced.png"
"$magick" -size 8x8 gradient:red-blue -quality 80 "$seeds/baseline.jpg"
"$magick" -size 16x8 gradient:white-black -colorspace Gray "$seeds/gray.jpg"
"$magick" -size 10x6 gradient:cyan-magenta -interlace JPEG "$seeds/progressive.jpg"
"$magick" -size 12x4 gradient:red-green -sampling-factor 2x2 "$seeds/subsampled.jpg"
# The pictures carry no dates or names, so a second run changes nothing.
/usr/bin/mogrify -strip "$seeds"/*.png "$seeds"/*.jpg

cp "$root/assets/Sounds/Sound_Warning.ogg" "$fuzz/sound/seeds/warning.ogg"

mkdir -p "$fuzz/font/seeds"
"$python" -m fontTools.subset "$root/assets/arial.ttf" --text="Ag ?é€" --no-hinting --desubroutinize \
  --output-file="$fuzz/font/seeds/sans_subset.ttf"
cp "$root/assets/glint.fon" "$fuzz/font/seeds/glint.fon"
