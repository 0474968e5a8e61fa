"""Player ship, HUD icon, lasers, missile, alien saucer and bonus tokens."""

import math

import numpy as np
from PIL import Image

from common import (ORANGE, ORANGE_HOT, HUD_FONT_SRC, colour, grid, rng, save_png,
                    strip_image, to_image, smoothstep, text_mask, place, fit_mask, blur,
                    clean_transparent)
from shading import mask_from, shade, over, add_glow, glow_of, downsample

K = 4  # supersampling


def _poly_mask(size, *polys):
    def draw(d):
        for p in polys:
            d.polygon([(x * K, y * K) for x, y in p], fill=255)
    return mask_from(draw, size)


def _ellipse_mask(size, box):
    return mask_from(lambda d: d.ellipse([v * K for v in box], fill=255), size)


def _mirror(points, cy):
    return [(x, 2 * cy - y) for x, y in points]


# ------------------------------------------------------------------ ship
SHIP_W, SHIP_H = 65, 55
CY = 27.5


def _ship_parts():
    size = (SHIP_W * K, SHIP_H * K)
    hull = [(60, CY), (52, 24.2), (40, 22.2), (28, 22.6), (20, 24.2), (17.5, CY)]
    hull = hull + _mirror(hull[1:-1], CY)[::-1]
    wing = [(44, 23), (33, 12.5), (25, 8.5), (21, 9.5), (23, 15), (24, 23)]
    wing2 = _mirror(wing, CY)
    fin = [(30, 23), (22, 17), (19, 18), (21, 23)]
    return {
        "hull": _poly_mask(size, hull),
        "wings": _poly_mask(size, wing, wing2),
        "fins": _poly_mask(size, fin, _mirror(fin, CY)),
        "stripe": _poly_mask(size, [(31, 13.8), (27.5, 11.3), (26, 13), (30, 16)],
                             _mirror([(31, 13.8), (27.5, 11.3), (26, 13), (30, 16)], CY)),
        "tips": _poly_mask(size, [(25, 8.5), (21, 9.5), (21.6, 11), (26.5, 10)],
                           _mirror([(25, 8.5), (21, 9.5), (21.6, 11), (26.5, 10)], CY)),
        "canopy": _ellipse_mask(size, (39, CY - 2.6, 51, CY + 2.6)),
        "nozzles": _poly_mask(size, [(19, 23.6), (15.5, 24.2), (15.5, 26.6), (19, 26.8)],
                              _mirror([(19, 23.6), (15.5, 24.2), (15.5, 26.6), (19, 26.8)], CY)),
    }


def _ship_body(parts):
    """Lit ship (rgb, alpha) at supersampled size."""
    h, w = parts["hull"].shape
    rgb = np.zeros((h, w, 3), np.float32)
    a = np.zeros((h, w), np.float32)
    x, y = grid(w, h)
    panel = 0.92 + 0.08 * np.sign(np.sin(x / (K * 3.1)))  # faint panel banding
    layers = [
        (parts["wings"], shade(parts["wings"], (70, 82, 104), 6, spec=0.35, tex=panel)),
        (parts["fins"], shade(parts["fins"], (60, 66, 80), 4, spec=0.3)),
        (parts["stripe"], shade(parts["stripe"], ORANGE, 3, spec=0.5)),
        (parts["tips"], shade(parts["tips"], (255, 120, 30), 2, spec=0.4)),
        (parts["nozzles"], shade(parts["nozzles"], (45, 45, 52), 3, spec=0.5)),
        (parts["hull"], shade(parts["hull"], (150, 160, 178), 12, spec=0.7, tex=panel)),
        (parts["canopy"], shade(parts["canopy"], (40, 150, 230), 8, spec=1.2, shininess=40)),
    ]
    for m, c in layers:
        rgb, a = over(rgb, a, c, m)
    # a thin orange spine along the hull
    spine = mask_from(lambda d: d.line([(21 * K, CY * K), (38 * K, CY * K)],
                                       fill=255, width=K), (w, h))
    rgb, a = over(rgb, a, np.broadcast_to(colour(ORANGE), rgb.shape) * 1.1, spine * 0.8)
    return rgb, a


