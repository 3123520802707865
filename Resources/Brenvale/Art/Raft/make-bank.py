#!/usr/bin/env python3
# Writes bank.svg: the right bank of the river run, 11 frames that cycle; mirrored it is the left bank.
# The bank is drawn in depth from the far corner of the sky (x 0, y 27 here, the corner of the scene's white
# band) toward the viewer: the shoreline runs from that corner down to the frame's edge at y 198, the firs
# rise from it, nearer ones bigger, and everything below and left of the shoreline is the river's own grey,
# so the raft and the rocks only ever pass over water. Trees and the wash stand at depths a fixed spacing
# apart and come nearer by an eleventh of it each frame, so frame 10 leads back into frame 0.
# It also writes water.svg, the open water between the banks, whose ripples come down with theirs.
# After a change: python3 make-bank.py (it writes both files beside itself).
import os

W, H = 87, 304
WATER = (233, 277)          # the open water between the banks, at h 94, v 36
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


def ripples(f, left, right, top):
    """The river's ripples in frame f, as white dashes on its grey: rows whose depth runs as the firs' does,
    a sixth of their spacing apart, so the water comes down with the banks; each frame brings them six
    elevenths of a row nearer and a row looks like the row six before it, so frame 10 leads back into
    frame 0. Far rows are thinned so that the dashes never crowd into a grey of their own. The dashes lie
    between left and right(r) of the frame, the rows measured from the far river at y = top."""
    phase = f / FRAMES
    out = []
    for n in range(1, 800):
        r = 1.0 / ((n - 6 * phase) * SPACING / 6)
        y = top + (SHORE_END[1] - CORNER[1]) * r
        if y > H + 2 or r < 0.14:
            continue
        if r < 0.3 and n % 6 != 0 or r < 0.5 and n % 3 != 0:
            continue
        edge = right(r)
        length = round(2.0 + 6.0 * r)
        gap = 34.0 * r + 10.0
        x = left + wobble(n % 6 + 3) * gap
        j = 0
        while x + length <= edge:
            out.append(f'<path d="M{x:.0f} {y:.0f}.5 h{length:.0f}" stroke="#fff" stroke-width="1" fill="none" '
                       f'shape-rendering="crispEdges"/>')
            j += 1
            x += gap * (0.7 + 0.6 * wobble(n % 6 * 7 + j))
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
    # Ripples on the open water between the shore and the frame's left edge, and foam where the shore has
    # left the frame: the raft's row and below it are all river, so the near bank shows only as the white
    # water breaking along the frame's side.
    out += ripples(f, 2.0, lambda r: min(W - 4.0, shore(r)[0] - 6.0), CORNER[1])
    for n in range(1, 400):
        r = 1.0 / ((n - 6 * phase) * SPACING / 6)
        y = CORNER[1] + (SHORE_END[1] - CORNER[1]) * r
        if not SHORE_END[1] - 4 <= y <= H + 12:
            continue
        reach = 6.0 + 4.0 * r + 4.0 * wobble(n % 6)
        length = 5.0 + 5.0 * r
        out.append(f'<path d="M{W:.1f} {y - length:.1f} L{W - reach:.1f} {y - length * 0.3:.1f} L{W - reach * 0.5:.1f} {y:.1f} '
                   f'L{W:.1f} {y + 1:.1f} Z" fill="#fff"/>')
    out.append('</g>')
    return out


def water(f):
    """The open water between the banks, 233 by 277 at h 94, v 36: the river's grey and its ripples."""
    out = [f'<g id="water-{f}">', f'<rect width="{WATER[0]}" height="{WATER[1]}" fill="#808080"/>']
    out += ripples(f, 0.0, lambda r: WATER[0] - 1.0, CORNER[1] - 27.0)
    out.append('</g>')
    return out


def write(name, width, height, note, frames):
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, name), 'w') as svg:
        svg.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" viewBox="0 0 {width} {height}">\n')
        svg.write(f'  <!-- Written by make-bank.py: {note} -->\n')
        for f in range(FRAMES):
            for line in frames(f):
                svg.write('  ' + line + '\n')
        svg.write('</svg>\n')


def main():
    write('bank.svg', W, H, 'the right bank of the river run in depth, 11 frames that cycle.', frame)
    write('water.svg', WATER[0], WATER[1], 'the open water between the banks, 11 frames that cycle with them.', water)


main()
