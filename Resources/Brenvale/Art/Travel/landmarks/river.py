# Draws landmark-13.svg, the picture every river shows: run it after a change and look at the result.
import math
import os
import random

STYLE = '''<style>
.o { stroke: #000; stroke-width: 2; stroke-linejoin: round; stroke-linecap: round; }
.p { stroke: #000; stroke-width: 1.5; stroke-linejoin: round; stroke-linecap: round; }
.t { stroke: #000; stroke-width: 1; stroke-linejoin: round; stroke-linecap: round; fill: none; }
.c { shape-rendering: crispEdges; }
.w { fill: #fff; } .l { fill: #bfbfbf; } .m { fill: #808080; } .d { fill: #404040; } .k { fill: #000; }
</style>'''


class Pic:
    def __init__(self, w=262, h=155, comment=''):
        self.w, self.h = w, h
        self.out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}" shape-rendering="crispEdges">']
        if comment: self.out.append(f'<!-- {comment} -->')
        self.out.append(STYLE)
        self.n = 0
    def add(self, s): self.out.append(s)
    def uid(self, p='c'):
        self.n += 1; return f'{p}{self.n}'
    def frame(self):
        self.add(f'<rect x="1" y="1" width="{self.w-2}" height="{self.h-2}" fill="none" stroke="#000" stroke-width="2"/>')
    def text(self):
        return '\n'.join(self.out + ['</svg>']) + '\n'
    def save(self, path): open(path, 'w').write(self.text())


def f1(v): return f'{v:.1f}'.rstrip('0').rstrip('.')


CLOUDS = {
    # a heaped cumulus, flat below
    'heap': 'M0,14 C-7,14 -7,6 0,6 C0,0 8,-3 13,1 C15,-6 27,-7 30,0 C34,-3 41,0 40,6 C46,6 47,14 40,14 Z',
    # a long low bank
    'long': 'M0,8 C-5,8 -5,3 1,3 C3,-1 10,-1 12,2 C15,-2 24,-2 26,1 C29,-1 36,-1 38,2 C42,0 50,1 50,5 C55,5 55,8 50,8 Z',
    # a small round puff
    'puff': 'M0,8 C-4,8 -4,3 1,3 C1,-2 9,-3 11,1 C14,0 17,3 15,6 C17,7 16,8 14,8 Z',
    # a tall towering one
    'tower': 'M0,18 C-6,18 -6,11 0,11 C-2,5 4,1 9,4 C9,-3 19,-5 22,1 C26,-2 32,2 30,8 C36,8 38,18 30,18 Z',
}


def cloud(p, kind, x, y, s=1.0, cls='p w'):
    p.add(f'<path class="{cls}" transform="translate({f1(x)},{f1(y)}) scale({s})" d="{CLOUDS[kind]}" style="stroke-width:{f1(1.5/s)}"/>')


def birds(p, x, y, s=1.0):
    p.add(f'<path class="t" d="M{x},{y} q{2*s},{-2*s} {3*s},0 q{1*s},{-2*s} {3*s},0"/>')


TUFTS = [
    'M0,0 l1,-5 M3,0 l0,-7 M6,0 l-1,-4',
    'M0,0 l2,-4 M3,0 l1,-6',
    'M0,0 l-1,-4 M2,0 l1,-6 M4,0 l2,-5 M6,0 l1,-3',
    'M0,0 l2,-6 M2,0 l0,-4',
]


def tuft(x, y, s=1.0, kind=None, rnd=random):
    x, y = round(x) + 0.5, round(y)
    k = TUFTS[rnd.randrange(len(TUFTS)) if kind is None else kind]
    sw = f1(1 / s)
    return f'<path class="t" transform="translate({f1(x)},{f1(y)}) scale({f1(s)})" style="stroke-width:{sw}" d="{k}"/>'


