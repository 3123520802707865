#!/usr/bin/env python3
"""The trail of the map: landmark places and the dots of each leg, written as the 'HVof' lists of Map.r
and as the trail line of map.svg, so the dots always follow the picture. Run it after moving a landmark."""
import os

here = os.path.dirname(os.path.abspath(__file__))

# Landmark places in the game window's coordinates (h, v); the map picture lies at (64, 89).
START = (294, 192)
PLACE = {
    0: (286, 187),
    1: (264, 181),
    2: (250, 176),
    3: (214, 169),
    4: (204, 163),
    5: (181, 159),
    6: (170, 153),
    7: (167, 138),
    8: (162, 147),
    9: (150, 139),
    10: (144, 133),
    11: (124, 126),
    12: (114, 120),
    13: (102, 116),
    14: (95, 104),
    15: (88, 113),
    16: (72, 107),
}
# Sections: the legs each one paints, as (landmark reached, dots); bends between two places give the
# line a little life.
SECTIONS = [
    [(0, 4), (1, 12), (2, 7), (3, 22), (4, 6), (5, 15), (6, 6)],   # 0
    [(8, 3), (9, 8)],                                               # 1: the cutoff at the first fork
    [(7, 8), (8, 4), (9, 7)],                                       # 2: by the springs
    [(10, 4), (11, 14), (12, 8), (13, 11)],                         # 3
    [(15, 12)],                                                     # 4: straight on at the second fork
    [(14, 8), (15, 7)],                                             # 5: by the flats
    [(16, 7)],                                                      # 6
    [(16, 10)],                                                     # 7
]
BEND = {3: (0, 3), 5: (0, -2), 11: (0, 2), 16: (0, 2)}


def leg_points(a, b, n, bend):
    """n dots from a (exclusive) to b (inclusive), bowed by bend at the middle."""
    pts = []
    for i in range(1, n + 1):
        t = i / n
        bow = 4 * t * (1 - t)
        pts.append((round(a[0] + (b[0] - a[0]) * t + bend[0] * bow), round(a[1] + (b[1] - a[1]) * t + bend[1] * bow)))
    return pts


def section_points(s):
    first = {0: START, 1: PLACE[6], 2: PLACE[6], 3: PLACE[9], 4: PLACE[13], 5: PLACE[13], 6: PLACE[15], 7: PLACE[15]}[s]
    pts, at = [], first
    for lm, n in SECTIONS[s]:
        pts += leg_points(at, PLACE[lm], n, BEND.get(lm, (0, 0)))
        at = PLACE[lm]
    return first, pts


def main():
    out = ["// The trail map's dots: one list per section of the trail, each move from the dot before; written by",
           "// Art/Travel/trail.py from the places the map picture shows.", ""]
    lines = []
    for s in range(8):
        first, pts = section_points(s)
        body = "; ".join("{%d, %d}" % p for p in pts)
        out.append("resource 'HVof' (%d, \"Trail section %d\") {" % (128 + s, s))
        out.append("    start = {%d, %d};" % first)
        for i in range(0, len(pts), 8):
            out.append("    " + "; ".join("{%d, %d}" % p for p in pts[i:i + 8]) + ";")
        out.append("};")
        out.append("")
        if s != 6:
            # The picture's coordinates are the map's own.
            lines.append('<polyline class="trail" points="%s"/>' % " ".join(
                "%d,%d" % (h - 64 + 1, v - 89 + 1) for h, v in [first] + pts))
    open(os.path.join(here, "..", "..", "Map.r"), "w").write("\n".join(out))
    open(os.path.join(here, "trail-line.svg.part"), "w").write("\n".join(lines) + "\n")
    places = "\n".join('<!-- %d --><rect class="place" x="%d.5" y="%d.5" width="3" height="3"/>' % (k, h - 64 - 1, v - 89 - 1) for k, (h, v) in PLACE.items())
    open(os.path.join(here, "trail-places.svg.part"), "w").write(places + "\n")


main()
