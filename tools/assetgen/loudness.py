"""Loudness of a mono sound as EBU R128 measures it (ITU-R BS.1770): the
integrated loudness in LUFS over K-weighted, gated 400 ms blocks, and the
true peak in dBTP from the signal oversampled four times.

A sound shorter than one block (a click, a laser shot) is measured as one
block of its own length, so that short effects get a figure comparable with
the rest instead of none.  tests/assets/loudness.cpp measures the same way,
over the samples the game's own decoder makes.
"""

import math

import numpy as np

BLOCK_S = 0.4
STEP_S = 0.1
ABSOLUTE_GATE = -70.0
RELATIVE_GATE = -10.0
OVERSAMPLE = 4
TAPS_PER_PHASE = 32


def _biquad(x, b, a):
    """Direct form I; a plain loop, as the sounds are short."""
    b0, b1, b2 = b
    _, a1, a2 = a
    y = np.empty_like(x)
    x1 = x2 = y1 = y2 = 0.0
    for i, xi in enumerate(x.tolist()):
        yi = b0 * xi + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, xi, y1, yi
        y[i] = yi
    return y


def k_weighting(rate):
    """The two stages of the K filter (a high shelf, then a high pass) for
    any sample rate, as (b, a) pairs."""
    k = math.tan(math.pi * 1681.974450955533 / rate)
    q = 0.7071752369554196
    vh = 10 ** (3.999843853973347 / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = ((vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0), \
        (1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    k = math.tan(math.pi * 38.13547087602444 / rate)
    q = 0.5003270373238773
    a0 = 1 + k / q + k * k
    high_pass = (1.0, -2.0, 1.0), (1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    return shelf, high_pass


def integrated_loudness(x, rate):
    """LUFS of samples in -1..1; -inf for silence."""
    y = np.asarray(x, dtype=np.float64)
    for b, a in k_weighting(rate):
        y = _biquad(y, b, a)
    block = min(int(round(BLOCK_S * rate)), y.size)
    step = int(round(STEP_S * rate))
    if block == 0:
        return float("-inf")
    squares = np.concatenate([[0.0], np.cumsum(y * y)])
    starts = np.arange(0, y.size - block + 1, step)
    powers = (squares[starts + block] - squares[starts]) / block
    loud = powers[powers > 10 ** ((ABSOLUTE_GATE + 0.691) / 10)]
    if loud.size == 0:
        return float("-inf")
    gate = -0.691 + 10 * math.log10(loud.mean()) + RELATIVE_GATE
    kept = loud[loud > 10 ** ((gate + 0.691) / 10)]
    return -0.691 + 10 * math.log10(kept.mean())


def oversampling_filter():
    """Windowed-sinc low pass for four-times oversampling, unity gain per
    phase."""
    n = OVERSAMPLE * TAPS_PER_PHASE
    t = (np.arange(n) - (n - 1) / 2) / OVERSAMPLE
    h = np.sinc(t) * np.blackman(n)
    return h * OVERSAMPLE / h.sum()


def true_peak(x):
    """dBTP: the largest magnitude of the signal oversampled four times
    (silence before and after it, as it plays)."""
    x = np.asarray(x, dtype=np.float64)
    up = np.zeros(x.size * OVERSAMPLE)
    up[::OVERSAMPLE] = x
    peak = max(np.max(np.abs(np.convolve(up, oversampling_filter()))), np.max(np.abs(x)))
    return 20 * math.log10(peak) if peak > 0 else float("-inf")
