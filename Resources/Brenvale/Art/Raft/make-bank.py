#!/usr/bin/env python3
# Writes bank.svg: the right bank of the river run, 11 frames that cycle; mirrored it is the left bank.
# The bank is drawn in depth from the far corner of the sky (x 0, y 27 here, the corner of the scene's white
# band) toward the viewer: the shoreline runs from that corner down to the frame's edge at y 198, the firs
# rise from it, nearer ones bigger, and everything below and left of the shoreline is the river's own grey,
# so the raft and the rocks only ever pass over water. Trees and the wash stand at depths a fixed spacing
# apart and come nearer by an eleventh of it each frame, so frame 10 leads back into frame 0.
# It also writes water.svg, the river's surface laid over both banks, whose ripples come down with the rocks.
# And it writes raft.svg and rocks.svg, drawn to the boxes a crash is judged by.
# After a change: python3 make-bank.py (it writes the four files beside itself).
import math
import os

W, H = 87, 304
WATER = (406, 277)          # the river's surface over both banks, at h 8, v 36
WATER_LEFT0, WATER_RIGHT0 = 85.0, 319.0   # the shorelines' far ends in it (window h 93 and 327)
FAR_SHORE = 5                # rows of the far shore at the water's top
CORNER = (0.0, 27.0)          # where the far river meets the sky
SHORE_END = (86.0, 198.0)     # where the shoreline leaves the frame (nearness r = 1), just above the raft
FRAMES = 11
SPACING = 0.5                 # between firs, in depth (1 / r)
LIT = {False: '#fff', True: '#808080'}      # a fir's sides, in front and in the row behind
SHADE = {False: '#808080', True: '#404040'}


def shore(r):
    return (CORNER[0] + (SHORE_END[0] - CORNER[0]) * r, CORNER[1] + (SHORE_END[1] - CORNER[1]) * r)


def fmt(p):
    return f"{p[0]:.1f} {p[1]:.1f}"


def path(points):
    return "M" + " L".join(fmt(p) for p in points) + " Z"


def wobble(n):
    # A fixed irregularity per tree, so neighbours differ in height and girth.
    return ((n * 37) % 11) / 10.0


def fir(n, r, back=False):
    """A fir at depth index n and nearness r: three tiers of boughs, lit left half, shaded right half; a fir
    of the row behind stands further from the water, all in shade."""
    bx, by = shore(r)
    bx += 2.0 + (30.0 if back else 6.0) * r
    by -= 1.0 + (8.0 * r if back else 0.0)
    w = wobble(n)
    height = 170.0 * r * (0.8 + 0.3 * w)
    half = height * (0.17 + 0.04 * w)
    trunk = height * 0.08
    x = bx
    top = by - height
    foot = by - trunk
    right = []
    for i, f in enumerate((0.38, 0.7, 1.0)):
        y = top + (foot - top) * f
        hw = half * (0.5 + 0.5 * f)
        right.append((x + hw, y))
        if f < 1.0:
            right.append((x + hw * 0.45, y - 0.5))
    left = [(2 * x - p[0], p[1]) for p in right]
    stroke = 1.0 if height < 60 else 1.5
    out = []
    if trunk >= 1.0:
        tw = max(1.5, half * 0.2)
        out.append(f'<rect x="{x - tw / 2:.1f}" y="{foot - 0.5:.1f}" width="{tw:.1f}" height="{trunk + 0.5:.1f}" fill="#000"/>')
    out.append(f'<path d="{path([(x, top)] + right + [(x, foot)])}" fill="{SHADE[back]}"/>')
    out.append(f'<path d="{path([(x, top)] + left + [(x, foot)])}" fill="{LIT[back]}"/>')
    out.append(f'<path d="{path([(x, top)] + right + list(reversed(left)))}" fill="none" stroke="#000" '
               f'stroke-width="{stroke}" stroke-linejoin="miter"/>')
    return out


