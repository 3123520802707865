# Writes the crossing scene's SVG sources beside itself, and the goods' yoke of oxen into frame-1 of
# Art/Setup/vignettes.svg. The copy-mode frames carry the backdrop under them, so run this
# again after changing the backdrop here rather than editing the SVGs by hand.
import math, os, random
OUT = os.path.dirname(os.path.abspath(__file__))
random.seed(5310)

def ox(x, g, s=1.0, body='#fff', mirror=False, legs=True, sw=1.5):
    """An ox facing right, its feet on y = g, about 44 * s wide and 24 * s tall; x is its rump."""
    t = f'translate({x},{g}) scale({-s if mirror else s},{s})'
    o = [f'<g transform="{t}">']
    if legs:
        # each pair of legs far enough apart that the ground shows between them, not a sliver of white
        o.append('<path d="M4,-9 L4,-1 M11,-9 L11,-1 M26,-10 L26,-1 M33,-10 L33,-1" fill="none" stroke="#000" stroke-width="3" stroke-linecap="square"/>')
        o.append('<path d="M2,-1 h4 M9,-1 h4 M24,-1 h4 M31,-1 h4" stroke="#000" stroke-width="2"/>')
    # body: rump, straight back, high hump at the withers, deep chest with a dewlap
    o.append(f'<path d="M2,-18 C2,-21 5,-22 9,-22 L24,-22 C27,-22 28,-25 31,-25 C34,-25 35,-23 36,-21 L36,-11 C34,-8 31,-8 29,-10 L26,-11 C20,-10 12,-10 8,-11 C4,-11 2,-13 2,-18 Z" fill="{body}" stroke="#000" stroke-width="{sw}" stroke-linejoin="round"/>')
    o.append('<path d="M6,-11 C14,-10 22,-10 28,-11 L30,-12" fill="none" stroke="#808080" stroke-width="2"/>')
    # the head, carried low and forward, with horns curving up
    o.append(f'<path d="M35,-22 C38,-22 41,-21 42,-18 L45,-12 C45,-10 43,-9 41,-10 L37,-13 C36,-14 35,-17 35,-22 Z" fill="{body}" stroke="#000" stroke-width="{sw}" stroke-linejoin="round"/>')
    o.append('<path d="M43,-12 L45,-12 L45,-10 L42,-10 Z" fill="#000"/>')
    o.append('<path d="M38,-21 C37,-25 39,-27 42,-28 M40,-21 C42,-24 44,-25 46,-24" fill="none" stroke="#000" stroke-width="1.4" stroke-linecap="round"/>')
    o.append('<circle cx="40" cy="-17.5" r="0.9" fill="#000"/>')
    # tail with its tuft
    o.append('<path d="M2,-19 C0,-16 0,-12 1,-8" fill="none" stroke="#000" stroke-width="1.2"/><path d="M0,-9 L2,-9 L1,-6 Z" fill="#000"/>')
    o.append('</g>')
    return o

def team_ox(x, g, s=1.0, body='#fff', legs=True):
    """The crossing's ox, facing right, feet on y = g, x its rump: a light body in a firm outline, a high
    hump, four clear legs with the ground between them, horns curving up from a heavy head."""
    o = [f'<g transform="translate({x},{g}) scale({s})">']
    if legs:
        o.append('<path d="M5,-10 L4.5,-1 M11,-10 L11.5,-1 M27,-11 L26.5,-1 M33,-11 L33.5,-1" fill="none" stroke="#000" stroke-width="2.2" stroke-linecap="butt"/>')
        o.append('<path d="M3,-0.8 h3.5 M10,-0.8 h3.5 M25,-0.8 h3.5 M32,-0.8 h3.5" stroke="#000" stroke-width="1.6"/>')
    o.append(f'<path d="M2,-18 C2,-21 5,-22 9,-22 L24,-22 C27,-22 28,-26 31,-26 C34,-26 35,-23 36,-21 L36,-12 C34,-9 31,-9 29,-11 '
             f'L26,-11.5 C20,-10.5 12,-10.5 8,-11.5 C4,-11.5 2,-13 2,-18 Z" fill="{body}" stroke="#000" stroke-width="1.6" stroke-linejoin="round"/>')
    o.append(f'<path d="M35,-22 C38,-23 41,-22 42,-19 L45.5,-13 C46,-10.5 44,-9.5 42,-10.5 L37.5,-13.5 C36,-15 35,-18 35,-22 Z" fill="{body}" '
             f'stroke="#000" stroke-width="1.5" stroke-linejoin="round"/>')
    o.append('<path d="M43.5,-12.5 L45.5,-12.5 L45.5,-10.5 L43,-10.5 Z" fill="#000"/>')
    o.append('<path d="M37,-21.5 C35.5,-24.5 36,-27.5 38.5,-29.5 M41.5,-21 C44,-23.5 46,-24.5 48,-23.5" fill="none" stroke="#000" stroke-width="1.5" stroke-linecap="round"/>')
    o.append('<path d="M36,-20 l-3,-2" stroke="#000" stroke-width="1.2"/><circle cx="40" cy="-17.5" r="0.9" fill="#000"/>')
    o.append('<path d="M2,-19 C0,-16 0,-12 1,-8" fill="none" stroke="#000" stroke-width="1.2"/><path d="M0,-9 L2,-9 L1,-6 Z" fill="#000"/>')
    o.append('</g>')
    return o


