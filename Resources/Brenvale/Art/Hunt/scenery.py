#!/usr/bin/env python3
# Writes the hunting field's pictures beside itself: the two backdrops (the prairie and the mountain spot),
# the foreground with the hunter seen from behind, the bushes, the trees, the rocks and their snowy or dry
# versions. Grass grows in tufts of a few shapes, clustered, smaller and sparser toward the horizon; trees
# have trunks that widen at the root and crowns of overlapping lobes, lit from the upper left. The sizes
# stay those the field places by: every frame's lowest ink is the ground it stands on.
import math, os, random
OUT = os.path.dirname(os.path.abspath(__file__))

W, H = 494, 191          # a backdrop; its row 25 is the highest a sprite's frame reaches
HORIZON = 31             # the far edge of the field on both backdrops
FG_H = 88                # the foreground strip under the field
TREE_SCALE = 0.9        # the trees are drawn a little large and set down to the field's size
MUZZLE = (247, 3)        # where the bullet leaves the rifle, in the foreground's coordinates

LIGHT, MID, DARK = '#c0c0c0', '#808080', '#404040'


def svg(name, w, h, body, title, scale=1.0):
    """One picture; a scale below 1 draws it smaller in a frame cut to match."""
    fw, fh = round(w * scale), round(h * scale)
    with open(os.path.join(OUT, name), 'w') as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{fw}" height="{fh}" viewBox="0 0 {f1(fw / scale)} {f1(fh / scale)}" '
                'shape-rendering="crispEdges">\n')
        f.write(f'<title>{title}</title>\n')
        f.write('\n'.join(body) + '\n</svg>\n')


def P(d, fill='#fff', sw=1.5, stroke='#000'):
    return f'<path d="{d}" fill="{fill}" stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round"/>'


def line(d, sw=1, col='#000'):
    return f'<path d="{d}" fill="none" stroke="{col}" stroke-width="{sw}" stroke-linecap="square"/>'


def f1(v):
    return f'{v:.1f}'


# MARK: Grass

def tuft(x, y, s, kind, rnd):
    """One tuft standing on (x, y), s pixels tall, of one of four shapes. Its blades rise from a spread
    foot and the outer ones stand as tall as the middle, so that a small tuft reads as grass, not an
    arrow."""
    sp = max(2.0, s * 0.4)
    d = ''
    if kind == 0:    # a fan: the outer blades tall and spread, a short one between
        d += f'M{f1(x - 1)},{f1(y)} L{f1(x - sp)},{f1(y - s * 0.9)} M{f1(x + 1)},{f1(y)} L{f1(x + sp)},{f1(y - s)} '
        d += f'M{f1(x)},{f1(y)} L{f1(x + 0.3)},{f1(y - s * 0.55)} '
    elif kind == 1:  # blades bent one way by the wind
        lean = rnd.choice((-1, 1)) * sp * 0.8
        for i, hh in enumerate((0.7, 1.0, 0.8)):
            bx = x + (i - 1) * sp * 0.7
            d += f'M{f1(bx)},{f1(y)} L{f1(bx + lean * hh)},{f1(y - hh * s)} '
    elif kind == 2:  # a tall seed stalk with a short blade at its foot
        lean = rnd.choice((-1, 1))
        d += f'M{f1(x)},{f1(y)} Q{f1(x)},{f1(y - s * 0.8)} {f1(x + lean * sp * 0.5)},{f1(y - s * 1.3)} '
        d += f'M{f1(x + 1 * -lean)},{f1(y)} L{f1(x - lean * sp)},{f1(y - s * 0.5)} '
    elif kind == 4:  # a full tuft: five blades fanning out from one foot, the outer ones curling
        for i, (dx, hh) in enumerate(((-1.3, 0.75), (-0.6, 0.95), (0, 1.0), (0.6, 0.9), (1.3, 0.7))):
            bx = x + (i - 2) * 0.8
            d += f'M{f1(bx)},{f1(y)} Q{f1(bx + dx * sp * 0.3)},{f1(y - hh * s * 0.6)} {f1(x + dx * sp)},{f1(y - hh * s)} '
    elif kind == 5:  # two blades, the smallest tuft
        d += f'M{f1(x - 0.5)},{f1(y)} L{f1(x - sp * 0.6)},{f1(y - s * 0.8)} M{f1(x + 0.5)},{f1(y)} L{f1(x + sp * 0.5)},{f1(y - s)} '
    else:            # a low clump: a run of short peaks
        n = 3 if s < 6 else 4
        d += f'M{f1(x - n * sp * 0.5)},{f1(y)}'
        for i in range(n):
            px = x - n * sp * 0.5 + (i + 0.5) * sp
            d += f' L{f1(px)},{f1(y - s * (0.4 + 0.15 * ((i + 1) % 2)))} L{f1(px + sp * 0.5)},{f1(y)}'
    return '\n'.join(line('M' + piece.strip()) for piece in d.split('M') if piece.strip())


