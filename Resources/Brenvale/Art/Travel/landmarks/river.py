# Draws landmark-13.svg, the picture every river shows: run it after a change and look at the result.
import os
import random
random.seed(13)
W, H = 262, 155
out = []
def add(s): out.append(s)
add('<svg xmlns="http://www.w3.org/2000/svg" width="262" height="155" viewBox="0 0 262 155">')
add('<!-- A river on the trail: cottonwoods and firs along the far shore, the wide water, the ferry rope from the near bank -->')
add('''<style>
.o { stroke: #000; stroke-width: 2; stroke-linejoin: round; stroke-linecap: round; }
.t { stroke: #000; stroke-width: 1; stroke-linejoin: round; stroke-linecap: round; fill: none; }
.w { fill: #fff; } .l { fill: #bfbfbf; } .m { fill: #808080; } .d { fill: #404040; } .k { fill: #000; }
</style>''')
add('<rect width="262" height="155" fill="#fff"/>')
add('<rect width="262" height="10" fill="#808080"/><rect y="10" width="262" height="14" fill="#bfbfbf"/>')
cloud = 'M0,12 C-6,12 -6,3 2,4 C3,-4 14,-5 17,1 C21,-5 32,-2 31,5 C38,5 38,12 32,12 Z'
add(f'<path class="o w" transform="translate(24,30)" d="{cloud}"/>')
add(f'<path class="o w" transform="translate(176,26) scale(1.1)" d="{cloud}"/>')
# Far hills behind the trees, light, one line.
add('<path class="o l" d="M-2,66 C20,52 40,48 62,54 C80,58 92,46 114,44 C136,42 150,54 170,52 C190,50 206,40 226,42 C244,44 254,52 264,50 L264,74 L-2,74 Z"/>')
# The far shore's trees: clumps of cottonwoods of a few sizes and firs among them, overlapping, with open
# shore between the clumps, so that at 1x they read as a wood and not as a row of one oval.
shore = 72
trees = []
x = -6
while x < W + 6:
    clump = random.randint(2, 5)
    for _ in range(clump):
        kind = 'fir' if random.random() < 0.4 else 'cotton'
        size = random.choice([0.6, 0.8, 1.0, 1.2, 1.5]) * (1.15 if kind == 'fir' else 1.0)
        trees.append((x, kind, size))
        x += int(random.uniform(8, 15) * size)
    x += int(random.uniform(14, 34))
# draw back row first (smaller, higher), then front row
def cotton(cx, base, s, fill='w'):
    """A cottonwood: a trunk forking under a tall crown whose edge is a run of leafy lobes, lit upper left."""
    import math
    rx, ry = 8 * s, 11 * s
    cy = base - 9 * s - ry
    lobes = 9
    pts = []
    for i in range(lobes):
        a = 2 * math.pi * i / lobes + 0.3
        k = 1.0 - 0.18 * ((i * 7) % 3) / 2
        pts.append((cx + rx * k * math.cos(a), cy + ry * k * math.sin(a)))
    d = f'M{pts[0][0]:.1f},{pts[0][1]:.1f}'
    for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
        mx, my = (x0 + x1) / 2, (y0 + y1) / 2
        ox, oy = mx - cx, my - cy
        n = math.hypot(ox, oy) or 1.0
        d += f' Q{mx + ox / n * 3 * s:.1f},{my + oy / n * 3 * s:.1f} {x1:.1f},{y1:.1f}'
    d += ' Z'
    # the trunk and its fork, under the crown
    add(f'<path class="o" d="M{cx:.1f},{base:.1f} V{cy + ry * 0.6:.1f} M{cx:.1f},{cy + ry * 0.9:.1f} l{-3 * s:.1f},{-4 * s:.1f} M{cx:.1f},{cy + ry * 0.8:.1f} l{3 * s:.1f},{-5 * s:.1f}" fill="none"/>')
    add(f'<path class="o {fill}" d="{d}"/>')
    if fill == 'w':
        # the side away from the light
        add(f'<clipPath id="c{cx:.0f}"><path d="{d}"/></clipPath>')
        add(f'<ellipse cx="{cx + rx * 0.9:.1f}" cy="{cy + ry * 0.5:.1f}" rx="{rx:.1f}" ry="{ry:.1f}" fill="#808080" clip-path="url(#c{cx:.0f})"/>')
        add(f'<path class="o" d="{d}" fill="none"/>')
