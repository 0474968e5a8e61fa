"""Shared helpers: output paths, palette, numpy image maths and noise."""

import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
ASSETS = os.path.join(REPO, "assets")

# Palette: deep-space blacks and blues with the hot orange scheme accent.
ORANGE = (239, 136, 14)
ORANGE_HOT = (255, 190, 90)
ORANGE_DEEP = (209, 106, 4)
SPACE_BLUE = (20, 40, 90)
STEEL = (120, 130, 145)
ICE = (150, 200, 255)

HUD_FONT_SRC = "/usr/share/fonts/truetype/play/Play-Bold.ttf"
HUD_FONT_REGULAR = "/usr/share/fonts/truetype/play/Play-Regular.ttf"
TEXT_FONT_SRC = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"
TEXT_FONT_BOLD = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"

# Every picture written in this run, for the contact sheet.
WRITTEN = []


def out_path(name):
    path = os.path.join(ASSETS, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def save_png(name, img):
    img.save(out_path(name), optimize=True)
    WRITTEN.append((name, img))


def save_jpg(name, img, quality=88):
    img = img.convert("RGB")
    img.save(out_path(name), quality=quality, optimize=True, subsampling=0)
    WRITTEN.append((name, img))


def rng(seed):
    return np.random.default_rng(seed)


# ------------------------------------------------------------ numpy <-> PIL
def to_image(rgb, alpha=None):
    """float arrays in 0..1 (h, w, 3) and optional (h, w) -> PIL image."""
    rgb = np.clip(rgb, 0, 1)
    if alpha is None:
        return Image.fromarray((rgb * 255 + 0.5).astype(np.uint8), "RGB")
    a = np.clip(alpha, 0, 1)
    arr = np.dstack([rgb, a[..., None]])
    return Image.fromarray((arr * 255 + 0.5).astype(np.uint8), "RGBA")


def from_image(img):
    return np.asarray(img.convert("RGBA"), dtype=np.float32) / 255.0


def additive_rgba(rgb):
    """A picture meant for additive drawing: colour on black, alpha = the
    brightest channel, so it also looks right under plain alpha blending."""
    rgb = np.clip(rgb, 0, 1)
    return to_image(rgb, rgb.max(axis=2))


def clean_transparent(img):
    """Zero the colour of fully transparent pixels (keeps colour-keyed and
    filtered drawing free of fringes)."""
    arr = np.array(img.convert("RGBA"))
    arr[arr[..., 3] == 0, :3] = 0
    return Image.fromarray(arr, "RGBA")


def grid(w, h, cx=None, cy=None):
    """Pixel-centre coordinates relative to (cx, cy)."""
    cx = (w - 1) / 2 if cx is None else cx
    cy = (h - 1) / 2 if cy is None else cy
    y, x = np.mgrid[0:h, 0:w].astype(np.float32)
    return x - cx, y - cy


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0, 1)
    return t * t * (3 - 2 * t)


def lerp(a, b, t):
    return a + (b - a) * t


def colour(c):
    return np.array(c[:3], dtype=np.float32) / 255.0


def ramp(t, stops):
    """Map t (0..1 array) through colour stops [(pos, (r,g,b)), ...]."""
    t = np.clip(t, 0, 1)
    pos = np.array([p for p, _ in stops], dtype=np.float32)
    cols = np.array([colour(c) for _, c in stops], dtype=np.float32)
    out = np.empty(t.shape + (3,), dtype=np.float32)
    for ch in range(3):
        out[..., ch] = np.interp(t, pos, cols[:, ch])
    return out


def _box1d(a, r, axis):
    """Box filter of half-width r along axis, edges extended."""
    if r < 1:
        return a
    pad = [(0, 0)] * a.ndim
    pad[axis] = (r + 1, r)
    p = np.pad(a, pad, mode="edge")
    c = np.cumsum(p, axis=axis, dtype=np.float64)
    n = a.shape[axis]
    hi = np.take(c, np.arange(2 * r + 1, 2 * r + 1 + n), axis=axis)
    lo = np.take(c, np.arange(0, n), axis=axis)
    return ((hi - lo) / (2 * r + 1)).astype(np.float32)