def grass(rnd, top, bottom, clusters, near_size, far_size, kinds=(0, 1, 2, 4, 0, 3)):
    """Clusters of three to six tufts with bare ground between them, most and biggest toward the bottom,
    few in the middle and only small two-bladed ones far off."""
    out, placed = [], []
    for _ in range(clusters):
        t = rnd.random() ** 0.45
        y = top + (bottom - top) * t
        x = rnd.uniform(-4, W + 4)
        s = far_size + (near_size - far_size) * t
        n = rnd.randint(2, 4) if t < 0.35 else rnd.randint(3, 6)
        spread = 6 + 26 * t
        near_kinds = kinds if t > 0.35 else (5, 0)
        kind = rnd.choice(near_kinds)
        for _ in range(n * 3):
            if n == 0:
                break
            tx = x + rnd.uniform(-spread, spread)
            ty = y + rnd.uniform(-1 - 3 * t, 1 + 3 * t)
            size = s * rnd.uniform(0.6, 1.3)
            if any(abs(tx - px) < (size + ps) * 0.6 and abs(ty - py) < (size + ps) * 0.5 for px, py, ps in placed):
                continue
            placed.append((tx, ty, size))
            k = kind if rnd.random() < 0.6 else rnd.choice(near_kinds)
            if k == 4 and size < 8:
                k = 0  # five blades that small run together into a blot
            out.append((ty, tuft(tx, ty, size, k, rnd)))
            n -= 1
    out.sort()
    return [o for _, o in out]


def far_ground(rnd, top, bottom, clumps, bushes):
    """The far field: low bushes in a few clumps just under the horizon, and a sparse stipple of specks in
    small patches, fewer and closer together toward the horizon."""
    out = []
    x = rnd.uniform(0, 40)
    for _ in range(bushes):
        x = (x + rnd.uniform(30, 110)) % W
        y = round(top + rnd.uniform(1, 7))
        for i in range(rnd.randint(1, 4)):
            w = rnd.uniform(4, 8)
            bx = x + i * w * 0.8
            out.append(P(f'M{f1(bx - w / 2)},{y} Q{f1(bx - w / 2)},{f1(y - w * 0.5)} {f1(bx)},{f1(y - w * 0.55)} '
                         f'Q{f1(bx + w / 2)},{f1(y - w * 0.5)} {f1(bx + w / 2)},{y} Z', MID, 1))
    for _ in range(clumps):
        t = rnd.random()
        y = top + (bottom - top) * t
        x = rnd.uniform(0, W)
        for _ in range(rnd.randint(2, 5)):
            px, py = round(x + rnd.uniform(-6 - 10 * t, 6 + 10 * t)), round(y + rnd.uniform(-1, 1))
            ln = 1 if t < 0.5 else 2
            out.append(f'<path d="M{px},{py + 0.5} h{ln}" stroke="#000" stroke-width="1"/>')
    return out


def stones(rnd, top, bottom, n):
    """Flat stones lying in the grass: a lit top, a dark underside."""
    out = []
    for _ in range(n):
        t = rnd.random() ** 0.8
        y = round(top + (bottom - top) * t)
        x = round(rnd.uniform(6, W - 6))
        rx, ry = round(2 + 4 * t * rnd.uniform(0.7, 1.3)), round(1 + 2 * t)
        out.append(P(f'M{x - rx},{y} Q{x - rx},{y - ry} {x},{y - ry - 0.5} Q{x + rx},{y - ry} {x + rx},{y} Z', '#fff', 1))
        out.append(f'<path d="M{x - rx + 1},{y + 0.5} H{x + rx + 1}" stroke="#000" stroke-width="1"/>')
    return out


# MARK: The backdrops

def cloud(x, y, w):
    h = w * 0.32
    return P(f'M{x},{y} q{w*0.1},{-h} {w*0.3},{-h*0.7} q{w*0.15},{-h*0.6} {w*0.35},{-h*0.1} '
             f'q{w*0.25},{-h*0.1} {w*0.3},{h*0.8} Z', '#fff', 1)


def ridge(rnd, base, lo, hi, step, x0=-10, x1=W + 10):
    pts = [(x0, base)]
    x = x0
    while x < x1:
        x += rnd.uniform(step * 0.6, step * 1.4)
        pts.append((x, rnd.uniform(lo, hi)))
    pts.append((x1, base))
    return pts


def plains():
    rnd = random.Random(7)
    o = [f'<rect width="{W}" height="{H}" fill="#fff"/>']
    o += [cloud(60, 12, 30), cloud(330, 9, 38), cloud(420, 15, 22)]
    o.append(line('M140,8 q2,-2 4,0 q2,-2 4,0 M152,12 q1.5,-1.5 3,0 q1.5,-1.5 3,0'))
    # far swells of prairie, lighter behind
    far = ridge(rnd, HORIZON, 19, 24, 60)
    d = 'M' + ' '.join(f'{f1(x)},{f1(y)}' for x, y in far) + ' Z'
    o.append(P(d, LIGHT, 1))
    # a line of cottonwoods along a far creek: a row of small round crowns of a few sizes
    x = 150
    crowns = ''
    while x < 300:
        r = rnd.uniform(2.5, 4.5)
        crowns += f'<circle cx="{f1(x)}" cy="{f1(HORIZON - 2 - r)}" r="{f1(r)}" fill="{MID}" stroke="#000" stroke-width="1"/>'
        x += r * rnd.uniform(1.2, 1.9)
    o.append(crowns)
    o.append(f'<path d="M146,{HORIZON - 1.5} H302" stroke="#000" stroke-width="1"/>')
    x = 390
    while x < 440:
        r = rnd.uniform(2, 3.5)
        o.append(f'<circle cx="{f1(x)}" cy="{f1(HORIZON - 1.5 - r)}" r="{f1(r)}" fill="{MID}" stroke="#000" stroke-width="1"/>')
        x += r * rnd.uniform(1.3, 2.0)
    near = ridge(rnd, HORIZON + 1, 26, 29, 80)
    d = 'M' + ' '.join(f'{f1(x)},{f1(y)}' for x, y in near) + ' Z'
    o.append(P(d, '#fff', 1))
    o.append(f'<path d="M0,{HORIZON}.5 H{W}" stroke="#000" stroke-width="1"/>')
    o += far_ground(rnd, HORIZON + 2, HORIZON + 40, 40, 7)
    o += grass(rnd, HORIZON + 24, H - 2, 52, 13, 3)
    return o


