"""Rocks (ray-marched displaced sphere), explosion and respawn strips."""

import math

import numpy as np

from common import (Noise, additive_rgba, blur, clean_transparent, colour, grid, ramp, rng,
                    save_png, smoothstep, strip_image, to_image)
from shading import downsample

# ------------------------------------------------------------------- rocks
ROCK_CELL = 128
ROCK_SS = 2


def _sphere_dirs(w, h):
    """Unit direction for each texel of a w x h latitude-longitude map."""
    u = (np.arange(w) + 0.5) / w * 2 * np.pi - np.pi
    v = (np.arange(h) + 0.5) / h * np.pi
    uu, vv = np.meshgrid(u, v)
    return np.stack([np.sin(vv) * np.cos(uu), np.cos(vv), np.sin(vv) * np.sin(uu)], axis=-1)


def _rock_maps(seed, w=512, h=256):
    """Height and albedo maps over the sphere: lumpy fractal shape, craters."""
    n = Noise(seed)
    d = _sphere_dirs(w, h).astype(np.float32)
    x, y, z = d[..., 0], d[..., 1], d[..., 2]
    shape = n.fbm3(x * 1.3, y * 1.3, z * 1.3, octaves=3)          # big lumps
    detail = n.fbm3(x * 6 + 11, y * 6, z * 6, octaves=4, gain=0.55)  # rough surface
    height = 0.55 * shape + 0.12 * detail
    albedo = 0.8 + 0.25 * n.fbm3(x * 3 + 40, y * 3, z * 3, octaves=4)
    r = rng(seed + 1)
    for _ in range(46):
        c = r.normal(size=3)
        c /= np.linalg.norm(c)
        size = 0.06 + 0.28 * r.random() ** 2.5
        ang = np.arccos(np.clip((d * c).sum(axis=2), -1, 1)) / size
        bowl = np.where(ang < 1, (1 - ang ** 2), 0)
        rim = np.exp(-((ang - 1.05) / 0.22) ** 2)
        depth = 0.16 * size ** 0.8
        height += -depth * bowl * 1.4 + depth * rim * 0.55
        albedo *= 1 - 0.18 * bowl + 0.12 * rim
    return height.astype(np.float32), albedo.astype(np.float32)


def _lookup(tex, q):
    """Bilinear lookup of a lat-long map at unit directions q (n, 3)."""
    h, w = tex.shape
    u = (np.arctan2(q[:, 2], q[:, 0]) + np.pi) / (2 * np.pi) * w - 0.5
    v = np.arccos(np.clip(q[:, 1], -1, 1)) / np.pi * h - 0.5
    u0 = np.floor(u).astype(np.int64)
    v0 = np.clip(np.floor(v).astype(np.int64), 0, h - 2)
    fu, fv = u - u0, np.clip(v - v0, 0, 1)
    u0 %= w
    u1 = (u0 + 1) % w
    a = tex[v0, u0] * (1 - fu) + tex[v0, u1] * fu
    b = tex[v0 + 1, u0] * (1 - fu) + tex[v0 + 1, u1] * fu
    return a * (1 - fv) + b * fv


def _rotation(angle, tilt=0.45, lean=0.3):
    """Object turned by angle about an axis leaning towards the viewer."""
    ca, sa = math.cos(angle), math.sin(angle)
    spin = np.array([[ca, 0, sa], [0, 1, 0], [-sa, 0, ca]])
    ct, st = math.cos(tilt), math.sin(tilt)
    tilt_m = np.array([[1, 0, 0], [0, ct, -st], [0, st, ct]])
    cl, sl = math.cos(lean), math.sin(lean)
    lean_m = np.array([[cl, -sl, 0], [sl, cl, 0], [0, 0, 1]])
    return lean_m @ tilt_m @ spin