def tree(p, cx, base, h, rnd, lit='#fff', shade='#808080'):
    """A broadleaf like the hunting field's cottonwoods: a trunk flaring at the root, forking into limbs, a
    crown of overlapping round lobes under one ink edge, the lobes away from the light in the darker tone."""
    lw = 1.0 if h < 30 else 1.5
    R = h * 0.36
    ccx, ccy = cx, base - h + R
    lobes = []
    for (ax, ay, rr) in ((-0.8, 0.22, 0.42), (0.82, 0.18, 0.44), (-0.35, -0.3, 0.52), (0.35, -0.38, 0.5),
                         (0.0, -0.68, 0.42), (0.0, -0.1, 0.5), (-0.85, -0.05, 0.36), (0.88, -0.02, 0.36)):
        lobes.append((ccx + ax * R * 1.3 + rnd.uniform(-0.6, 0.6), ccy + ay * R + rnd.uniform(-0.6, 0.6),
                      R * rr * rnd.uniform(0.9, 1.1)))
    top = ccy + R * 0.35
    wr, wt = max(3, h * 0.13), max(1.6, h * 0.06)
    l0, r0, l1, r1 = cx - wr / 2, cx + wr / 2, cx - wt / 2, cx + wt / 2
    fl = max(1.5, h * 0.05)
    d = (f'M{f1(l0 - fl)},{f1(base)} C{f1(l0)},{f1(base - fl)} {f1(l1)},{f1(base - (base - top) * 0.4)} {f1(l1)},{f1(top)} '
         f'L{f1(r1)},{f1(top)} C{f1(r1)},{f1(base - (base - top) * 0.4)} {f1(r0)},{f1(base - fl)} {f1(r0 + fl)},{f1(base)} Z')
    p.add(f'<path d="{d}" fill="#808080"/>')
    p.add(f'<path d="M{f1(cx)},{f1(top)} L{f1(r1)},{f1(top)} L{f1(r0)},{f1(base - 1)} L{f1(cx + 0.5)},{f1(base - 1)} Z" fill="#404040"/>')
    p.add(f'<path d="{d}" fill="none" stroke="#000" stroke-width="{lw}" stroke-linejoin="round"/>')
    # limbs forking up into the crown, seen between the lower lobes
    ly = top + (base - top) * 0.08
    p.add(f'<path d="M{f1(cx)},{f1(ly)} L{f1(ccx - R * 0.6)},{f1(ccy + R * 0.15)} M{f1(cx)},{f1(ly)} L{f1(ccx + R * 0.55)},{f1(ccy + R * 0.05)} '
          f'M{f1(cx)},{f1(ly)} L{f1(ccx + R * 0.05)},{f1(ccy - R * 0.2)}" fill="none" stroke="#000" stroke-width="{f1(max(1, wt * 0.7))}" stroke-linecap="round"/>')
    p.add(''.join(f'<circle cx="{f1(x)}" cy="{f1(y)}" r="{f1(r)}" fill="#000"/>' for (x, y, r) in lobes))
    p.add(''.join(f'<circle cx="{f1(x)}" cy="{f1(y)}" r="{f1(r - lw)}" fill="{shade if x > ccx + R * 0.15 else lit}"/>' for (x, y, r) in lobes))
    if h >= 24:
        arcs = []
        for (x, y, r) in lobes[::2]:
            a0, a1, rr = math.radians(25), math.radians(145), r * 0.75
            arcs.append(f'M{f1(x + rr * math.cos(a0))},{f1(y + rr * math.sin(a0))} A{f1(rr)},{f1(rr)} 0 0 1 '
                        f'{f1(x + rr * math.cos(a1))},{f1(y + rr * math.sin(a1))}')
        p.add(f'<path d="{" ".join(arcs)}" fill="none" stroke="#000" stroke-width="1"/>')


def water_ripples(p, clip_d, y0, y1, rnd, color='#fff', x0=0, x1=262, short=4, long=14, gap=(8, 20), step=4, width=1):
    cid = p.uid('wat')
    p.add(f'<clipPath id="{cid}"><path d="{clip_d}"/></clipPath>')
    rs = []
    y = y0
    while y < y1:
        f = (y - y0) / max(1, (y1 - y0))
        x = x0 + rnd.uniform(-10, 10)
        while x < x1:
            ln = rnd.uniform(short, short + (long - short) * (0.3 + 0.7 * f))
            rs.append(f'M{f1(x)},{f1(y+0.5)} h{f1(ln)}')
            x += ln + rnd.uniform(*gap) * (0.6 + 0.6 * f)
        y += step * (0.6 + 0.8 * f)
    p.add(f'<path class="c" clip-path="url(#{cid})" d="{" ".join(rs)}" stroke="{color}" stroke-width="{width}" fill="none"/>')