def peak_range(rnd, base, peaks, fill, snow, sw):
    """Mountains standing on row base: each peak a triangle with its shaded right side and a snow cap."""
    o = []
    for (cx, top, half) in peaks:
        l, r = cx - half * rnd.uniform(0.9, 1.1), cx + half * rnd.uniform(0.9, 1.1)
        shoulder = (cx + (r - cx) * 0.45, top + (base - top) * 0.35)
        o.append(P(f'M{f1(l)},{base} L{f1(cx)},{f1(top)} L{f1(shoulder[0])},{f1(shoulder[1])} L{f1(r)},{base} Z', fill, sw))
        # the side away from the light
        o.append(f'<path d="M{f1(cx)},{f1(top)} L{f1(shoulder[0])},{f1(shoulder[1])} L{f1(r)},{base} L{f1(cx + half * 0.1)},{base} Z" fill="{DARK if fill == MID else MID}"/>')
        o.append(P(f'M{f1(l)},{base} L{f1(cx)},{f1(top)} L{f1(shoulder[0])},{f1(shoulder[1])} L{f1(r)},{base}', 'none', sw))
        if snow:
            cap = (base - top) * 0.32
            a = (cx - (cx - l) * cap / (base - top), top + cap)
            b = (cx + (shoulder[0] - cx) * cap / (shoulder[1] - top) * 0.9, top + cap * 0.9)
            o.append(P(f'M{f1(cx)},{f1(top)} L{f1(a[0])},{f1(a[1])} L{f1(a[0] + 3)},{f1(a[1] - 1.5)} '
                       f'L{f1(cx - 1)},{f1(a[1] + 1)} L{f1(cx + 2)},{f1(b[1] - 1)} L{f1(b[0])},{f1(b[1])} Z', '#fff', 1))
    return o


def small_pine(x, base, h):
    w = h * 0.45
    return P(f'M{f1(x)},{f1(base - h)} L{f1(x + w / 2)},{f1(base - 1)} L{f1(x - w / 2)},{f1(base - 1)} Z', DARK, 1)


def mountains():
    rnd = random.Random(11)
    o = [f'<rect width="{W}" height="{H}" fill="#fff"/>']
    # the far range, pale and thin-lined, then the near one with snow on its peaks
    far = [(x + rnd.uniform(-10, 10), rnd.uniform(5, 10), rnd.uniform(26, 40)) for x in range(30, W, 64)]
    o += peak_range(rnd, HORIZON - 6, far, LIGHT, False, 1)
    near = [(52, 5, 58), (170, 12, 40), (262, 4, 64), (380, 8, 50), (470, 13, 38)]
    o += peak_range(rnd, HORIZON - 1, near, MID, True, 1.5)
    # foothills with small pines along the horizon
    hills = ridge(rnd, HORIZON + 1, 23, 27, 60)
    o.append(P('M' + ' '.join(f'{f1(x)},{f1(y)}' for x, y in hills) + ' Z', '#fff', 1))
    x = 4
    while x < W:
        if rnd.random() < 0.5:
            n = rnd.randint(2, 6)
            for i in range(n):
                o.append(small_pine(x + i * 4 + rnd.uniform(-1, 1), HORIZON + 0.5, rnd.uniform(5, 10)))
            x += n * 4 + rnd.uniform(10, 36)
        else:
            x += rnd.uniform(15, 40)
    o.append(f'<path d="M0,{HORIZON}.5 H{W}" stroke="#000" stroke-width="1"/>')
    o += far_ground(rnd, HORIZON + 2, HORIZON + 36, 30, 0)
    o += stones(rnd, HORIZON + 12, H - 6, 18)
    o += grass(rnd, HORIZON + 24, H - 2, 44, 12, 3, kinds=(0, 1, 4, 0))
    return o


# MARK: The foreground and the hunter

def sleeve(d, fill, width):
    """An arm in its sleeve: a thick stroke of the coat's tone inside an ink outline."""
    return [f'<path d="{d}" fill="none" stroke="#000" stroke-width="{width + 3}" stroke-linecap="round" stroke-linejoin="round"/>',
            f'<path d="{d}" fill="none" stroke="{fill}" stroke-width="{width}" stroke-linecap="round" stroke-linejoin="round"/>']


