#!/usr/bin/env python3
"""The trail map, drawn pixel by pixel: the landmark places and the dots of each leg, written as the 'HVof'
lists of Map.r, and the map itself (trail, rivers, relief, place symbols, legend) as the ink of map.svg, so
the dots always lie on the drawn trail. Run build-art.sh after changing anything here."""
import os

here = os.path.dirname(os.path.abspath(__file__))

# The map picture's size and its place in the game window.
W, H = 262, 119
OX, OY = 64, 89

# Landmark places in the game window's coordinates (h, v): the top left of the trail dot that stands there.
START = (294, 192)
PLACE = {
    0: (286, 187),
    1: (264, 181),
    2: (250, 176),
    3: (214, 169),
    4: (204, 163),
    5: (181, 159),
    6: (170, 153),
    7: (168, 138),
    8: (162, 147),
    9: (150, 139),
    10: (144, 133),
    11: (124, 126),
    12: (114, 120),
    13: (102, 116),
    14: (96, 104),
    15: (88, 113),
    16: (72, 107),
}
RIVER_CROSSINGS = {0, 1, 8, 11}
FORTS = {2, 4, 7, 10, 12, 14}
END = 16

# Sections: the legs each one paints, as (landmark reached, dots).
SECTIONS = [
    [(0, 4), (1, 12), (2, 7), (3, 22), (4, 6), (5, 15), (6, 6)],   # 0
    [(8, 3), (9, 8)],                                               # 1: the cutoff at the first fork
    [(7, 8), (8, 4), (9, 7)],                                       # 2: by the fort
    [(10, 4), (11, 14), (12, 8), (13, 11)],                         # 3
    [(15, 12)],                                                     # 4: the cutoff at the second fork
    [(14, 8), (15, 7)],                                             # 5: by the fort
    [(16, 7)],                                                      # 6: down the last river
    [(16, 10)],                                                     # 7: the toll road
]
# Bends between two places give the line a little life: (section, landmark reached) -> bow at the middle.
BEND = {(0, 3): (0, 3), (0, 5): (0, -2), (3, 11): (0, 2), (4, 15): (0, 2), (6, 16): (0, 4), (7, 16): (0, -4)}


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
        pts += leg_points(at, PLACE[lm], n, BEND.get((s, lm), (0, 0)))
        at = PLACE[lm]
    return first, pts


def local(p):
    """A window point as a pixel of the map picture."""
    return p[0] - OX, p[1] - OY


# ---- The canvas: one bit a pixel, drawn in order, later ink over earlier.

class Canvas:
    def __init__(self):
        self.px = [[0] * W for _ in range(H)]

    def put(self, x, y, v=1):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = v

    def get(self, x, y):
        return self.px[y][x] if 0 <= x < W and 0 <= y < H else 0

    def rows(self, x, y, rows):
        """A small pixel picture: '#' ink, 'o' paper, anything else left as it is."""
        for j, row in enumerate(rows):
            for i, c in enumerate(row):
                if c == '#':
                    self.put(x + i, y + j, 1)
                elif c == 'o':
                    self.put(x + i, y + j, 0)

    def line(self, a, b, v=1, brush=1):
        for x, y in walk(a, b):
            for i in range(brush):
                for j in range(brush):
                    self.put(x + i, y + j, v)

    def polyline(self, pts, v=1, brush=1):
        for a, b in zip(pts, pts[1:]):
            self.line(a, b, v, brush)

    def dashed(self, pts, on, off):
        """A one-pixel line through the points, inked on pixels of every on + off along it."""
        path = []
        for a, b in zip(pts, pts[1:]):
            run = walk(a, b)
            path += run if not path else run[1:]
        for i, (x, y) in enumerate(path):
            if i % (on + off) < on:
                self.put(x, y)

    def disc(self, cx, cy, r, v=0):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.put(x, y, v)


def walk(a, b):
    """The pixels of the line from a to b, in order."""
    (x0, y0), (x1, y1) = a, b
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
    err, out = dx + dy, []
    while True:
        out.append((x0, y0))
        if (x0, y0) == (x1, y1):
            return out
        e2 = 2 * err
        if e2 >= dy:
            err += dy
            x0 += sx
        if e2 <= dx:
            err += dx
            y0 += sy


