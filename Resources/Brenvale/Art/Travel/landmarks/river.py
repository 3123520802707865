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


rnd = random.Random(13)
p = Pic(comment='A river on the trail: the road comes along the near bank, where a wagon and its team wait at the\n     water, and turns into the ford, pale shallows across the grey water, and up the cut far bank')
p.add('<rect width="262" height="155" fill="#fff"/>')
cloud(p, 'heap', 20, 16, 0.8)
cloud(p, 'long', 150, 24, 0.8)
cloud(p, 'puff', 226, 12, 0.7)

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
# the water, wide and near on the left, narrower where it runs off to the right: light grey, with ripples
# of a white crest over a dark trough, short and close under the far bank and longer and wider apart near
water = 'M-2,74 ' + top + ' L264,100 C232,104 206,108 180,110 C140,114 70,120 -2,126 Z'
# the ford: the shallows where the road crosses, paler than the deep water
ford = 'M100,75 L134,74 C142,86 154,100 164,112 C152,113 140,114 124,116 C116,102 108,88 100,75 Z'
p.add(f'<path d="{water}" fill="#bfbfbf"/>')
p.add('<path d="M-2,74 ' + top + ' L264,75 C230,75 200,77 170,77 C120,78 60,78 -2,79 Z" fill="#808080"/>')
cid = p.uid('wat')
p.add(f'<clipPath id="{cid}"><path clip-rule="evenodd" d="{water} {ford}"/></clipPath>')
crest, trough = [], []
y = 81.0
while y < 124:
    f = (y - 81) / 43
    x = rnd.uniform(-16, 0)
    while x < 264:
        ln = round(rnd.uniform(4 + 6 * f, 7 + 14 * f))
        crest.append(f'M{round(x)},{round(y)+0.5} h{ln}')
        trough.append(f'M{round(x) + 1},{round(y)+1.5} h{ln}')
        x += ln + rnd.uniform(8 + 10 * f, 14 + 22 * f)
    y += 3 + 3 * f
p.add(f'<path class="c" clip-path="url(#{cid})" d="{" ".join(crest)}" stroke="#fff" stroke-width="1" fill="none"/>')
p.add(f'<path class="c" clip-path="url(#{cid})" d="{" ".join(trough)}" stroke="#000" stroke-width="1" fill="none"/>')
# the shallows: white water over the gravel, broken by a few short riffles running with the current
p.add(f'<path d="{ford}" fill="#fff"/>')
fid = p.uid('ford')
p.add(f'<clipPath id="{fid}"><path d="{ford}"/></clipPath>')
rs = []
y = 80.0
while y < 114:
    f = (y - 80) / 34
    x = 96 + rnd.uniform(0, 8)
    while x < 168:
        ln = round(3 + 4 * f + rnd.uniform(0, 2))
        rs.append(f'M{round(x)},{round(y)+0.5} h{ln}')
        x += ln + rnd.uniform(8, 12) + 6 * f
    y += 5 + 3 * f
p.add(f'<path class="c" clip-path="url(#{fid})" d="{" ".join(rs)}" stroke="#000" stroke-width="1" fill="none"/>')
p.add('<path class="p" fill="none" d="M-2,74 ' + top + '"/>')
near = 'M-2,126 C70,120 140,114 180,110 C206,108 232,104 264,100 L264,157 L-2,157 Z'
p.add(f'<path class="o w" d="{near}"/>')
# the road comes along the near bank from the right and turns down into the ford; the ruts climb the far
# bank and run off across the far ground
p.add('<path class="p" fill="none" d="M264,120 C226,120 190,118 162,114 M264,152 C210,152 160,144 124,117"/>')
p.add('<path class="t c" d="M116,80 L117,83 M118,86 L119,88 M124,79 L125,82 M126,85 L127,87"/>')
p.add('<path class="t" d="M104,75 C100,66 94,63 86,60 M130,74 C122,66 114,63 106,60 M112,75 C108,66 101,63 93,60 M121,74.5 C116,66 109,63 100,60"/>')