def rock_cell(height, albedo, angle, radius=46.0, amp=0.22, steps=56):
    S = ROCK_CELL * ROCK_SS
    R = radius * ROCK_SS
    rmax = R * (1 + amp) + 2
    x, y = grid(S, S)
    inside = x ** 2 + y ** 2 < rmax ** 2
    px, py = x[inside], y[inside]
    zmax = np.sqrt(np.maximum(rmax ** 2 - px ** 2 - py ** 2, 0))
    m = _rotation(angle).T  # view space -> object space

    def sdf(t_idx_z):
        p = np.stack([px_a, py_a, t_idx_z], axis=1) @ m.T
        dist = np.linalg.norm(p, axis=1)
        q = p / np.maximum(dist, 1e-6)[:, None]
        return dist - R * (1 + amp * _lookup(height, q)), q

    hit_z = np.full(px.shape, np.nan, np.float32)
    todo = np.arange(px.size)
    prev = zmax.copy()
    for s in range(1, steps + 1):
        z = zmax * (1 - 2 * s / steps)
        px_a, py_a = px[todo], py[todo]
        d, _ = sdf(z[todo])
        hit = d < 0
        if hit.any():
            idx = todo[hit]
            lo, hi = z[idx], prev[idx]  # lo inside, hi outside
            px_a, py_a = px[idx], py[idx]
            for _ in range(7):
                mid = (lo + hi) / 2
                dm, _ = sdf(mid)
                inside_mid = dm < 0
                lo = np.where(inside_mid, mid, lo)
                hi = np.where(inside_mid, hi, mid)
            hit_z[idx] = (lo + hi) / 2
            todo = todo[~hit]
        prev = z
        if todo.size == 0:
            break

    depth = np.full((S, S), np.nan, np.float32)
    depth[inside] = hit_z
    mask = ~np.isnan(depth)
    # albedo at the hit points
    px_a, py_a = px, py
    pz = np.nan_to_num(hit_z)
    p = np.stack([px, py, pz], axis=1) @ m
    q = p / np.maximum(np.linalg.norm(p, axis=1), 1e-6)[:, None]
    alb = np.zeros((S, S), np.float32)
    alb[inside] = _lookup(albedo, q)
    # normals from the depth map; outside the silhouette the depth is carried
    # on smoothly (normalised convolution) so the edge gets no false rim
    cover = mask.astype(np.float32)
    d0 = np.nan_to_num(depth)
    spread = blur(d0 * cover, 3) / np.maximum(blur(cover, 3), 1e-4)
    zf = blur(np.where(mask, depth, spread), 0.6)
    gy, gx = np.gradient(zf)
    n = np.dstack([-gx, -gy, np.ones_like(gx)])
    n /= np.linalg.norm(n, axis=2, keepdims=True)
    # the key light from the upper left, a cool rim from behind on the right
    key = np.array([-0.62, -0.55, 0.56])
    key /= np.linalg.norm(key)
    rim = np.array([0.8, 0.35, -0.3])
    rim /= np.linalg.norm(rim)
    diff = np.clip((n * key).sum(axis=2), 0, 1) ** 1.15
    rim_l = np.clip((n * rim).sum(axis=2), 0, 1) ** 2
    # soft self-shadow: darker where the surface lies deep
    radial = np.sqrt(x ** 2 + y ** 2 + np.nan_to_num(depth) ** 2) / R
    occl = np.clip(0.55 + 0.45 * smoothstep(0.85, 1.05, radial), 0, 1)
    base = np.array([0.52, 0.47, 0.42], np.float32)
    col = (base * alb[..., None] * (0.08 + 1.05 * diff[..., None]) * occl[..., None]
           + np.array([0.25, 0.4, 0.7]) * rim_l[..., None] * 0.2)
    rgb, a = downsample(col.astype(np.float32), mask.astype(np.float32), (ROCK_CELL, ROCK_CELL))
    return clean_transparent(to_image(rgb, a))


def rock_frames(used=28, total=29, seed=2024):
    height, albedo = _rock_maps(seed)
    height = height - height.mean()
    height /= np.abs(height).max()
    cells = [rock_cell(height, albedo, 2 * math.pi * (i % used) / used) for i in range(total)]
    return cells


