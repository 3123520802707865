#!/usr/bin/env python3
"""Writes the saved games of the travel runs into their data folders: a one-wagon party of four with an empty
trail log, standing 30 miles short of the third landmark (travel-journey, trade-emigrant), at that landmark,
a fort (guide-book, talk-landmark, store-fort), 200 miles short of the fourth (menus-save), or at the first
fork (travel-fork). The Finder type travels in the companion file beside each game."""
import os
import struct


def name16(text):
    b = text.encode("mac_roman")[:15]
    return bytes([len(b)]) + b + bytes(15 - len(b))


def wagon(people, family, supply, money, node):
    w = bytes([0, 0, 0, 4, people, people])              # flags, flags2, rations, occupation, people
    w += b"".join(name16(n) for n in family + [""] * (4 - len(family)))  # the others: the leader is named in the train
    w += bytes([node, 0])
    w += b"".join(struct.pack(">H", s) for s in supply)    # oxen, clothing, bullets, wheels, axles, tongues, food
    w += struct.pack(">II", money, 0)
    w += bytes([255, 0, 0, 0, 0])                          # no trade offer, health, sickness
    w += bytes([255] * 5) + bytes(5) + bytes(1)           # everyone well
    assert len(w) == 110
    return w


def write(run, landmark, to_next, miles, leg):
    state = struct.pack(">H", 1848) + bytes([5, 2, 0, 1, 0, 0, 1, 255])  # date, pace, mode, delay, rest, wagons, captain
    state += bytes(range(32))                                               # the train order
    state += name16("Abel Marsh") + name16("") * 31
    state += bytes([0, 0, 0, 0, 2, 0])                                      # river, region, weather, temperature
    state += struct.pack(">HHHH", 40, 0, 0, 0)
    state += bytes([landmark, to_next]) + struct.pack(">H", miles)            # landmark ahead, miles to it, so far
    state += bytes([leg, 0, 0, 1, 1, 4, 1, 1, 0, 0, 0, 2, 0, 255, 42])        # leg, today, route, wagons, slots, start,
    state += bytes(17)                                                        # speed, options, talk, leader
    assert len(state) == 604
    state += wagon(4, ["Ruth", "Esther", "Caleb"], [6, 8, 140, 1, 1, 1, 700], 4250, 42)
    state += bytes(110) * 31
    head = b"VOLQ" + struct.pack(">H", 1) + bytes([10]) + b"Saved Game"
    head += bytes(38 - len(head)) + struct.pack(">h", -2) + state[:4124]
    head += struct.pack(">II", 0, 0) + bytes(26)                             # an empty trail log
    assert len(head) == 4198
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), run + ".data")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Marsh Family"), "wb") as f:
        f.write(head + bytes(10240))
    finder = b"BRDCBRNV" + bytes(24)
    companion = struct.pack(">II", 0x00051607, 0x00020000) + bytes(16) + struct.pack(">HIII", 1, 9, 38, 32) + finder
    with open(os.path.join(folder, "._Marsh Family"), "wb") as f:
        f.write(companion)


write("travel-journey", 2, 30, 274, 119)
write("travel-fork", 6, 0, 932, 102)
write("trade-emigrant", 2, 30, 274, 119)
write("menus-save", 3, 200, 354, 250)
for run in ("guide-book", "talk-landmark", "store-fort"):
    write(run, 2, 0, 304, 119)