def fir(cx, base, s):
    h = 26 * s; w = 7 * s
    pts = [(cx, base - h)]
    for k, f in enumerate([0.35, 0.62, 0.9]):
        ww = w * (0.5 + 0.5 * f)
        y = base - h + h * f
        pts.append((cx + ww, y))
        pts.append((cx + ww * 0.45, y - 1.5 * s))
    right = pts[1:]
    left = [(2 * cx - px, py) for px, py in right][::-1]
    poly = [pts[0]] + right + [(cx + w * 0.2, base - 2)] + [(cx - w * 0.2, base - 2)] + left
    # drop the inner-notch points after the last step on each side
    add('<path class="o d" d="M' + ' L'.join(f'{px:.1f},{py:.1f}' for px, py in poly) + ' Z"/>')
    add(f'<path class="t" d="M{cx:.1f},{base:.1f} v-3"/>')
back = [(x + 8, k, s * 0.7) for x, k, s in trees[::2]]
for x, k, s in back:
    if k == 'fir': fir(x, shore - 4, s)
    else: cotton(x, shore - 4, s, 'l')
for x, k, s in trees:
    (fir if k == 'fir' else cotton)(x, shore + random.choice([0, 1, 2]), s)
# The far bank: a light strip the trees stand on.
add('<path class="o l" d="M-2,73 C40,71 90,75 140,72 C190,70 230,74 264,72 L264,80 C220,81 160,78 110,80 C60,82 30,79 -2,81 Z"/>')
# Water: the sky's light near the far bank, the current's grey nearer, ripples of a few lengths.
add('<rect y="80" width="262" height="48" fill="#808080"/>')
add('<path fill="#bfbfbf" d="M0,80 C40,82 80,79 130,81 C180,83 220,80 262,81 L262,92 C210,94 170,90 120,93 C70,95 30,91 0,93 Z"/>')
rip = []
for row, y in enumerate(range(86, 126, 5)):
    x = random.uniform(-10, 20)
    while x < W:
        ln = random.choice([6, 9, 12, 16, 22]) * (0.6 + 0.1 * row)
        col = '#fff' if y > 92 else '#808080'
        rip.append(f'<path d="M{x:.0f},{y + random.choice([0, 1]):.0f} h{ln:.0f}" stroke="{col}" stroke-width="1.2" fill="none"/>')
        x += ln + random.uniform(14, 34)
add(''.join(rip))
# Tree shadows on the water under the far bank.
for x, k, s in trees[1::3]:
    add(f'<path d="M{x-4:.0f},82 h{8*s:.0f} M{x-2:.0f},85 h{5*s:.0f}" stroke="#404040" stroke-width="1.2" fill="none"/>')
# A snag in the current with its wake.
add('<path class="o d" d="M84,112 L96,104 L99,106 L90,113 Z"/><path d="M98,110 c6,1 10,3 14,2 M97,114 c6,1 12,2 18,1" stroke="#fff" stroke-width="1.2" fill="none"/>')
# The near bank: paper white with a dark lip, grass tufts of a few shapes, reeds at the edge.
add('<path class="o w" d="M-2,128 C40,123 80,131 130,127 C170,124 210,130 264,125 L264,157 L-2,157 Z"/>')
add('<path d="M4,131 C40,127 80,134 130,130 C170,128 210,133 258,129" stroke="#808080" stroke-width="2" fill="none"/>')
tufts = ['l2,-5 l2,5 m0,0 l2,-4', 'l1,-4 l2,4 l2,-6 l1,6', 'l3,-4 m0,4 l1,-6 m0,6 l3,-4']
for i in range(12):
    tx = 8 + i * 15 + random.uniform(-3, 3); ty = 138 + (i * 7) % 14 + random.uniform(0, 2)
    add(f'<path class="t" d="M{tx:.0f},{ty:.0f} {random.choice(tufts)}"/>')
for rx in [8, 12, 15, 20, 150, 154, 159]:
    h = random.uniform(10, 16)
    add(f'<path class="t" d="M{rx},131 q{random.uniform(-2,2):.1f},{-h/2:.1f} {random.uniform(-1,2):.1f},{-h:.1f}"/>')
    if rx in (12, 154):
        add(f'<rect x="{rx-1}" y="{131-h-5:.0f}" width="3" height="6" rx="1.5" class="k"/>')
# The ferry's posts and its rope across to the far shore.
add('<path class="o" d="M204,142 V116 M220,142 V119" fill="none"/><path class="o w" d="M200,116 h8 M216,119 h8"/>')
add('<path d="M204,118 C160,104 110,92 52,80" stroke="#000" stroke-width="2" fill="none"/>')
add('<rect x="1" y="1" width="260" height="153" fill="none" stroke="#000" stroke-width="2"/>')
add('</svg>')
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'landmark-13.svg'), 'w').write('\n'.join(out) + '\n')
