"""Backgrounds, flash, banners, the game logo, the intro picture and the
toolkit logo."""

import numpy as np

from common import (HUD_FONT_SRC, HUD_FONT_REGULAR, ORANGE, Noise, additive_rgba, blur,
                    colour, fit_mask, grid, lerp, place, ramp, save_jpg, save_png,
                    smoothstep, starfield, text_mask, to_image)
from shading import add_glow, over, shade

# name -> (size, seed, colour stops of the gas, gas strength, star count)
DEEP = (0, 0, 0)
BACKGROUNDS = {
    0: (512, 100, [(0, DEEP), (0.35, (12, 16, 52)), (0.6, (60, 30, 110)), (0.8, (200, 90, 60)),
                   (1, (255, 200, 140))], 1.0, 900),
    1: (256, 101, [(0, DEEP), (0.45, (10, 30, 80)), (0.75, (40, 110, 200)), (1, (190, 230, 255))],
        0.9, 0),
    2: (256, 102, [(0, DEEP), (0.45, (60, 14, 6)), (0.75, (200, 80, 14)), (1, (255, 200, 90))],
        0.8, 0),
    3: (256, 103, [(0, DEEP), (0.45, (4, 40, 50)), (0.75, (20, 140, 150)), (1, (180, 255, 240))],
        0.8, 0),
    4: (256, 104, [(0, DEEP), (0.45, (30, 8, 60)), (0.75, (120, 40, 170)), (1, (240, 170, 255))],
        0.85, 0),
    5: (256, 105, [(0, DEEP), (0.4, (14, 20, 60)), (0.7, (120, 70, 90)), (1, (255, 170, 80))],
        0.85, 0),
    6: (512, 106, None, 0, 1400),
    7: (512, 107, None, 0, 700),
}


def _gas(size, seed, stops, strength):
    """Domain-warped fractal gas, brighter towards a few soft centres."""
    n = Noise(seed)
    x, y = grid(size, size)
    u, v = x / size * 4, y / size * 4
    wu = n.fbm2(u, v, octaves=4, seed_z=3.3)
    wv = n.fbm2(u, v, octaves=4, seed_z=7.7)
    g = n.fbm2(u + 1.6 * wu, v + 1.6 * wv, octaves=6, gain=0.55)
    g = (g - g.min()) / (g.max() - g.min())
    filaments = 1 - np.abs(n.fbm2(u * 1.5 + 2 * wu, v * 1.5 + 2 * wv, octaves=5, seed_z=5.0))
    r = np.hypot(x, y) / (size / 2)
    body = smoothstep(1.1, 0.1, r) * 0.6 + 0.4
    t = np.clip((g ** 1.6 * 0.9 + filaments ** 8 * 0.35) * body, 0, 1)
    return ramp(t * strength, stops)