def blur(arr, radius):
    """Approximate Gaussian blur (three box passes) of a float (h, w) or
    (h, w, c) array; radius is the Gaussian sigma in pixels."""
    if radius <= 0.3:
        return arr
    r = max(1, int(round(radius * 0.95)))  # three boxes of width 2r+1 ~ sigma
    out = arr.astype(np.float32)
    for _ in range(3):
        out = _box1d(out, r, 0)
        out = _box1d(out, r, 1)
    return out


# ------------------------------------------------------------------- noise
class Noise:
    """Seeded value noise in 2-D and 3-D, with fractal sums. Periodic
    variants make textures that tile or loop in time."""

    def __init__(self, seed, size=256):
        r = rng(seed)
        self.size = size
        self.perm = r.permutation(size)
        self.perm = np.concatenate([self.perm, self.perm]).astype(np.int64)
        self.vals = r.random(size).astype(np.float32) * 2 - 1

    def _hash(self, *coords):
        h = np.zeros_like(coords[0])
        for c in coords:
            h = self.perm[(h + c) % self.size]
        return h

    def noise3(self, x, y, z, period=None):
        xi, yi, zi = np.floor(x), np.floor(y), np.floor(z)
        fx, fy, fz = x - xi, y - yi, z - zi
        xi, yi, zi = xi.astype(np.int64), yi.astype(np.int64), zi.astype(np.int64)
        if period is not None:
            px, py, pz = period
        u = fx * fx * (3 - 2 * fx)
        v = fy * fy * (3 - 2 * fy)
        w = fz * fz * (3 - 2 * fz)
        acc = 0
        for dx in (0, 1):
            for dy in (0, 1):
                for dz in (0, 1):
                    cx, cy, cz = xi + dx, yi + dy, zi + dz
                    if period is not None:
                        cx, cy, cz = cx % px if px else cx, cy % py if py else cy, cz % pz if pz else cz
                    val = self.vals[self._hash(cx, cy, cz)]
                    wx = u if dx else 1 - u
                    wy = v if dy else 1 - v
                    wz = w if dz else 1 - w
                    acc = acc + val * wx * wy * wz
        return acc

    def fbm3(self, x, y, z, octaves=5, lacunarity=2.0, gain=0.5, period=None):
        total, amp, freq, norm = 0, 1.0, 1.0, 0
        for o in range(octaves):
            per = None
            if period is not None:
                per = tuple(int(p * freq) if p else 0 for p in period)
            total = total + amp * self.noise3(x * freq + o * 17.3, y * freq + o * 9.1,
                                              z * freq + o * 3.7, per)
            norm += amp
            amp *= gain
            freq *= lacunarity
        return total / norm

    def fbm2(self, x, y, octaves=5, gain=0.5, seed_z=0.0, period=None):
        per = None if period is None else (period[0], period[1], 0)
        return self.fbm3(x, y, np.full_like(x, seed_z), octaves, 2.0, gain, per)


# ------------------------------------------------------------ drawing help
SS = 4  # supersampling factor for vector-style drawings


class Canvas:
    """An RGBA drawing surface at SS times the final size; `finish` scales
    it down with a high-quality filter."""

    def __init__(self, w, h, ss=SS, bg=(0, 0, 0, 0)):
        self.w, self.h, self.ss = w, h, ss
        self.img = Image.new("RGBA", (w * ss, h * ss), bg)
        self.draw = ImageDraw.Draw(self.img)

    def s(self, *vals):
        return [v * self.ss for v in vals]

    def pts(self, points):
        return [(x * self.ss, y * self.ss) for x, y in points]

    def poly(self, points, fill=None, outline=None, width=1):
        self.draw.polygon(self.pts(points), fill=fill)
        if outline:
            p = self.pts(points)
            self.draw.line(p + [p[0]], fill=outline, width=max(1, int(width * self.ss)),
                           joint="curve")

    def line(self, points, fill, width=1):
        self.draw.line(self.pts(points), fill=fill, width=max(1, int(width * self.ss)),
                       joint="curve")

    def ellipse(self, box, fill=None, outline=None, width=1):
        self.draw.ellipse(self.s(*box), fill=fill, outline=outline,
                          width=max(1, int(width * self.ss)))

    def rect(self, box, fill=None, outline=None, width=1, radius=0):
        self.draw.rounded_rectangle(self.s(*box), radius=radius * self.ss, fill=fill,
                                    outline=outline, width=max(1, int(width * self.ss)))

    def paste_layer(self, layer):
        self.img = Image.alpha_composite(self.img, layer)
        self.draw = ImageDraw.Draw(self.img)

    def layer(self):
        return Canvas(self.w, self.h, self.ss)

    def glow(self, layer, radius, strength=1.0):
        """Composite a blurred copy of layer (a Canvas) under the current
        picture, then the layer itself on top."""
        g = layer.img.filter(ImageFilter.GaussianBlur(radius * self.ss))
        if strength != 1.0:
            a = np.asarray(g, dtype=np.float32)
            a[..., 3] = np.clip(a[..., 3] * strength, 0, 255)
            g = Image.fromarray(a.astype(np.uint8), "RGBA")
        self.paste_layer(g)
        self.paste_layer(layer.img)

    def finish(self):
        return clean_transparent(self.img.resize((self.w, self.h), Image.LANCZOS))