def _flame(size, origin, direction, length, width, hot, warm, seed, flicker=0.0):
    """Premultiplied glow colour of a tapered jet starting at origin (cell
    pixels) and pointing along direction."""
    w, h = size
    x, y = grid(w, h, 0, 0)
    x, y = x / K - origin[0], y / K - origin[1]
    dx, dy = direction
    n = math.hypot(dx, dy)
    dx, dy = dx / n, dy / n
    along = x * dx + y * dy
    across = -x * dy + y * dx
    r = rng(seed)
    length = length * (1 + flicker * (r.random() - 0.5))
    t = along / max(length, 1e-3)
    radius = width * np.clip(1 - t, 0, None) ** 0.7 * 0.5
    inside = (t > -0.15) & (t < 1)
    d = np.abs(across) / np.maximum(radius, 1e-3)
    body = np.where(inside, np.exp(-d ** 2 * 2.0) * (1 - np.clip(t, 0, 1)) ** 0.6, 0)
    body *= smoothstep(-0.2, 0.05, t)
    core = np.where(inside, np.exp(-d ** 2 * 6.0) * (1 - np.clip(t, 0, 1)) ** 1.5, 0)
    glow = blur(body, 2.5 * K)
    col = (body[..., None] * colour(warm) + core[..., None] * colour(hot) * 1.3
           + glow[..., None] * colour(warm) * 0.6)
    return col


def main_engine(size, k, seed):
    """The two main engine jets at thrust level k (1-5), at supersampled size."""
    flames = np.zeros((size[1], size[0], 3), np.float32)
    for j, oy in enumerate((CY - 2.2, CY + 2.2)):
        flames += _flame(size, (16.5, oy), (-1, 0), 5 + 2.6 * k, 3.2 + 0.25 * k,
                         (255, 240, 200), ORANGE, seed=seed + j, flicker=0.35)
    return flames


def ship_frames():
    parts = _ship_parts()
    body_rgb, body_a = _ship_body(parts)
    size = (SHIP_W * K, SHIP_H * K)
    retro = ((220, 240, 255), (70, 140, 255))
    frames = []
    for i in range(21):
        flames_behind = np.zeros(body_rgb.shape, np.float32)
        flames_front = np.zeros(body_rgb.shape, np.float32)
        if 1 <= i <= 5:
            flames_behind += main_engine(size, i, seed=i * 7)
        elif 6 <= i <= 10:
            k = i - 5
            for j, (oy, dy) in enumerate(((CY - 3.6, -0.35), (CY + 3.6, 0.35))):
                flames_front += _flame(size, (47, oy), (1, dy), 2.5 + 1.6 * k, 1.8 + 0.2 * k,
                                       *retro, seed=i * 7 + j, flicker=0.3)
        elif 11 <= i <= 20:
            k = (i - 11) % 5 + 1
            sign = 1 if i <= 15 else -1  # turning right: nose pushed down
            nose = (50, CY - sign * 3.2)
            tail = (22, CY + sign * 3.8)
            flames_front += _flame(size, nose, (0.25, -sign), 2 + 1.3 * k, 1.8 + 0.15 * k,
                                   *retro, seed=i * 7, flicker=0.3)
            flames_front += _flame(size, tail, (-0.25, sign), 2 + 1.3 * k, 1.8 + 0.15 * k,
                                   *retro, seed=i * 7 + 1, flicker=0.3)
        if i == 0:  # at rest: a faint idle glow in the nozzles
            for oy in (CY - 2.2, CY + 2.2):
                flames_behind += _flame(size, (16.5, oy), (-1, 0), 3.0, 2.6,
                                        (255, 210, 160), (200, 90, 20), seed=1) * 0.6
        rgb = np.zeros_like(body_rgb)
        a = np.zeros_like(body_a)
        rgb, a = add_glow(rgb, a, flames_behind)
        rgb, a = over(rgb, a, body_rgb, body_a)
        rgb, a = add_glow(rgb, a, flames_front)
        rgb, a = downsample(rgb, a, (SHIP_W, SHIP_H))
        frames.append(clean_transparent(to_image(rgb, a)))
    return frames, (body_rgb, body_a)