# --------------------------------------------------------------- explosion
def explosion_frames(total=25, shown=20, seed=7):
    S = 128
    n = Noise(seed)
    x, y = grid(S, S)
    r = np.hypot(x, y)
    rs = rng(seed)
    sparks = [(rs.random() * 2 * math.pi, 0.6 + 0.6 * rs.random(), 0.5 + rs.random())
              for _ in range(36)]
    frames = []
    for f in range(total):
        t = f / (shown - 1)  # 0..1 over the cells the game shows
        radius = 10 + 44 * (1 - (1 - min(t, 1.2)) ** 2)
        turb = n.fbm3(x / 14.0, y / 14.0, np.full_like(x, t * 2.5), octaves=5)
        edge = radius * (1 + 0.35 * turb)
        density = smoothstep(edge, edge * 0.55, r) * (0.7 + 0.6 * turb)
        # the fire cools from the outside in and over time
        heat = np.clip(density * (1.25 - 1.1 * t) - 0.25 * r / (radius + 1), 0, 1)
        fire = ramp(heat, [(0.0, (0, 0, 0)), (0.15, (90, 12, 4)), (0.4, (230, 80, 10)),
                           (0.7, (255, 180, 50)), (1.0, (255, 250, 220))])
        smoke = density * smoothstep(0.3, 1.0, t) * 0.12
        rgb = fire + smoke[..., None] * np.array([0.5, 0.4, 0.45])
        # first flash
        flash = math.exp(-t * 9) * np.exp(-(r / (6 + 30 * t)) ** 2) * 1.5
        rgb += flash[..., None] * colour((255, 240, 200))
        # shock ring
        ring_r = 12 + 70 * t ** 0.7
        ring = np.exp(-((r - ring_r) / (2 + 4 * t)) ** 2) * max(0, 1 - t) ** 1.5 * 0.55
        rgb += ring[..., None] * colour((255, 170, 90))
        # sparks flying out
        spk = np.zeros_like(r)
        for a0, speed, size in sparks:
            dist = speed * 62 * (1 - (1 - min(t, 1)) ** 1.6)
            sx, sy = dist * math.cos(a0), dist * math.sin(a0)
            tail = 5 + 10 * speed
            along = (x - sx) * math.cos(a0) + (y - sy) * math.sin(a0)
            across = -(x - sx) * math.sin(a0) + (y - sy) * math.cos(a0)
            streak = np.exp(-(across / (0.6 * size)) ** 2) * np.exp(-np.clip(-along, 0, None) / tail) \
                * (along < 1)
            spk += streak * max(0, 1 - t * 1.1) ** 1.2
        rgb += spk[..., None] * colour((255, 210, 120))
        fade = 1.0 if f < shown else max(0.0, 1 - (f - shown + 1) / 5)
        rgb = np.clip(rgb * fade, 0, 1) * smoothstep(64, 56, r)[..., None]
        frames.append(additive_rgba(rgb))
    return frames


# ----------------------------------------------------------------- respawn
def respawn_frames(total=36, seed=11):
    W, H = 153, 154
    # drawn at scale 1.5 with its centre 10 px right of and 15 px above the
    # ship, so the energy gathers on the ship itself
    cx, cy = (W - 1) / 2 - 10 / 1.5, (H - 1) / 2 + 15 / 1.5
    x, y = grid(W, H, cx, cy)
    r = np.hypot(x, y)
    ang = np.arctan2(y, x)
    n = Noise(seed)
    rs = rng(seed)
    motes = [(rs.random() * 2 * math.pi, 0.55 + 0.45 * rs.random(), rs.random())
             for _ in range(60)]
    frames = []
    for f in range(total):
        t = f / (total - 1)
        rgb = np.zeros((H, W, 3), np.float32)
        # contracting rings
        for k in range(3):
            rr = 70 * (1 - ((t * 1.6 + k * 0.28) % 1.0))
            ring = np.exp(-((r - rr) / 2.2) ** 2) * smoothstep(0, 20, rr) * (1 - t) ** 0.6
            wob = 0.7 + 0.3 * np.sin(ang * 6 + t * 12 + k)
            rgb += (ring * wob)[..., None] * colour((80, 170, 255)) * 0.9
        # spiral arms of energy
        swirl = np.sin(ang * 3 + r / 6 - t * 14) * 0.5 + 0.5
        arms = swirl ** 6 * np.exp(-r / (18 + 30 * (1 - t))) * math.sin(math.pi * t) * 1.2
        rgb += arms[..., None] * colour((120, 200, 255))
        # motes drawn in along spirals
        for a0, start, ph in motes:
            life = (t * 1.3 + ph) % 1.0
            dist = 72 * start * (1 - life) ** 1.3
            a = a0 + 2.5 * life
            mx, my = dist * math.cos(a), dist * math.sin(a)
            d2 = (x - mx) ** 2 + (y - my) ** 2
            rgb += (np.exp(-d2 / 2.5) * (0.3 + 0.7 * life) * (1 - t ** 3))[..., None] \
                * colour((200, 230, 255))
        # the core grows, flares and settles
        core = (0.2 + 1.3 * smoothstep(0.2, 0.85, t) * (1 - smoothstep(0.9, 1.0, t)))
        cr = 4 + 12 * smoothstep(0.3, 0.85, t)
        turb = 0.8 + 0.4 * n.fbm3(x / 8, y / 8, np.full_like(x, t * 3), octaves=3)
        glow = np.exp(-(r / cr) ** 2) * core * turb
        rgb += glow[..., None] * colour((255, 220, 170))
        halo = np.exp(-r / (10 + 20 * t)) * core * 0.35
        rgb += halo[..., None] * colour((239, 136, 14))
        rgb = np.clip(rgb, 0, 1) * smoothstep(76, 66, np.hypot(*grid(W, H)))[..., None]
        frames.append(additive_rgba(rgb))
    return frames


def generate():
    save_png("Asteroid.png", strip_image(rock_frames()))
    save_png("Explode01.png", strip_image(explosion_frames()))
    save_png("Respawn.png", strip_image(respawn_frames()))