rnd = random.Random(13)
p = Pic(comment='A river on the trail: the road\'s wheel ruts run down the near bank into the ford, across the\n     shallows of broken ripples and stones and up the cut far bank; the wide water runs off round a bend')
p.add('<rect width="262" height="155" fill="#fff"/>')
cloud(p, 'heap', 20, 16, 0.8)
cloud(p, 'long', 150, 24, 0.8)
cloud(p, 'puff', 226, 12, 0.7)
birds(p, 110, 16)
# far hills, and a bluff on the far side
p.add('<path class="t l" d="M-2,52 C24,44 50,40 80,44 C104,47 120,38 148,38 C176,38 196,46 222,44 C240,43 252,46 264,46 L264,62 L-2,62 Z"/>')
p.add('<path class="p m" d="M164,62 L172,48 L190,46 L198,50 L216,49 L224,56 L234,62 Z"/><path d="M198,50 L216,49 L224,56 L234,62 L208,62 Z" fill="#404040"/><path class="p" fill="none" d="M164,62 L172,48 L190,46 L198,50 L216,49 L224,56 L234,62"/>')
far = 'M-2,60 C40,58 100,62 160,60 C200,58 236,61 264,59 L264,66 C230,66 200,67 170,67 C120,68 60,68 -2,69 Z'
p.add(f'<path class="p w" d="{far}"/>')
FAR_TREES = [(6, 64, 0.8), (22, 62, 1.0), (40, 63, 0.7), (56, 62, 0.9), (70, 64, 0.6), (146, 62, 0.7), (160, 63, 0.9), (236, 62, 0.6), (250, 63, 0.8)]
for x, b, s in FAR_TREES:
    tree(p, x, b, 24 * s, rnd)
# the far bank: a cut bank of bare earth between the far ground and the water, broken where the road comes down
top = 'C60,75 120,75 170,74 C200,74 230,72 264,72'
p.add('<path d="M-2,69 C60,68 120,68 170,67 C200,67 230,66 264,66 L264,72 C230,72 200,74 170,74 C120,75 60,75 -2,76 Z" fill="#808080"/>')
p.add('<path d="M-2,74 C60,73 120,73 170,72 C200,72 230,70 264,70 L264,72 C230,72 200,74 170,74 C120,75 60,75 -2,76 Z" fill="#404040"/>')
p.add('<path class="t" d="M-2,71.5 C30,71 60,71.5 90,70.5 M136,70.5 C170,69.5 200,70 230,68.5 C245,68 255,68.5 264,68"/>')
p.add('<path d="M100,67 L126,67 L132,75 L104,75.5 Z" fill="#fff"/>')
p.add('<path class="p" fill="none" d="M-2,69 C60,68 80,68 100,67.5 M126,67.5 C160,67 200,67 230,66 C240,66 250,66 264,66"/>')
# the water, wide and near on the left, narrower where it runs off to the right: white, ripples short and
# close under the far bank and longer and wider apart toward us
water = 'M-2,74 ' + top + ' L264,100 C232,104 206,108 180,110 C140,114 70,120 -2,126 Z'
ford = 'M102,75 L132,74 C140,86 152,100 160,113 C150,114 140,115 126,117 C118,102 110,88 102,73 Z'
p.add(f'<path d="{water}" fill="#fff"/>')
cid = p.uid('wat')
p.add(f'<clipPath id="{cid}"><path clip-rule="evenodd" d="{water} {ford}"/></clipPath>')
rs = []
y = 77.0
while y < 126:
    f = (y - 77) / 48
    x = rnd.uniform(-12, 4)
    while x < 264:
        ln = rnd.uniform(2 + 6 * f, 4 + 16 * f)
        if y < 84 and any(abs(x + ln / 2 - tx) < 9 * ts for tx, tb, ts in FAR_TREES):
            x += ln + 4
            continue
        rs.append(f'M{round(x)},{round(y)+0.5} h{round(ln)}')
        x += ln + rnd.uniform(5 + 10 * f, 10 + 24 * f)
    y += 2 + 3.5 * f
p.add(f'<path class="c" clip-path="url(#{cid})" d="{" ".join(rs)}" stroke="#000" stroke-width="1" fill="none"/>')
# reflections: the far trees in broken strokes under the bank
rs = []
for x, b, s in FAR_TREES:
    w = 15 * s
    for k in range(2 + round(s * 3)):
        yy = 77 + 2 * k
        ww = w * (1 - 0.15 * k)
        xx = x - ww / 2 + rnd.uniform(-1, 1)
        cut = rnd.uniform(0.3, 0.7) * ww
        rs.append(f'M{round(xx)},{yy + 0.5} h{round(cut - 1)} M{round(xx + cut + 1)},{yy + 0.5} h{round(ww - cut - 1)}')
    rs.append(f'M{round(x) + 0.5},77 v{round(3 * s)}')
