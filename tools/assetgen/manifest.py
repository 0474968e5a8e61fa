"""The canonical list of every asset file: name, kind and expected layout.

Both the generator and check_assets.py read this table, so a file that the
game or the toolkit loads cannot be forgotten by one and not the other.

Picture entries carry (width, height) and, for strips, (cell_w, cell_h,
cells).  Sound entries carry a (min_seconds, max_seconds) duration window
and their loudness class.
"""

from collections import namedtuple

Asset = namedtuple("Asset", "name kind size cells duration group loudness", defaults=(None,))
# kind: png, jpg, ogg, wav, ttf, fon

# Integrated loudness (EBU R128, LUFS) each class of sound is made at. Every sound lands within
# LOUDNESS_BAND of its class's target, so the sounds of a class stay within 2 LU of each other.
LOUDNESS_TARGETS = {
    "voice": -21.0,    # the spoken lines and the warning: what tells the player something
    "effect": -20.0,   # weapons, explosions, the respawn and the intro jingle
    "engine": -27.0,   # the engine hum, repeated under everything while a key is held
    "toolkit": -24.0,  # the toolkit's click and alert, under the game's voices
}
LOUDNESS_BAND = 1.0
MAX_TRUE_PEAK = -1.0  # dBTP, for every sound
# A sound that must never be louder than another: the warning sounds over play again and again.
NO_LOUDER_THAN = {"Sounds/Sound_Warning.ogg": "Sounds/Sound_Explode.ogg"}


def pic(name, w, h, cells=None, group="game"):
    kind = "jpg" if name.lower().endswith(".jpg") else "png"
    return Asset(name, kind, (w, h), cells, None, group)


def strip(name, cell_w, cell_h, count, group="game"):
    return pic(name, cell_w * count, cell_h, (cell_w, cell_h, count), group)


def sound(name, lo, hi, loudness, group="game"):
    kind = "wav" if name.lower().endswith(".wav") else "ogg"
    return Asset(name, kind, None, None, (lo, hi), group, loudness)


def font(name, group="game"):
    kind = "fon" if name.lower().endswith(".fon") else "ttf"
    return Asset(name, kind, None, None, None, group)


# ---------------------------------------------------------------- the game
GAME_SOUNDS = {
    # file stem -> (spoken line or None, min s, max s, loudness class)
    "Sound_Intro": (None, 4.0, 12.0, "effect"),
    "Sound_Explode": (None, 0.6, 2.5, "effect"),
    "Sound_Laser01": (None, 0.1, 0.6, "effect"),
    "Sound_Ship01": (None, 0.2, 1.0, "engine"),
    "Sound_Respawn": (None, 0.8, 3.0, "effect"),
    "Sound_SpeakDead": ("You are dead.", 0.6, 3.0, "voice"),
    "Sound_Warning": (None, 0.15, 1.0, "voice"),
    "Sound_NewGame": ("New game.", 0.4, 2.5, "voice"),
    "Sound_ExitGame": ("Exit game.", 0.4, 2.5, "voice"),
    "Sound_Options": ("Options.", 0.4, 2.5, "voice"),
    "Sound_Credits": ("Credits.", 0.4, 2.5, "voice"),
    "Sound_HighScores": ("High scores.", 0.4, 2.5, "voice"),
    "Sound_LaserClassOne": ("Laser class one.", 0.6, 3.0, "voice"),
    "Sound_LaserClassTwo": ("Laser class two.", 0.6, 3.0, "voice"),
    "Sound_LaserClassThree": ("Laser class three.", 0.6, 3.0, "voice"),
    "Sound_Newlife": ("New life.", 0.4, 2.5, "voice"),
    "Sound_Armageddon": ("Armageddon!", 0.5, 3.0, "voice"),
    "Sound_AlienAttack": ("Alien attack!", 0.5, 3.0, "voice"),
}

BANNERS = {
    "Gfx/Msg_Laser01.png": "LASER CLASS 1",
    "Gfx/Msg_Laser02.png": "LASER CLASS 2",
    "Gfx/Msg_Laser03.png": "LASER CLASS 3",
    "Gfx/Msg_Newlife.png": "NEW LIFE",
    "Gfx/Msg_Nextlevel.png": "NEXT LEVEL",
    "Gfx/Msg_Armageddon.png": "ARMAGEDDON",
    "Gfx/Msg_AlienAttack.png": "ALIEN ATTACK",
}

BONUS_KINDS = ["Life", "Missil", "Fire01", "Fire02", "Fire03"]

GAME = (
    [
        strip("Alien_Ship01.png", 100, 100, 20),
        strip("Player_Ship.png", 65, 55, 21),
        pic("Gfx/Laser01.png", 20, 10),
        pic("Gfx/Laser02.png", 20, 10),
        pic("Gfx/Laser03.png", 20, 10),
        pic("Gfx/Missil01.png", 20, 10),
        strip("Explode01.png", 128, 128, 25),
        strip("Asteroid.png", 128, 128, 29),
        strip("Respawn.png", 153, 154, 36),
    ]
    + [strip("Bonus_%s.png" % k, 40, 40, 20) for k in BONUS_KINDS]
    + [
        pic("Gfx/Game_Logo.png", 640, 244),
        pic("Gfx/IntroBack03.jpg", 708, 216),
    ]
    + [pic("Gfx/Background%02d.jpg" % i, *((512, 512) if i in (0, 6, 7) else (256, 256)))
       for i in range(8)]
    + [pic("Gfx/FlashScreen.jpg", 64, 64)]
    + [pic(name, 707, 69) for name in BANNERS]
    + [sound("Sounds/%s.ogg" % stem, lo, hi, loudness) for stem, (_, lo, hi, loudness) in GAME_SOUNDS.items()]
    + [
        pic("Hud_PlayerShip.png", 30, 30),
        font("EUROSTI2.TTF"),
    ]
)

