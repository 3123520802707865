#!/usr/bin/env python3
"""Writes the game's sounds as 8-bit mono WAV files.

Every sound is synthesized here from tones and seeded noise, so running it again gives the same bytes.
Usage: python3 make-sounds.py   (writes the files beside this script)

The two tunes are scores of two voices (a melody over a lower voice), stored at 22,050 Hz so that the
player's step up to 44,100 Hz adds little of its own. Every note rises from silence and falls back to it, so
nothing clicks where one note gives way to the next, and each tune ends on silence.

Levels, as peaks of full scale. The tunes are what a player listens to, so they are loudest:
    opening tune 85%, mourning phrase 85%
The effects sit around them, so a shot does not drown the music and the quiet ones are still heard:
    rifle shot 80%, raft crash 75%, bullet's thud 65%, empty click 55%
The effects keep their old lengths and 11,025 Hz: how long a sound lasts is part of each scene's timing.
"""
import math
import os
import random
import struct

EFFECT_RATE = 11025
TUNE_RATE = 22050


def wav(name, samples, rate):
    # The last sample is silence, whatever the sound's tail rounded to.
    data = bytearray(max(0, min(255, int(round(128 + 127 * s)))) for s in samples)
    data[-1] = 128
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate, 1, 8)
    header += b"data" + struct.pack("<I", len(data))
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), "wb") as f:
        f.write(header + bytes(data))


def normalized(samples, peak):
    top = max(abs(s) for s in samples)
    return [s * peak / top for s in samples]


def fade_out(samples, seconds, rate):
    """Brings a sound's tail down to silence along a half cosine."""
    n = min(len(samples), int(rate * seconds))
    out = list(samples)
    for k in range(n):
        i = len(out) - n + k
        out[i] *= 0.5 * (1 + math.cos(math.pi * (k + 1) / n))
    return out


def note(freq, seconds, rate, attack=0.012, release=0.05, decay=1.2):
    """One note of a soft reed-organ voice, rising from and falling back to silence within its length."""
    n = int(rate * seconds)
    a = max(1, int(rate * attack))
    r = max(1, min(n - a, int(rate * release)))
    out = []
    for i in range(n):
        t = i / rate
        if i < a:
            env = 0.5 * (1 - math.cos(math.pi * i / a))
        elif i >= n - r:
            env = 0.5 * (1 + math.cos(math.pi * (i - (n - r) + 1) / r))
        else:
            env = 1.0
        env *= math.exp(-decay * t)
        w = 2 * math.pi * freq * t
        s = math.sin(w) + 0.35 * math.sin(2 * w) + 0.18 * math.sin(3 * w) + 0.06 * math.sin(4 * w)
        out.append(env * s)
    return out


def voice(notes, beat, rate, **shape):
    """A line of (MIDI note or None for a rest, beats) pairs."""
    out = []
    for midi, beats in notes:
        seconds = beat * beats
        if midi is None:
            out += [0.0] * int(rate * seconds)
        else:
            out += note(440 * 2 ** ((midi - 69) / 12), seconds, rate, **shape)
    return out


def tune(parts, beat, rate, length, peak, **shape):
    """Voices (each with its own gain) mixed, padded with silence to exactly length samples."""
    mixed = [0.0] * length
    for gain, notes in parts:
        for i, s in enumerate(voice(notes, beat, rate, **shape)[:length]):
            mixed[i] += gain * s
    return normalized(mixed, peak)


def noise(seconds, volume, decay, seed, smooth=0.0, rate=EFFECT_RATE):
    rng = random.Random(seed)
    out, last = [], 0.0
    for i in range(int(rate * seconds)):
        x = rng.uniform(-1, 1)
        last = smooth * last + (1 - smooth) * x
        out.append(volume * last * math.exp(-decay * i / rate))
    return out


def effect(samples, peak):
    return fade_out(normalized(samples, peak), 0.02, EFFECT_RATE)


# The opening tune: a bright call in G, rising through the chord to the octave and settling there, over a
# lower voice walking G, C, D, G. 1.44 s: the title follows it.
wav("tune.wav", tune([
    (1.0, [(67, 1), (71, 1), (74, 1), (79, 2), (76, 0.5), (78, 0.5), (79, 3)]),
    (0.7, [(55, 3), (60, 2), (62, 1), (55, 3)]),
], 0.16, TUNE_RATE, 31752, 0.85, release=0.04), TUNE_RATE)

# The mourning phrase: a slow hymn line falling from A to D in D minor, the lower voice moving with it
# (D, B flat, A, A) to rest on the low D.
wav("mourning.wav", tune([
    (1.0, [(69, 2), (67, 1), (65, 1), (64, 1.5), (62, 3.5)]),
    (0.75, [(62, 2), (58, 1), (57, 1), (57, 1.5), (50, 3.5)]),
], 0.30, TUNE_RATE, 59535, 0.85, attack=0.03, release=0.08, decay=0.6), TUNE_RATE)

# A rifle shot: a sharp burst of noise that dies away.
wav("shot.wav", effect(noise(0.25, 1.0, 18, 1, 0.2), 0.80), EFFECT_RATE)
# A bullet's arrival: a short dull thud.
wav("thud.wav", effect([a + b for a, b in zip(noise(0.12, 0.7, 30, 2, 0.85),
                                              [s * 0.4 * math.exp(-25 * i / EFFECT_RATE) for i, s in
                                               enumerate(note(90, 0.12, EFFECT_RATE, release=0.02))])], 0.65),
    EFFECT_RATE)
# The empty rifle's click.
wav("click.wav", effect(noise(0.03, 1.0, 120, 3, 0.0), 0.55), EFFECT_RATE)
# The raft striking a rock: a long rough crash.
wav("crash.wav", effect(noise(0.6, 1.0, 6, 4, 0.6), 0.75), EFFECT_RATE)