def hunter():
    cx = MUZZLE[0]
    mx, my = MUZZLE
    o = []
    # the coat: shoulders sloping down to the frame's foot, one flat pale tone, the side away from the
    # light a tone darker
    coat = (f'M{cx - 10},36 C{cx - 24},36 {cx - 40},38 {cx - 46},46 C{cx - 48},54 {cx - 44},70 {cx - 39},{FG_H + 1} '
            f'L{cx + 39},{FG_H + 1} C{cx + 44},70 {cx + 48},54 {cx + 46},46 C{cx + 40},38 {cx + 24},36 {cx + 10},36 Z')
    o.append(P(coat, LIGHT, 2))
    o.append(f'<clipPath id="coat"><path d="{coat}"/></clipPath>')
    o.append(f'<path d="M{cx + 24},30 C{cx + 30},50 {cx + 30},70 {cx + 26},{FG_H + 1} L{cx + 60},{FG_H + 1} L{cx + 60},30 Z" '
             f'fill="{MID}" clip-path="url(#coat)"/>')
    o.append(P(coat, 'none', 2))
    # the back seam
    o.append(line(f'M{cx},44 C{cx - 1},58 {cx + 1},70 {cx},{FG_H}'))
    # the rifle's butt at the right shoulder, by the neck
    o.append(P(f'M{cx + 10},26 L{cx + 16},24 L{cx + 24},40 L{cx + 16},43 Z', MID, 1.5))
    # the collar, the neck, the hair under the hat, the ears
    o.append(P(f'M{cx - 8},28 L{cx - 9},40 L{cx + 9},40 L{cx + 8},28 Z', '#fff', 1.5))
    o.append(P(f'M{cx - 11},20 C{cx - 12},27 {cx - 8},31 {cx},31 C{cx + 8},31 {cx + 12},27 {cx + 11},20 Z', MID, 1.5))
    o.append(line(f'M{cx - 5},23 L{cx - 6},29 M{cx + 1},23 L{cx + 1},30'))
    o.append(P(f'M{cx - 11},22 C{cx - 15},22 {cx - 15},28 {cx - 10},28 Z', '#fff', 1))
    o.append(P(f'M{cx + 11},22 C{cx + 15},22 {cx + 15},28 {cx + 10},28 Z', '#fff', 1))
    o.append(P(f'M{cx - 12},37 L{cx + 12},37 L{cx + 8},43 L{cx},40 L{cx - 8},43 Z', '#fff', 1.5))
    # the hat: a dented crown in one tone with a black band over a wide black brim
    o.append(P(f'M{cx - 12},16 C{cx - 13},9 {cx - 10},4 {cx - 4},4 L{cx},6 L{cx + 4},4 '
               f'C{cx + 10},4 {cx + 13},9 {cx + 12},16 Z', '#fff', 1.5))
    o.append(f'<path d="M{cx + 4},5 C{cx + 9},5 {cx + 12},9 {cx + 11},12 L{cx + 5},12 Z" fill="{MID}"/>')
    o.append(f'<path d="M{cx - 12},12 L{cx + 12},12 L{cx + 12},16 L{cx - 12},16 Z" fill="#000"/>')
    o.append(P(f'M{cx - 28},21 C{cx - 22},16 {cx - 14},15 {cx},15 C{cx + 14},15 {cx + 22},16 {cx + 28},21 '
               f'C{cx + 18},19.5 {cx + 10},19.5 {cx},19.5 C{cx - 10},19.5 {cx - 18},19.5 {cx - 28},21 Z', '#000', 1.5))
    # the barrel, ink with a lit edge, from the stock to the muzzle
    o.append(f'<path d="M{cx + 10},22 L{mx + 2},{my + 2}" stroke="#000" stroke-width="3.5" stroke-linecap="butt"/>')
    o.append(f'<path d="M{cx + 8.5},21 L{mx + 1},{my + 3}" stroke="#fff" stroke-width="1"/>')
    o.append(f'<rect x="{mx}" y="{my}" width="4" height="3" fill="#000"/>')
    # the arms raised, elbows out: white sleeves in a firm outline, the hands hidden in front of him
    o += sleeve(f'M{cx - 34},47 L{cx - 48},32 L{cx - 15},28', '#fff', 10)
    o += sleeve(f'M{cx + 34},47 L{cx + 50},32 L{cx + 22},29', LIGHT, 10)
    o.append(P(f'M{cx + 18},26 C{cx + 18},23 {cx + 22},22 {cx + 24},24 C{cx + 25},27 {cx + 23},29 {cx + 20},29 Z', '#fff', 1.2))
    return o


