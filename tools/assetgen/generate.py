#!/usr/bin/python3
"""Build every picture, sound and font of the game and the toolkit skin into
assets/.  Deterministic: the same tools give the same files.

    python3 tools/assetgen/generate.py                    # everything
    python3 tools/assetgen/generate.py --only skin,fonts  # some groups
    python3 tools/assetgen/generate.py --contact-sheet /tmp/sheet.png
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def _ensure_system_python():
    """numpy and PIL come from Debian's python3 packages; when another
    python3 is first on PATH, start again under the system one."""
    try:
        import numpy  # noqa: F401
        import PIL  # noqa: F401
    except ImportError:
        system = "/usr/bin/python3"
        if os.path.realpath(sys.executable) != os.path.realpath(system) and os.path.exists(system):
            os.execv(system, [system] + sys.argv)
        raise


_ensure_system_python()
sys.path.insert(0, HERE)

import backgrounds  # noqa: E402
import common  # noqa: E402
import contact  # noqa: E402
import effects  # noqa: E402
import fonts  # noqa: E402
import icons  # noqa: E402
import skin  # noqa: E402
import sounds  # noqa: E402
import sprites  # noqa: E402

GROUPS = {
    "sprites": sprites.generate,
    "effects": effects.generate,
    "backgrounds": backgrounds.generate,
    "skin": skin.generate,
    "fonts": fonts.generate,
    "sounds": sounds.generate,
    "icons": icons.generate,  # desktop icons into packaging/linux/icons/, from the ship's art
}


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--only", help="comma-separated groups: " + ",".join(GROUPS))
    ap.add_argument("--contact-sheet", metavar="OUT.png",
                    help="also write a contact sheet of every picture made in this run")
    args = ap.parse_args(argv)
    names = args.only.split(",") if args.only else list(GROUPS)
    unknown = [n for n in names if n not in GROUPS]
    if unknown:
        ap.error("unknown group(s): %s" % ", ".join(unknown))
    for name in names:
        print("generating %s ..." % name, flush=True)
        GROUPS[name]()
    if args.contact_sheet:
        size = contact.write(common.WRITTEN, args.contact_sheet)
        print("contact sheet %s (%d x %d)" % (args.contact_sheet, *size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
