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


def lobed(cx, cy, rx, ry, lobes, rnd, bump=0.35, rough=0.15):
    """An outline of leafy lobes round an ellipse."""
    ps = []
    for i in range(lobes):
        a = 2 * math.pi * i / lobes + rnd.uniform(-0.15, 0.15)
        k = 1 - rnd.uniform(0, rough)
        ps.append((cx + rx * k * math.cos(a), cy + ry * k * math.sin(a)))
    d = f'M{f1(ps[0][0])},{f1(ps[0][1])}'
    for (x0, y0), (x1, y1) in zip(ps, ps[1:] + ps[:1]):
        mx, my = (x0 + x1) / 2, (y0 + y1) / 2
        ox, oy = mx - cx, my - cy
        n = math.hypot(ox, oy) or 1
        b = bump * math.hypot(x1 - x0, y1 - y0)
        d += f' Q{f1(mx + ox / n * b)},{f1(my + oy / n * b)} {f1(x1)},{f1(y1)}'
    return d + ' Z'


def broadleaf(p, cx, base, s, rnd, fill='#fff', shade='#808080', lw=1.5, masses=None, fork=True):
    """A broad tree: a trunk that widens at the root and forks, a crown of overlapping leafy masses under one
    outline, the side away from the light shaded."""
    th = 13 * s
    tw = max(1.2, 1.6 * s)
    top = base - th - 3 * s
    ms = [(cx + dx * s, top + dy * s, r * s) for (dx, dy, r) in (masses or [(-8, -2, 7), (8, -3, 7.5), (0, -9, 9), (-5, -15, 6), (6, -15, 6)])]
    ds = [lobed(x, y, r * 1.1, r * 0.95, max(5, int(r * 0.9)), rnd, bump=0.4, rough=0.2) for x, y, r in ms]
    p.add(f'<path class="p d" style="stroke-width:{f1(lw)}" d="M{f1(cx-tw)},{f1(top)} L{f1(cx-tw*0.9)},{f1(base-3*s)} Q{f1(cx-tw*1.1)},{f1(base)} {f1(cx-tw*2.6)},{f1(base)} L{f1(cx+tw*2.6)},{f1(base)} Q{f1(cx+tw*1.1)},{f1(base)} {f1(cx+tw*0.9)},{f1(base-3*s)} L{f1(cx+tw)},{f1(top)} Z"/>')
    if fork:
        p.add(f'<path class="o" fill="none" style="stroke-width:{f1(max(1, lw*0.8))}" d="M{f1(cx)},{f1(top+5*s)} L{f1(cx-6*s)},{f1(top-1*s)} M{f1(cx)},{f1(top+4*s)} L{f1(cx+7*s)},{f1(top-2*s)}"/>')
    cid = p.uid('crown')
    p.add(f'<clipPath id="{cid}">' + ''.join(f'<path d="{d}"/>' for d in ds) + '</clipPath>')
    p.add('<g>' + ''.join(f'<path d="{d}" fill="none" stroke="#000" stroke-width="{f1(lw*2)}" stroke-linejoin="round"/>' for d in ds) + '</g>')
    p.add('<g>' + ''.join(f'<path d="{d}" fill="{fill}"/>' for d in ds) + '</g>')
    lo = min(y - r for x, y, r in ms); hi = max(y + r for x, y, r in ms)
    le = min(x - r for x, y, r in ms); ri = max(x + r for x, y, r in ms)
    w = ri - le
    p.add(f'<g clip-path="url(#{cid})"><ellipse cx="{f1(ri)}" cy="{f1(hi)}" rx="{f1(w*0.62)}" ry="{f1((hi-lo)*0.75)}" fill="{shade}"/></g>')
    # a few leafy lobes drawn inside the lit side
    arcs = []
    for x, y, r in ms:
        if x <= cx + 2 * s and r > 3:
            arcs.append(f'M{f1(x-r*0.5)},{f1(y+r*0.55)} q{f1(r*0.4)},{f1(r*0.3)} {f1(r*0.9)},{f1(-r*0.1)}')
    p.add(f'<path class="t" clip-path="url(#{cid})" d="{" ".join(arcs)}"/>')