# ------------------------------------------------------------ the toolkit
SKIN_DIR = "ORB_Graphics/Default_Skin/"
STATES3 = ("hi", "un", "se")


def skin(file, w, h):
    return pic(SKIN_DIR + file, w, h, group="skin")


def skin_family(pattern, states, w, h):
    return [skin(pattern % s, w, h) for s in states]


ITEM_ICONS = ["Default", "Item", "Folder", "Screen", "Picture", "Sound", "Archive",
              "Document", "Program", "Web", "Cdrom", "Floppy", "Drive", "Network",
              "Ramdrive"]

SKIN = (
    [font("glint.fon", "skin"), font("arial.ttf", "skin")]
    + [skin("Window_title_%s_%s.png" % (part, s), w, 23)
       for s in ("se", "un") for part, w in (("left", 15), ("middle", 86), ("right", 15))]
    + [skin("Window_Body.png", 256, 256)]
    + [skin("Window_%s_%s.png" % (b, s), 20, 20)
       for b in ("Lock", "Minimize", "Close") for s in STATES3]
    + [skin("Button_%s_%s.png" % (part, s), 15, 23)
       for s in ("hi", "un", "se") for part in ("left", "middle", "right")]
    + skin_family("Checkbox_%s.png", ("un", "se"), 18, 18)
    + [skin("Arrow_%s_%s.png" % (d, s), 20, 20)
       for d in ("Left", "Right", "Up", "Down") for s in STATES3]
    + [skin("Input_Unselect.png", 256, 20), skin("Input_Select.png", 256, 20)]
    + [skin("Progress_Body.png", 256, 21), skin("Progress_Bar.png", 256, 18)]
    + skin_family("Combo_Symbol_%s.png", ("un", "se"), 20, 20)
    + skin_family("Combo_Body_%s.png", ("un", "se"), 256, 20)
    + skin_family("Combo_Bar_%s.png", ("un", "se"), 128, 16)
    + [skin("Scrollbar_Horizontal_Body.png", 256, 20),
       skin("Scrollbar_Vertical_Body.png", 20, 256)]
    + [skin("Listbox_Body.png", 256, 256)]
    + [skin("Tab_Body.png", 256, 256), skin("Tab_Horizontal_Border.png", 256, 6)]
    + [skin("Tab_%s_%s.png" % (part, s), w, 24)
       for s in ("un", "se") for part, w in (("left", 8), ("middle", 128), ("right", 8))]
    + [skin("Menu_Bar.png", 128, 30), skin("Menu_Checkmark.png", 15, 15)]
    + [skin("Messagebox_%s.png" % k, 64, 64) for k in ("Ask", "Warning", "Alert")]
    + [skin("Icon_%s.png" % k, 16, 16) for k in ITEM_ICONS]
    + [pic("ORB_Graphics/OrbelLogo.png", 400, 211, group="skin")]
    + [sound("Button_Click.wav", 0.17, 0.27, "toolkit", "skin"),
       sound("Message_Alert.wav", 1.10, 1.26, "toolkit", "skin")]
    + [
        strip("ORB_Graphics/Mouse01_Normal.png", 28, 30, 10, "skin"),
        strip("ORB_Graphics/Mouse01_Help.png", 28, 30, 12, "skin"),
        strip("ORB_Graphics/Mouse01_Busy.png", 32, 32, 7, "skin"),
        strip("ORB_Graphics/Mouse02_Normal.png", 32, 32, 7, "skin"),
        strip("ORB_Graphics/Mouse02_Help.png", 32, 32, 7, "skin"),
        strip("ORB_Graphics/Mouse02_Busy.png", 32, 32, 7, "skin"),
    ]
)

# Cells of each pointer strip that are animated (the last cell is spare).
POINTER_FRAMES = {"Mouse01_Normal": 9, "Mouse01_Help": 11, "Mouse01_Busy": 6,
                  "Mouse02_Normal": 6, "Mouse02_Help": 6, "Mouse02_Busy": 6}

ALL = GAME + SKIN
BY_NAME = {a.name: a for a in ALL}
MAX_TOTAL_BYTES = 10 * 1024 * 1024


def loudness_band(asset):
    """(lowest, highest) integrated loudness the sound may have, in LUFS."""
    target = LOUDNESS_TARGETS[asset.loudness]
    return target - LOUDNESS_BAND, target + LOUDNESS_BAND


def write_table(out):
    """The table as tab-separated rows, for checks written in other languages:
    name, kind, width, height, cell width, cell height, cells, min s, max s,
    and for sounds (else "-" and zeros): loudness class, lowest and highest
    LUFS, highest dBTP, the sound it may not be louder than ("-" for none)."""
    for a in ALL:
        w, h = a.size or (0, 0)
        cw, ch, n = a.cells or (0, 0, 0)
        lo, hi = a.duration or (0, 0)
        quiet, loud = loudness_band(a) if a.loudness else (0, 0)
        loudness = (a.loudness or "-", quiet, loud, MAX_TRUE_PEAK if a.loudness else 0,
                    NO_LOUDER_THAN.get(a.name, "-"))
        out.write("\t".join(str(v) for v in (a.name, a.kind, w, h, cw, ch, n, lo, hi) + loudness) + "\n")


if __name__ == "__main__":
    import sys
    write_table(sys.stdout)
