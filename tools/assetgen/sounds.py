"""Sound effects synthesised with numpy, spoken lines from espeak-ng shaped
with sox, encoded with oggenc; the toolkit's two WAV files."""

import os
import subprocess
import tempfile
import wave

import numpy as np

from common import out_path, rng
from loudness import integrated_loudness
from manifest import GAME_SOUNDS, LOUDNESS_TARGETS

RATE = 44100
GUI_RATE = 48000


# ------------------------------------------------------------------ basics
def t_axis(seconds, rate=RATE):
    return np.arange(int(seconds * rate)) / rate


def at_loudness(x, loudness_class, rate=RATE):
    """The sound scaled to its class's integrated loudness."""
    return x * 10 ** ((LOUDNESS_TARGETS[loudness_class] - integrated_loudness(x, rate)) / 20)


def write_wav(path, x, rate):
    pcm = np.clip(np.round(x * 32767), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


def read_wav(path):
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2 and w.getnchannels() == 1
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2")
        return data.astype(np.float64) / 32768, w.getframerate()


def encode_ogg(x, name, serial):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        write_wav(wav, x, RATE)
        subprocess.run(["oggenc", "--quiet", "-q", "4", "--serial", str(serial),
                        "-o", out_path(name), wav], check=True)


def lowpass(x, cutoff, rate=RATE):
    """Zero-phase FFT low-pass with a soft roll-off."""
    spec = np.fft.rfft(x)
    f = np.fft.rfftfreq(x.size, 1 / rate)
    spec *= 1 / (1 + (f / cutoff) ** 4)
    return np.fft.irfft(spec, x.size)


def highpass(x, cutoff, rate=RATE):
    return x - lowpass(x, cutoff, rate)


def reverb(x, seconds=1.6, mix=0.3, seed=5, rate=RATE):
    """Convolution with a decaying noise tail (a soft hall)."""
    r = rng(seed)
    n = int(seconds * rate)
    ir = r.standard_normal(n) * np.exp(-np.arange(n) / rate / (seconds / 5))
    ir = lowpass(ir, 5000, rate)
    ir /= np.sqrt((ir ** 2).sum())
    size = x.size + n
    wet = np.fft.irfft(np.fft.rfft(x, size) * np.fft.rfft(ir, size), size)
    dry = np.concatenate([x, np.zeros(n)])
    return dry * (1 - mix) + wet * mix * 3


def envelope(t, attack, decay):
    return (1 - np.exp(-t / max(attack, 1e-4))) * np.exp(-t / decay)


def fade_out(x, seconds, rate=RATE):
    n = min(x.size, int(seconds * rate))
    x = x.copy()
    x[-n:] *= np.linspace(1, 0, n) ** 2
    return x


# ----------------------------------------------------------------- effects
def laser():
    t = t_axis(0.32)
    freq = 300 + 1600 * np.exp(-t / 0.05)
    phase = 2 * np.pi * np.cumsum(freq) / RATE
    tone = np.sin(phase + 0.6 * np.sin(phase * 0.5)) * envelope(t, 0.002, 0.08)
    zap = rng(1).standard_normal(t.size) * np.exp(-t / 0.015) * 0.3
    return fade_out(tone + highpass(zap, 2000), 0.05)


def explosion():
    t = t_axis(1.9)
    r = rng(2)
    noise = r.standard_normal(t.size)
    crack = highpass(noise, 1500) * envelope(t, 0.001, 0.07) * 0.6
    body = lowpass(noise, 900) * envelope(t, 0.004, 0.35) * 2.2
    rumble = lowpass(noise, 160) * envelope(t, 0.01, 0.7) * 5
    thump = np.sin(2 * np.pi * np.cumsum(35 + 60 * np.exp(-t / 0.08)) / RATE) * \
        envelope(t, 0.002, 0.25) * 0.9
    debris = np.zeros_like(t)
    for _ in range(40):  # crackling debris
        at = int((0.05 + r.random() ** 2 * 1.0) * RATE)
        n = int(0.01 * RATE)
        if at + n < t.size:
            debris[at:at + n] += r.standard_normal(n) * np.exp(-np.arange(n) / (0.002 * RATE)) \
                * (0.6 * r.random())
    out = fade_out(crack + body + rumble + thump + highpass(debris, 800), 0.3)
    # A soft clip tames the few peaks of the first crack, so that the body can be as loud as the
    # other effects while the peak stays under the limit.
    return np.tanh(2 * out / np.max(np.abs(out)))


def engine_hum(seconds=0.5):
    """A loop whose every component repeats an exact number of times in the
    clip, so back-to-back plays join without a click."""
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    base = 1 / seconds  # every frequency is a multiple of this
    hum = sum(np.sin(2 * np.pi * base * k * t + k) / (1 + i)
              for i, k in enumerate((28, 56, 84, 113, 170)))
    r = rng(3)
    spec = np.zeros(n // 2 + 1, complex)
    f = np.fft.rfftfreq(n, 1 / RATE)
    spec[1:] = np.exp(2j * np.pi * r.random(spec.size - 1)) / (1 + (f[1:] / 400) ** 2)
    roar = np.fft.irfft(spec, n)
    roar /= np.max(np.abs(roar))
    flutter = 1 + 0.15 * np.sin(2 * np.pi * base * 16 * t)  # 32 Hz pulsing jets
    return (hum * 0.5 + roar * 0.9) * flutter


def respawn():
    t = t_axis(1.6)
    out = np.zeros_like(t)
    for k, detune in enumerate((1.0, 1.5, 2.0, 3.01, 4.02)):
        freq = (180 + 700 * (t / t[-1]) ** 1.5) * detune
        out += np.sin(2 * np.pi * np.cumsum(freq) / RATE) / (1 + k)
    shimmer = 0.6 + 0.4 * np.sin(2 * np.pi * (8 + 10 * t) * t)
    sparkle = highpass(rng(4).standard_normal(t.size), 5000) * 0.25 * (t / t[-1])
    env = np.clip(t / 0.3, 0, 1) * np.clip((t[-1] - t) / 0.4, 0, 1)
    return reverb((out * shimmer + sparkle) * env, 0.8, 0.25)


def warning():
    t = t_axis(0.36)
    out = np.zeros_like(t)
    for start, freq in ((0.0, 880), (0.18, 660)):
        seg = (t >= start) & (t < start + 0.15)
        tt = t[seg] - start
        sq = np.tanh(3 * np.sin(2 * np.pi * freq * tt))  # soft square
        out[seg] += sq * np.clip(tt / 0.005, 0, 1) * np.clip((0.15 - tt) / 0.02, 0, 1)
    return lowpass(out, 4000)


def _bell(t, freq, decay):
    return sum(np.sin(2 * np.pi * freq * m * t) * a * np.exp(-t / (decay / m ** 0.5))
               for m, a in ((1, 1.0), (2.01, 0.4), (3.0, 0.2), (4.2, 0.1)))


def intro_jingle():
    """About eight seconds: a boom, a swelling minor pad, a rising
    arpeggio and a final bright chord."""
    total = 8.0
    t = t_axis(total)
    out = np.zeros_like(t)
    r = rng(6)
    # the boom
    out += np.sin(2 * np.pi * np.cumsum(30 + 50 * np.exp(-t / 0.2)) / RATE) * \
        envelope(t, 0.005, 1.2) * 0.9
    out += lowpass(r.standard_normal(t.size), 300) * envelope(t, 0.01, 0.8) * 2.5
    # pad chords: D minor 9, B flat, then A (suspended, resolving)
    chords = [(0.3, [146.8, 220.0, 261.6, 349.2, 329.6]), (3.0, [116.5, 174.6, 233.1, 293.7]),
              (5.2, [110.0, 164.8, 220.0, 277.2, 329.6])]
    for i, (start, notes) in enumerate(chords):
        end = chords[i + 1][0] + 0.6 if i + 1 < len(chords) else total
        seg = (t >= start) & (t < end)
        tt = t[seg] - start
        dur = end - start
        env = np.clip(tt / 1.0, 0, 1) * np.clip((dur - tt) / 0.8, 0, 1)
        for f in notes:
            for det in (0.997, 1.0, 1.004):  # detuned saws, softened
                saw = sum(np.sin(2 * np.pi * f * det * k * tt) / k for k in range(1, 7))
                out[seg] += saw * env * 0.06
    # arpeggio of bell tones climbing over the chords
    arp = [293.7, 349.2, 440.0, 523.3, 587.3, 698.5, 880.0, 1046.5,
           233.1, 293.7, 349.2, 466.2, 587.3, 698.5,
           220.0, 277.2, 329.6, 440.0, 554.4, 659.3, 880.0]
    for i, f in enumerate(arp):
        start = 0.9 + i * 0.24
        idx = t >= start
        out[idx] += _bell(t[idx] - start, f, 0.9) * 0.18
    # a rising noise sweep into the last chord and a final shimmer
    sweep = highpass(r.standard_normal(t.size), 3000) * np.clip((t - 3.8) / 1.4, 0, 1) * \
        (t < 5.2) * 0.35
    out += sweep
    idx = t >= 5.2
    for f in (440.0, 554.4, 659.3, 880.0):
        out[idx] += _bell(t[idx] - 5.2, f * 2, 2.0) * 0.12
    out = reverb(out, 2.2, 0.35)
    return fade_out(out[: int(total * RATE)], 1.2)


EFFECTS = {
    "Sound_Intro": intro_jingle, "Sound_Explode": explosion, "Sound_Laser01": laser,
    "Sound_Ship01": engine_hum, "Sound_Respawn": respawn, "Sound_Warning": warning,
}


# ------------------------------------------------------------------ voices
def speak(text):
    """The ship's computer: a low, even synthetic voice with a faint
    metallic ring and a short cabin echo."""
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.wav")
        shaped = os.path.join(tmp, "shaped.wav")
        subprocess.run(["espeak-ng", "-v", "en-gb-x-rp+m3", "-s", "138", "-p", "32", "-a", "160",
                        "-w", raw, text], check=True)
        subprocess.run(["sox", "-R", "-D", raw, "-b", "16", shaped, "gain", "-9", "rate", "-v", str(RATE),
                        "highpass", "140", "lowpass", "7000",
                        "pitch", "-180",
                        "chorus", "0.7", "0.9", "20", "0.35", "0.3", "1.8", "-s",
                        "echo", "0.85", "0.6", "38", "0.22",
                        "silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%",
                        "reverse", "pad", "0.02", "0.15"], check=True)
        x, _ = read_wav(shaped)
    t = np.arange(x.size) / RATE
    x = x * (0.82 + 0.18 * np.sin(2 * np.pi * 42 * t))  # faint ring modulation
    return reverb(x, 0.5, 0.18)


# ------------------------------------------------------------- GUI sounds
def button_click():
    t = t_axis(0.22, GUI_RATE)
    tick = rng(8).standard_normal(t.size) * np.exp(-t / 0.0015)
    ping = np.sin(2 * np.pi * 2300 * t) * envelope(t, 0.0005, 0.018) * 0.6
    body = np.sin(2 * np.pi * 620 * t) * envelope(t, 0.001, 0.03) * 0.4
    return at_loudness(fade_out(highpass(tick, 1500, GUI_RATE) * 0.5 + ping + body, 0.12, GUI_RATE),
                       "toolkit", GUI_RATE)


def message_alert():
    t = t_axis(1.18, GUI_RATE)
    out = np.zeros_like(t)
    for start, f in ((0.0, 987.8), (0.16, 1318.5)):
        idx = t >= start
        out[idx] += _bell(t[idx] - start, f, 0.35)
    return at_loudness(fade_out(out, 0.3, GUI_RATE), "toolkit", GUI_RATE)


def generate():
    for serial, (stem, (line, _, _, loudness_class)) in enumerate(GAME_SOUNDS.items(), 1000):
        x = speak(line) if line else EFFECTS[stem]()
        encode_ogg(at_loudness(x, loudness_class), "Sounds/%s.ogg" % stem, serial)
    write_wav(out_path("Button_Click.wav"), button_click(), GUI_RATE)
    write_wav(out_path("Message_Alert.wav"), message_alert(), GUI_RATE)