def willow(p, cx, base, w, h, rnd, lw=1.5, shade='#808080', fill='#fff'):
    """A willow: a trunk under a lumpy dome of boughs whose strands hang lowest at the sides, so the hem arches
    up over the trunk."""
    top = base - h
    low = base - 3
    mid = base - h * 0.42
    n = max(3, int(w / 5))
    def hem(x):
        t = abs(x - cx) / w
        return mid + (low - mid) * t ** 1.5
    d = f'M{f1(cx-w)},{f1(low)} C{f1(cx-w*1.05)},{f1(top+h*0.55)} {f1(cx-w*0.95)},{f1(top+h*0.3)} {f1(cx-w*0.75)},{f1(top+h*0.18)}'
    xs = [cx - w * 0.75 + i * (w * 1.5) / n for i in range(n + 1)]
    for x0, x1 in zip(xs, xs[1:]):
        m = (x0 + x1) / 2
        yy = top + (abs(m - cx) / w) ** 2 * h * 0.2
        d += f' Q{f1(m)},{f1(yy - 3 - rnd.uniform(0, 2))} {f1(x1)},{f1(top + (abs(x1 - cx) / w) ** 2 * h * 0.2 + 1)}'
    d += f' C{f1(cx+w*0.95)},{f1(top+h*0.3)} {f1(cx+w*1.05)},{f1(top+h*0.55)} {f1(cx+w)},{f1(low)}'
    x = cx + w
    k = 0
    while x > cx - w:
        k += 1
        d += f' L{f1(x)},{f1(hem(x) - (rnd.uniform(-1, 0) if k % 2 else rnd.uniform(2, 5)))}'
        x -= rnd.uniform(2, 3.5)
    d += ' Z'
    k = min(1.0, w / 16)
    p.add(f'<path class="p d" style="stroke-width:{f1(lw)}" d="M{f1(cx-3.5*k)},{f1(base)} Q{f1(cx-1.5*k)},{f1(base-3*k)} {f1(cx-1.5*k)},{f1(mid-6*k)} L{f1(cx+1.5*k)},{f1(mid-6*k)} Q{f1(cx+1.5*k)},{f1(base-3*k)} {f1(cx+4*k)},{f1(base)} Z"/>')
    cid = p.uid('wil')
    p.add(f'<clipPath id="{cid}"><path d="{d}"/></clipPath>')
    p.add(f'<path d="{d}" fill="{fill}"/>')
    p.add(f'<g clip-path="url(#{cid})"><ellipse cx="{f1(cx+w*1.0)}" cy="{f1(base-h*0.3)}" rx="{f1(w*0.95)}" ry="{f1(h*0.95)}" fill="{shade}"/></g>')
    st = []
    for i in range(int(w * 2 / 3.2)):
        sx = cx - w * 0.9 + i * 3.2 + rnd.uniform(-0.8, 0.8)
        sy = top + h * 0.1 + (abs(sx - cx) / w) ** 2 * h * 0.25
        e = hem(sx)
        bend = -1.5 if sx < cx else 1.5
        st.append(f'M{f1(sx)},{f1(sy)} q{f1(bend)},{f1((e-sy)*0.5)} {f1(bend*1.2)},{f1((e - sy) * rnd.uniform(0.75, 1.0))}')
    p.add(f'<path class="t" clip-path="url(#{cid})" d="{" ".join(st)}"/>')
    p.add(f'<path d="{d}" fill="none" stroke="#000" stroke-width="{f1(lw)}" stroke-linejoin="round"/>')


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
p = Pic(comment='A river on the trail: the near bank where the trail comes down to the water, the ford across the\n     shallows among stones, the wide water running off round a bend, the far shore with its cottonwoods')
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
for x, b, s in [(6, 64, 0.8), (22, 62, 1.0), (40, 63, 0.7), (56, 62, 0.9), (70, 64, 0.6), (146, 62, 0.7), (160, 63, 0.9), (236, 62, 0.6), (250, 63, 0.8)]:
    broadleaf(p, x, b, s, rnd, fill='#bfbfbf', shade='#808080', lw=1.2, fork=False, masses=[(-6, -1, 6), (6, -2, 6.5), (0, -8, 7.5)])
