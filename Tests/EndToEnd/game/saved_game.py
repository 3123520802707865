"""The parts of a saved game that the scripted runs' data writers share: names, a wagon, and the file with
its empty trail log and the companion that carries its Finder type."""
import os
import struct


def name16(text):
    b = text.encode("mac_roman")[:15]
    return bytes([len(b)]) + b + bytes(15 - len(b))


def wagon(people, family, supply, money, node, rations, occupation):
    w = bytes([0, 0, rations, occupation, people, people])  # flags, flags2, rations, occupation, people
    w += b"".join(name16(n) for n in family + [""] * (4 - len(family)))  # the others: the leader is named in the train
    w += bytes([node, 0])
    w += b"".join(struct.pack(">H", s) for s in supply)    # oxen, clothing, bullets, wheels, axles, tongues, food
    w += struct.pack(">II", money, 0)
    w += bytes([255, 0, 0, 0, 0])                          # no trade offer, health, sickness
    w += bytes([255] * 5) + bytes(5) + bytes(1)           # everyone well
    assert len(w) == 110
    return w


def write_save(run, file_name, state):
    """Writes the game state (the train and its 32 wagons) as the saved game file_name in the run's data
    folder beside this file, with an empty trail log."""
    head = b"VOLQ" + struct.pack(">H", 1) + bytes([10]) + b"Saved Game"
    head += bytes(38 - len(head)) + struct.pack(">h", -2) + state[:4124]
    head += struct.pack(">II", 0, 0) + bytes(26)                           # an empty trail log
    assert len(head) == 4198
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), run + ".data")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, file_name), "wb") as f:
        f.write(head + bytes(10240))
    finder = b"BRDCBRNV" + bytes(24)
    companion = struct.pack(">II", 0x00051607, 0x00020000) + bytes(16) + struct.pack(">HIII", 1, 9, 38, 32) + finder
    with open(os.path.join(folder, "._" + file_name), "wb") as f:
        f.write(companion)