def smooth(points, steps=8):
    """A Catmull-Rom curve through the points, as whole pixels."""
    out = []
    p = [points[0]] + list(points) + [points[-1]]
    for i in range(1, len(p) - 2):
        p0, p1, p2, p3 = p[i - 1], p[i], p[i + 1], p[i + 2]
        for k in range(steps):
            t = k / steps
            t2, t3 = t * t, t * t * t
            pt = [0.5 * (2 * p1[c] + (-p0[c] + p2[c]) * t + (2 * p0[c] - 5 * p1[c] + 4 * p2[c] - p3[c]) * t2
                         + (-p0[c] + 3 * p1[c] - 3 * p2[c] + p3[c]) * t3) for c in range(2)]
            q = (round(pt[0]), round(pt[1]))
            if not out or out[-1] != q:
                out.append(q)
    out.append(tuple(points[-1]))
    return out


# ---- The land: rivers (map pixels, source first), mountains and bluffs, grass, the valley.

# Each river: (points from the source down, brush width from that point on).
RIVERS = [
    # the Tallow, the big river by the river town, from the north-east down off the map
    [((261, 50), 2), ((247, 62), 2), ((236, 76), 2), ((227, 88), 2), ((222, 98), 2), ((218, 108), 2), ((215, 119), 2)],
    # the Little Sable, into the Tallow below the trail
    [((196, 54), 1), ((202, 68), 1), ((199, 80), 2), ((200, 92), 2), ((206, 104), 2), ((217, 112), 2)],
    # the Greenhorn, out of the mountains and away south
    [((88, 22), 1), ((95, 38), 1), ((97, 48), 2), ((98, 58), 2), ((95, 72), 2), ((86, 90), 2), ((82, 119), 2)],
    # the Coldwater
    [((52, 4), 1), ((60, 16), 1), ((58, 26), 2), ((60, 37), 2), ((66, 52), 2), ((64, 70), 2), ((70, 90), 2), ((82, 104), 2)],
]
# The last river: out of the mountains to the mission, then the raft's run to the Brenvale (its dots).
LAST_RIVER_SOURCE = [(32, 62), (27, 50), (26, 38)]

# Mountain country and the bluffs of the plains: hills are set where a jittered grid finds room, higher
# toward the west, so that a range reads as a range without every peak being placed by hand.
def hill_size(x, r):
    if x < 128:
        ht = 8 + (128 - x) // 20 + next(r) % 5
    elif x < 184:
        if next(r) % 3:
            return None
        ht = 4 + next(r) % 2
    else:
        return None
    return (ht * 9 + next(r) % 4) // 10, ht


def draw_hill(c, hill):
    """A hill in profile: white where it stands, a firm outline, the side away from the light hatched."""
    ax, ay, hw, ht = hill
    by = ay + ht
    for y in range(ay, by + 1):
        half = hw * (y - ay) / ht
        for x in range(round(ax - half), round(ax + half) + 1):
            c.put(x, y, 0)
    c.line((ax - hw, by), (ax, ay))
    c.line((ax, ay), (ax + hw, by))
    # Hatching: every other column of the shaded side, from just under the outline to the foot.
    for x in range(ax + 1, ax + hw):
        if x % 2:
            continue
        top = ay + (x - ax) * ht / hw
        for y in range(round(top) + 2, by + 1):
            c.put(x, y, 1)



def footprint(hill, pad):
    ax, ay, hw, ht = hill
    return [(x, y) for y in range(ay - pad, ay + ht + 1 + pad) for x in range(ax - hw - pad, ax + hw + 1 + pad)]


def rand(seed):
    while True:
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        yield seed


# ---- Place symbols, relative to the place's dot (its top-left pixel at 0, 0).

RING = ["o####o", "#....#", "#....#", "#....#", "#....#", "o####o"]          # a landmark
FORT = ["....###.", "....##..", "....#...", "....#...",      # the flag on its pole
        "########", "#......#", "#......#", "#......#", "#......#", "#......#", "########"]
TOWN = ["###o###", "###o###", "ooooooo", "###o###", "###o###"]
END_RING = ["oo####oo", "o#....#o", "#......#", "#......#", "#......#", "#......#", "o#....#o", "oo####oo"]