def ox(p, x, y, fill):
    """An ox facing left, its front hoof at (x, y): a hump over the shoulders, a deep chest, short legs,
    the head carried low with its horns up."""
    p.add(f'<g transform="translate({x},{y})">'
          '<path d="M8,0 V-8 H10 V0 Z M12,0 V-8 H14 V0 Z M27,0 V-8 H29 V0 Z M31,0 V-8 H33 V0 Z" fill="#000"/>'
          f'<path d="M8.5,-7.5 C5.5,-9.5 5.5,-15.5 8.5,-17.5 C11.5,-20.5 15.5,-21.5 19.5,-20.5 L30.5,-19.5 '
          f'C35.5,-19.5 36.5,-14.5 35.5,-9.5 C34.5,-7.5 31.5,-7.5 29.5,-7.5 Z" fill="{fill}" stroke="#000" stroke-width="1"/>'
          f'<path d="M9.5,-17.5 L3.5,-16.5 L0.5,-12.5 L1.5,-8.5 L5.5,-8.5 L9.5,-11.5 Z" fill="{fill}" stroke="#000" stroke-width="1"/>'
          '<path class="t" d="M5.5,-16.5 L3.5,-20.5 M36,-17 C38,-13 38,-10 37,-5"/>'
          '</g>')


def wagon(p, x, y):
    """A schooner facing left, the ground under its middle at (x, y): a flat bed, a white cover on hoops
    flared at both ends, spoked wheels, the bigger behind, its tongue run out to the team."""
    p.add(f'<g transform="translate({x},{y})">'
          '<path class="t" d="M-21.5,-13.5 L-34,-9.5"/>'
          '<path d="M-21.5,-13.5 V-19.5 H22.5 V-13.5 Z" fill="#808080" stroke="#000" stroke-width="1"/>'
          '<path d="M-18.5,-19.5 C-23.5,-32.5 -18.5,-40.5 -10.5,-40.5 H12.5 C20.5,-40.5 25.5,-32.5 20.5,-19.5 Z" fill="#fff" stroke="#000" stroke-width="1.5"/>'
          '<path class="t" d="M-9.5,-40 V-20 M1.5,-40 V-20 M12.5,-40 V-20"/>'
          '<circle cx="13" cy="-8" r="8" fill="#fff" stroke="#000" stroke-width="2"/>'
          '<path class="t" d="M5,-8.5 H21 M12.5,-16 V0 M7.5,-13.5 L18.5,-2.5 M18.5,-13.5 L7.5,-2.5"/>'
          '<circle cx="-14" cy="-6" r="6" fill="#fff" stroke="#000" stroke-width="2"/>'
          '<path class="t" d="M-20,-6.5 H-8 M-14.5,-12 V0 M-18.5,-10.5 L-10.5,-2.5 M-10.5,-10.5 L-18.5,-2.5"/>'
          '</g>')


def man(p, x, y):
    """A man walking beside his team: hat, head, coat, legs astride, a goad in his hand."""
    p.add(f'<g transform="translate({x},{y})">'
          '<path d="M-3,0 L-1,-6 H1 L-1,0 Z M1,0 L1,-6 H3 L3,0 Z" fill="#000"/>'
          '<path d="M-3.5,-5.5 V-11.5 H3.5 V-5.5 Z" fill="#808080" stroke="#000" stroke-width="1"/>'
          '<rect x="-1.5" y="-15.5" width="3" height="4" fill="#fff" stroke="#000" stroke-width="1"/>'
          '<path d="M-4,-16 H4 V-15 H-4 Z M-2,-18 H2 V-16 H-2 Z" fill="#000"/>'
          '<path class="t" d="M-4,-10 L-11,-18"/>'
          '</g>')


# a wagon and its yoke of oxen drawn up on the near bank at the water's edge, waiting to cross
ox(p, 160, 137, '#808080')
ox(p, 154, 140, '#fff')
p.add('<path d="M162,120 L168,117" stroke="#000" stroke-width="2"/>')
wagon(p, 224, 146)
man(p, 146, 151)
# trees on the near bank to the left, reeds along its edge
tree(p, 24, 152, 44, rnd)
tree(p, 58, 146, 26, rnd, lit='#bfbfbf')
for x0 in (80, 96, 112):
    yb = 126 - (x0 + 2) * (26 / 264) + 2
    for k, (dx, hh, lean) in enumerate(((0, 6, -1), (2, 9, 0), (4, 7, 1), (6, 5, 1))):
        p.add(f'<path class="t c" d="M{x0 + dx + 0.5},{round(yb)} l{lean},-{hh}"/>')
g = []
for cx, cy in [(88, 148), (110, 138), (120, 152), (246, 150), (196, 152)]:
    s = 0.8 + (cy - 110) / 40 * 0.5
    for k in range(rnd.randint(1, 2)):
        g.append(tuft(cx + k * 8 * s, cy + rnd.uniform(-1, 2), s, kind=rnd.choice([0, 1, 3]), rnd=rnd))
p.add(''.join(g))
p.frame()
p.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'landmark-13.svg'))
