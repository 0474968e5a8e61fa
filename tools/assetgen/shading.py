"""Turn flat shape masks into lit, embossed metal and glass."""

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from common import blur, colour, lerp

LIGHT = np.array([-0.55, -0.65, 0.52])  # from the upper left, towards the viewer
LIGHT = LIGHT / np.linalg.norm(LIGHT)


def mask_from(draw_fn, size):
    """Run draw_fn(ImageDraw) on an empty L image and return a float mask."""
    img = Image.new("L", size, 0)
    draw_fn(ImageDraw.Draw(img))
    return np.asarray(img, dtype=np.float32) / 255.0


def emboss(mask, bevel, depth=1.0):
    """Surface normals of a pillow-shaped relief over the mask."""
    height = blur(mask, bevel) * mask * depth
    gy, gx = np.gradient(height)
    scale = bevel * 1.2
    n = np.dstack([-gx * scale, -gy * scale, np.ones_like(gx)])
    return n / np.linalg.norm(n, axis=2, keepdims=True)


def shade(mask, base, bevel, spec=0.6, shininess=24, ambient=0.35, depth=1.0,
          light=LIGHT, tex=None):
    """Lit colour (h, w, 3) of a mask filled with base colour.
    tex: optional (h, w) multiplier for surface detail."""
    n = emboss(mask, bevel, depth)
    diff = np.clip((n * light).sum(axis=2), 0, 1)
    view = np.array([0, 0, 1.0])
    half = (light + view) / np.linalg.norm(light + view)
    sp = np.clip((n * half).sum(axis=2), 0, 1) ** shininess * spec
    base = colour(base) if not isinstance(base, np.ndarray) else base
    if base.ndim == 1:
        base = np.broadcast_to(base, mask.shape + (3,))
    col = base * (ambient + (1 - ambient) * diff)[..., None]
    if tex is not None:
        col = col * tex[..., None]
    return col + sp[..., None]


def over(dst_rgb, dst_a, src_rgb, src_a):
    """Porter-Duff 'over' on float arrays; returns (rgb, alpha)."""
    out_a = src_a + dst_a * (1 - src_a)
    safe = np.where(out_a > 0, out_a, 1)
    out = (src_rgb * src_a[..., None] + dst_rgb * (dst_a * (1 - src_a))[..., None]) / safe[..., None]
    return out, out_a


def add_glow(rgb, alpha, glow_rgb):
    """Add light (premultiplied colour) to a straight-alpha picture: the
    glow raises alpha where it falls outside the shape."""
    lum = np.clip(glow_rgb.max(axis=2), 0, 1)
    new_a = np.clip(alpha + lum * (1 - alpha), 0, 1)
    safe = np.where(new_a > 0, new_a, 1)
    out = (rgb * alpha[..., None] + glow_rgb) / safe[..., None]
    return np.clip(out, 0, 1), new_a


def glow_of(mask, col, radius, strength=1.0):
    """Premultiplied glow colour of a mask blurred by radius."""
    g = blur(mask, radius) * strength
    return g[..., None] * colour(col)


def downsample(rgb, alpha, size):
    """Premultiplied box-filter downscale to the final size."""
    h, w = alpha.shape
    fw, fh = size
    k = w // fw
    pre = rgb * alpha[..., None]
    pre = pre.reshape(fh, k, fw, k, 3).mean(axis=(1, 3))
    a = alpha.reshape(fh, k, fw, k).mean(axis=(1, 3))
    safe = np.where(a > 0, a, 1)
    return pre / safe[..., None], a


def gradient_fill(mask, top, bottom, axis=0):
    """Vertical (axis 0) or horizontal colour gradient inside a mask."""
    h, w = mask.shape
    t = np.linspace(0, 1, h if axis == 0 else w, dtype=np.float32)
    t = t[:, None] if axis == 0 else t[None, :]
    t = np.broadcast_to(t, (h, w))
    return lerp(colour(top), colour(bottom), t[..., None])


__all__ = ["mask_from", "emboss", "shade", "over", "add_glow", "glow_of", "downsample",
           "gradient_fill", "LIGHT", "ImageFilter"]
