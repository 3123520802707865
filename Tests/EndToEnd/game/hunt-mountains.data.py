#!/usr/bin/env python3
"""Writes the saved game of the mountain hunt into its data folder: a lone wagon of three with 80 bullets,
80 miles short of Saddleback Pass in early November, on a fair cold day with snow lying on the ground. The
Finder type travels in the companion file beside the game."""
import os
import struct


def name16(text):
    b = text.encode("mac_roman")[:15]
    return bytes([len(b)]) + b + bytes(15 - len(b))


def wagon(people, family, supply, money, node):
    w = bytes([0, 0, 1, 2, people, people])              # flags, flags2, rations, occupation, people
    w += b"".join(name16(n) for n in family + [""] * (4 - len(family)))  # the others: the leader is named in the train
    w += bytes([node, 0])
    w += b"".join(struct.pack(">H", s) for s in supply)    # oxen, clothing, bullets, wheels, axles, tongues, food
    w += struct.pack(">II", money, 0)
    w += bytes([255, 0, 0, 0, 0])                          # no trade offer, health, sickness
    w += bytes([255] * 5) + bytes(5) + bytes(1)           # everyone well
    assert len(w) == 110
    return w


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
state += wagon(3, ["Hannah", "Silas"], [4, 9, 80, 1, 0, 1, 260], 1875, 42)
state += bytes(110) * 31
head = b"VOLQ" + struct.pack(">H", 1) + bytes([10]) + b"Saved Game"
head += bytes(38 - len(head)) + struct.pack(">h", -2) + state[:4124]
head += struct.pack(">II", 0, 0) + bytes(26)                           # an empty trail log
assert len(head) == 4198
folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "hunt-mountains.data")
os.makedirs(folder, exist_ok=True)
with open(os.path.join(folder, "Quill Family"), "wb") as f:
    f.write(head + bytes(10240))
finder = b"BRDCBRNV" + bytes(24)
companion = struct.pack(">II", 0x00051607, 0x00020000) + bytes(16) + struct.pack(">HIII", 1, 9, 38, 32) + finder
with open(os.path.join(folder, "._Quill Family"), "wb") as f:
    f.write(companion)