def font(path, size):
    return ImageFont.truetype(path, size)


def strip_image(cells):
    """Put equal cells side by side in one row."""
    w, h = cells[0].size
    out = Image.new(cells[0].mode, (w * len(cells), h))
    for i, c in enumerate(cells):
        out.paste(c, (i * w, 0))
    return out


def text_mask(text, font_path, size, spacing=0, pad=20):
    """Greyscale mask (float 0..1) of a text line with extra letter spacing."""
    f = font(font_path, size)
    widths = [f.getlength(ch) for ch in text]
    total = int(sum(widths) + spacing * (len(text) - 1)) + 2 * pad
    asc, desc = f.getmetrics()
    img = Image.new("L", (total, asc + desc + 2 * pad), 0)
    d = ImageDraw.Draw(img)
    x = pad
    for ch, w in zip(text, widths):
        d.text((x, pad), ch, font=f, fill=255)
        x += w + spacing
    bbox = img.getbbox()
    img = img.crop((bbox[0] - pad, bbox[1] - pad, bbox[2] + pad, bbox[3] + pad))
    return np.asarray(img, dtype=np.float32) / 255.0


def place(canvas_shape, mask, cx, cy):
    """Place a 2-D mask centred at (cx, cy) in a zero array of canvas_shape."""
    out = np.zeros(canvas_shape, dtype=np.float32)
    h, w = mask.shape
    x0, y0 = int(round(cx - w / 2)), int(round(cy - h / 2))
    sx0, sy0 = max(0, -x0), max(0, -y0)
    dx0, dy0 = max(0, x0), max(0, y0)
    dx1 = min(canvas_shape[1], x0 + w)
    dy1 = min(canvas_shape[0], y0 + h)
    out[dy0:dy1, dx0:dx1] = mask[sy0:sy0 + dy1 - dy0, sx0:sx0 + dx1 - dx0]
    return out


def fit_mask(mask, max_w, max_h):
    """Scale a mask down so it fits in max_w x max_h."""
    h, w = mask.shape
    k = min(max_w / w, max_h / h, 1.0)
    if k >= 1.0:
        return mask
    img = Image.fromarray((mask * 255).astype(np.uint8), "L")
    img = img.resize((max(1, int(w * k)), max(1, int(h * k))), Image.LANCZOS)
    return np.asarray(img, dtype=np.float32) / 255.0


def starfield(w, h, seed, count, size_max=1.6, tint=True):
    """Float RGB array of soft stars with a few bright ones."""
    r = rng(seed)
    out = np.zeros((h, w, 3), dtype=np.float32)
    xs = r.random(count) * w
    ys = r.random(count) * h
    mags = r.random(count) ** 3  # mostly faint, a few bright
    temps = r.random(count)
    for x, y, m, t in zip(xs, ys, mags, temps):
        rad = 0.5 + size_max * m ** 3
        col = np.array([1.0, 1.0, 1.0])
        if tint:
            col = lerp(np.array([1.0, 0.8, 0.6]), np.array([0.7, 0.85, 1.0]), t)
        x0, x1 = int(max(0, x - 4 * rad)), int(min(w, x + 4 * rad + 1))
        y0, y1 = int(max(0, y - 4 * rad)), int(min(h, y + 4 * rad + 1))
        if x1 <= x0 or y1 <= y0:
            continue
        yy, xx = np.mgrid[y0:y1, x0:x1]
        d2 = (xx - x) ** 2 + (yy - y) ** 2
        spot = np.exp(-d2 / (2 * (rad * 0.6) ** 2)) * (0.25 + 0.75 * m)
        out[y0:y1, x0:x1] += spot[..., None] * col
    return out
