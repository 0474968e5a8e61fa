"""The game's desktop icon in the hicolor theme's sizes: the player ship under
full thrust, nose up, over one of the game's backgrounds in a rounded tile."""

import os

import numpy as np
from PIL import Image, ImageDraw

import sprites
from common import ASSETS, ORANGE, REPO, to_image
from shading import add_glow, over

SIZES = (16, 24, 32, 48, 64, 128, 256)
MASTER = 256
ICON_ROOT = os.path.join(REPO, "packaging", "linux", "icons", "hicolor")


def _tile():
    """The backdrop: Background01 in a rounded square with a thin orange rim."""
    back = Image.open(os.path.join(ASSETS, "Gfx", "Background01.jpg")).convert("RGBA")
    back = back.resize((MASTER, MASTER), Image.LANCZOS)
    k = 4  # the rim and corners are drawn supersampled
    shape = Image.new("L", (MASTER * k, MASTER * k), 0)
    draw = ImageDraw.Draw(shape)
    inset, radius = 8 * k, 44 * k
    box = [inset, inset, MASTER * k - inset, MASTER * k - inset]
    draw.rounded_rectangle(box, radius, fill=255)
    rim = Image.new("L", shape.size, 0)
    ImageDraw.Draw(rim).rounded_rectangle(box, radius, outline=255, width=5 * k)
    shape = shape.resize((MASTER, MASTER), Image.LANCZOS)
    rim = rim.resize((MASTER, MASTER), Image.LANCZOS)
    tile = Image.new("RGBA", (MASTER, MASTER), (0, 0, 0, 0))
    tile.paste(back, (0, 0), shape)
    tile.paste(Image.new("RGBA", tile.size, ORANGE + (255,)), (0, 0), rim)
    return tile


def _ship():
    """The ship of Player_Ship.png's third thrust cell at its supersampled size, nose up."""
    size = (sprites.SHIP_W * sprites.K, sprites.SHIP_H * sprites.K)
    body_rgb, body_a = sprites._ship_body(sprites._ship_parts())
    rgb, a = add_glow(np.zeros_like(body_rgb), np.zeros_like(body_a), sprites.main_engine(size, 3, seed=21))
    rgb, a = over(rgb, a, body_rgb, body_a)
    img = to_image(rgb, a)
    return img.crop(img.getbbox()).rotate(90, expand=True, resample=Image.BICUBIC)


def master():
    tile = _tile()
    ship = _ship()
    ship.thumbnail((MASTER * 0.78, MASTER * 0.78), Image.LANCZOS)
    tile.alpha_composite(ship, ((MASTER - ship.width) // 2, (MASTER - ship.height) // 2))
    return tile


def generate():
    icon = master()
    for size in SIZES:
        # premultiplied resampling, so no dark fringe grows around the tile's edge
        img = icon.convert("RGBa").resize((size, size), Image.LANCZOS).convert("RGBA")
        folder = os.path.join(ICON_ROOT, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        img.save(os.path.join(folder, "quorvane.png"), optimize=True)
