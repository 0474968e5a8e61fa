"""The toolkit skin: dark metal with orange highlights.

Pieces that are cut from one drawing (left / middle / right of buttons,
titles and tabs) are drawn as a whole panel and sliced, so the seams match
and the middle slice is uniform across its width (it gets stretched).
"""

import math

import numpy as np
from PIL import Image, ImageDraw

from common import (TEXT_FONT_BOLD, ORANGE, Canvas, colour, lerp, save_png,
                    smoothstep, to_image, clean_transparent, grid, text_mask, fit_mask, place,
                    blur)
from manifest import SKIN_DIR, ITEM_ICONS, POINTER_FRAMES
from shading import add_glow, over, downsample

K = 4

# state -> look of framed controls
LOOK = {
    "un": dict(top=(74, 78, 90), bottom=(34, 36, 44), border=(14, 15, 20), shine=0.18,
               accent=None, glyph=(200, 205, 215)),
    "hi": dict(top=(96, 100, 114), bottom=(46, 48, 58), border=(239, 136, 14), shine=0.25,
               accent=(239, 136, 14), glyph=(255, 190, 100)),
    "se": dict(top=(150, 70, 8), bottom=(239, 136, 14), border=(80, 40, 4), shine=0.1,
               accent=None, glyph=(255, 245, 230)),
}


def _rounded_mask(w, h, radius, corners=(True, True, True, True), inset=0.0):
    img = Image.new("L", (w * K, h * K), 0)
    d = ImageDraw.Draw(img)
    i = int(inset * K)
    x0, y0, x1, y1 = i, i, w * K - 1 - i, h * K - 1 - i
    r = max(0, radius * K - i)
    d.rounded_rectangle([x0, y0, x1, y1], radius=r, fill=255)
    # square off the corners that are not rounded (tl, tr, br, bl)
    boxes = [(x0, y0, x0 + r, y0 + r), (x1 - r, y0, x1, y0 + r), (x1 - r, y1 - r, x1, y1),
             (x0, y1 - r, x0 + r, y1)]
    for keep_round, box in zip(corners, boxes):
        if not keep_round and r > 0:
            d.rectangle(box, fill=255)
    return np.asarray(img, dtype=np.float32) / 255.0


def panel(w, h, top, bottom, border=None, radius=3.0, corners=(True,) * 4, shine=0.15,
          accent=None, accent_glow=0.0, lip=None):
    """A bevelled metal panel as (rgb, alpha) at K times the size."""
    outer = _rounded_mask(w, h, radius, corners)
    inner = _rounded_mask(w, h, radius, corners, inset=1.0) if border else outer
    t = np.linspace(0, 1, h * K, dtype=np.float32)[:, None, None]
    fill = lerp(colour(top), colour(bottom), t)
    fill = np.broadcast_to(fill, (h * K, w * K, 3)).copy()
    # a glassy upper half and a bright line along the top edge
    fill += shine * (t < 0.48) * (1 - t * 1.5)
    top_line = _rounded_mask(w, h, radius, corners, inset=1.0) - \
        _rounded_mask(w, h, radius, corners, inset=2.0)
    yy = np.arange(h * K)[:, None] / (h * K)
    fill += (top_line * (yy < 0.5))[..., None] * 0.18
    rgb = np.zeros_like(fill)
    a = np.zeros(outer.shape, np.float32)
    if border:
        rgb, a = over(rgb, a, np.broadcast_to(colour(border), fill.shape), outer)
    rgb, a = over(rgb, a, fill, inner)
    if lip:  # a coloured lip along the top edge
        line = inner * (yy < 2.6 / h) * (yy > 0.8 / h)
        rgb, a = over(rgb, a, np.broadcast_to(colour(lip), fill.shape), line)
    if accent:
        line = inner * (np.abs(yy - (1 - 2.5 / h)) < 0.9 / h)
        rgb, a = over(rgb, a, np.broadcast_to(colour(accent), fill.shape), line * 0.9)
        if accent_glow:
            rgb += (blur(line, 2 * K) * accent_glow * inner)[..., None] * colour(accent)
    return rgb, a


def finish(rgb, a, w, h):
    rgb, a = downsample(np.clip(rgb, 0, 1), a, (w, h))
    return clean_transparent(to_image(rgb, a))