def frame(f):
    phase = f / FRAMES
    out = [f'<g id="bank-{f}">', f'<rect width="{W}" height="{H}" fill="#fff"/>']
    far, near = shore(0.0), shore(1.1)
    # The river: below and left of the shoreline, the scene's own grey.
    out.append(f'<path d="{path([far, near, (W, H), (0, H)])}" fill="#808080"/>')
    # The ground of the wood, in shade under the firs.
    edge = shore((W + 2) / SHORE_END[0])
    out.append(f'<path d="{path([far, (W + 2, 20), edge])}" fill="#404040"/>')
    # Firs far to near, each nearer one over the one behind it; only the land holds them.
    out.append(f'<clipPath id="land-{f}"><path d="{path([far, (far[0], -10), (W + 20, -10), (W + 20, near[1] + 20), near])}"/></clipPath>')
    out.append(f'<g clip-path="url(#land-{f})">')
    trees = []
    for n in range(1, 60):
        r = 1.0 / ((n - phase) * SPACING)
        if 0.09 <= r <= 1.5:
            trees.append((r, n))
    for r, n in sorted(trees):
        out += fir(n + 5, r * 1.25, back=True)
    for r, n in sorted(trees):
        out += fir(n, r)
    out.append('</g>')
    # The gravel at the water's edge and the shoreline in ink.
    out.append(f'<path d="{path([far, near, (near[0] + 8, near[1] - 3), (far[0] + 1, far[1] - 0.5)])}" fill="#c0c0c0"/>')
    out.append(f'<path d="M{fmt(far)} L{fmt(near)}" fill="none" stroke="#000" stroke-width="2"/>')
    # Wash along the shore: short white strokes just off it, coming down with the bank.
    for n in range(1, 60):
        r = 1.0 / ((n - phase) * SPACING * 0.6)
        if not 0.15 <= r <= 1.0:
            continue
        x, y = shore(r)
        off = 3 + 4 * r * (0.4 + wobble(n))
        length = 2 + 7 * r
        x0, y0 = x - off, y + off * 0.5
        out.append(f'<path d="M{x0 - length * 0.5:.1f} {y0 - length * 0.9:.1f} L{x0:.1f} {y0:.1f}" stroke="#fff" stroke-width="1.2" fill="none"/>')
    out.append('</g>')
    return out


