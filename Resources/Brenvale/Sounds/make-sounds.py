#!/usr/bin/env python3
"""Writes the game's sound effects as 8-bit mono WAV files at 11,025 Hz.

Every sound is synthesized here from tones and seeded noise, so running it again gives the same bytes.
Usage: python3 make-sounds.py   (writes the files beside this script)
"""
import math
import os
import random
import struct

RATE = 11025


def wav(name, samples):
    data = bytes(max(0, min(255, int(round(128 + 127 * s)))) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE, 1, 8)
    header += b"data" + struct.pack("<I", len(data))
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), name), "wb") as f:
        f.write(header + data)


def tone(freq, seconds, volume=0.6, decay=3.0):
    n = int(RATE * seconds)
    attack = max(1, int(RATE * 0.01))
    out = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, i / attack) * math.exp(-decay * t)
        # A square-ish wave with its edges softened: a reed-organ colour.
        s = math.sin(2 * math.pi * freq * t)
        s = 0.7 * s + 0.3 * math.sin(6 * math.pi * freq * t)
        out.append(volume * env * s)
    return out


def noise(seconds, volume, decay, seed, smooth=0.0):
    rng = random.Random(seed)
    out, last = [], 0.0
    for i in range(int(RATE * seconds)):
        x = rng.uniform(-1, 1)
        last = smooth * last + (1 - smooth) * x
        out.append(volume * last * math.exp(-decay * i / RATE))
    return out


def melody(notes, beat):
    out = []
    for midi, beats in notes:
        seconds = beat * beats
        if midi is None:
            out += [0.0] * int(RATE * seconds)
        else:
            out += tone(440 * 2 ** ((midi - 69) / 12), seconds, 0.5, 2.5)
    return out


# A slow falling phrase for a death on the trail.
wav("mourning.wav", melody([(62, 2), (60, 1), (57, 1), (55, 3)], 0.22))
# A rifle shot: a sharp burst of noise that dies away.
wav("shot.wav", noise(0.25, 0.95, 18, 1, 0.2))
# A bullet's arrival: a short dull thud.
wav("thud.wav", [a + b for a, b in zip(noise(0.12, 0.7, 30, 2, 0.85), tone(90, 0.12, 0.4, 25))])
# The empty rifle's click.
wav("click.wav", noise(0.03, 0.8, 120, 3, 0.0))
# The raft striking a rock: a long rough crash.
wav("crash.wav", noise(0.6, 0.9, 6, 4, 0.6))
# The opening tune: a short bright fanfare.
wav("tune.wav", melody([(60, 1), (64, 1), (67, 1), (72, 2), (67, 1), (72, 3)], 0.16))