def three_slice(prefix, state, widths, h, corners_radius=4.0, **look):
    """Draw one panel, cut into left / middle / right pieces."""
    lw, mw, rw = widths
    w = lw + mw + rw
    rgb, a = panel(w, h, radius=corners_radius, **look)
    img = finish(rgb, a, w, h)
    parts = {"left": img.crop((0, 0, lw, h)), "middle": img.crop((lw, 0, lw + mw, h)),
             "right": img.crop((lw + mw, 0, w, h))}
    for part, piece in parts.items():
        save_png(SKIN_DIR + prefix % (part, state), piece)


# ------------------------------------------------------------------ glyphs
def _glyph_layer(w, h, draw_fn, col):
    c = Canvas(w, h)
    draw_fn(c, tuple(col) + (255,))
    arr = np.asarray(c.img, dtype=np.float32) / 255.0
    return arr[..., :3], arr[..., 3]


def _triangle(direction):
    def draw(c, fill):
        pts = [(10, 6.5), (14.5, 13), (5.5, 13)]  # pointing up in a 20 x 20 box
        turns = {"Up": 0, "Right": 1, "Down": 2, "Left": 3}[direction]
        for _ in range(turns):
            pts = [(20 - y, x) for x, y in pts]
        c.poly(pts, fill=fill)
    return draw


def _window_glyph(kind):
    def draw(c, fill):
        if kind == "Close":
            c.line([(6, 6), (14, 14)], fill, 2.2)
            c.line([(14, 6), (6, 14)], fill, 2.2)
        elif kind == "Minimize":
            c.rect((5.5, 12.5, 14.5, 14.8), fill=fill, radius=0.8)
        else:  # Lock: a padlock
            c.rect((5.5, 9.5, 14.5, 15.5), fill=fill, radius=1.2)
            c.draw.arc(c.s(7, 4.5, 13, 12.5), 180, 360, fill=fill, width=int(1.7 * K))
            c.line([(7.05, 8.5), (7.05, 10)], fill, 1.7)
            c.line([(12.95, 8.5), (12.95, 10)], fill, 1.7)
    return draw


def _check(c, fill, box=20):
    k = box / 20
    c.line([(4.5 * k, 10.5 * k), (8.5 * k, 14.5 * k), (15.5 * k, 5 * k)], fill, 2.6 * k)