def draw_place(c, k, p):
    x, y = local(p)
    if k in RIVER_CROSSINGS:
        return
    if k in FORTS:
        c.rows(x - 3, y - 7, FORT)
    elif k == END:
        c.rows(x - 3, y - 3, END_RING)
    else:
        c.rows(x - 2, y - 2, RING)


# ---- The legend, set in the game's own serif.

def read_bdf(path):
    glyphs, cur = {}, None
    for line in open(path):
        f = line.split()
        if not f:
            continue
        if f[0] == "ENCODING":
            cur = {"code": int(f[1]), "bits": []}
        elif f[0] == "DWIDTH" and cur is not None:
            cur["dw"] = int(f[1])
        elif f[0] == "BBX" and cur is not None:
            cur["bbx"] = tuple(int(v) for v in f[1:5])
        elif f[0] == "BITMAP" and cur is not None:
            cur["reading"] = True
        elif f[0] == "ENDCHAR" and cur is not None:
            glyphs[cur["code"]] = cur
            cur = None
        elif cur is not None and cur.get("reading"):
            cur["bits"].append(f[0])
    return glyphs


def text(c, glyphs, x, baseline, s):
    for ch in s:
        g = glyphs[ord(ch)]
        w, h, xo, yo = g["bbx"]
        for j, row in enumerate(g["bits"]):
            bits = int(row, 16)
            n = len(row) * 4
            for i in range(w):
                if bits >> (n - 1 - i) & 1:
                    c.put(x + xo + i, baseline - yo - h + j, 1)
        x += g["dw"]
    return x


def text_width(glyphs, s):
    return sum(glyphs[ord(ch)]["dw"] for ch in s)


LEGEND = [("fort", "Fort"), ("ring", "Landmark"), ("ford", "River crossing")]


GLYPHS = read_bdf(os.path.join(here, "..", "..", "Fonts", "ncenR12.bdf"))
LINE_H, SYM_W = 13, 12


def legend_box():
    width = 4 + SYM_W + max(text_width(GLYPHS, t) for _, t in LEGEND) + 4
    height = 3 + LINE_H * len(LEGEND) + 2
    return W - 4 - width, 4, W - 4, 4 + height


def draw_legend(c):
    glyphs, line_h, sym_w = GLYPHS, LINE_H, SYM_W
    x0, y0, x1, y1 = legend_box()
    width, height = x1 - x0, y1 - y0
    for y in range(y0, y0 + height):
        for x in range(x0, x0 + width):
            c.put(x, y, 0)
    c.polyline([(x0, y0), (x0 + width - 1, y0), (x0 + width - 1, y0 + height - 1), (x0, y0 + height - 1), (x0, y0)])
    for i, (kind, label) in enumerate(LEGEND):
        base = y0 + 3 + line_h * i + 10
        sx = x0 + 4
        if kind == "fort":
            c.rows(sx + 2, base - 10, FORT)
        elif kind == "ring":
            c.rows(sx + 3, base - 6, RING)
        else:
            c.line((sx + 5, base - 11), (sx + 5, base - 7), brush=2)
            c.line((sx + 5, base - 2), (sx + 5, base + 1), brush=2)
            c.line((sx, base - 5), (sx + 10, base - 5))
        text(c, glyphs, sx + sym_w + 1, base, label)


# ---- The whole map.