p.add(f'<path class="c" clip-path="url(#{cid})" d="{" ".join(rs)}" stroke="#000" stroke-width="1" fill="none"/>')
# the ford: shallow water over gravel where the road crosses, its ripples short riffles, stones showing
fid = p.uid('ford')
p.add(f'<clipPath id="{fid}"><path d="{ford}"/></clipPath>')
rs = []
y = 78.0
while y < 118:
    f = (y - 78) / 40
    x = 96 + rnd.uniform(0, 4)
    while x < 166:
        ln = rnd.choice((1, 2, 2, 3)) + round(2 * f)
        rs.append(f'M{round(x)},{round(y)+0.5} h{ln}')
        x += ln + rnd.uniform(3, 6) + 4 * f
    y += 2.5 + 2.5 * f
p.add(f'<path class="c" clip-path="url(#{fid})" d="{" ".join(rs)}" stroke="#000" stroke-width="1" fill="none"/>')
for sx, sy, r in [(108, 82, 1.2), (124, 80, 1.0), (130, 92, 1.6), (118, 96, 1.5), (150, 104, 2.0), (134, 108, 2.2), (156, 112, 1.8)]:
    # each stone parts the current: a wake runs off downstream to the right
    p.add(f'<path class="t" d="M{f1(sx + r)},{f1(sy - r - 0.5)} l{f1(3 + 2 * r)},-1 M{f1(sx + r)},{f1(sy + r + 0.5)} l{f1(4 + 3 * r)},1"/>'
          f'<ellipse cx="{sx}" cy="{sy}" rx="{f1(r * 1.6)}" ry="{f1(r)}" fill="#808080" stroke="#000" stroke-width="1"/>')
p.add('<path class="p" fill="none" d="M-2,74 ' + top + '"/>')
near = 'M-2,126 C70,120 140,114 180,110 C206,108 232,104 264,100 L264,157 L-2,157 Z'
p.add(f'<path class="o w" d="{near}"/>')
p.add('<path d="M4,129 C70,123 140,117 180,113 C206,111 232,107 258,103" stroke="#808080" stroke-width="2" fill="none"/>')
# the road: its wheel ruts run down the near bank into the ford and climb out again on the far side
p.add('<path d="M142,157 C140,140 134,128 128,118 L150,116 C156,128 164,140 172,157 Z" fill="#fff"/>')
p.add('<path class="p" fill="none" d="M142,157 C140,140 134,128 128,118 M172,157 C164,140 156,128 150,116"/>')
p.add('<path class="t" d="M150,157 C148,142 142,130 135,118 M164,157 C158,142 152,130 144,117"/>')
p.add('<path class="t c" d="M134,115 L132,111 M131,108 L130,106 M144,114 L142,110 M141,107 L140,105 M113,77 L114,80 M115,83 L116,85 M121,77 L122,80 M123,83 L124,85"/>')
p.add('<path class="t" d="M104,75 C100,66 94,63 86,60 M130,74 C122,66 114,63 106,60 M112,75 C108,66 101,63 93,60 M121,74.5 C116,66 109,63 100,60"/>')
# a marker post by the ford, two trees on the near bank, reeds along the edge
p.add('<path class="o" fill="none" d="M184,128 V110"/><path class="p w" d="M178,110 h12 v4 h-12 Z"/>')
tree(p, 214, 141, 26, rnd, lit='#bfbfbf')
tree(p, 237, 148, 44, rnd)
for x in [20, 24, 27, 64, 68, 200, 204, 209]:
    yb = 126 - x * (26 / 264) + 3 if x < 180 else 110 - (x - 180) * 0.12 + 3
    hh = rnd.randint(7, 12)
    p.add(f'<path class="t c" d="M{x+0.5},{f1(yb)} v-{hh}"/>')
    if x in (24, 68, 204):
        p.add(f'<rect x="{x-0.5}" y="{f1(yb-hh-4)}" width="2" height="5" fill="#000"/>')
g = []
for cx, cy in [(14, 146), (56, 140), (96, 148), (196, 136), (200, 152)]:
    s = 0.8 + (cy - 110) / 40 * 0.5
    for k in range(rnd.randint(1, 2)):
        g.append(tuft(cx + k * 8 * s, cy + rnd.uniform(-1, 2), s, kind=rnd.choice([0, 1, 3]), rnd=rnd))
p.add(''.join(g))
p.frame()
p.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'landmark-13.svg'))