def water(f):
    """The river's surface, 406 by 277 at h 8, v 36 of the window, laid over both banks: between their
    shorelines down to where they leave the frame, then from side to side to the frame's bottom, under a
    dark strip of far shore at its top. It is light: white, then 25% and 50% toward the far shore, and 50%
    along the banks. Its ripples lie in rows three to each 22 pixels that come down two pixels a frame, as the
    rocks do, so frame 10 leads back into frame 0: each a black trough under a white crest, short and close
    far off, longer and further apart near, and no closer than it takes to read as water, so that the rocks
    and the raft read before the river's texture does. The shorelines are drawn again here in ink and the frame's edges
    the water meets are 50%, so its mask holds the whole of the water."""
    out = [f'<g id="water-{f}" shape-rendering="crispEdges">']
    reach = SHORE_END[1] - CORNER[1]     # rows from the far corner to where the shore leaves the frame
    last = WATER[0] - 1                  # the mirror of column x is last - x, as the left bank mirrors the right

    def right(y, inset=0.0, clamp=True):
        # the right shoreline's middle at row y (the bank frame's shore, at h 327 + x, v 9 + y), moved in
        r = min(1.0, y / reach) if clamp else y / reach
        return WATER_RIGHT0 + 86.0 * r - inset

    def left(y, inset=0.0, clamp=True):
        return last + 1 - right(y, inset, clamp)

    def body(inset, bottom):
        return path([(left(0, inset), 0), (right(0, inset), 0), (right(reach, inset), reach), (right(reach, inset), bottom),
                     (left(reach, inset), bottom), (left(reach, inset), reach)])
    # 50% over all of it, the 25% of the open water inside a margin, the far reach 50% under the far bank
    out.append(f'<path d="{body(-1.0, WATER[1])}" fill="#808080"/>')
    out.append(f'<path d="{body(4.0, WATER[1] - 3)}" fill="#fff"/>')
    # the far reach in shade under the far bank, lighter toward us, with a ragged edge to the open water
    far = [(left(0, -2), 0), (right(0, -2), 0)]
    n = 24
    for i in range(n + 1):
        x = right(40, 2) + (left(40, 2) - right(40, 2)) * i / n
        far.append((x, 34 + 6 * wobble(i) + (3 if i % 3 == 1 else 0)))
    out.append(f'<path d="{path(far)}" fill="#c0c0c0"/>')
    out.append(f'<path d="{body(4.0, WATER[1] - 3)}" fill="none" stroke="#c0c0c0" stroke-width="3"/>')
    out.append(f'<rect x="0" y="0" width="{WATER[0]}" height="10" fill="#808080"/>')
    # the far shore where the river comes round its bend: a dark wood down to the water's edge
    out.append(f'<rect x="{left(0, -2):.0f}" y="0" width="{right(0, -2) - left(0, -2):.0f}" height="{FAR_SHORE - 1}" fill="#404040"/>')
    out.append(f'<rect x="{left(0, -2):.0f}" y="{FAR_SHORE - 1}" width="{right(0, -2) - left(0, -2):.0f}" height="1" fill="#000"/>')
    for side in (right, left):
        out.append(f'<path d="M{side(-2, clamp=False):.1f} -2 L{side(reach + 6, clamp=False):.1f} {reach + 6}" '
                   f'stroke="#000" stroke-width="2" fill="none"/>')
    rows = (0, 7, 15)
    for p in range(-1, WATER[1] // 22 + 2):
        for k, o in enumerate(rows):
            y = 22 * p + o + 2 * f
            if not FAR_SHORE + 3 <= y <= WATER[1] - 3:
                continue
            r = min(1.0, y / reach)
            lo, hi = left(y, 6.0), right(y, 6.0)
            width = hi - lo
            length = 2.0 + 10.0 * r
            count = max(3, round(width / (11.0 + 28.0 * r)))
            for j in range(count):
                # each row's wavelets placed by a fixed irregularity of their own, so no columns line up
                u = (j + 0.5 + 0.9 * (wobble(k * 13 + j * 7 + 2) - 0.5)) / count
                n = max(2, round(length * (0.6 + 0.8 * wobble(j * 5 + k * 3 + 1))))
                x = round(lo + u * (width - n))
                # a trough with its ends turned up, and the crest lit above it where the water is toned
                out.append(f'<rect x="{x - 1}" y="{y - 2}" width="{n + 2}" height="1" fill="#fff"/>')
                out.append(f'<rect x="{x}" y="{y}" width="{n}" height="1" fill="#000"/>')
                if n >= 4 and 46 < y < WATER[1] - 8:   # on the white open water only, where no dot of a tone meets them
                    out.append(f'<rect x="{x - 1}" y="{y - 1}" width="1" height="1" fill="#000"/>')
                    out.append(f'<rect x="{x + n}" y="{y - 1}" width="1" height="1" fill="#000"/>')
    out.append('</g>')
    return out


# The raft and the rocks are drawn to the boxes the run judges a crash by, and clipped to them, so that
# what touches on screen hits and nothing else. The raft's four bands, top to bottom (rows from v 210), and
# their left and right edges by steering (left, straight, right), from the raft's left.
RAFT_SIZE = (64, 43)
RAFT_ROWS = ((0, 7), (8, 12), (12, 30), (30, 43))
RAFT_EDGES = {'left': ((21, 41), (12, 40), (8, 48), (6, 58)),
              'straight': ((16, 36), (17, 45), (11, 50), (5, 57)),
              'right': ((26, 46), (23, 49), (13, 53), (5, 57))}
# A rock's two boxes from its corner: the boulder's top, and its foot with the water piled at it.
ROCK_BOXES = ((21, 5, 49, 21), (1, 21, 64, 31))
ROCK_SCALES = {5: 1.0, 6: 0.8, 7: 0.63, 8: 0.48, 9: 0.37, 10: 0.27}


def rect(x0, y0, x1, y1):
    return f'M{x0} {y0} H{x1} V{y1} H{x0} Z'


TONE = {1: '#c0c0c0', 2: '#808080', 3: '#404040', 4: '#000'}


class Grid:
    """A picture drawn pixel by pixel in the five tones (0 white to 4 black), clear where nothing is set."""

    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = {}

    def set(self, x, y, tone):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[(x, y)] = tone

    def fill(self, x0, y0, x1, y1, tone):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.set(x, y, tone)

    def ellipse(self, cx, cy, rx, ry, tone, edge=4):
        # pixel centres within the ellipse; those with a neighbour outside it are its outline
        inside = lambda x, y: ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1.0
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                if inside(x, y):
                    ring = not all(inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                    self.set(x, y, edge if ring and edge is not None else tone)

    def svg(self):
        out = []
        for y in range(self.h):
            x = 0
            while x < self.w:
                t = self.px.get((x, y))
                if t is None:
                    x += 1
                    continue
                n = 1
                while self.px.get((x + n, y)) == t:
                    n += 1
                out.append(f'<rect x="{x}" y="{y}" width="{n}" height="1" fill="{TONE.get(t, "#fff")}"/>')
                x += n
        return out


def raft(name):
    """The wagon lashed on a raft of logs, seen from behind, in ink on white paper. The logs run away from
    us, so their cut ends make a row of ringed rounds along the bottom under the rope that lashes them. On
    them stands the wagon's rear, as big as the bands allow: its white bonnet in a firm outline drawn in to
    a dark puckered opening, the low dark box under it and the two rear wheels edge on at its sides as
    narrow upright rims. The steersman stands at the right rear corner, clear of the wagon: a hat, a black
    coat, his long sweep run from its handle forward past his hands back into the water. He leans and the
    sweep swings with the steering, its blade out to the right when the raft turns left. Every pixel lies in
    the bands a crash is judged by, and they are filled."""
    (t0, t1), (s0, s1), (b0, b1), (d0, d1) = RAFT_EDGES[name]
    turn = {'left': -1, 'straight': 0, 'right': 1}[name]
    g = Grid(*RAFT_SIZE)

    def line(p, q, tone, width=1, to=None):
        to = g.px if to is None else to
        n = int(4 * max(abs(q[0] - p[0]), abs(q[1] - p[1]), 1))
        for i in range(n + 1):
            x = round(p[0] + (q[0] - p[0]) * i / n)
            y = round(p[1] + (q[1] - p[1]) * i / n)
            for k in range(width):
                to[(x + k, y)] = tone

    # the logs' cut ends, six rounds along the bottom, black between them where they meet the water, and
    # the rope over them
    top = 33
    pitch = (d1 - d0) / 6
    g.fill(d0, 30, d1, 43, 4)
    g.fill(d0 + 1, 32, d1 - 1, top + 1, 0)
    for i in range(6):
        cx = d0 + pitch * (i + 0.5)
        g.ellipse(cx, top + 5, pitch / 2, 5, 0)
        g.fill(int(cx) - 1, top + 4, int(cx) + 1, top + 6, 4)      # the heart of the log
    for x in range(d0, d1):
        if x % 3 == 0:
            g.set(x, 31, 0)                                          # the rope's twist
    # the wagon: the rear wheels at the raft's left edge and just inside the steersman, the box between
    # them and the bonnet over it
    man_x = b1 - 7                          # the steersman's middle, at the right rear corner
    wl, wr = b0 + 3, man_x - 7
    hem = 19                                # the bonnet's hem over the box
    g.fill(wl + 3, hem, wr - 2, 28, 4)
    g.fill(wl + 5, hem + 2, wr - 4, hem + 3, 0)                      # a board's lit edge
    g.fill(wl + 3, 28, wr - 2, 30, 0)                                # the deck under it
    # the rims lean with the wagon as the raft turns
    skew = 1.5 if turn else 0
    for cx in (wl, wr):
        mid, half = (20, 10) if turn else (21, 9)
        for y in range(9, 31):
            c = cx + 0.5 + skew * (mid - y - 0.5) / half
            for x in range(int(c) - 4, int(c) + 5):
                if ((x + 0.5 - c) / 2.6) ** 2 + ((y + 0.5 - mid) / half) ** 2 <= 1:
                    g.set(x, y, 0 if 14 <= y < 26 and x == int(c) else 4)     # the tyre's lit edge
    # the bonnet: round shoulders filling the top band, its sides running out over the wheels to the hem
    hl, hr = wl - 1, wr + 3
    band = lambda y: (t0, t1) if y < 7 else (max(t0, s0), min(t1, s1)) if y < 8 else (s0, s1) if y < 12 else (b0, b1)
    rows = {}
    for y in range(0, hem + 1):
        u = max(0, y - 3) / (hem - 3)
        a = round(max(t0, s0) + (hl - max(t0, s0)) * u)      # one straight side down from the shoulder
        b = round(min(t1, s1) + (hr - min(t1, s1)) * u)
        lo, hi = band(y)
        inset = (2, 1)[y] if y < 2 else 0
        rows[y] = (max(a, lo) + inset, min(b, hi) - inset)
    within = lambda x, y: y in rows and rows[y][0] <= x < rows[y][1]
    for y, (a, b) in rows.items():
        for x in range(a, b):
            edge = any(not within(x + dx, y + dy) for dx in (-2, -1, 0, 1, 2) for dy in (-2, -1, 0)
                       if abs(dx) + abs(dy) <= 2 and (dx, dy) != (0, 0) and y + dy >= 0) or y == 0 \
                or y == hem
            g.set(x, y, 4 if edge else 0)
    # the puckered opening: a dark round drawn in by its string
    cx, cy = (rows[9][0] + rows[9][1]) / 2, 9.5
    g.ellipse(cx, cy, 3.0, 3.3, 4, edge=4)

    # the steersman and his sweep, each in a white ring so that they stand off the wagon and each other
    man = {}
    def put(x0, y0, x1, y1, dx=0):
        for y in range(y0, y1):
            for x in range(x0 + dx, x1 + dx):
                man[(x, y)] = 4
    lean = turn
    put(man_x - 1, 13, man_x + 2, 15, lean)            # the hat's crown
    put(man_x - 3, 15, man_x + 4, 16, lean)            # its brim
    put(man_x - 1, 16, man_x + 2, 19, lean)            # the back of his head
    put(man_x - 3, 19, man_x + 4, 21, lean if lean < 0 else 0)   # his shoulders
    put(man_x - 3, 21, man_x + 3, 28)                  # the coat
    put(man_x - 2, 28, man_x, 33)                      # the legs apart
    put(man_x + 1, 28, man_x + 3, 33)
    # the sweep, its handle forward (up the picture) past his shoulder, down behind him to the blade
    grip = (rows[8][1] + 3 if rows[8][1] + 3 < s1 else s1 + 1, 8)
    blade = {'left': (d1 - 2, 41), 'straight': (d1 - 4, 41), 'right': (d1 - 8, 41)}[name]
    sweep = {}
    line(grip, blade, 4, 2, sweep)
    for x in range(blade[0] - 1, blade[0] + 3):
        for y in range(blade[1] - 3, 43):
            sweep[(x, y)] = 4
    border = {(x, y) for (x, y) in g.px if any((x + dx, y + dy) not in g.px for dx in (-1, 0, 1) for dy in (-1, 0, 1))}
    def ringed(shape):
        # a white ring on whatever lies under it, keeping the raft's own outline whole
        for x, y in shape:
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    p = (x + dx, y + dy)
                    if p not in shape and p[1] < top + 2 and p in g.px and p not in border:
                        g.set(*p, 0)
        for p, t in shape.items():
            g.set(*p, t)
            g.px[p] = t
    ringed(sweep)
    g.fill(b1 - 1, 12, b1, 30, 4)                      # the raft's stern corner, where the sweep is pinned
    ringed(man)
    # his arm out to the sweep
    hand_y = 22
    hand_x = round(grip[0] + (blade[0] - grip[0]) * (hand_y - grip[1]) / (blade[1] - grip[1]))
    for x in range(man_x + 2, hand_x + 1):
        g.set(x, hand_y, 4)
        g.set(x, hand_y + 1, 4)
    # only the bands show: what a crash is judged by is what is drawn
    bands = [(0, 7, t0, t1), (7, 8, max(t0, s0), min(t1, s1))] + \
        [(r0, r1, x0, x1) for (r0, r1), (x0, x1) in zip(RAFT_ROWS[1:], RAFT_EDGES[name][1:])]
    g.px = {(x, y): t for (x, y), t in g.px.items() if any(r0 <= y < r1 and x0 <= x < x1 for r0, r1, x0, x1 in bands)}
    # close the chinks a mask would leak through, so that what the ink encloses is solid
    inked = lambda p: g.px.get(p) == 4
    while True:
        w, h = RAFT_SIZE
        def flood(passable):
            seen, todo = set(), [(x, y) for x in range(w) for y in (0, h - 1)] + [(x, y) for x in (0, w - 1) for y in range(h)]
            todo = [p for p in todo if passable(p)]
            seen.update(todo)
            while todo:
                x, y = todo.pop()
                for q in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                    if 0 <= q[0] < w and 0 <= q[1] < h and q not in seen and passable(q):
                        seen.add(q)
                        todo.append(q)
            return seen
        leaks = flood(lambda p: not inked(p))
        walls = flood(lambda p: not inked(p) and not (inked((p[0] - 1, p[1])) and inked((p[0] + 1, p[1])))
                      and not (inked((p[0], p[1] - 1)) and inked((p[0], p[1] + 1))))
        chinks = [p for p in leaks - walls if any(q in walls for q in ((p[0] + 1, p[1]), (p[0] - 1, p[1]),
                                                                      (p[0], p[1] + 1), (p[0], p[1] - 1)))]
        if not chinks:
            break
        for p in chinks:
            g.px[p] = 4
    out = [f'<g id="{name}" shape-rendering="crispEdges">']
    out += g.svg()
    out.append('</g>')
    return out


def inside(poly, x, y):
    # whether the point lies inside the polygon (even-odd)
    hit = False
    for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1]):
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            hit = not hit
    return hit


