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
    shorelines down to where they leave the frame, then from side to side to the frame's bottom. Its ripples
    are rows four to each 22 pixels that come down two pixels a frame, as the rocks do, so frame 10 leads
    back into frame 0; a row spreads with the river as it comes, its dashes longer and further apart near."""
    out = [f'<g id="water-{f}">']
    top = CORNER[1]                      # the bank frames' far corner, at v 36 of the window
    reach = SHORE_END[1] - CORNER[1]     # rows from the far corner to where the shore leaves the frame

    def sides(y):
        # the water's left and right at row y of this frame (v 36 + y), inside the banks' 2 px shorelines
        r = min(1.0, y / reach)
        return (WATER_LEFT0 - 86.0 * r) + 1.0, (WATER_RIGHT0 + 86.0 * r) - 1.0
    far_l, far_r = sides(0)
    near_l, near_r = sides(reach)
    out.append(f'<path d="{path([(far_l, 0), (far_r, 0), (near_r, reach), (near_r, WATER[1]), (near_l, WATER[1]), (near_l, reach)])}" '
               f'fill="#808080"/>')
    rows = (0, 6, 11, 17)
    for p in range(-1, WATER[1] // 22 + 2):
        for k, o in enumerate(rows):
            y = 22 * p + o + 2 * f
            if not 1 <= y <= WATER[1] - 3:
                continue
            r = min(1.0, y / reach)
            l, rr = sides(y)
            width = rr - l
            length = round(3.0 + 11.0 * r)
            count = max(3, round(width / (9.0 + 16.0 * r)))
            for j in range(count):
                u = (j + 0.5 + 0.35 * wobble(k * 5 + j % 4) - 0.17) / count
                x = l + 3 + u * (width - 6 - length)
                out.append(f'<path d="M{x:.0f} {y + 1:.0f} h{length:.0f}" stroke="#fff" stroke-width="2" fill="none" '
                           f'shape-rendering="crispEdges"/>')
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


def raft(name):
    (t0, t1), (s0, s1), (b0, b1), (d0, d1) = RAFT_EDGES[name]
    out = [f'<g id="{name}">']
    # the row between the top two bands, where both reach, goes with them
    clip = [rect(t0, 0, t1, 7), rect(max(t0, s0), 7, min(t1, s1), 8)] + \
        [rect(l, r0, r, r1) for (r0, r1), (l, r) in zip(RAFT_ROWS[1:], RAFT_EDGES[name][1:])]
    out.append(f'<clipPath id="raft-{name}"><path d="{" ".join(clip)}"/></clipPath>')
    out.append(f'<g clip-path="url(#raft-{name})" shape-rendering="crispEdges">')
    # the deck: three logs lashed side by side across our way, each a band with its cut end ringed at
    # either side, the lashing across them
    for i, (y0, y1) in enumerate(((30.8, 34.6), (34.6, 38.6), (38.6, 42.3))):
        out.append(f'<path d="M{d0 + 2.5} {y0} H{d1 - 2.5} C{d1 - 0.6} {y0} {d1 - 0.6} {y1} {d1 - 2.5} {y1} H{d0 + 2.5} '
                   f'C{d0 + 0.6} {y1} {d0 + 0.6} {y0} {d0 + 2.5} {y0} Z" fill="#404040" stroke="#000" stroke-width="1.2"/>')
        for x in (d0 + 2.6, d1 - 2.6):
            out.append(f'<circle cx="{x}" cy="{(y0 + y1) / 2:.1f}" r="1.5" fill="#fff"/>')
    out.append(f'<path d="M{d0 + 10} 30.5 V42.5 M{d1 - 10} 30.5 V42.5" stroke="#000" stroke-width="1.5"/>')
    # the steering oar laid back over the stern on the right
    out.append(f'<path d="M{b1 - 3} 27 L{d1 - 1.5} 41" stroke="#000" stroke-width="1.6"/>')
    out.append(f'<path d="M{d1 - 4.5} 37 L{d1 - 1} 36.5 L{d1 - 0.8} 42 L{d1 - 2.5} 42.2 Z" fill="#000"/>')
    # the rear wheels at the load's sides, turned a little toward us, and the wagon box between them
    for cx in (b0 + 3.5, b1 - 3.5):
        out.append(f'<ellipse cx="{cx}" cy="21" rx="3.3" ry="8.5" fill="#fff" stroke="#000" stroke-width="1.4"/>')
        out.append(f'<path d="M{cx} 13 V29 M{cx - 2.8} 21 H{cx + 2.8}" stroke="#000" stroke-width="1"/>')
    out.append(f'<rect x="{b0 + 7}" y="18" width="{b1 - b0 - 14}" height="12" fill="#c0c0c0" stroke="#000" stroke-width="2"/>')
    out.append(f'<path d="M{b0 + 8} 23.5 H{b1 - 8}" stroke="#000" stroke-width="1"/>')
    # the bonnet, lit from the left: its arch rises from the second band's width to the top band's, so it
    # sways as the raft turns
    l, r = t0 + 1, t1 - 1
    sl, sr = s0 + 1, s1 - 1
    mid = (l + r) / 2
    bonnet = (f'M{sl} 19 L{sl} 10.5 C{sl} 9.5 {min(sl + 2, l)} 9.2 {(sl + l) / 2:.1f} 9 C{l} 9 {l} 6 {l} 3.5 '
              f'C{l} 1.8 {l + 1} 1 {l + 2.7} 1 L{r - 2.7} 1 C{r - 1} 1 {r} 1.8 {r} 3.5 '
              f'C{r} 6 {r} 9 {(sr + r) / 2:.1f} 9 C{max(sr - 2, r)} 9 {sr} 9.5 {sr} 10.5 L{sr} 19 Z')
    out.append(f'<path d="{bonnet}" fill="#fff"/>')
    out.append(f'<path d="M{mid + 4} 1.5 C{r - 1} 2.5 {r} 6 {(sr + r) / 2:.1f} 8 L{sr} 10 L{sr} 18 L{mid + 5} 18 C{mid + 7} 12 {mid + 7} 6 {mid + 4} 1.5 Z" fill="#c0c0c0"/>')
    out.append(f'<path d="{bonnet}" fill="none" stroke="#000" stroke-width="2" stroke-linejoin="round"/>')
    # the last bow under the canvas, an arch inside its edge, and the dark inside through the open back
    out.append(f'<path d="M{l + 2.5} 11 L{l + 2.5} 5 C{l + 2.5} 3.5 {l + 3.5} 3 {l + 5} 3 L{r - 5} 3 C{r - 3.5} 3 {r - 2.5} 3.5 {r - 2.5} 5 L{r - 2.5} 9" '
               f'fill="none" stroke="#000" stroke-width="1"/>')
    out.append(f'<path d="M{mid - 4.5:.1f} 18.5 V13 C{mid - 4.5:.1f} 9.5 {mid + 4.5:.1f} 9.5 {mid + 4.5:.1f} 13 V18.5 Z" fill="#000"/>')
    out.append('</g>')
    out.append('</g>')
    return out


def rock(frame):
    s = ROCK_SCALES[frame]
    out = [f'<g id="rock-{frame}">']
    clip = ' '.join(rect(*b) for b in ROCK_BOXES)
    out.append(f'<clipPath id="rock-clip-{frame}"><path d="{clip}"/></clipPath>')
    # smaller ones stand on the same foot line, about the same middle
    out.append(f'<g clip-path="url(#rock-clip-{frame})" shape-rendering="crispEdges"><g transform="translate({32.5 * (1 - s):.2f} {30.5 * (1 - s):.2f}) scale({s})">')
    w = lambda v: f'{v / s:.2f}'      # line widths kept to whole pixels at every size
    # the white water thrown up either side of its foot, out to the ends of the foot's box
    for x0, x1 in ((1.8, 16), (49, 63.2)):
        out.append(f'<path d="M{x0 + 0.7} 30 C{x0 - 0.3} 28 {x0 - 0.3} 25 {x0 + 1} 23.5 C{x0 + 2.5} 22 {x0 + 4} 23 {(x0 + x1) / 2:.1f} 22.2 '
                   f'C{x1 - 4} 21.8 {x1 - 1} 22.2 {x1} 23.5 L{x1} 30 Z" fill="#fff" stroke="#000" stroke-width="{w(1.5)}" stroke-linejoin="round"/>')
    # the boulder, a rough mound lit from the upper left, spreading at its foot
    mound = ('M8 30.2 C9 27 11 24.5 14 23 C18 21.5 21.2 20 21.6 16 C21.4 13 21.4 10.5 22.6 8.5 C24 6.3 26.5 5.6 30 5.2 '
             'C33 4.9 36 5.4 39 5.1 C42.5 5.4 45.6 6.2 47.2 8.5 C48.6 10.5 48.6 13 48.4 16 C48.8 20 51 21.5 54 23 C57 24.5 58.5 27 59 30.2 Z')
    out.append(f'<path d="{mound}" fill="#808080" stroke="#000" stroke-width="{w(2)}" stroke-linejoin="round"/>')
    out.append('<path d="M23.5 18 C23.2 13 23.4 10 24.6 8.3 C26 7 28 7.2 31 7 C30 10 28.5 13 27.5 16 C26.8 18 25.5 19 23.5 18 Z" fill="#fff"/>')
    out.append('<path d="M42 7.2 C45 7 46.5 8.2 46.6 11 C46.6 15 46.8 19 49.5 22 C52 24 55 25.5 56.5 28.5 L47 28.5 C46 24 44 20 44 15 C44 11 43.5 9 42 7.2 Z" fill="#404040"/>')
    out.append(f'<path d="M31 7.2 C31.5 10 30 13 31 16 M36 6.5 C37.5 9 38.5 12 36.5 15 C35.5 17 36 19.5 37 22 M14 28 q4,-2 8,0 M44 28 q4,-2 8,0" fill="none" stroke="#000" stroke-width="{w(1)}"/>')
    out.append('</g></g>')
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