def background(index):
    size, seed, stops, strength, stars = BACKGROUNDS[index]
    rgb = np.zeros((size, size, 3), np.float32)
    if stops:
        rgb += _gas(size, seed, stops, strength)
    if stars:
        rgb += starfield(size, size, seed + 50, stars, size_max=1.4 if size == 512 else 1.0)
        if index in (6, 7):  # a faint milky band in the star fields
            x, y = grid(size, size)
            band = np.exp(-((x * 0.4 + y * 0.9) / (size * 0.18)) ** 2)
            dust = Noise(seed).fbm2(x / 40, y / 40, octaves=5) * 0.5 + 0.5
            rgb += (band * dust * 0.10)[..., None] * colour((120, 140, 200))
            rgb += starfield(size, size, seed + 60, stars // 2, size_max=0.6) * band[..., None]
    return to_image(rgb)


def flash():
    x, y = grid(64, 64)
    r = np.hypot(x, y) / 32
    rgb = lerp(colour((255, 255, 255)), colour((170, 200, 255)), smoothstep(0.2, 1.4, r)[..., None])
    return to_image(rgb * (1 - 0.25 * smoothstep(0.5, 1.4, r))[..., None])


def _chrome(h, w, top, mid, bottom, split=0.55):
    """Vertical chrome gradient with a bright horizon line."""
    t = np.linspace(0, 1, h, dtype=np.float32)[:, None, None]
    up = lerp(colour(top), colour(mid), np.clip(t / split, 0, 1))
    down = lerp(colour(mid) * 0.55, colour(bottom), np.clip((t - split) / (1 - split), 0, 1))
    out = np.where(t < split, up, down)
    return np.broadcast_to(out, (h, w, 3)).copy()


def banner(text):
    W, H = 707, 69
    m = text_mask(text, HUD_FONT_SRC, 46, spacing=7)
    m = fit_mask(m, W - 80, H - 6)
    mask = place((H, W), m, W / 2, H / 2 + 1)
    chrome = _chrome(H, W, (255, 250, 235), (255, 200, 110), (239, 120, 10), split=0.52)
    rgb = chrome * mask[..., None]
    outline = np.clip(blur(mask, 1.2) * 2.2 - mask, 0, 1)
    rgb += outline[..., None] * colour(ORANGE) * 0.55
    rgb += blur(mask, 6)[..., None] * colour(ORANGE) * 0.7
    # thin light rails left and right of the words
    cols = np.nonzero(mask.max(axis=0) > 0.1)[0]
    x0, x1 = cols.min(), cols.max()
    x = np.arange(W, dtype=np.float32)[None, :]
    y = np.arange(H, dtype=np.float32)[:, None]
    rail = np.exp(-((y - H / 2) / 0.9) ** 2) * (
        smoothstep(0, x0 - 12, x) * (x < x0 - 12) + smoothstep(W, x1 + 12, x) * (x > x1 + 12))
    rgb += rail[..., None] * colour((255, 170, 70)) * 0.8
    return additive_rgba(rgb)


def game_logo():
    W, H = 640, 244
    m = text_mask("QUORVANE", HUD_FONT_SRC, 128, spacing=6)
    m = fit_mask(m, W - 40, 150)
    cy = 112
    mask = place((H, W), m, W / 2, cy)
    rows = np.nonzero(mask.max(axis=1) > 0.1)[0]
    y0, y1 = rows.min(), rows.max()
    x, y = grid(W, H)
    rgb = np.zeros((H, W, 3), np.float32)
    a = np.zeros((H, W), np.float32)
    # a tilted orbit ring around the word, brightest where it swings past
    # the front on the lower right
    ex, ey = x / 300.0, (y - (cy + 4 - (H - 1) / 2)) / 66.0
    xr, yr = ex * 0.985 + ey * 0.17, -ex * 0.17 + ey * 0.985
    ell = np.hypot(xr, yr)
    bright = 0.25 + 0.75 * smoothstep(-0.6, 0.9, xr + yr)
    swoosh = np.exp(-((ell - 1) / 0.012) ** 2) * bright
    rgb, a = add_glow(rgb, a, (blur(swoosh, 3) * 1.2 + swoosh)[..., None] * colour((255, 170, 70)))
    # a dark bevelled backing plate for contrast with bright backgrounds
    halo = np.clip(blur(mask, 7) * 2.5, 0, 1)
    rgb, a = over(rgb, a, np.zeros_like(rgb), halo * 0.75)
    rgb, a = add_glow(rgb, a, blur(mask, 10)[..., None] * colour(ORANGE) * 0.9)
    # metal letters: cool steel on top, hot orange below the horizon line
    yy = (np.arange(H)[:, None] - y0) / max(1, (y1 - y0))
    base = np.where(yy[..., None] < 0.55,
                    lerp(colour((235, 242, 255)), colour((130, 150, 185)), np.clip(yy / 0.55, 0, 1)[..., None]),
                    lerp(colour((255, 170, 50)), colour((200, 70, 5)), np.clip((yy - 0.55) / 0.45, 0, 1)[..., None]))
    base = np.broadcast_to(base, (H, W, 3))
    letters = shade(mask, base, 2.0, spec=0.6, ambient=0.75)
    rgb, a = over(rgb, a, letters, mask)
    edge = np.clip(mask - blur(mask, 1.0), 0, 1) * 1.5
    rgb, a = add_glow(rgb, a, edge[..., None] * colour((255, 240, 210)) * 0.5)
    return to_image(rgb, a)


def intro_picture():
    W, H = 708, 216
    x, y = grid(W, H)
    rgb = starfield(W, H, 300, 500, size_max=1.2)
    n = Noise(301)
    gas = n.fbm2(x / 120, y / 80, octaves=5) * 0.5 + 0.5
    rgb += (gas ** 3 * 0.5)[..., None] * colour((40, 50, 130))
    # a planet rising from the bottom edge with a burning atmosphere
    pcx, pcy, pr = 0.0, 1150.0, 1030.0
    d = np.hypot(x - pcx, y + (H - 1) / 2 - pcy) - pr
    planet = smoothstep(1.0, -1.0, d)
    lit = smoothstep(-120, 0, d)
    surface = (0.04 + 0.1 * lit)[..., None] * colour((90, 110, 170)) * (
        0.8 + 0.4 * n.fbm2(x / 40, y / 12, octaves=4, seed_z=9)[..., None])
    rgb = rgb * (1 - planet[..., None]) + surface * planet[..., None]
    atmo = np.exp(-np.abs(d) / 6) * 0.9 + np.exp(-np.clip(d, 0, None) / 28) * 0.45
    atmo *= smoothstep(-400, 200, x)
    rgb += atmo[..., None] * colour((255, 140, 40))
    rgb += (np.exp(-np.abs(d) / 2.0) * 0.8)[..., None] * colour((255, 230, 180))
    # the title
    m = fit_mask(text_mask("QUORVANE", HUD_FONT_SRC, 80, spacing=14), W - 200, 80)
    mask = place((H, W), m, W / 2, 80)
    rgb = rgb * (1 - 0.8 * np.clip(blur(mask, 5) * 2, 0, 1))[..., None]
    rgb += blur(mask, 8)[..., None] * colour(ORANGE) * 0.8
    rgb = rgb * (1 - mask[..., None]) + _chrome(H, W, (255, 255, 255), (200, 215, 240),
                                                (255, 160, 40), 0.5) * mask[..., None]
    sub = fit_mask(text_mask("DEFEND THE OUTER BELT", HUD_FONT_SRC, 22, spacing=9), W, 26)
    sm = place((H, W), sub, W / 2, 133)
    rgb = rgb * (1 - 0.85 * np.clip(blur(sm, 2) * 2, 0, 1))[..., None]
    rgb = rgb * (1 - sm[..., None]) + sm[..., None] * colour((255, 196, 120))
    return to_image(rgb)


def toolkit_logo():
    W, H = 400, 211
    x, y = grid(W, H)
    rgb = np.zeros((H, W, 3), np.float32)
    a = np.zeros((H, W), np.float32)
    # the orb
    ox, oy, orr = -120, -15, 62
    d = np.hypot(x - ox, y - oy)
    orb = smoothstep(orr + 0.8, orr - 0.8, d)
    nz = np.sqrt(np.clip(1 - (d / orr) ** 2, 0, 1))
    nx, ny = (x - ox) / orr, (y - oy) / orr
    light = np.clip(-0.55 * nx - 0.6 * ny + 0.58 * nz, 0, 1)
    body = (colour((18, 28, 60)) + light[..., None] * colour((80, 110, 190))
            + (light ** 30)[..., None] * 0.9)
    rim = smoothstep(0.75, 1.0, d / orr) * orb
    body += rim[..., None] * colour(ORANGE) * 0.8
    rgb, a = add_glow(rgb, a, blur(orb, 8)[..., None] * colour(ORANGE) * 0.6)
    rgb, a = over(rgb, a, body, orb)
    # an orbit ring around it
    ring = np.exp(-((np.hypot((x - ox) / 1.0, (y - oy) / 0.28) - 92) / 1.6) ** 2)
    front = (y - oy > 0) | (d > orr)
    rgb, a = add_glow(rgb, a, (ring * front)[..., None] * colour((255, 190, 90)))
    # the name
    m = fit_mask(text_mask("ORBEL", HUD_FONT_SRC, 80, spacing=6), 220, 80)
    mask = place((H, W), m, 290, 85)
    rgb, a = over(rgb, a, _chrome(H, W, (255, 255, 255), (190, 205, 235), (239, 136, 14), 0.5),
                  mask)
    s = fit_mask(text_mask("GUI TOOLKIT", HUD_FONT_REGULAR, 22, spacing=5), 210, 24)
    sm = place((H, W), s, 290, 138)
    rgb, a = over(rgb, a, np.broadcast_to(colour((239, 136, 14)), rgb.shape), sm)
    return to_image(rgb, a)


def generate():
    for i in range(8):
        save_jpg("Gfx/Background%02d.jpg" % i, background(i))
    save_jpg("Gfx/FlashScreen.jpg", flash())
    from manifest import BANNERS
    for name, text in BANNERS.items():
        save_png(name, banner(text))
    save_png("Gfx/Game_Logo.png", game_logo())
    save_jpg("Gfx/IntroBack03.jpg", intro_picture(), quality=90)
    save_png("ORB_Graphics/OrbelLogo.png", toolkit_logo())
