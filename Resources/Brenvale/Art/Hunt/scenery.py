#!/usr/bin/env python3
# Writes the hunting field's bushes and rock pile beside itself (bush-1, bush-2, boulder and their snowy
# versions): bushes whose edge is a ragged run of leaf clumps, lit from the left, and a pile of rocks, each
# rock lit on its left and shaded on its right. The sizes stay those the field places by.
import math, os, random
OUT = os.path.dirname(os.path.abspath(__file__))


def svg(name, w, h, body):
    with open(os.path.join(OUT, name), 'w') as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n')
        f.write('\n'.join(body) + '\n</svg>\n')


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
    cx, base, rx, ry = w / 2, h - 2, w / 2 - 3, h - 5
    outline = ragged(cx, base, rx, ry, lobes, seed)
    o = [f'<path d="{outline}" fill="#808080"/>']
    # the shaded right half, darker
    o.append(f'<clipPath id="r{seed}"><rect x="{cx + rx * 0.15:.1f}" y="0" width="{w}" height="{h}"/></clipPath>')
    o.append(f'<path d="{outline}" fill="#404040" clip-path="url(#r{seed})"/>')
    # leaf clumps inside: short arcs, lit ones white on the left
    rnd = random.Random(seed + 1)
    for _ in range(lobes):
        x = rnd.uniform(cx - rx * 0.7, cx + rx * 0.6)
        y = rnd.uniform(base - ry * 0.7, base - 4)
        col = '#fff' if x < cx - rx * 0.1 else '#000'
        o.append(f'<path d="M{x:.1f},{y:.1f} q2.5,-3 5,0" fill="none" stroke="{col}" stroke-width="1"/>')
    o.append(f'<path d="{outline}" fill="none" stroke="#000" stroke-width="1.5" stroke-linejoin="round"/>')
    # twigs at the foot and the ground under it
    o.append(f'<path d="M{cx - rx * 0.4:.1f},{base} l-2,2 M{cx + rx * 0.3:.1f},{base} l2,2" stroke="#000" stroke-width="1"/>')
    o.append(f'<path d="M1,{h - 1}.5 H{w - 1}" stroke="#000" stroke-width="1" shape-rendering="crispEdges"/>')
    if snow:
        cap = ragged(cx, base - ry * 0.45, rx * 0.8, ry * 0.55, lobes - 2, seed)
        o.append(f'<clipPath id="s{seed}"><path d="{outline}"/></clipPath>')
        o.append(f'<path d="{cap}" fill="#fff" stroke="#000" stroke-width="1" clip-path="url(#s{seed})"/>')
        o.append(f'<path d="{outline}" fill="none" stroke="#000" stroke-width="1.5" stroke-linejoin="round"/>')
    return o


def rock(d, lit, shade, cracks):
    """One rock: its outline d, the lit left part and the shaded right part, cracks in ink."""
    return [f'<path d="{d}" fill="{lit}"/>', f'<path d="{shade}" fill="#808080"/>',
            f'<path d="{cracks}" fill="none" stroke="#000" stroke-width="1"/>',
            f'<path d="{d}" fill="none" stroke="#000" stroke-width="2" stroke-linejoin="round"/>']


def pile(snow):
    o = ['<path d="M1,44.5 H71" stroke="#000" stroke-width="1" shape-rendering="crispEdges"/>']
    # the far rock on top, then the two big ones at the foot, the small one in front
    o += rock('M24,22 L28,10 L38,6 L48,10 L52,20 L46,26 L30,26 Z', '#c0c0c0',
              'M40,7 L48,10 L52,20 L46,26 L42,26 L44,16 Z', 'M34,12 L36,18')
    o += rock('M3,44 L5,30 L14,21 L28,22 L34,30 L34,44 Z', '#fff',
              'M24,22 L28,22 L34,30 L34,44 L26,44 L28,32 Z', 'M12,30 L16,36 M20,26 L22,30')
    o += rock('M32,44 L33,30 L42,22 L58,22 L68,32 L69,44 Z', '#c0c0c0',
              'M54,22 L58,22 L68,32 L69,44 L58,44 L60,32 Z', 'M44,30 L48,36 L46,40')
    o += rock('M24,44 L26,37 L33,34 L40,36 L42,44 Z', '#fff', 'M36,34 L40,36 L42,44 L37,44 Z', '')
    if snow:
        o.append('<path d="M27,12 L38,7 L48,11 L44,13 L36,11 L30,14 Z" fill="#fff" stroke="#000" stroke-width="1"/>')
        o.append('<path d="M6,29 L14,22 L26,23 L22,25 L13,25 L8,31 Z" fill="#fff" stroke="#000" stroke-width="1"/>')
        o.append('<path d="M42,23 L56,23 L64,29 L56,26 L46,26 Z" fill="#fff" stroke="#000" stroke-width="1"/>')
    return o


for snow in (False, True):
    tag = '-snow' if snow else ''
    svg(f'bush-1{tag}.svg', 52, 30, bush(52, 30, 11, 41, snow))
    svg(f'bush-2{tag}.svg', 40, 26, bush(40, 26, 9, 77, snow))
    svg(f'boulder{tag}.svg', 72, 46, pile(snow))
