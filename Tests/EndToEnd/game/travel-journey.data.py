#!/usr/bin/env python3
"""Writes the saved games of the travel runs into their data folders: a one-wagon party of four with an empty
trail log, standing 30 miles short of the third landmark (travel-journey, trade-emigrant), at that landmark,
a fort (guide-book, talk-landmark, store-fort), 200 miles short of the fourth (menus-save), or at the first
fork (travel-fork). The Finder type travels in the companion file beside each game."""
import struct
import sys

sys.dont_write_bytecode = True
from saved_game import name16, wagon, write_save  # noqa: E402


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
    state += wagon(4, ["Ruth", "Esther", "Caleb"], [6, 8, 140, 1, 1, 1, 700], 4250, 42, rations=0, occupation=4)
    state += bytes(110) * 31
    write_save(run, "Marsh Family", state)

write("travel-journey", 2, 30, 274, 119)
write("travel-fork", 6, 0, 932, 102)
write("trade-emigrant", 2, 30, 274, 119)
write("menus-save", 3, 200, 354, 250)
for run in ("guide-book", "talk-landmark", "store-fort"):
    write(run, 2, 0, 304, 119)