def glyph_button(name, w, h, state, glyph, radius=3.5):
    look = LOOK[state]
    rgb, a = panel(w, h, look["top"], look["bottom"], look["border"], radius,
                   shine=look["shine"])
    g_rgb, g_a = _glyph_layer(w, h, glyph, look["glyph"])
    if state == "hi":
        rgb, a = add_glow(rgb, a, blur(g_a, 1.5 * K)[..., None] * colour(ORANGE) * 0.8)
    shadow = np.roll(np.roll(g_a, K, axis=0), K // 2, axis=1) * 0.6
    rgb, a = over(rgb, a, np.zeros_like(rgb), shadow)
    rgb, a = over(rgb, a, g_rgb, g_a)
    save_png(SKIN_DIR + name, finish(rgb, a, w, h))


# ------------------------------------------------------------------ fields
def field(name, w, h, state_on):
    """Sunken text field / list background (the bevel frame is added by the
    toolkit at run time, so these stay frameless)."""
    t = np.linspace(0, 1, h, dtype=np.float32)[:, None, None]
    top, bottom = ((22, 24, 32), (34, 37, 48)) if not state_on else ((28, 30, 40), (44, 46, 60))
    rgb = np.broadcast_to(lerp(colour(top), colour(bottom), t), (h, w, 3)).copy()
    rgb[0] *= 0.6  # inner shadow under the top edge
    if state_on:
        rgb[-2:] = lerp(rgb[-2:], colour(ORANGE), 0.85)
        rgb[-4:-2] = lerp(rgb[-4:-2], colour(ORANGE), 0.25)
    save_png(SKIN_DIR + name, to_image(rgb))


def body(name, w, h, top, bottom, sheen=0.04):
    """Large stretchable panel: smooth gradients only, no fine texture."""
    x, y = grid(w, h)
    t = (y / h + 0.5)[..., None]
    rgb = lerp(colour(top), colour(bottom), t)
    diag = (x / w + y / h) * 0.5
    rgb += (sheen * np.exp(-((diag + 0.15) / 0.25) ** 2))[..., None]
    save_png(SKIN_DIR + name, to_image(rgb))


def trough(name, w, h):
    vertical = h > w
    rgb, a = panel(w, h, (16, 17, 22), (30, 32, 40), (8, 8, 12), radius=3, shine=0.0)
    x, y = grid(w * K, h * K)
    across = x if vertical else y
    groove = np.exp(-(across / (1.2 * K)) ** 2) * 0.35
    rgb += groove[..., None] * colour((90, 95, 110))
    save_png(SKIN_DIR + name, finish(rgb, a, w, h))


# ------------------------------------------------------------ icons (64)
def message_icon(kind):
    S = 64
    c = Canvas(S, S)
    sh = c.layer()
    if kind == "Ask":
        base, edge, mark = (40, 110, 220), (150, 200, 255), "?"
        shape = lambda cv, f: cv.ellipse((5, 5, 59, 59), fill=f)
    elif kind == "Alert":
        base, edge, mark = (210, 40, 30), (255, 150, 110), "!"
        pts = [(S / 2 + 27 * math.cos(math.radians(22.5 + 45 * i)),
                S / 2 + 27 * math.sin(math.radians(22.5 + 45 * i))) for i in range(8)]
        shape = lambda cv, f: cv.poly(pts, fill=f)
    else:  # Warning
        base, edge, mark = (239, 150, 14), (255, 220, 120), "!"
        shape = lambda cv, f: cv.poly([(32, 5), (60, 56), (4, 56)], fill=f)
    shape(sh, (0, 0, 0, 255))
    mask = np.asarray(sh.img, dtype=np.float32)[..., 3] / 255.0
    x, y = grid(S * K, S * K)
    t = np.clip((y / (S * K)) + 0.5, 0, 1)[..., None]
    fill = lerp(colour(edge), colour(base), np.clip(t * 1.6 - 0.2, 0, 1))
    # glossy cap over the upper half
    gloss = smoothstep(0.05, -0.25, y / (S * K)) * 0.35
    fill = fill + gloss[..., None]
    rgb = np.zeros((S * K, S * K, 3), np.float32)
    a = np.zeros((S * K, S * K), np.float32)
    shadow = np.roll(blur(mask, 2 * K), 2 * K, axis=0) * 0.6
    rgb, a = over(rgb, a, np.zeros_like(rgb), shadow)
    rim = np.clip(mask - _erode(mask, 2.5 * K), 0, 1)
    rgb, a = over(rgb, a, fill, mask)
    rgb, a = over(rgb, a, np.broadcast_to(colour(base) * 0.55, rgb.shape), rim * 0.8)
    m = fit_mask(text_mask(mark, TEXT_FONT_BOLD, 40 * K, pad=2 * K), 30 * K, 34 * K)
    mm = place((S * K, S * K), m, S * K / 2, S * K / 2 + (5 * K if kind == "Warning" else 0))
    rgb, a = over(rgb, a, np.zeros_like(rgb), np.roll(mm, K, axis=0) * 0.5)
    rgb, a = over(rgb, a, np.ones_like(rgb), mm)
    save_png(SKIN_DIR + "Messagebox_%s.png" % kind, finish(rgb, a, S, S))


def _erode(mask, radius):
    return np.clip((blur(mask, radius / 2) - 0.5) * 4 + 0.5, 0, 1) * mask


# ------------------------------------------------------------- item icons
def _icon_draw(name):
    """Each item icon drawn on a 16 x 16 grid (coordinates in pixels)."""
    O = (239, 136, 14, 255)
    DK = (20, 22, 30, 255)

    def folder(c):
        c.rect((1, 3, 7, 6), fill=(200, 120, 20, 255), radius=1)
        c.rect((1, 4.5, 15, 14), fill=(239, 156, 40, 255), outline=DK, width=0.8, radius=1)
        c.rect((1.8, 6.5, 14.2, 7.3), fill=(255, 210, 130, 255))

    def picture(c):
        c.rect((1, 2, 15, 14), fill=(240, 240, 245, 255), outline=DK, width=0.8)
        c.rect((2.5, 3.5, 13.5, 12.5), fill=(60, 120, 220, 255))
        c.poly([(2.5, 12.5), (6.5, 7), (9, 10), (11, 8), (13.5, 12.5)], fill=(40, 160, 70, 255))
        c.ellipse((10, 4.3, 12.4, 6.7), fill=(255, 220, 60, 255))

    def sound(c):
        c.poly([(2, 6), (5, 6), (9, 2.5), (9, 13.5), (5, 10), (2, 10)], fill=(200, 205, 215, 255),
               outline=DK, width=0.7)
        c.draw.arc(c.s(7, 4, 13, 12), -55, 55, fill=O, width=int(1.3 * K))
        c.draw.arc(c.s(6, 1.5, 16, 14.5), -55, 55, fill=O, width=int(1.3 * K))

    def archive(c):
        c.rect((2, 2, 14, 14.5), fill=(170, 120, 60, 255), outline=DK, width=0.8, radius=1)
        c.rect((2, 6, 14, 7.3), fill=(120, 80, 40, 255))
        for i in range(4):
            c.rect((7.2, 2 + i * 2.2, 8.8, 3.1 + i * 2.2), fill=(235, 235, 240, 255))
        c.rect((6.5, 9, 9.5, 12), fill=(235, 235, 240, 255), outline=DK, width=0.6)

    def document(c):
        c.poly([(3, 1), (10, 1), (13, 4), (13, 15), (3, 15)], fill=(245, 245, 250, 255),
               outline=DK, width=0.8)
        c.poly([(10, 1), (10, 4), (13, 4)], fill=(190, 195, 205, 255))
        for i in range(4):
            c.line([(5, 6.5 + 2 * i), (11, 6.5 + 2 * i)], (90, 100, 130, 255), 0.8)

    def program(c):
        c.rect((1, 2, 15, 14), fill=(40, 44, 60, 255), outline=(170, 175, 190, 255), width=0.8,
               radius=1)
        c.rect((1, 2, 15, 4.5), fill=(60, 110, 210, 255), radius=1)
        c.line([(3.5, 7), (6, 9), (3.5, 11)], O, 1.2)
        c.line([(7.5, 11.5), (11.5, 11.5)], (220, 225, 235, 255), 1.1)

    def web(c):
        c.ellipse((1.5, 1.5, 14.5, 14.5), fill=(40, 120, 220, 255), outline=DK, width=0.7)
        c.ellipse((5, 1.5, 11, 14.5), outline=(200, 230, 255, 255), width=0.7)
        c.line([(1.8, 8), (14.2, 8)], (200, 230, 255, 255), 0.7)
        c.line([(3, 4.8), (13, 4.8)], (200, 230, 255, 255), 0.6)
        c.line([(3, 11.2), (13, 11.2)], (200, 230, 255, 255), 0.6)

    def cdrom(c):
        c.ellipse((1, 1, 15, 15), fill=(205, 210, 225, 255), outline=(90, 95, 110, 255), width=0.7)
        c.draw.pieslice(c.s(1.5, 1.5, 14.5, 14.5), 200, 250, fill=(150, 220, 255, 255))
        c.draw.pieslice(c.s(1.5, 1.5, 14.5, 14.5), 20, 70, fill=(255, 200, 140, 255))
        c.ellipse((5.5, 5.5, 10.5, 10.5), fill=(120, 125, 140, 255))
        c.ellipse((7, 7, 9, 9), fill=(0, 0, 0, 0))

    def floppy(c):
        c.poly([(1.5, 1.5), (12.5, 1.5), (14.5, 3.5), (14.5, 14.5), (1.5, 14.5)],
               fill=(50, 70, 130, 255), outline=DK, width=0.7)
        c.rect((4, 1.5, 11.5, 6), fill=(200, 205, 215, 255))
        c.rect((9, 2.3, 10.5, 5.2), fill=(50, 70, 130, 255))
        c.rect((3.5, 8.5, 12.5, 14.5), fill=(245, 245, 250, 255))

    def drive(c):
        c.rect((1, 5, 15, 12), fill=(150, 155, 170, 255), outline=DK, width=0.8, radius=1.5)
        c.rect((1.5, 5.5, 14.5, 7.5), fill=(200, 205, 215, 255), radius=1)
        c.ellipse((11, 8.8, 13, 10.8), fill=(80, 230, 90, 255))
        c.line([(3, 9.8), (8.5, 9.8)], (60, 64, 75, 255), 1)

    def network(c):
        for bx in (1, 9):
            c.rect((bx, 1.5, bx + 6, 6.5), fill=(60, 110, 210, 255), outline=DK, width=0.6)
        c.rect((5, 10.5, 11, 15), fill=(60, 110, 210, 255), outline=DK, width=0.6)
        c.line([(4, 6.5), (4, 8.5), (12, 8.5), (12, 6.5)], O, 1)
        c.line([(8, 8.5), (8, 10.5)], O, 1)

    def ramdrive(c):
        c.rect((1, 4, 15, 11), fill=(30, 120, 60, 255), outline=DK, width=0.7)
        for i in range(4):
            c.rect((2.5 + i * 3.2, 5.5, 4.6 + i * 3.2, 8.5), fill=(25, 25, 30, 255))
        for i in range(7):
            c.rect((1.8 + i * 2, 11, 2.8 + i * 2, 13), fill=(230, 190, 60, 255))

    def screen(c):
        c.rect((1, 2, 15, 12), fill=(170, 175, 190, 255), outline=DK, width=0.7, radius=1)
        c.rect((2.5, 3.5, 13.5, 10.5), fill=(20, 40, 100, 255))
        c.line([(3.5, 9), (6, 6), (8, 8), (12.5, 4.5)], O, 0.9)
        c.rect((6, 12, 10, 13.5), fill=(120, 125, 140, 255))
        c.rect((4, 13.5, 12, 15), fill=(150, 155, 170, 255), radius=0.5)

    def item(c):
        c.poly([(5, 3), (12, 8), (5, 13)], fill=O, outline=(120, 60, 0, 255), width=0.7)

    def default(c):
        c.poly([(3, 1), (10, 1), (13, 4), (13, 15), (3, 15)], fill=(200, 205, 215, 255),
               outline=DK, width=0.8)
        c.poly([(10, 1), (10, 4), (13, 4)], fill=(150, 155, 170, 255))
        c.ellipse((6, 7, 10, 11), fill=(120, 125, 140, 255))

    return locals()[name.lower()]


def item_icon(name):
    c = Canvas(16, 16)
    _icon_draw(name)(c)
    save_png(SKIN_DIR + "Icon_%s.png" % name, c.finish())


def check_mark():
    c = Canvas(15, 15)
    _check(c, (0, 0, 0, 160), 15)
    c.img = c.img.transform(c.img.size, Image.AFFINE, (1, 0, -K // 2, 0, 1, -K // 2))
    c.draw = ImageDraw.Draw(c.img)
    _check(c, ORANGE + (255,), 15)
    save_png(SKIN_DIR + "Menu_Checkmark.png", c.finish())


def checkbox(state):
    S = 18
    rgb, a = panel(S, S, (16, 17, 22), (40, 42, 52), (8, 8, 12), radius=3, shine=0.0)
    inner = _rounded_mask(S, S, 3, inset=1.0) - _rounded_mask(S, S, 3, inset=2.2)
    rgb, a = over(rgb, a, np.broadcast_to(colour((110, 115, 130)), rgb.shape), inner * 0.5)
    if state == "se":
        g_rgb, g_a = _glyph_layer(S, S, lambda c, f: _check(c, f, 18), ORANGE)
        rgb, a = add_glow(rgb, a, blur(g_a, 1.2 * K)[..., None] * colour(ORANGE) * 0.6)
        rgb, a = over(rgb, a, g_rgb * 1.1, g_a)
    save_png(SKIN_DIR + "Checkbox_%s.png" % state, finish(rgb, a, S, S))


# ----------------------------------------------------------------- pointers
def _arrow_points(scale):
    pts = [(0, 0), (0, 19), (4.6, 14.8), (8, 22), (11, 20.6), (7.6, 13.6), (13.6, 13.6)]
    return [(1 + x * scale, 1 + y * scale) for x, y in pts]


def pointer_cell(w, h, frame, frames, kind, style):
    """One cell of an animated pointer; the arrow tip sits at (1, 1)."""
    scale = 1.0 if style == 1 else 1.1
    body_col, edge_col = ((225, 228, 236), ORANGE) if style == 1 else ((150, 210, 255), (20, 60, 140))
    c = Canvas(w, h)
    ph = frame / frames
    pts = _arrow_points(scale)
    # animated sheen: a bright band sweeps down the arrow
    c.poly(pts, fill=(20, 22, 30, 255))
    inner = Canvas(w, h)
    inner.poly(pts, fill=body_col + (255,))
    arr = np.asarray(inner.img, dtype=np.float32) / 255.0
    x, y = grid(w * K, h * K, 0, 0)
    band = np.exp(-(((x + y) / (K * 30) - (ph * 1.6 - 0.3)) / 0.12) ** 2)
    if kind == "Normal":
        boost = 0.55 * band if style == 1 else 0.35 + 0.35 * math.sin(2 * math.pi * ph)
    else:
        boost = 0.0
    shaded = arr[..., :3] * (0.8 + 0.2 * (1 - y / (h * K)))[..., None] + np.asarray(boost)[..., None] * (
        colour(edge_col) if style == 1 else 1.0)
    rgb = np.asarray(c.img, dtype=np.float32)[..., :3] / 255
    a = np.asarray(c.img, dtype=np.float32)[..., 3] / 255
    # the arrow body slightly inset so the dark outline stays visible
    shrink = _erode(arr[..., 3], 1.1 * K)
    rgb, a = over(rgb, a, np.clip(shaded, 0, 1), shrink)
    edge = np.clip(arr[..., 3] - shrink, 0, 1)
    rgb, a = over(rgb, a, np.broadcast_to(colour(edge_col), rgb.shape), edge * 0.55)
    if kind == "Help":
        pulse = 0.6 + 0.4 * math.sin(2 * math.pi * ph)
        cx, cy, rr = w - 8.5, h - 8.5, 6.5
        disc = Canvas(w, h)
        disc.ellipse((cx - rr, cy - rr, cx + rr, cy + rr), fill=(30, 80, 170, 255) if style == 1
                     else (239, 136, 14, 255), outline=(255, 255, 255, 255), width=1)
        d = np.asarray(disc.img, dtype=np.float32) / 255
        rgb, a = add_glow(rgb, a, blur(d[..., 3], 2 * K)[..., None] * colour((120, 180, 255)) * pulse)
        rgb, a = over(rgb, a, d[..., :3], d[..., 3])
        q = fit_mask(text_mask("?", TEXT_FONT_BOLD, 11 * K, pad=K), 8 * K, 10 * K)
        qm = place((h * K, w * K), q, cx * K, (cy + 0.5) * K)
        rgb, a = over(rgb, a, np.ones_like(rgb), qm)
    if kind == "Busy":
        cx, cy, rr = w - 9.5, h - 9.5, 7.5
        x2, y2 = grid(w * K, h * K, cx * K, cy * K)
        r = np.hypot(x2, y2) / K
        ang = (np.arctan2(y2, x2) / (2 * math.pi) - ph) % 1.0
        ring = smoothstep(2.4, 1.6, np.abs(r - (rr - 2))) * smoothstep(0.0, 0.05, ang)
        head = colour(ORANGE) if style == 1 else colour((120, 200, 255))
        ring_rgb = lerp(colour((40, 40, 50)), head, ang[..., None] ** 1.5)
        back = smoothstep(rr + 0.5, rr - 0.5, r)
        rgb, a = over(rgb, a, np.broadcast_to(colour((15, 16, 22)), rgb.shape), back * 0.85)
        rgb, a = over(rgb, a, ring_rgb, ring)
    return finish(rgb, a, w, h)


def pointer_strip(name, cell_w, cell_h, cells):
    frames = POINTER_FRAMES[name]
    kind = name.split("_")[1]
    style = 1 if name.startswith("Mouse01") else 2
    imgs = [pointer_cell(cell_w, cell_h, i % frames, frames, kind, style) for i in range(cells)]
    out = Image.new("RGBA", (cell_w * cells, cell_h))
    for i, im in enumerate(imgs):
        out.paste(im, (i * cell_w, 0))
    save_png("ORB_Graphics/%s.png" % name, out)


# -------------------------------------------------------------------- all
def generate():
    for s in ("se", "un"):
        active = s == "se"
        three_slice("Window_title_%s_%s.png", s, (15, 86, 15), 23, corners_radius=5,
                    top=(64, 70, 88) if active else (52, 54, 60),
                    bottom=(24, 26, 36) if active else (30, 31, 36),
                    border=(10, 10, 14), corners=(True, True, False, False),
                    shine=0.22 if active else 0.1,
                    accent=ORANGE if active else (90, 92, 100), accent_glow=0.8 if active else 0)
    body("Window_Body.png", 256, 256, (34, 37, 48), (18, 20, 28))
    for kind in ("Lock", "Minimize", "Close"):
        for s in ("hi", "se", "un"):
            glyph_button("Window_%s_%s.png" % (kind, s), 20, 20, s, _window_glyph(kind))
    for s in ("hi", "un", "se"):
        look = LOOK[s]
        three_slice("Button_%s_%s.png", s, (15, 15, 15), 23, corners_radius=5,
                    top=look["top"], bottom=look["bottom"], border=look["border"],
                    shine=look["shine"], accent=look["accent"], accent_glow=0.6)
    for s in ("un", "se"):
        checkbox(s)
    for d in ("Left", "Right", "Up", "Down"):
        for s in ("hi", "un", "se"):
            glyph_button("Arrow_%s_%s.png" % (d, s), 20, 20, s, _triangle(d))
    field("Input_Unselect.png", 256, 20, False)
    field("Input_Select.png", 256, 20, True)
    # The bar picture slides right with the value and covers what is still to do, so the body
    # carries the filled look and the bar the empty one.
    rgb, a = panel(256, 21, (255, 200, 110), (200, 90, 4), (6, 6, 10), radius=4, shine=0.25)
    save_png(SKIN_DIR + "Progress_Body.png", finish(rgb, a, 256, 21))
    rgb, a = panel(256, 18, (14, 15, 20), (30, 32, 40), None, radius=3, shine=0.0)
    save_png(SKIN_DIR + "Progress_Bar.png", finish(rgb, a, 256, 18))
    for s in ("un", "se"):
        glyph_button("Combo_Symbol_%s.png" % s, 20, 20, s, _triangle("Down"))
        field("Combo_Body_%s.png" % s, 256, 20, s == "se")
    rgb, a = panel(128, 16, (44, 46, 58), (36, 38, 48), None, radius=0, shine=0.04)
    save_png(SKIN_DIR + "Combo_Bar_un.png", finish(rgb, a, 128, 16))
    rgb, a = panel(128, 16, (255, 170, 60), (209, 106, 4), None, radius=0, shine=0.12)
    save_png(SKIN_DIR + "Combo_Bar_se.png", finish(rgb, a, 128, 16))
    trough("Scrollbar_Horizontal_Body.png", 256, 20)
    trough("Scrollbar_Vertical_Body.png", 20, 256)
    body("Listbox_Body.png", 256, 256, (22, 24, 32), (30, 33, 44), sheen=0.02)
    body("Tab_Body.png", 256, 256, (40, 43, 56), (24, 26, 34))
    rgb, a = panel(256, 6, (110, 115, 130), (40, 42, 52), None, radius=0, shine=0.0,
                   accent=None)
    save_png(SKIN_DIR + "Tab_Horizontal_Border.png", finish(rgb, a, 256, 6))
    for s in ("un", "se"):
        active = s == "se"
        three_slice("Tab_%s_%s.png", s, (8, 128, 8), 24, corners_radius=5,
                    top=(70, 76, 96) if active else (46, 48, 56),
                    bottom=(40, 43, 56) if active else (28, 29, 34), border=(10, 10, 14),
                    corners=(True, True, False, False), shine=0.2 if active else 0.08,
                    accent=None, lip=ORANGE if active else None)
    rgb, a = panel(128, 30, (70, 74, 88), (26, 28, 36), None, radius=0, shine=0.15,
                   accent=ORANGE, accent_glow=0.5)
    save_png(SKIN_DIR + "Menu_Bar.png", finish(rgb, a, 128, 30))
    check_mark()
    for kind in ("Ask", "Warning", "Alert"):
        message_icon(kind)
    for name in ITEM_ICONS:
        item_icon(name)
    from manifest import SKIN
    for asset in SKIN:
        if asset.cells and asset.name.startswith("ORB_Graphics/Mouse"):
            stem = asset.name.split("/")[-1][:-4]
            pointer_strip(stem, *asset.cells)