def draw_map():
    c = Canvas()
    trail = {s: [local(p) for p in [first] + pts] for s in range(8) for first, pts in [section_points(s)]}
    places = {k: local(p) for k, p in PLACE.items()}

    # Keep the land's drawings clear of the trail and its places.
    clear = set()
    for s in (0, 1, 2, 3, 4, 5, 7):
        for x, y in trail[s]:
            for dx in range(-3, 5):
                for dy in range(-3, 5):
                    clear.add((x + dx, y + dy))
    for k, (x, y) in places.items():
        for dx in range(-5, 7):
            for dy in range(-9, 6):
                clear.add((x + dx, y + dy))

    rivers = [smooth([p for p, _ in river]) for river in RIVERS] + [smooth(LAST_RIVER_SOURCE + [trail[6][0]]), trail[6]]
    for pts in rivers:
        for x, y in pts:
            for dx in range(-2, 4):
                for dy in range(-2, 4):
                    clear.add((x + dx, y + dy))
    legend = legend_box()
    for y in range(legend[1] - 3, legend[3] + 3):
        for x in range(legend[0] - 3, legend[2] + 3):
            clear.add((x, y))

    r = rand(1848)
    hills = []
    for gy in range(5, H - 8, 9):
        for gx in range(6 + (gy // 9) % 2 * 7, W - 6, 14):
            x, y = gx + next(r) % 7 - 3, gy + next(r) % 5 - 2
            size = hill_size(x, r)
            if not size:
                continue
            hill = (x, y, size[0], size[1])
            if hill[1] + hill[3] > H - 5 or hill[0] - hill[2] < 4:
                continue
            if any(q in clear for q in footprint(hill, 1)):
                continue
            hills.append(hill)
    for hill in sorted(hills, key=lambda h: h[1] + h[3]):
        draw_hill(c, hill)

    # Grass of the plains: little tufts where nothing else is drawn.
    r = rand(27)
    placed = 0
    while placed < 30:
        x, y = next(r) % (W - 12) + 4, next(r) % (H - 10) + 4
        if x < 150:
            continue  # the mountains
        near = [(x + i, y + j) for i in range(-3, 8) for j in range(-3, 5)]
        if any(q in clear or c.get(*q) for q in near):
            continue
        c.rows(x, y, ["#.#.#", ".#.#."])
        placed += 1

    for river in RIVERS:
        pts = smooth([p for p, _ in river])
        widths = [w for _, w in river]
        # The width of the nearest control point upstream.
        ctrl = [p for p, _ in river]
        w = widths[0]
        for a, b in zip(pts, pts[1:]):
            if a in ctrl:
                w = widths[ctrl.index(a)]
            c.line(a, b, brush=w)
    last = trail[6]
    c.polyline(smooth(LAST_RIVER_SOURCE + [last[0]]), brush=1)
    c.polyline(last, brush=2)

    # Crossings: a break in the river where the trail fords it.
    for k in RIVER_CROSSINGS:
        x, y = places[k]
        c.disc(x + 0.5, y + 0.5, 3.2, 0)

    # The trail ahead is a dashed line; the dots of the stretch travelled make it solid and bold.
    for s in (0, 1, 2, 3, 4, 5, 7):
        c.dashed(trail[s], 2, 1)

    for k, p in PLACE.items():
        draw_place(c, k, p)
    sx, sy = local(START)
    c.rows(sx + 3, sy - 3, TOWN)

    # The valley of the Brenvale: groves of trees about the trail's end.
    ex, ey = places[END]
    tree = ["o###o", "#####", "#####", "o###o", "oo#oo"]
    r = rand(16)
    for _ in range(400):
        x, y = ex - 6 + next(r) % 22 - 8, ey + next(r) % 40 - 20
        if (x - ex) ** 2 / 16 ** 2 + (y - ey) ** 2 / 18 ** 2 > 1 or x < 4 or y < 4:
            continue
        near = [(x + i, y + j) for i in range(-1, 6) for j in range(-1, 6)]
        if any(c.get(*q) for q in near):
            continue
        c.rows(x, y, tree)

    draw_legend(c)
    return c


def svg_rects(c):
    out = []
    for y in range(H):
        x = 0
        while x < W:
            if c.px[y][x]:
                x1 = x
                while x1 < W and c.px[y][x1]:
                    x1 += 1
                out.append('<rect x="%d" y="%d" width="%d" height="1"/>' % (x, y, x1 - x))
                x = x1
            else:
                x += 1
    return "\n".join(out)


def main():
    out = ["// The trail map's dots: one list per section of the trail, each move from the dot before; written by",
           "// Art/Travel/trail.py with the map picture, whose trail the dots lie on.", ""]
    for s in range(8):
        first, pts = section_points(s)
        out.append("resource 'HVof' (%d, \"Trail section %d\") {" % (128 + s, s))
        out.append("    start = {%d, %d};" % first)
        for i in range(0, len(pts), 8):
            out.append("    " + "; ".join("{%d, %d}" % p for p in pts[i:i + 8]) + ";")
        out.append("};")
        out.append("")
    open(os.path.join(here, "..", "..", "Map.r"), "w").write("\n".join(out))
    open(os.path.join(here, "map-ink.svg.part"), "w").write(svg_rects(draw_map()) + "\n")


main()
