#!/usr/bin/env python3
"""Writes the saved game of the mountain hunt into its data folder: a lone wagon of three with 80 bullets,
80 miles short of Saddleback Pass in early November, on a fair cold day with snow lying on the ground. The
Finder type travels in the companion file beside the game."""
import struct
import sys

sys.dont_write_bytecode = True
from saved_game import name16, wagon, write_save  # noqa: E402

# Saddleback Pass is the fourteenth landmark; the miles so far are the legs before it by the first roads.
LANDMARK, LEG, TO_NEXT = 13, 160, 80
MILES = 102 + 83 + 119 + 250 + 86 + 190 + 102 + 57 + 162 + 144 + 57 + 182 + 114 + LEG - TO_NEXT

state = struct.pack(">H", 1848) + bytes([11, 3, 0, 1, 0, 0, 1, 255])    # date, pace, mode, delay, rest, wagons, captain
state += bytes(range(32))                                               # the train order
state += name16("Ezra Quill") + name16("") * 31
state += bytes([0, 0, 0, 0, 1, 0])                                      # river, region, fair weather, cold
state += struct.pack(">HHHH", 60, 1800, 0, 0)                          # rain and snow lying, none falling today
state += bytes([LANDMARK, TO_NEXT]) + struct.pack(">H", MILES)          # landmark ahead, miles to it, so far
state += bytes([LEG, 0, 0, 1, 1, 4, 1, 1, 0, 0, 0, 1, 0, 255, 42])      # leg, today, route, wagons, slots, start,
state += bytes(17)                                                      # speed, options, hunt time, talk, leader
assert len(state) == 604
state += wagon(3, ["Hannah", "Silas"], [4, 9, 80, 1, 0, 1, 260], 1875, 42, rations=1, occupation=2)
state += bytes(110) * 31
write_save("hunt-mountains", "Quill Family", state)