def foreground():
    rnd = random.Random(5)
    o = []
    # the near bank: its edge a low rise, tall grass standing up from it against the field
    edge = [(-2, 17)]
    x = -2
    while x < W:
        x += rnd.uniform(20, 40)
        edge.append((min(x, W + 2), 14 + rnd.uniform(0, 5)))
    d = f'M-2,{FG_H + 2} ' + ' '.join(f'L{f1(x)},{f1(y)}' for x, y in edge) + f' L{W + 2},{FG_H + 2} Z'
    o.append(P(d, '#fff', 2))
    blades = []
    x = -2
    while x < W + 2:
        y0 = 20
        for (x0, y0a), (x1, y1a) in zip(edge, edge[1:]):
            if x0 <= x <= x1:
                y0 = y0a + (y1a - y0a) * (x - x0) / (x1 - x0)
        # the blades grow in clumps, tall ones together with short stubble between them
        if rnd.random() < 0.22:
            n = rnd.randint(3, 5)
            lean0 = rnd.uniform(-3, 3)
            for i in range(n):
                h = rnd.uniform(9, 15) * (1 - abs(i - (n - 1) / 2) * 0.18)
                lean = lean0 + (i - (n - 1) / 2) * 1.6
                bx = x + i * 1.6
                blades.append(f'M{f1(bx)},{f1(y0 + 2)} Q{f1(bx + lean * 0.3)},{f1(y0 - h * 0.5)} {f1(bx + lean)},{f1(y0 - h)}')
            x += n * 1.6 + rnd.uniform(6, 12)
        else:
            h = rnd.uniform(3, 7)
            lean = rnd.uniform(-3, 3)
            blades.append(f'M{f1(x)},{f1(y0 + 2)} Q{f1(x + lean * 0.3)},{f1(y0 - h * 0.5)} {f1(x + lean)},{f1(y0 - h)}')
            x += rnd.uniform(3, 8)
    o += [line(b, 1) for b in blades]
    rows = []
    for _ in range(30):
        t = rnd.random()
        y = 34 + (FG_H - 34) * t
        x = rnd.uniform(0, W)
        if abs(x - MUZZLE[0]) < 62:
            continue
        s = 12 + 8 * t
        rows.append((y, tuft(x, y, s, rnd.choice((0, 0, 2)), rnd)))
    rows.sort()
    o += [r for _, r in rows]
    o += hunter()
    return o


# MARK: Bushes, trees and rocks

def ragged(cx, base, rx, ry, lobes, seed):
    """A dome from (cx - rx, base) to (cx + rx, base) whose top edge is a run of leaf clumps."""
    rnd = random.Random(seed)
    pts = [(cx - rx, base)]
    for i in range(lobes + 1):
        a = math.pi * (1 - i / lobes)
        r = 1.0 - rnd.uniform(0.0, 0.12)
        pts.append((cx + rx * r * math.cos(a), base - ry * r * math.sin(a)))
    d = f'M{pts[0][0]:.1f},{pts[0][1]:.1f}'
    for (x0, y0), (x1, y1) in zip(pts[1:], pts[2:]):
        # each clump bulges outward from the dome's middle
        mx, my = (x0 + x1) / 2, (y0 + y1) / 2
        ox, oy = mx - cx, my - base
        n = math.hypot(ox, oy) or 1.0
        bulge = 2.2 + rnd.uniform(0, 1.4)
        d += f' Q{mx + ox / n * bulge:.1f},{my + oy / n * bulge:.1f} {x1:.1f},{y1:.1f}'
    d += f' L{cx + rx:.1f},{base} Z'
    return d


def bush(w, h, lobes, seed, snow):
    """A bush lit from the upper left: white, the shade in 50% only along its lower right; under snow the
    same bush with the leaves a tone darker under a white cap."""
    cx, base, rx, ry = w / 2, h - 3, w / 2 - 3, h - 6
    outline = ragged(cx, base, rx, ry, lobes, seed)
    lit = LIGHT if snow else '#fff'
    o = [f'<clipPath id="r{seed}"><path d="{outline}"/></clipPath>',
         f'<path d="{outline}" fill="{MID}"/>',
         f'<g clip-path="url(#r{seed})"><ellipse cx="{f1(cx - rx * 0.3)}" cy="{f1(base - ry * 0.6)}" rx="{f1(rx * 0.95)}" '
         f'ry="{f1(ry * 0.8)}" fill="{lit}"/></g>']
    o.append(f'<path d="{outline}" fill="none" stroke="#000" stroke-width="1.5" stroke-linejoin="round"/>')
    if snow:
        o.append(f'<path d="{snow_cap(cx, base - ry * 0.6, rx, lobes, seed)}" fill="#fff" stroke="#000" '
                 f'stroke-width="1" clip-path="url(#r{seed})"/>')
        o.append(f'<path d="{outline}" fill="none" stroke="#000" stroke-width="1.5" stroke-linejoin="round"/>')
    o += ground(cx, h - 2, rx - 6, seed, snow)
    return o