def wheel(cx, cy, r):
    o = [f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#fff" stroke="#000" stroke-width="2"/>']
    d = []
    for k in range(4):
        a = math.pi*k/4
        d.append(f'M{cx - r*math.cos(a):.1f},{cy - r*math.sin(a):.1f} L{cx + r*math.cos(a):.1f},{cy + r*math.sin(a):.1f}')
    o.append(f'<path d="{" ".join(d)}" stroke="#000" stroke-width="1"/>')
    o.append(f'<circle cx="{cx}" cy="{cy}" r="{max(1.2, r/4):.1f}" fill="#000"/>')
    return o

def wagon(x, y, w, h, r, wheels=True, bed='#808080'):
    """A covered wagon: bed from (x, y) w wide, cover h tall above it, wheels of radius r under its ends."""
    o = []
    cx0, cx1 = x + 4, x + w - 4
    o.append(f'<path d="M{cx0},{y} C{cx0-3},{y-h*0.7} {cx0+w*0.1},{y-h} {x+w/2},{y-h} C{cx1-w*0.1},{y-h} {cx1+3},{y-h*0.7} {cx1},{y} Z" fill="#fff" stroke="#000" stroke-width="2"/>')
    # shade on the cover's lower right, away from the light
    o.append(f'<path d="M{x+w*0.72},{y-1} C{x+w*0.74},{y-h*0.6} {x+w*0.7},{y-h*0.85} {x+w*0.66},{y-h+1.5} C{cx1-w*0.04},{y-h*0.9} {cx1+1.5},{y-h*0.6} {cx1-1},{y-1} Z" fill="#c0c0c0"/>')
    # the cover's outline again over the shade, so the shade never breaks it (a break lets the mask through)
    o.append(f'<path d="M{cx0},{y} C{cx0-3},{y-h*0.7} {cx0+w*0.1},{y-h} {x+w/2},{y-h} C{cx1-w*0.1},{y-h} {cx1+3},{y-h*0.7} {cx1},{y} Z" fill="none" stroke="#000" stroke-width="2"/>')
    bows = []
    for f in (0.3, 0.5, 0.7):
        bx = x + w*f
        bows.append(f'M{bx:.1f},{y-1} C{bx:.1f},{y-h*0.6:.1f} {x+w/2 + (bx-x-w/2)*0.6:.1f},{y-h*0.95:.1f} {x+w/2 + (bx-x-w/2)*0.5:.1f},{y-h+1:.1f}')
    o.append(f'<path d="{" ".join(bows)}" fill="none" stroke="#000" stroke-width="1"/>')
    o.append(f'<rect x="{x}" y="{y}" width="{w}" height="{r*0.9:.0f}" fill="{bed}" stroke="#000" stroke-width="2"/>')
    if wheels:
        o += wheel(x + r + 2, y + r*0.9 + 1, r)
        o += wheel(x + w - r - 2, y + r*0.9 + 1, r)
    return o

def man(x, g, arm='down', s=1.0, pole=None):
    """A man in hat and coat, feet on y = g, 16 * s wide, about 28 * s tall; x is his left."""
    o = [f'<g transform="translate({x},{g}) scale({s})">']
    o.append('<path d="M5,-12 L4,-1 L7,-1 L8,-8 L9,-1 L12,-1 L11,-12 Z" fill="#404040" stroke="#000" stroke-width="1"/>')
    o.append('<path d="M4,-20 C4,-23 6,-24 8,-24 C10,-24 12,-23 12,-20 L12,-11 L4,-11 Z" fill="#fff" stroke="#000" stroke-width="1.3"/>')
    o.append('<path d="M10,-22 L12,-20 L12,-11 L10,-11 Z" fill="#808080"/>')
    o.append('<path d="M8,-24 L8,-11" stroke="#000" stroke-width="0.8"/>')
    o.append('<circle cx="8" cy="-26.5" r="2.6" fill="#fff" stroke="#000" stroke-width="1.2"/>')
    o.append('<path d="M4,-28.5 L12,-28.5 M6,-28.5 L6,-31 L10,-31 L10,-28.5" fill="#000" stroke="#000" stroke-width="1.4"/>')
    if arm == 'down':
        o.append('<path d="M5,-22 L2,-14 M11,-22 L14,-15" fill="none" stroke="#000" stroke-width="2" stroke-linecap="round"/>')
    elif arm == 'up':
        o.append('<path d="M5,-22 L2,-14 M11,-22 L14,-29" fill="none" stroke="#000" stroke-width="2" stroke-linecap="round"/>')
    elif arm == 'pole':
        o.append('<path d="M5,-22 L12,-17 M11,-22 L15,-20" fill="none" stroke="#000" stroke-width="2" stroke-linecap="round"/>')
    o.append('</g>')
    return o

def svg(name, w, h, title, body):
    open(f'{OUT}/{name}.svg', 'w').write(
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n  <!-- {title} -->\n'
        + '\n'.join('  ' + l for l in body) + '\n</svg>\n')

# ---- the backdrop: the river seen from its bank, coming round a bend toward us; copy-mode frames paint
#      the same picture behind them ----
def tree(cx, base, hgt, wid, tone):
    """A broad tree: a trunk widening at its root under a crown of overlapping lobes, its right side shaded."""
    o = [f'<path d="M{cx-2},{base} C{cx-1},{base-hgt*0.2} {cx-1},{base-hgt*0.35} {cx-0.8},{base-hgt*0.5} L{cx+0.8},{base-hgt*0.5} '
         f'C{cx+1},{base-hgt*0.35} {cx+1},{base-hgt*0.2} {cx+2},{base} Z" fill="#000"/>']
    r = wid / 2
    lobes = ((-0.45, 0.55, 0.5), (0.45, 0.58, 0.48), (0, 0.78, 0.55), (-0.2, 0.92, 0.38), (0.3, 0.86, 0.4))
    shapes = ' '.join(f'M{cx + dx*r - rr*r:.1f},{base - hgt*dy:.1f} a{rr*r:.1f},{rr*r*0.9:.1f} 0 1,0 {2*rr*r:.1f},0 '
                      f'a{rr*r:.1f},{rr*r*0.9:.1f} 0 1,0 {-2*rr*r:.1f},0' for dx, dy, rr in lobes)
    o.append(f'<path d="{shapes}" fill="#fff" stroke="#000" stroke-width="1.5"/>')
    o.append(f'<path d="{shapes}" fill="#fff"/>')
    o.append(f'<path d="M{cx + r*0.15:.1f},{base-hgt*0.98:.1f} C{cx + r*0.9:.1f},{base-hgt*0.95:.1f} {cx + r*1.05:.1f},{base-hgt*0.7:.1f} '
             f'{cx + r*0.85:.1f},{base-hgt*0.38:.1f} C{cx + r*0.4:.1f},{base-hgt*0.34:.1f} {cx + r*0.2:.1f},{base-hgt*0.5:.1f} '
             f'{cx + r*0.15:.1f},{base-hgt*0.98:.1f} Z" fill="{tone}"/>')
    return o


def fir(cx, base, hgt, tone='#808080'):
    """A fir: three tiers of boughs on a short trunk, the right half shaded."""
    w = hgt * 0.32
    pts = [(cx, base - hgt)]
    for f, k in ((0.4, 0.55), (0.72, 0.8), (1.0, 1.0)):
        pts += [(cx + w*k, base - hgt*0.12 - (hgt*0.88)*(1 - f)), (cx + w*k*0.45, base - hgt*0.12 - (hgt*0.88)*(1 - f) - 1)]
    pts = pts[:-1]
    left = [(2*cx - x, y) for x, y in reversed(pts[1:])]
    d = 'M' + ' L'.join(f'{x:.1f},{y:.1f}' for x, y in pts + left) + ' Z'
    shade = 'M' + ' L'.join(f'{x:.1f},{y:.1f}' for x, y in pts) + f' L{cx},{base - hgt*0.12:.1f} Z'
    return [f'<rect x="{cx-1}" y="{base - hgt*0.14:.1f}" width="2" height="{hgt*0.14:.1f}" fill="#000"/>',
            f'<path d="{d}" fill="#fff"/>', f'<path d="{shade}" fill="{tone}"/>',
            f'<path d="{d}" fill="none" stroke="#000" stroke-width="1.2" stroke-linejoin="round"/>']


def points(ps):
    return ' '.join(f'{x:.1f},{y:.1f}' for x, y in ps)


# The scene, 262 by 155 at h 64, v 9 of the window. We stand on the bank below the ford and look upstream:
# the river comes round a bend under the far hills (its far end at y 46) and widens toward us, the two banks
# running down the picture on either side; the wagon crosses it at the ford, left to right. Every place a
# sprite's feet take (y 96 to 118) is bank or water, and the banks are ink (a light stipple under the tufts)
# so that a foot always has ground under it.
W, H = 262, 155
HORIZON, FAR = 44, 46
WATERLINE = 103          # the surface at the ford, where the water in front of the wagon begins


def centre(y):
    # the river comes round the bend from the right and straightens as it nears
    t = (H - y) / (H - FAR)
    return 128 + 40 * t * t


def half(y):
    t = (y - FAR) / (H - FAR)
    return 9 + 150 * t ** 1.25


def wobble(y, k):
    # the shore's own small bays and points, the same every time it is drawn
    return 1.6 * math.sin(y * 0.37 + k) + 1.1 * math.sin(y * 0.13 + 2 * k)


def left_shore(y):
    return centre(y) - half(y) + wobble(y, 1) * (y - FAR) / (H - FAR)


def right_shore(y):
    return centre(y) + half(y) + wobble(y, 4) * (y - FAR) / (H - FAR)


def face(y):
    """The bank's face between its top and the water, wider as it comes near."""
    return 1.0 + 3.0 * (y - FAR) / (H - FAR)


ROWS = [FAR + i * 0.5 for i in range(int((H + 2 - FAR) * 2) + 1)]
LEFT = [(left_shore(y), y) for y in ROWS]
RIGHT = [(right_shore(y), y) for y in ROWS]
LEFT_TOP = [(x - face(y), y) for x, y in LEFT]
RIGHT_TOP = [(x + face(y), y) for x, y in RIGHT]
WATER_SHAPE = LEFT + list(reversed(RIGHT))

rnd = random.Random(5310)


def water_layer(extra=()):
    """The river: its grey between the banks, ripples short and close far off and longer near, and the
    wakes of two snags pointing downstream, toward us."""
    o = [f'<polygon points="{points(WATER_SHAPE)}" fill="#808080"/>']
    spread = random.Random(46)    # the same ripples every time the layer is drawn
    # ripples two pixels thick, close and short far off, long near, so the water reads light and moving
    d = []
    y = FAR + 2
    while y < H + 2:
        r = (y - FAR) / (H - FAR)
        l, rr = left_shore(y) + 3 + 4 * r, right_shore(y) - 3 - 4 * r
        length = round(3 + 12 * r)
        gap = 7 + 12 * r
        x = l + spread.random() * gap
        while x + length < rr:
            d.append(f'M{x:.0f} {int(y) + 1}h{length}')
            x += length + gap * (0.5 + 0.8 * spread.random())
        y += 3 + 4 * r + spread.random() * (1 + 2 * r)
    o.append(f'<path d="{" ".join(d)}" stroke="#fff" stroke-width="2" shape-rendering="crispEdges"/>')
    # snags whose wakes open downstream, toward us
    for sx, sy, s in ((150, 62, 0.6), (206, 130, 1.2)):
        o.append(f'<path d="M{sx - 4*s:.1f},{sy + 8*s:.1f} L{sx:.1f},{sy:.1f} L{sx + 4*s:.1f},{sy + 8*s:.1f} M{sx - 9*s:.1f},{sy + 18*s:.1f} '
                 f'L{sx - 5*s:.1f},{sy + 8*s:.1f} M{sx + 9*s:.1f},{sy + 18*s:.1f} L{sx + 5*s:.1f},{sy + 8*s:.1f}" fill="none" stroke="#fff" stroke-width="1.5"/>')
        o.append(f'<path d="M{sx - 4*s:.1f},{sy + 1:.1f} L{sx - 1:.1f},{sy - 3*s:.1f} L{sx + 5*s:.1f},{sy - 5*s:.1f} L{sx + 3*s:.1f},{sy + 1:.1f} Z" fill="#000"/>')
    return o + list(extra)


def banks():
    o = ['<defs><pattern id="ground" width="3" height="3" patternUnits="userSpaceOnUse">'
         '<rect width="1" height="1" fill="#000"/></pattern></defs>']
    lb = [(-2, HORIZON)] + LEFT_TOP + [(-2, H + 2)]
    rb = [(W + 2, HORIZON)] + RIGHT_TOP + [(W + 2, H + 2)]
    o.append(f'<clipPath id="land"><polygon points="{points(lb)}"/><polygon points="{points(rb)}"/></clipPath>')
    for shape in (lb, rb):
        o.append(f'<polygon points="{points(shape)}" fill="#fff"/>')
    # the ford's approach, trodden bare down each bank: every place a foot takes there has ground in ink
    o.append('<g clip-path="url(#land)">')
    o.append('<path d="M-2,96 C20,97 40,97 70,96 L70,119 C40,119 20,120 -2,121 Z M200,92 C224,93 244,91 264,89 L264,119 C244,118 224,118 200,119 Z" '
             'fill="url(#ground)" shape-rendering="crispEdges"/>')
    o.append('<path d="M-2,96 C20,97 40,97 70,96 M-2,121 C20,120 40,119 70,119 M200,92 C224,93 244,91 264,89 M200,119 C224,118 244,118 264,119" '
             'fill="none" stroke="#000" stroke-width="1"/>')
    # the wheels' ruts down to the water and up from it
    o.append('<path d="M-2,104 C20,105 36,106 70,107 M-2,114 C20,114 36,113 70,113 M200,107 C226,106 244,103 264,101 M200,114 C226,113 244,112 264,111" '
             'fill="none" stroke="#000" stroke-width="1.4"/>')
    o.append('</g>')
    # the banks' faces: the left one turned from the light, the right one lit
    o.append(f'<polygon points="{points(LEFT_TOP + list(reversed(LEFT)))}" fill="#404040"/>')
    o.append(f'<polygon points="{points(RIGHT_TOP + list(reversed(RIGHT)))}" fill="#fff"/>')
    o.append(f'<polyline points="{points(LEFT_TOP)}" fill="none" stroke="#000" stroke-width="1.5"/>')
    o.append(f'<polyline points="{points(RIGHT_TOP)}" fill="none" stroke="#000" stroke-width="1.5"/>')
    o.append(f'<polyline points="{points(RIGHT)}" fill="none" stroke="#000" stroke-width="1"/>')
    # grass in clumps of a few tufts of a few shapes, bare ground between, larger near, almost none far
    tufts = []
    for side in (-1, 1):
        placed = 0
        while placed < 9:
            y = HORIZON + 12 + (H - HORIZON - 14) * rnd.random() ** 0.6
            edge = left_shore(y) - face(y) - 6 if side < 0 else right_shore(y) + face(y) + 6
            lo, hi = (3, edge) if side < 0 else (edge, W - 3)
            if hi - lo < 8:
                continue
            cx = rnd.uniform(lo, hi)
            placed += 1
            s = 0.6 + 1.2 * (y - HORIZON) / (H - HORIZON)
            for _ in range(rnd.randint(3, 6)):
                x, ty = cx + rnd.uniform(-7, 7) * s, y + rnd.uniform(-2, 2) * s
                if not lo <= x <= hi:
                    continue
                k = rnd.choice((0, 1, 2))
                if k == 0:
                    tufts.append(f'M{x:.0f},{ty:.0f} l{-1.5*s:.1f},{-3*s:.1f} M{x+2*s:.0f},{ty:.0f} l0,{-4*s:.1f} M{x+4*s:.0f},{ty:.0f} l{1.5*s:.1f},{-3*s:.1f}')
                elif k == 1:
                    tufts.append(f'M{x:.0f},{ty:.0f} l{2*s:.1f},{-3.5*s:.1f} l{2*s:.1f},{3.5*s:.1f} M{x+3*s:.0f},{ty:.0f} l{1.5*s:.1f},{-2.5*s:.1f}')
                else:
                    tufts.append(f'M{x:.0f},{ty:.0f} l{1*s:.1f},{-3*s:.1f} M{x+2*s:.0f},{ty:.0f} l{2*s:.1f},{-2*s:.1f}')
    o.append(f'<path d="{" ".join(tufts)}" fill="none" stroke="#000" stroke-width="1"/>')
    return o


bd = ['<rect width="262" height="155" fill="#fff"/>',
      # clouds and the hills beyond the bend, the farther range lighter
      '<path d="M40 16 c3 -6 13 -7 17 -2 c5 -4 13 -1 12 5 z M180 10 c3 -5 11 -5 14 -1 c4 -3 10 0 9 4 z" fill="#fff" stroke="#000" stroke-width="1"/>',
      f'<path d="M60 {HORIZON} L84 28 L98 34 L120 22 L138 30 L150 26 L172 36 L196 24 L214 32 L236 {HORIZON} Z" fill="#c0c0c0" stroke="#000" stroke-width="1" stroke-linejoin="round"/>',
      f'<path d="M-2 {HORIZON} C20 36 44 32 70 38 C90 42 104 36 122 40 L128 {HORIZON} Z M262 {HORIZON - 8} C240 36 226 34 204 40 C190 43 180 42 172 {HORIZON} L262 {HORIZON} Z" fill="#fff" stroke="#000" stroke-width="1.2"/>']
# the far shore where the river comes round the bend: a wooded point across its end
bd += ['<path d="M140 47 C142 40 150 37 156 40 C160 35 170 35 174 39 C180 36 190 38 192 45 L192 47 Z" fill="#808080" stroke="#000" stroke-width="1"/>']
bd += banks()
# bushes along both shores, smaller toward the bend; the ford's approach and the far bank's landing are
# left open
for side in (-1, 1):
    y = FAR + 4
    k = 0
    while y < H - 4:
        r = (y - FAR) / (H - FAR)
        if not 90 <= y <= 124:
            w = 4 + 12 * r
            x = (left_shore(y) - face(y) - w * 0.55) if side < 0 else (right_shore(y) + face(y) + w * 0.55)
            h = w * (0.55 + 0.1 * (k % 3))
            bd.append(f'<path d="M{x - w/2:.1f},{y:.1f} C{x - w/2:.1f},{y - h*0.7:.1f} {x - w*0.25:.1f},{y - h:.1f} {x - w*0.05:.1f},{y - h*0.8:.1f} '
                      f'C{x + w*0.1:.1f},{y - h*1.05:.1f} {x + w/2:.1f},{y - h*0.8:.1f} {x + w/2:.1f},{y:.1f} Z" fill="#fff" stroke="#000" stroke-width="1.2"/>')
            bd.append(f'<path d="M{x + w*0.05:.1f},{y - h*0.75:.1f} C{x + w*0.3:.1f},{y - h*0.85:.1f} {x + w*0.45:.1f},{y - h*0.6:.1f} {x + w*0.45:.1f},{y - 0.5:.1f} '
                      f'L{x + w*0.05:.1f},{y - 0.5:.1f} Z" fill="#808080"/>')
        y += 7 + 16 * r
        k += 1
bd += water_layer()
# trees up both banks, farther ones smaller and higher; the near banks are left open for the wagon
for cx, base, hgt, kind in ((34, 64, 20, 'tree'), (52, 58, 15, 'fir'), (66, 55, 12, 'tree'), (80, 52, 10, 'fir'),
                            (92, 50, 8, 'fir'), (102, 49, 7, 'tree'), (112, 48, 6, 'fir'),
                            (20, 78, 32, 'fir'), (6, 92, 44, 'tree')):
    bd += tree(cx, base, hgt, hgt * 0.8, '#808080') if kind == 'tree' else fir(cx, base, hgt)
for cx, base, hgt, kind in ((196, 49, 7, 'fir'), (204, 50, 8, 'tree'), (214, 52, 11, 'fir'), (226, 56, 14, 'tree'),
                            (242, 62, 20, 'fir'), (256, 82, 36, 'fir')):
    bd += tree(cx, base, hgt, hgt * 0.8, '#808080') if kind == 'tree' else fir(cx, base, hgt)
svg('backdrop', 262, 155, 'The river seen from its bank: it comes round a bend under the hills and widens toward us between two grassy banks; the ford\'s track runs down to it on either side.', bd)


def behind(x, y):
    """The backdrop as it lies under a copy-mode frame placed at (x, y) of the scene."""
    return [f'<g transform="translate({-x},{-y})">'] + bd + ['</g>']


def water_over(x, y, surface, n):
    """The river again in front of what sinks in it, in a copy-mode frame at (x, y): only below the line
    `surface` (points in the frame), and only where the backdrop is water, so it meets the picture behind
    without a seam."""
    clip = [f'<clipPath id="over-{n}"><path d="M{surface[0][0]},{surface[0][1]} ' + ' '.join(f'L{px},{py}' for px, py in surface)
            + ' L400,400 L-200,400 Z"/></clipPath>']
    return clip + [f'<g clip-path="url(#over-{n})"><g transform="translate({-x},{-y})">'] + water_layer() + ['</g></g>']


# ---- the man on the far bank (copy mode at scene 216, 56), his feet on the bank at v 96; the frame
#      leaves the backdrop round him, so its edges are the backdrop's ----
WAVER = (216, 56)
open(f'{OUT}/waver.svg', 'w').write(
    '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="48" viewBox="0 0 32 48">\n'
    '  <!-- A man on the far bank, waving his hat to bring the wagon over; stands at scene h 216, v 56. -->\n'
    + '  <g id="arm-down">\n' + '\n'.join('    ' + l for l in behind(*WAVER) + man(8, 40, 'down')) + '\n  </g>\n'
    + '  <g id="arm-up">\n' + '\n'.join('    ' + l for l in behind(*WAVER) + man(8, 40, 'up')) + '\n  </g>\n</svg>\n')

# ---- the river's surface at the ford (masked, at scene 32, 96), in front of whatever wades or floats
#      there: the wheels, the oxen's legs and the boats' hulls go under it. Two states shown in turn, the
#      riffles of the second a little further downstream and longer; no line closes its top, which is the
#      water's own edge. ----
STRIP = (32, 96, 216, 32)
STRIP_BOTTOM = 119


def strip(k):
    x0, y0, w, h = STRIP
    rows = [y for y in ROWS if WATERLINE <= y <= STRIP_BOTTOM]
    # the ford's banks are cut down to the water: it laps over their faces there
    shape = [(left_shore(y) - face(y) + 1 - x0, y - y0) for y in rows] + \
        [(right_shore(y) + face(y) - 1 - x0, y - y0) for y in reversed(rows)]
    o = [f'<g id="ripple-{k}">', f'<polygon points="{points(shape)}" fill="#808080"/>']
    d = []
    for row, y in enumerate(range(WATERLINE + 3 + (k - 1) * 2, STRIP_BOTTOM - 2, 4)):
        l, r = left_shore(y) + 4 - x0, right_shore(y) - 4 - x0
        x = l + ((row * 11 + k * 5) % 12)
        while x + 12 < r:
            length = 6 + (row + int(x)) % 4 + (k - 1) * 2
            d.append(f'M{x:.0f} {y - y0 + 1}h{length}')
            x += length + 6 + (row * 3 + int(x)) % 7
    o.append(f'<path d="{" ".join(d)}" stroke="#fff" stroke-width="2" shape-rendering="crispEdges"/>')
    # the water lapping along its top, where it meets whatever wades or floats there
    lap = []
    l, r = left_shore(WATERLINE + 1) + 3 - x0, right_shore(WATERLINE + 1) - 3 - x0
    x = l + k * 2
    while x + 4 < r:
        lap.append(f'M{x:.0f} {WATERLINE - y0 + 2.5}h3')
        x += 6
    o.append(f'<path d="{" ".join(lap)}" stroke="#fff" stroke-width="1" shape-rendering="crispEdges"/>')
    o.append('</g>')
    return o


open(f'{OUT}/ripples.svg', 'w').write(
    f'<svg xmlns="http://www.w3.org/2000/svg" width="{STRIP[2]}" height="{STRIP[3]}" viewBox="0 0 {STRIP[2]} {STRIP[3]}">\n'
    f'  <!-- The river\'s surface at the ford in two states shown in turn, in front of what wades or floats in it; at scene h {STRIP[0]}, v {STRIP[1]}. -->\n'
    + '\n'.join('  ' + l for l in strip(1) + strip(2)) + '\n</svg>\n')

# ---- the wagon fording (masked): wagon on the left, a yoke of oxen pulling on the right; its near ox's
#      feet on frame row 47 ----
def team():
    f = []
    f += team_ox(70, 43, 0.95, '#c0c0c0')      # the far ox, a tone darker beside the near one and a little higher
    f += wagon(2, 26, 56, 22, 9)
    f.append('<path d="M58,31 L72,29 M70,26 L104,26" stroke="#000" stroke-width="2"/>')
    f += team_ox(62, 47, 1.0, '#fff')
    f.append('<path d="M96,22 L98,30" stroke="#000" stroke-width="2.5"/>')
    return f
svg('ford', 112, 48, 'The oxen pulling the wagon through the ford.', team())

# ---- the fording wagon swamped (copy mode at scene 112, 56, where the team stood at 112, 67): the wagon
#      heeled over with the water to its cover, the yoke broken and both oxen swept downstream, whole,
#      swimming with their heads up ----
def swimming_ox(x, y, s, body, angle):
    o = [f'<g transform="translate({x} {y}) rotate({angle}) translate({-x} {-y})">']
    o += team_ox(x, y, s, body, legs=False)
    o.append('</g>')
    return o

SW = (112, 56)
f = behind(*SW)
f.append('<g transform="translate(0 11) rotate(-14 30 32)">')
f += wagon(2, 26, 56, 22, 9, wheels=False)
f.append('</g>')
f += swimming_ox(86, 90, 0.95, '#c0c0c0', -8)
f += swimming_ox(34, 95, 1.0, '#fff', -10)
f += water_over(*SW, [(-2, 34), (10, 36), (24, 33), (40, 37), (56, 40), (60, 52), (30, 88), (50, 90), (76, 88), (92, 83), (114, 83), (132, 80), (140, 76)], 'ford')
# spray where the cover meets the water and the oxen thrash
f.append('<path d="M10,33 l-3,-6 M14,33 l0,-7 M46,34 l2,-6 M50,35 l4,-5 M100,62 l3,-5 M104,63 l5,-3" stroke="#fff" stroke-width="1.3"/>')
f.append('<path d="M54,89 q5,-2 10,0 M84,91 q5,-2 10,0 M106,87 q5,-2 10,0 M70,93 q5,-2 10,0" fill="none" stroke="#fff" stroke-width="1.2"/>')
svg('ford-swamped', 136, 96, 'The fording wagon swamped to its cover, the oxen swept downstream, swimming; stands at scene h 112, v 56.', f)

# ---- the wagon caulked and floated (masked), its wheels off and the bed riding low; its waterline on
#      frame row 31 ----
def floated():
    o = wagon(4, 25, 64, 22, 7, wheels=False, bed='#808080')
    o.append('<path d="M6,31.5 h60" stroke="#000" stroke-width="1"/>')
    return o
svg('float', 72, 40, 'The wagon caulked and floating, its bed riding low in the water.', floated())

# ---- the floated wagon heeled over (copy mode at scene 96, 64, where it floated at 98, 72): the same
#      wagon rolled a third of the way onto its side, the river over its low side ----
FU = (96, 64)
f = behind(*FU)
f.append('<g transform="translate(2 8) rotate(-16 36 31)">')
f += floated()
f.append('</g>')
f += water_over(*FU, [(-2, 38), (12, 37), (24, 40), (40, 42), (56, 40), (70, 37), (82, 39)], 'float')
f.append('<path d="M58,37 l3,-6 M63,38 l5,-4 M68,38 l6,-2" stroke="#fff" stroke-width="1.3"/>')
svg('float-upset', 80, 48, 'The floated wagon heeled over midstream, the water over its low side; stands at scene h 96, v 64.', f)

# ---- the ferry (masked): flatboat, wagon aboard with its wheels, ferryman poling; its waterline on frame
#      row 53, so the hull shows above the water ----
def ferry(hull='#fff'):
    # a flat of planks, their seams across it, the gunwale dark
    seams = ' '.join(f'M{x},46 L{x + 0.5},53' for x in range(9, 84, 7))
    o = [f'<path d="M1,45 L87,45 L84,54 L4,54 Z" fill="{hull}" stroke="#000" stroke-width="2"/>',
         f'<path d="{seams}" stroke="#000" stroke-width="1"/>',
         '<path d="M2,46 h84" stroke="#000" stroke-width="1.5"/>',
         # the wagon's shadow on the deck, between its wheels
         '<rect x="6" y="36" width="52" height="9" fill="#808080"/>']
    o += wagon(4, 30, 56, 25, 6)
    o.append('<path d="M80,2 L84,46" stroke="#000" stroke-width="2"/>')
    o += man(66, 45, 'pole')
    return o
svg('ferry', 88, 56, 'The ferryman poling his flatboat, the wagon aboard.', ferry())

# ---- the ferry tipping (copy mode at scene 88, 48, where it stood at 92, 50): the boat and the wagon on
#      it tilt as one, the river over its low side ----
FE = (88, 48)
f = behind(*FE)
f.append('<g transform="translate(4 2) rotate(11 44 50)">')
f += ferry('#c0c0c0')
f.append('</g>')
f += water_over(*FE, [(-2, 55), (14, 53), (30, 56), (46, 55), (62, 58), (78, 60), (92, 60), (106, 62)], 'ferry')
f.append('<path d="M6,55 q5,-3 10,0 M70,61 q5,-3 10,0 M84,58 l4,-5 M90,59 l5,-3" fill="none" stroke="#fff" stroke-width="1.2"/>')
svg('ferry-upset', 104, 64, 'The flatboat tipping, the wagon sliding with it; stands at scene h 88, v 48.', f)

# The goods' yoke of oxen, frame-1 of Art/Setup/vignettes.svg, drawn by the same ox as the crossing's.
vignettes = os.path.join(OUT, '..', 'Setup', 'vignettes.svg')
v = open(vignettes).read()
start = v.index('<g id="frame-1">\n') + len('<g id="frame-1">\n')
end = v.index('<g id="frame-2">')
oxen = ox(19, 36, 1.15, '#404040', sw=1.3) + ox(11, 40, 1.15, '#fff') + ['<path d="M0 40 L72 40" fill="none" stroke="#000" stroke-width="1" />']
open(vignettes, 'w').write(v[:start] + '\n'.join(oxen) + '\n</g>\n' + v[end:])