def billows(lo, hi, top, bumps, rise=0.0, bottom=31.0):
    # white water: a row of round billows along the top, from lo to hi, the last rising by rise
    pts = [(lo, bottom)]
    steps = int((hi - lo) * 4)
    for i in range(steps + 1):
        u = i / steps
        x = lo + (hi - lo) * u
        pts.append((x, top + 2.2 - 2.6 * abs(math.sin(math.pi * u * bumps)) - rise * u ** 3))
    return pts + [(hi, bottom)]


def rock(frame):
    """A boulder standing out of the current, drawn in ink as the title's hills are, dark enough to see
    coming over the white water: a black outline, two pixels all round when near, lit from the upper left
    as a round stone is, its crown white, then 50%, its far side 75% and a black core of shadow along the
    waterline. A crack splits it when near. The river breaks at its sides and runs before its foot in a
    collar of white foam with a black edge, so it stands apart from the ripples. Far off it is the same
    boulder smaller, in a thinner outline, white crown and 75% with no crack. Its crown fills the top box a
    crash is judged by to within a pixel or two of its corners, and the foam fills the foot's. Drawn pixel by
    pixel, so every outline is closed at every size."""
    s = ROCK_SCALES[frame]
    g = Grid(65, 32)
    at = lambda p: (32.5 + (p[0] - 32.5) * s, 30.5 + (p[1] - 30.5) * s)
    near = s >= 0.6

    def region(poly):
        poly = [at(p) for p in poly]
        return {(x, y) for y in range(32) for x in range(65) if inside(poly, x + 0.5, y + 0.5)}

    def paint(pixels, tone, ink=True):
        for x, y in pixels:
            g.set(x, y, tone)
        if ink:
            for x, y in pixels:
                if any((x + dx, y + dy) not in pixels for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                    g.set(x, y, 4)

    def line(points, lip=None):
        # a crack: a 1-pixel line through the points, with a lit lip over it where it runs across shade
        pts = [at(p) for p in points]
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
            for i in range(n + 1):
                x, y = int(x0 + (x1 - x0) * i / n), int(y0 + (y1 - y0) * i / n)
                if (x, y) in inner:
                    if lip is not None and (x, y - 1) in inner and g.px.get((x, y - 1)) != 4:
                        g.set(x, y - 1, lip)
                    g.set(x, y, 4)

    # the water breaking at its sides, behind it
    behind = region(billows(1.0, 18.5, 22.2, 2.5)), \
        region(list(reversed([(65 - x, y) for x, y in billows(1.0, 17.5, 22.2, 2.5)])))
    for pixels in behind:
        paint(pixels, 0)
    # the boulder: a broad crown, a little higher on the left and dipping where a crack splits it, its
    # shoulders rounded no more than the top box's corners allow, its foot spreading under the water
    crown = [(21, 21), (21, 15.5), (22, 11.5), (24, 8.4), (27, 6), (30.5, 5), (34, 5.4), (36, 6.2)]
    block = [(36, 6.2), (38.4, 5.8), (42, 6.8), (45, 8.8), (47.4, 11.8), (48.6, 15), (49, 21)]
    body = region([(8, 31), (12, 25), (17, 21.8)] + crown + block + [(53, 21.8), (58, 25), (62, 31)])
    paint(body, 0, ink=False)
    inner = {p for p in body if all((p[0] + dx, p[1] + dy) in body for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))}
    # lit as a round stone is, from the upper left: white where it faces the light, 50% where it turns
    # away, 75% on its far side and black low on it where the water meets the shade
    light = (-0.62, -0.55, 0.56)
    for x, y in body:
        fx = 32.5 + (x + 0.5 - 32.5) / s
        fy = 30.5 + (y + 0.5 - 30.5) / s
        nx, ny = (fx - 34.0) / 16.0, (fy - 19.0) / 15.0
        r = math.hypot(nx, ny)
        if r > 0.98:
            nx, ny = nx * 0.98 / r, ny * 0.98 / r
        nz = math.sqrt(1.0 - nx * nx - ny * ny)
        b = nx * light[0] + ny * light[1] + nz * light[2]
        if near:
            tone = 0 if b > 0.84 else 2 if b > 0.6 else 4 if b < 0.15 or fy > 18.5 and nx > -0.2 else 3
        else:
            tone = 0 if b > 0.6 else 4 if b < 0.1 or fy > 18.5 and nx > -0.1 else 3
        g.set(x, y, tone)
    if s >= 0.75:
        # a jagged split from the crown's dip down into the shade
        line([(35.6, 6), (36.8, 8.4), (35.8, 10.6), (38, 13.6), (37.4, 16.4)], lip=0)
    # the outline: two pixels wide all round when near, one far off
    for x, y in body:
        edge = any((x + dx, y + dy) not in body for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
        heavy = near and any((x + dx, y + dy) not in body for dx, dy in ((2, 0), (-2, 0), (0, -2), (1, 1), (-1, 1), (1, -1), (-1, -1)))
        if edge or heavy:
            g.set(x, y, 4)
    # over its shoulders, where the top box reaches past it, the water heaps up behind it in short ripples
    x0, y0, x1, y1 = ROCK_BOXES[0]
    if near:
        for x, y in region([(x0, y0), (x1, y0), (x1, y1), (x0, y1)]):
            if any((x + dx, y + dy) in body for dx in (-2, -1, 0, 1, 2) for dy in (-1, 0, 1)):
                continue
            if (y - y0) % 3 == 1 and (x + 2 * ((y - y0) // 3)) % 6 < 4:
                g.set(x, y, 4)
    # and the collar of foam before it, white in a black edge
    white = behind + (region(billows(11.5, 56.5, 23.6, 6.5)),)
    paint(white[-1], 0)
    # only the two boxes show: what a crash is judged by is what is drawn
    g.px = {(x, y): t for (x, y), t in g.px.items()
            if any(x0 <= x < x1 and y0 <= y < y1 for x0, y0, x1, y1 in ROCK_BOXES)}
    out = [f'<g id="rock-{frame}" shape-rendering="crispEdges">']
    out += g.svg()
    out.append('</g>')
    return out


def write(name, width, height, note, frames, ids=range(FRAMES)):
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, name), 'w') as svg:
        svg.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" viewBox="0 0 {width} {height}">\n')
        svg.write(f'  <!-- Written by make-bank.py: {note} -->\n')
        for f in ids:
            for line in frames(f):
                svg.write('  ' + line + '\n')
        svg.write('</svg>\n')


def main():
    write('bank.svg', W, H, 'the right bank of the river run in depth, 11 frames that cycle.', frame)
    write('raft.svg', *RAFT_SIZE, 'the wagon lashed on a raft of logs, seen from behind, steering left, straight and right; '
          'drawn to the bands a crash is judged by.', raft, ('left', 'straight', 'right'))
    write('rocks.svg', 65, 32, 'a boulder in the current, white water at its foot, from near (rock-5, its two hit boxes) '
          'to far (rock-10).', rock, range(5, 11))
    write('water.svg', WATER[0], WATER[1], 'the river\'s surface over both banks, 11 frames, one a step.', water)


main()