def snow_cap(cx, y, rx, lobes, seed):
    """Snow lying on a bush's top: filled up to its outline (the clip), its lower edge a run of lumps that
    hang onto the leaves below, so the bush keeps its leafy sides instead of a cake's straight band."""
    rnd = random.Random(seed + 9)
    n = max(3, lobes // 2)
    x0, x1 = cx - rx - 2, cx + rx + 2
    d = f'M{f1(x0)},0 L{f1(x0)},{f1(y + 1)}'
    for i in range(n):
        a, b = x0 + (x1 - x0) * i / n, x0 + (x1 - x0) * (i + 1) / n
        end = y - rnd.uniform(1.0, 2.5) if i < n - 1 else y + 1
        d += f' Q{f1((a + b) / 2)},{f1(y + 6 + rnd.uniform(0, 2))} {f1(b)},{f1(end)}'
    return d + f' L{f1(x1)},0 Z'


def ground(cx, y, half, seed, snow=False):
    """The ground a piece stands on, its lowest ink: a short shadow line and a tuft at each side."""
    rnd = random.Random(seed + 5)
    o = [f'<path d="M{f1(cx - half)},{y} H{f1(cx + half)}" stroke="#000" stroke-width="2"/>']
    if not snow:
        for side in (-1, 1):
            x = cx + side * (half + rnd.uniform(1, 3))
            o.append(tuft(x, y, rnd.uniform(4, 6), rnd.choice((0, 3)), rnd))
    return o


def lobed_crown(lobes, shade_from, fill, shade):
    """A crown of overlapping round lobes: one ink edge round them all (a run of bulges), the lobes right of
    shade_from in the darker tone, and the lower edge of each inner lobe drawn where it overlaps the next."""
    o = [f'<circle cx="{f1(x)}" cy="{f1(y)}" r="{f1(r)}" fill="#000"/>' for (x, y, r) in lobes]
    for (x, y, r) in lobes:
        col = shade if x > shade_from else fill
        o.append(f'<circle cx="{f1(x)}" cy="{f1(y)}" r="{f1(r - 1.5)}" fill="{col}"/>')
    for (x, y, r) in lobes[::2]:
        a0, a1 = math.radians(20), math.radians(150)
        o.append(f'<path d="M{f1(x + r * 0.8 * math.cos(a0))},{f1(y + r * 0.8 * math.sin(a0))} '
                 f'A{f1(r * 0.8)},{f1(r * 0.8)} 0 0 1 {f1(x + r * 0.8 * math.cos(a1))},{f1(y + r * 0.8 * math.sin(a1))}" '
                 'fill="none" stroke="#000" stroke-width="1"/>')
    return o


def leaf_marks(rnd, lobes, n, light_side):
    o = []
    for _ in range(n):
        x, y, r = rnd.choice(lobes)
        px, py = x + rnd.uniform(-r * 0.5, r * 0.4), y + rnd.uniform(-r * 0.4, r * 0.4)
        col = '#fff' if px < light_side else '#000'
        o.append(f'<path d="M{f1(px)},{f1(py)} q2,-2.5 4,0" fill="none" stroke="{col}" stroke-width="1"/>')
    return o


def trunk(x, base, top, w_root, w_top, lean=0):
    """A trunk that widens at the root, with its shaded right side."""
    l0, r0 = x - w_root / 2, x + w_root / 2
    l1, r1 = x + lean - w_top / 2, x + lean + w_top / 2
    d = (f'M{f1(l0 - 3)},{base} C{f1(l0)},{f1(base - 3)} {f1(l1)},{f1(base - (base - top) * 0.4)} {f1(l1)},{top} '
         f'L{f1(r1)},{top} C{f1(r1)},{f1(base - (base - top) * 0.4)} {f1(r0)},{f1(base - 3)} {f1(r0 + 3)},{base} Z')
    return [P(d, MID, 1.5),
            f'<path d="M{f1(x + lean * 0.5 + 1)},{top} L{f1(r1)},{top} L{f1(r0)},{f1(base - 2)} L{f1(x + 2)},{f1(base - 2)} Z" fill="{DARK}"/>',
            P(d, 'none', 1.5)]


def clump_outline(cx, cy, rx, ry, lobes, seed):
    """A leaf clump: an ellipse whose edge is a run of bulges, each a small clump of leaves."""
    rnd = random.Random(seed)
    a0 = rnd.uniform(0, math.pi * 2 / lobes)
    pts = []
    for i in range(lobes):
        a = a0 + math.pi * 2 * i / lobes
        r = 1.0 - rnd.uniform(0.0, 0.1)
        pts.append((cx + rx * r * math.cos(a), cy + ry * r * math.sin(a)))
    d = f'M{f1(pts[0][0])},{f1(pts[0][1])}'
    for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
        mx, my = (x0 + x1) / 2, (y0 + y1) / 2
        ox, oy = (mx - cx) / rx, (my - cy) / ry
        n = math.hypot(ox, oy) or 1.0
        bulge = 1.4 + 0.16 * min(rx, ry) + rnd.uniform(0, 1.4)
        d += f' Q{f1(mx + ox / n * bulge)},{f1(my + oy / n * bulge)} {f1(x1)},{f1(y1)}'
    return d + ' Z'


def clump(key, cx, cy, rx, ry, lobes, seed, lit, shade, marks=0):
    """One clump lit from the upper left: lit, with the shade only in a crescent along its lower right
    edge, a firm outline, and a few inner lobes' edges."""
    d = clump_outline(cx, cy, rx, ry, lobes, seed)
    dx, dy = rx * 0.42, ry * 0.32
    o = [f'<clipPath id="{key}"><path d="{d}"/></clipPath>',
         f'<path d="{d}" fill="{shade}"/>',
         f'<g clip-path="url(#{key})"><path d="{d}" transform="translate({f1(-dx)},{f1(-dy)})" fill="{lit}"/></g>',
         f'<path d="{d}" fill="none" stroke="#000" stroke-width="1.5" stroke-linejoin="round"/>']
    rnd = random.Random(seed + 3)
    for i in range(marks):
        # the edge of a lobe inside the clump, where it bulges out over the shade
        a = math.radians(-20 + 50 * i + rnd.uniform(-8, 8))
        px, py = cx + rx * 0.55 * math.cos(a), cy + ry * 0.55 * math.sin(a)
        o.append(f'<path d="M{f1(px - 3)},{f1(py - 3)} q4,0 4,5" fill="none" stroke="#000" stroke-width="1"/>')
    return o


def limb(d, w):
    """A branch in its bark: the trunk's tone inside an ink edge."""
    return [f'<path d="{d}" fill="none" stroke="#000" stroke-width="{w + 2}" stroke-linecap="round" stroke-linejoin="round"/>',
            f'<path d="{d}" fill="none" stroke="{MID}" stroke-width="{w}" stroke-linecap="round" stroke-linejoin="round"/>']


def cottonwoods():
    """Frame 7: a broad cottonwood whose trunk forks into limbs under three clumps, and a tall narrow elm
    behind it at the right, its crown one ragged column."""
    w, h = 92, 104
    base = h - 3
    o = []
    # the elm behind: a slim trunk with a limb to each side under an upright crown
    o += trunk(73, base, 66, 7, 4, 1)
    o += limb('M74,72 L82,62', 2) + limb('M73,70 L65,62', 2)
    o += clump('e1', 72, 54, 12, 10, 9, 52, '#fff', MID, 1)
    o += clump('e2', 75, 32, 13, 21, 13, 53, '#fff', MID, 2)
    # the cottonwood: a trunk flaring at the root, forking into three limbs
    o += trunk(30, base, 62, 12, 7, 0)
    o += limb('M28,64 C24,58 20,55 15,52', 4) + limb('M32,63 C37,57 42,53 48,50', 4)
    o += limb('M30,63 C31,56 31,48 32,40', 3.5)
    o += limb('M17,54 L10,58', 1.5) + limb('M46,51 L54,55', 1.5)
    o += clump('c1', 48, 40, 15, 12, 11, 61, '#fff', MID, 1)
    o += clump('c2', 16, 42, 15, 12, 11, 62, '#fff', MID, 1)
    o += clump('c3', 32, 22, 21, 16, 14, 63, '#fff', MID, 2)
    o += ground(50, base, 30, 8)
    return w, h, o


def bare_trees():
    """Frame 15: a dead tree and a smaller one, bare branches forking outward, for snow and the dry months."""
    w, h = 80, 100
    base = h - 3
    o = []

    def limbs(paths, wid):
        return [f'<path d="{d}" fill="none" stroke="#000" stroke-width="{wid}" stroke-linecap="round" stroke-linejoin="round"/>'
                for d in paths]

    # the small one behind, at the right
    o += trunk(60, base, base - 34, 7, 4)
    o += limbs(['M60,64 L52,50 L46,44', 'M60,62 L66,48 L72,40', 'M60,58 L60,44'], 2.5)
    o += limbs(['M52,50 L50,40', 'M66,48 L64,38', 'M60,44 L56,36', 'M60,44 L64,34', 'M72,40 L76,36'], 1.5)
    # the big one: a trunk forking into three limbs, each forking again toward its tips
    o += trunk(28, base, base - 50, 12, 7)
    o += limbs(['M27,48 L16,34 L8,26', 'M29,48 L34,30 L36,12', 'M30,54 L42,44 L48,36'], 3.5)
    o += limbs(['M16,34 L14,22', 'M8,26 L3,22', 'M8,26 L6,16', 'M34,30 L26,18', 'M26,18 L22,8',
                'M36,12 L32,4', 'M36,12 L40,5', 'M42,44 L44,30', 'M48,36 L54,30'], 2)
    o += ground(43, base, 24, 15)
    return w, h, o


def pines(snow):
    """Frame 9: a tall spruce, boughs in tiers, the shaded side darker."""
    w, h = 40, 104
    base = h - 3
    o = []

    def tree(cx, top, bottom, half, tiers, fill, shade):
        out = [P(f'M{cx - 2},{base + 1} L{cx - 2},{bottom - 8} L{cx + 2},{bottom - 8} L{cx + 2},{base + 1} Z', DARK, 1.2)]
        for i in range(tiers):
            t0 = top + (bottom - top) * i / tiers * 0.85
            t1 = top + (bottom - top) * (i + 1) / tiers
            hw = half * (0.35 + 0.65 * (i + 1) / tiers)
            d = (f'M{cx},{f1(t0)} L{f1(cx + hw)},{f1(t1)} L{f1(cx + hw * 0.5)},{f1(t1 - 2)} L{f1(cx + hw * 0.2)},{f1(t1)} '
                 f'L{f1(cx - hw * 0.2)},{f1(t1)} L{f1(cx - hw * 0.5)},{f1(t1 - 2)} L{f1(cx - hw)},{f1(t1)} Z')
            out.append(P(d, fill, 1.5))
            out.append(f'<path d="M{cx},{f1(t0 + 2)} L{f1(cx + hw - 2)},{f1(t1 - 1)} L{f1(cx + hw * 0.2)},{f1(t1 - 1)} Z" fill="{shade}"/>')
            if snow:
                out.append(P(f'M{f1(cx - hw + 1)},{f1(t1 - 0.5)} Q{cx},{f1(t1 - 5)} {f1(cx + hw - 1)},{f1(t1 - 0.5)} '
                             f'L{f1(cx + hw * 0.5)},{f1(t1 - 2)} L{cx},{f1(t1 - 1)} L{f1(cx - hw * 0.5)},{f1(t1 - 2)} Z', '#fff', 1))
            out.append(P(d, 'none', 1.5))
        # the trunk's sides again below the lowest boughs, where their fill covered them
        out.append(line(f'M{cx - 2},{base} V{bottom - 1} M{cx + 2},{base} V{bottom - 1}', 1.2))
        return out

    o += tree(20, 4, base - 4, 18, 6, LIGHT if snow else '#fff', MID)
    o += ground(20, base, 8, 21, True)  # no tufts: under the low boughs they would close pockets
    return w, h, o


def rock(d, lit, shade, cracks):
    """One rock: its outline d, the lit left part and the shaded right part, cracks in ink."""
    return [f'<path d="{d}" fill="{lit}"/>', f'<path d="{shade}" fill="{DARK}"/>',
            f'<path d="{cracks}" fill="none" stroke="#000" stroke-width="1"/>',
            f'<path d="{d}" fill="none" stroke="#000" stroke-width="2" stroke-linejoin="miter"/>']


def boulder(snow):
    """Frame 10: one big boulder, split, with a smaller stone at its foot; under snow the stone a tone
    darker below a white cap, or the snow would not show on it."""
    lit = LIGHT if snow else '#fff'
    o = rock('M3,33 L5,20 L14,9 L30,5 L44,10 L52,22 L53,33 Z', lit,
             'M36,7 L44,10 L52,22 L53,33 L40,33 L42,20 Z', 'M22,10 L26,20 L24,28 M36,16 L40,22')
    o += rock('M44,34 L46,28 L52,26 L58,28 L60,34 Z', lit, 'M54,26 L58,28 L60,34 L55,34 Z', '')
    if snow:
        o.append(P('M7,19 L14,10 L30,6 L44,11 L48,17 L42,16 L36,17 L30,15 L22,18 L16,17 L12,22 Z', '#fff', 1))
    o += ground(32, 34, 26, 31, snow)
    return 64, 38, o


def pile(snow):
    lit = LIGHT if snow else '#fff'
    o = []
    # the far rock on top, then the two big ones at the foot, the small one in front
    o += rock('M24,22 L28,10 L38,6 L48,10 L52,20 L46,26 L30,26 Z', lit,
              'M40,7 L48,10 L52,20 L46,26 L42,26 L44,16 Z', 'M34,12 L36,18')
    o += rock('M3,44 L5,30 L14,21 L28,22 L34,30 L34,44 Z', lit,
              'M24,22 L28,22 L34,30 L34,44 L26,44 L28,32 Z', 'M12,30 L16,36 M20,26 L22,30')
    o += rock('M32,44 L33,30 L42,22 L58,22 L68,32 L69,44 Z', lit,
              'M54,22 L58,22 L68,32 L69,44 L58,44 L60,32 Z', 'M44,30 L48,36 L46,40')
    o += rock('M24,44 L26,37 L33,34 L40,36 L42,44 Z', lit, 'M36,34 L40,36 L42,44 L37,44 Z', '')
    if snow:
        o.append(P('M27,12 L38,7 L48,11 L46,15 L41,13 L36,15 L31,14 L29,16 Z', '#fff', 1))
        o.append(P('M6,29 L14,22 L26,23 L24,27 L19,26 L14,28 L10,27 L8,31 Z', '#fff', 1))
        o.append(P('M42,23 L56,23 L64,29 L60,30 L55,28 L50,30 L45,28 L40,27 Z', '#fff', 1))
    o += ground(36, 45, 30, 41, snow)
    return o


svg('backdrop-plains.svg', W, H, plains(), 'The prairie: far swells, a creek line of trees, grass in tufts')
svg('backdrop-mountains.svg', W, H, mountains(), 'A mountain spot: snowy peaks, foothills with pines, stony grass')
svg('foreground.svg', W, FG_H, foreground(), 'The hunter from behind, rifle up, in the near grass')
w, h, body = cottonwoods()
svg('tree.svg', w, h, body, 'A cottonwood with a smaller tree behind it', TREE_SCALE)
w, h, body = bare_trees()
svg('tree-bare.svg', w, h, body, 'Two bare trees', TREE_SCALE)
for snow in (False, True):
    tag = '-snow' if snow else ''
    w, h, body = pines(snow)
    svg(f'pine{tag}.svg', w, h, body, 'A spruce', TREE_SCALE)
    w, h, body = boulder(snow)
    svg(f'rock{tag}.svg', w, h, body, 'A split boulder')
    svg(f'bush-1{tag}.svg', 52, 31, bush(52, 31, 11, 41, snow), 'A bush')
    svg(f'bush-2{tag}.svg', 40, 27, bush(40, 27, 9, 77, snow), 'A small bush')
    svg(f'boulder{tag}.svg', 72, 47, pile(snow), 'A pile of rocks')