# the water, wide and near on the left, narrower where it runs off to the right
water = 'M-2,69 C60,68 120,68 170,67 C200,67 230,66 264,66 L264,100 C232,104 206,108 180,110 C140,114 70,120 -2,126 Z'
p.add(f'<path d="{water}" fill="#bfbfbf"/>')
water_ripples(p, water, 70, 126, rnd, color='#fff', short=3, long=22, gap=(10, 24), step=3.5)
water_ripples(p, water, 72, 126, rnd, color='#000', short=2, long=8, gap=(18, 34), step=4)
# the ford: a bar of gravel across the current, widening toward us, the water breaking over its stones
ford = 'M102,68 L122,68 C134,84 150,100 166,112 C152,114 138,115 124,117 C116,100 108,84 102,68 Z'
p.add(f'<path d="{ford}" fill="#fff"/>')
for _ in range(34):
    t = rnd.random()
    y = 69 + t * 46
    x0 = 102 + (124 - 102) * t; x1 = 122 + (166 - 122) * t
    x = rnd.uniform(x0 + 1, x1 - 1)
    r = 0.8 + t * 1.8
    p.add(f'<ellipse cx="{f1(x)}" cy="{f1(y)}" rx="{f1(r*1.5)}" ry="{f1(r)}" fill="#808080" stroke="#000" stroke-width="1"/>')
br = []
for _ in range(18):
    t = rnd.random()
    y = round(70 + t * 44)
    x = (122 + (166 - 122) * t) + rnd.uniform(1, 4)
    br.append(f'M{f1(x)},{y}.5 h{f1(2 + t * 5)}')
p.add(f'<path class="c" d="{" ".join(br)}" stroke="#000" stroke-width="1" fill="none"/>')
p.add('<path class="p" fill="none" d="M-2,69 C60,68 120,68 170,67 C200,67 230,66 264,66"/>')
near = 'M-2,126 C70,120 140,114 180,110 C206,108 232,104 264,100 L264,157 L-2,157 Z'
p.add(f'<path class="o w" d="{near}"/>')
p.add('<path d="M4,129 C70,123 140,117 180,113 C206,111 232,107 258,103" stroke="#808080" stroke-width="2" fill="none"/>')
# the trail: down the near bank into the ford, out of it on the far side and up between the trees
p.add('<path class="t c" stroke-dasharray="5 3" d="M150,157 C146,140 140,128 134,118 M174,157 C166,140 160,126 152,116"/>')
p.add('<path class="t c" stroke-dasharray="4 3" d="M104,67 C100,64 92,62 82,60 M118,67 C114,64 108,62 100,60"/>')
# a marker post by the ford, a big cottonwood near, reeds along the edge
p.add('<path class="o" fill="none" d="M182,128 V110"/><path class="p w" d="M176,110 h12 v4 h-12 Z"/>')
willow(p, 236, 146, 20, 44, rnd)
for x in [20, 24, 27, 64, 68, 200, 204, 209]:
    yb = 126 - x * (26 / 264) + 3 if x < 180 else 110 - (x - 180) * 0.12 + 3
    hh = rnd.randint(7, 12)
    p.add(f'<path class="t c" d="M{x+0.5},{f1(yb)} v-{hh}"/>')
    if x in (24, 68, 204):
        p.add(f'<rect x="{x-0.5}" y="{f1(yb-hh-4)}" width="2" height="5" fill="#000"/>')
g = []
for cx, cy in [(14, 146), (50, 138), (92, 148), (112, 136), (196, 130), (206, 150), (186, 142)]:
    s = 0.8 + (cy - 110) / 40 * 0.5
    for k in range(rnd.randint(1, 2)):
        g.append(tuft(cx + k * 8 * s, cy + rnd.uniform(-1, 2), s, kind=rnd.choice([0, 1, 3]), rnd=rnd))
p.add(''.join(g))
for x, y, r in [(40, 136, 3.5), (100, 130, 3), (200, 122, 3), (126, 148, 2.5)]:
    p.add(f'<path class="p l" d="M{x-r},{y+r*0.6} C{x-r},{y-r*0.6} {x-r*0.3},{y-r} {x+r*0.3},{y-r} C{x+r},{y-r*0.8} {x+r*1.1},{y} {x+r},{y+r*0.6} Z"/>')
p.frame()
p.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'landmark-13.svg'))