def hud_icon(body):
    rgb, a = body
    img = to_image(rgb, a)
    # crop to the ship, turn it to point up, fit 30 x 30 with a small margin
    img = img.crop(img.getbbox()).rotate(90, expand=True, resample=Image.BICUBIC)
    img.thumbnail((28 * 1, 28 * 1), Image.LANCZOS)
    out = Image.new("RGBA", (30, 30), (0, 0, 0, 0))
    out.paste(img, ((30 - img.width) // 2, (30 - img.height) // 2), img)
    return clean_transparent(out)


# --------------------------------------------------------- lasers, missile
def _bolt(core_len, width, glow_col, core_col, tail):
    w, h = 20 * K, 10 * K
    x, y = grid(w, h)
    x, y = x / K, y / K
    head = 8.5
    t = np.clip((head - x) / (core_len), 0, 1)  # 0 at the head, 1 at the tail end
    radius = width * 0.5 * (1 - tail * t)
    dist = np.where(x > head, np.hypot(x - head, y), np.abs(y))
    inside = (x > head - core_len) | (x > head)
    body = np.exp(-(dist / np.maximum(radius, 0.2)) ** 2 * 1.5) * np.where(inside, 1, 0)
    body *= smoothstep(head - core_len - 1, head - core_len + 3, x)
    core = np.exp(-(dist / np.maximum(radius * 0.45, 0.15)) ** 2 * 2) * body
    glow = blur(body, 1.6 * K)
    col = (glow[..., None] * colour(glow_col) * 0.9 + body[..., None] * colour(glow_col)
           + core[..., None] * colour(core_col))
    col = np.clip(col, 0, 1)
    rgb, a = downsample(col, np.clip(col.max(axis=2), 0, 1), (20, 10))
    return to_image(rgb, a)


def lasers():
    return [
        _bolt(13, 2.4, ORANGE, (255, 235, 190), 0.6),
        _bolt(15, 3.4, (255, 200, 40), (255, 255, 230), 0.5),
        _bolt(17, 4.6, (70, 170, 255), (235, 250, 255), 0.4),
    ]


def missile():
    size = (20 * K, 10 * K)
    cy = 5
    body = _poly_mask(size, [(4, cy - 1.3), (14, cy - 1.3), (17.5, cy), (14, cy + 1.3),
                             (4, cy + 1.3)])
    fins = _poly_mask(size, [(4, cy - 1), (7.5, cy - 1), (5, cy - 3.6), (3, cy - 3.6)],
                      [(4, cy + 1), (7.5, cy + 1), (5, cy + 3.6), (3, cy + 3.6)])
    tip = _poly_mask(size, [(14, cy - 1.3), (17.5, cy), (14, cy + 1.3)])
    rgb = np.zeros(size[::-1] + (3,), np.float32)
    a = np.zeros(size[::-1], np.float32)
    rgb, a = add_glow(rgb, a, _flame(size, (4, cy), (-1, 0), 5, 2.6, (255, 240, 200), ORANGE,
                                     seed=3))
    for m, c, b in ((fins, (150, 40, 30), 2), (body, (200, 205, 215), 3), (tip, (230, 60, 30), 2)):
        rgb, a = over(rgb, a, shade(m, c, b, spec=0.6), m)
    rgb, a = downsample(rgb, a, (20, 10))
    return clean_transparent(to_image(rgb, a))


# -------------------------------------------------------------------- alien
def alien_frames(used=19, total=20):
    S = 100
    size = (S * K, S * K)
    cx, cy = 50, 54
    disc = _ellipse_mask(size, (cx - 44, cy - 12, cx + 44, cy + 12))
    rim = _ellipse_mask(size, (cx - 46, cy - 6, cx + 46, cy + 8))
    under = _ellipse_mask(size, (cx - 22, cy + 2, cx + 22, cy + 16))
    dome = _ellipse_mask(size, (cx - 20, cy - 30, cx + 20, cy + 6)) * (
        np.arange(S * K)[:, None] < (cy - 2) * K)
    x, y = grid(*size)
    rings = 0.9 + 0.1 * np.cos(np.hypot(x, (y - (cy - 50) * K) * 3.6) / (K * 1.3))
    base_rgb = np.zeros((S * K, S * K, 3), np.float32)
    base_a = np.zeros((S * K, S * K), np.float32)
    base_rgb, base_a = add_glow(base_rgb, base_a, glow_of(under, (90, 255, 160), 6 * K, 0.7))
    for m, c, b, sp in ((under, (40, 60, 60), 6, 0.4), (rim, (60, 66, 84), 4, 0.7),
                        (disc, (120, 128, 150), 10, 0.8)):
        base_rgb, base_a = over(base_rgb, base_a, shade(m, c, b, spec=sp, tex=rings), m)
    glass = shade(dome, (40, 200, 140), 14, spec=1.4, shininess=50, ambient=0.5)
    base_rgb, base_a = over(base_rgb, base_a, glass, dome * 0.92)
    # the pilot's glow inside the dome
    base_rgb, base_a = add_glow(base_rgb, base_a,
                                glow_of(_ellipse_mask(size, (cx - 7, cy - 20, cx + 7, cy - 6)),
                                        (120, 255, 180), 4 * K, 0.5))

    n_lights = 12
    frames = []
    for f in range(total):
        ph = 2 * math.pi * (f % used) / used
        glow = np.zeros_like(base_rgb)
        rgb, a = base_rgb.copy(), base_a.copy()
        for i in range(n_lights):
            ang = 2 * math.pi * i / n_lights
            if math.sin(ang) < -0.15:
                continue  # behind the dome
            lx = cx + 41 * math.cos(ang)
            ly = cy + 1 + 7 * math.sin(ang)
            d = (ang - ph + math.pi) % (2 * math.pi) - math.pi
            level = 0.22 + 0.78 * math.exp(-(d / 0.7) ** 2)
            col = ORANGE_HOT if i % 2 == 0 else (255, 70, 60)
            lamp = _ellipse_mask(size, (lx - 2.2, ly - 1.6, lx + 2.2, ly + 1.6))
            rgb, a = over(rgb, a, np.broadcast_to(colour(col) * (0.4 + 0.6 * level), rgb.shape),
                          lamp)
            glow += glow_of(lamp, col, 3.5 * K, 1.6 * level)
        rgb, a = add_glow(rgb, a, glow)
        rgb, a = downsample(rgb, a, (S, S))
        frames.append(clean_transparent(to_image(rgb, a)))
    return frames


# ------------------------------------------------------------------ bonuses
BONUS_STYLE = {
    "Life": ((70, 235, 120), "ship"),
    "Missil": ((255, 70, 50), "missiles"),
    "Fire01": (ORANGE, "1"),
    "Fire02": ((255, 210, 40), "2"),
    "Fire03": ((70, 170, 255), "3"),
}


def _bonus_icon(kind, size):
    """Mask of the token's emblem at supersampled size."""
    S = 40
    if kind == "ship":
        return _poly_mask(size, [(20, 9), (24, 19), (30, 27), (30, 30), (24, 27), (20, 29),
                                 (16, 27), (10, 30), (10, 27), (16, 19)])
    if kind == "missiles":
        polys = []
        for ox, oy in ((13, 13), (20, 9), (27, 13)):
            polys.append([(ox, oy), (ox + 2.2, oy + 4), (ox + 2.2, oy + 15), (ox + 4, oy + 18),
                          (ox - 4, oy + 18), (ox - 2.2, oy + 15), (ox - 2.2, oy + 4)])
        return _poly_mask(size, *polys)
    m = text_mask(kind, HUD_FONT_SRC, 22 * K, pad=4 * K)
    m = fit_mask(m, 30 * K, 24 * K)
    return place((S * K, S * K), m, S * K / 2, S * K / 2 + K * 0.5)


def bonus_frames(kind, used=19, total=20):
    S = 40
    size = (S * K, S * K)
    col, emblem = BONUS_STYLE[kind]
    x, y = grid(*size)
    r = np.hypot(x, y) / K
    ang = np.arctan2(y, x)
    icon = _bonus_icon(emblem, size)
    frames = []
    for f in range(total):
        ph = 2 * math.pi * (f % used) / used
        pulse = 0.5 + 0.5 * math.sin(ph)
        disc = smoothstep(16.5, 15.5, r)
        ring = smoothstep(2.0, 0.0, np.abs(r - 16)) * disc
        face = disc * (1 - ring)
        # metallic face: dark centre, brighter edge, shaded by a tilt that spins
        tilt = 0.5 + 0.5 * np.cos(ang - ph)
        face_rgb = colour(col) * 0.28 + 0.12 * tilt[..., None]
        rgb = np.zeros((S * K, S * K, 3), np.float32)
        a = np.zeros((S * K, S * K), np.float32)
        rgb, a = over(rgb, a, np.broadcast_to(face_rgb, rgb.shape), face)
        spark = np.exp(-(((ang - ph + math.pi) % (2 * math.pi) - math.pi) / 0.5) ** 2)
        ring_rgb = colour(col) * (0.7 + 0.5 * spark)[..., None] + 0.6 * spark[..., None] ** 4
        rgb, a = over(rgb, a, ring_rgb, ring)
        icon_rgb = shade(icon, tuple(min(255, int(c * 1.1 + 40)) for c in col), 1.2 * K,
                         spec=0.8, ambient=0.6)
        rgb, a = over(rgb, a, icon_rgb, icon)
        halo = glow_of(ring + icon * 0.5, col, 3 * K, 0.5 + 0.4 * pulse)
        rgb, a = add_glow(rgb, a, halo * (1 - disc)[..., None] + glow_of(icon, col, K, 0.4))
        rgb, a = downsample(rgb, a, (S, S))
        frames.append(clean_transparent(to_image(rgb, a)))
    return frames


def generate():
    frames, body = ship_frames()
    save_png("Player_Ship.png", strip_image(frames))
    save_png("Hud_PlayerShip.png", hud_icon(body))
    for i, img in enumerate(lasers(), 1):
        save_png("Gfx/Laser%02d.png" % i, img)
    save_png("Gfx/Missil01.png", missile())
    save_png("Alien_Ship01.png", strip_image(alien_frames()))
    for kind in BONUS_STYLE:
        save_png("Bonus_%s.png" % kind, strip_image(bonus_frames(kind)))
