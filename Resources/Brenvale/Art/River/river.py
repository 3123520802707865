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

def team_ox(x, g, s=1.0, body='#fff', shade='#808080', sw=2, hooves=True):
    """The crossing's ox, facing right, feet on y = g, x its rump, about 48 * s wide and 28 * s tall: a solid
    body in a firm outline on whole pixels, the hip bones and a high hump at the withers over a deep chest
    with its dewlap, the belly tucked up before the hind legs, the head carried low with its horns curving
    forward and up, four legs long enough that a ford cuts them at the knee; the belly and the far side of
    the hind quarter in shade, away from the light."""
    o = [f'<g transform="translate({x},{g}) scale({s})" shape-rendering="crispEdges">']
    # the far legs a step behind the near ones, then the near ones, each with its hoof
    o.append('<path d="M8,-12 V-1 M29,-10 V-1" stroke="#000" stroke-width="2.5"/>')
    o.append('<path d="M4,-12 C5,-8 4,-5 4.5,-1 M33,-10 V-1" stroke="#000" stroke-width="3"/>')
    if hooves:
        o.append('<path d="M3,-0.5 h4 M7,-0.5 h3 M28,-0.5 h3 M32,-0.5 h4" stroke="#000" stroke-width="1.5"/>')
    hide = ('M1,-20 C1,-23 3,-24 7,-24 C12,-24 18,-22 24,-23 C27,-23 28,-28 32,-28 C35,-28 36,-25 37,-24 L39,-23 '
            'C42,-24 44,-22 45,-20 L49,-13 C49.5,-10.5 47.5,-9.5 45.5,-10.5 L41,-14 C39,-13 37,-12 35,-11 '
            'C34,-9 31,-9 29,-10 C22,-10.5 15,-11 10,-12 C6,-12 3,-13 2,-16 Z')
    cid = f'hide-{x}-{g}'
    o.append(f'<clipPath id="{cid}"><path d="{hide}"/></clipPath>')
    o.append(f'<path d="{hide}" fill="{body}"/>')
    # the shade along the belly and down the hind quarter, under the light from the upper left
    o.append(f'<path d="M-2,-14 C10,-14.5 24,-13 30,-13.5 C34,-14 36,-16 38,-17 L40,-4 L-2,-4 Z" fill="{shade}" clip-path="url(#{cid})"/>')
    o.append(f'<path d="{hide}" fill="none" stroke="#000" stroke-width="{sw}" stroke-linejoin="round"/>')
    # the dark muzzle, the eye, the ear out behind the horn, the horns curving forward and up
    o.append('<path d="M46.5,-12.5 L49,-12.5 L49,-10 L46,-10 Z" fill="#000"/>')
    o.append('<path d="M42,-19.5 h2" stroke="#000" stroke-width="1.5"/>')
    o.append('<path d="M40,-23 C39,-26 41,-29 45,-31 M42,-23 C45,-25 48,-26 51,-24" fill="none" stroke="#000" stroke-width="2"/>')
    # the tail hanging with its tuft
    o.append('<path d="M1.5,-20 C0,-17 0,-13 0.5,-9" fill="none" stroke="#000" stroke-width="1.2"/><path d="M-1,-10 L2,-10 L0.5,-6 Z" fill="#000"/>')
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

COVERS = [0]


def wagon(x, y, w, h, r, wheels=True, bed='#808080'):
    """A covered wagon: bed from (x, y) w wide, cover h tall above it, wheels of radius r under its ends. The
    cover is a schooner's: its ends bulge out over the box and its top arches over the bows."""
    o = []
    COVERS[0] += 1
    cid = f'cover-{COVERS[0]}'
    cover = (f'M{x + 4},{y} C{x - 2.5},{y - h * 0.35:.1f} {x - 3},{y - h * 0.9:.1f} {x + 4},{y - h} '
             f'C{x + w * 0.35:.1f},{y - h - 3} {x + w * 0.65:.1f},{y - h - 3} {x + w - 4},{y - h} '
             f'C{x + w + 3},{y - h * 0.9:.1f} {x + w + 2.5},{y - h * 0.35:.1f} {x + w - 4},{y} Z')
    o.append(f'<clipPath id="{cid}"><path d="{cover}"/></clipPath>')
    o.append(f'<path d="{cover}" fill="#fff"/>')
    # shade on the cover's right end, away from the light
    o.append(f'<rect x="{x + w * 0.74:.1f}" y="{y - h - 3}" width="{w * 0.3:.1f}" height="{h + 3}" fill="#c0c0c0" clip-path="url(#{cid})"/>')
    # the cover's outline over the shade, so the shade never breaks it (a break lets the mask through)
    o.append(f'<path d="{cover}" fill="none" stroke="#000" stroke-width="2"/>')
    # the bows under the cloth, flaring with its ends
    bows = []
    for f in (0.22, 0.41, 0.59, 0.78):
        bx = x + w * f
        lean = (f - 0.5) * 6
        bows.append(f'M{bx:.1f},{y - 1} C{bx + lean * 0.3:.1f},{y - h * 0.5:.1f} {bx + lean:.1f},{y - h * 0.8:.1f} {bx + lean:.1f},{y - h - 0.5:.1f}')
    o.append(f'<path d="{" ".join(bows)}" fill="none" stroke="#000" stroke-width="1"/>')
    o.append(f'<rect x="{x}" y="{y}" width="{w}" height="{r*0.9:.0f}" fill="{bed}" stroke="#000" stroke-width="2"/>')
    if wheels:
        o += wheel(x + r + 2, y + r*0.9 + 1, r)
        o += wheel(x + w - r - 2, y + r*0.9 + 1, r)
    return o

def man(x, g, arm='down', s=1.0, pole=None, coat='#fff'):
    """A man in hat and coat, feet on y = g, 16 * s wide, about 28 * s tall; x is his left."""
    o = [f'<g transform="translate({x},{g}) scale({s})">']
    o.append('<path d="M5,-12 L4,-1 L7,-1 L8,-8 L9,-1 L12,-1 L11,-12 Z" fill="#404040" stroke="#000" stroke-width="1"/>')
    o.append(f'<path d="M4,-20 C4,-23 6,-24 8,-24 C10,-24 12,-23 12,-20 L12,-11 L4,-11 Z" fill="{coat}" stroke="#000" stroke-width="1.3"/>')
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
    # each lobe outlined, then all filled again, so that only the crown's outer edge stays, a whole pixel wide
    o.append(f'<path d="{shapes}" fill="#fff" stroke="#000" stroke-width="2" shape-rendering="crispEdges"/>')
    o.append(f'<path d="{shapes}" fill="#fff" shape-rendering="crispEdges"/>')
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
            f'<path d="{d}" fill="none" stroke="#000" stroke-width="1.2" stroke-linejoin="round" shape-rendering="crispEdges"/>']


def points(ps):
    return ' '.join(f'{x:.1f},{y:.1f}' for x, y in ps)


# The scene, 262 by 155 at h 64, v 9 of the window. We stand on the near bank, which fills the left of the
# picture, and look across the river: it comes toward us from a bend far off under the hills, widening as it
# comes, and sweeps out past the lower right; the far bank is the land on the right, its cut face along the
# water and its trees behind. The wagon's way runs left to right across the river's current: from our bank
# into the ford, through the water and up the far bank's landing; the far bank stands back from the
# middle, so that the ferry crosses open water. Every place a sprite's feet take (v 104 to 111) is bank or
# water with ink under it: the wheels run in a rut, the hulls over the troughs of the ford's crests.
W, H = 262, 155
HORIZON = 44
BEND_Y = 47              # the row where the river comes out from behind the wooded point, far off
WATERLINE = 103          # the surface at the ford, where the water in front of the wagon begins
STRIP_BOTTOM = 119       # the lowest row of that water
FORD_TOP, FORD_BOTTOM = WATERLINE, 118     # the shallows over the ford's bar, between its chains of crests
LOWER_BASE = 114         # the feet of the lower chain's crests, a row up or down from here


def bezier3(p0, p1, p2, p3, s):
    return tuple((1 - s) ** 3 * a + 3 * s * (1 - s) ** 2 * b + 3 * s * s * (1 - s) * c + s ** 3 * d
                 for a, b, c, d in zip(p0, p1, p2, p3))


def wobble(x, y, k):
    # the shore's own small bays and points, the same every time it is drawn, growing as it comes near
    r = depth(y)
    return (1.2 * math.sin(y * 0.37 + k) + 0.8 * math.sin(y * 0.13 + 2 * k)) * r


def depth(y):
    """How near a row is, 0 at the bend to 1 at the picture's foot."""
    return max(0.0, min(1.0, (y - BEND_Y) / (H - BEND_Y)))


def on(curves, s):
    """The point at s (0 to 1) along a shore drawn as one or more cubic pieces end to end."""
    n = len(curves)
    i = min(n - 1, max(0, int(s * n)))
    return bezier3(*curves[i], min(1.0, max(0.0, s * n - i)))


def edge(curves, k):
    pts = [on(curves, i / 600) for i in range(601)]
    return [(x + wobble(x, y, k), y) for x, y in pts]


# far off the river runs from the left under the far hills, then turns toward us round the bend: our bank's
# edge comes round the bend's inside and down to the picture's foot on the left, the far bank's round its
# outside, down to the ford's landing and out at the right, where the river leaves the picture
NEAR_CURVE = (((-2, 53), (130, 52), (64, 98), (6, 160)),)
FAR_CURVE = (((-2, 48), (60, 45), (136, 46), (184, 60)), ((184, 60), (208, 68), (218, 90), (238, 100)),
             ((238, 100), (246, 106), (236, 116), (300, 122)))
NEAR = edge(NEAR_CURVE, 1)
FAR = edge(FAR_CURVE, 4)
WATER_SHAPE = NEAR + [(300, 170)] + list(reversed(FAR))


def at_row(line, y):
    """Where a shore line crosses row y (its first crossing from the bend)."""
    for (x0, y0), (x1, y1) in zip(line, line[1:]):
        if (y0 - y) * (y1 - y) <= 0 and y0 != y1:
            return x0 + (x1 - x0) * (y - y0) / (y1 - y0)
    return line[-1][0]


def along(line, n):
    """Every n-th point of a shore line, for outlines."""
    return line[::n] + [line[-1]]


def inward(line, width):
    """A shore line moved square to itself by width(y) pixels: out into the water for our bank's line, into
    the land for the far one's."""
    out = []
    for i, (x, y) in enumerate(line):
        ax, ay = line[max(0, i - 3)]
        bx, by = line[min(len(line) - 1, i + 3)]
        dx, dy = bx - ax, by - ay
        n = math.hypot(dx, dy) or 1.0
        w = width(y)
        out.append((x + dy / n * w, y - dx / n * w))
    return out


def face(y):
    """The far bank's cut face above the water, taller as it comes near."""
    return 2 + 4 * depth(y)


# the far bank's landing, where its face is cut down to the water and the track comes up out of the ford
LANDING = (98, 124)
FAR_TOP = [(x, y - face(y)) for x, y in FAR]

rnd = random.Random(5310)


def current_lines(k=0):
    """The river's current as pixels (x, y): a few long broken strokes lying across it, each on an arc from
    one bank's curve to the other's at the same point along the river, bowed downstream in the middle where
    the current runs fastest, so that the strokes turn with the river round its bend. Short and close by
    the bend, long and far apart near, with long gaps of open water between and no two rows alike. k > 0
    is the ford's water moved on k steps: over the ford's bar the strokes lie a little further downstream."""
    spread = random.Random(46)    # the same strokes every time the layer is drawn
    ink = set()

    def at(s, u):
        s = s + 0.035 * math.sin(math.pi * u)
        n, f = on(NEAR_CURVE, s), on(FAR_CURVE, s)
        return n[0] + (f[0] - n[0]) * u, n[1] + (f[1] - n[1]) * u
    s = 0.1
    while s < 1.1:
        x, y = at(s, 0.5)
        r = depth(y)
        # along the row, strokes and gaps measured in pixels
        a = spread.uniform(0, 20 + 30 * r)
        strokes = []
        while a < 300:
            ln = 3 + (8 + 26 * r) * (0.4 + 0.6 * spread.random())
            strokes.append((a, a + ln))
            a += ln + 14 + (20 + 50 * r) * spread.random()
        t, prev, u = 0.0, None, 0.04
        while u <= 0.96:
            px, py = at(s, u)
            if prev:
                t += math.hypot(px - prev[0], py - prev[1])
            prev = (px, py)
            u += 0.002
            if py < BEND_Y + 3 or not any(a <= t <= b for a, b in strokes):
                continue
            dx = 2 * k if k and FORD_TOP + 3 <= py <= FORD_BOTTOM - 3 else 0
            ink.add((math.floor(px) + dx, math.floor(py)))
        s += 0.03 + 0.07 * r + 0.02 * spread.random()
    return ink


def current_path(ink):
    """The current's strokes on whole pixels: the ink as level runs, each with a white crest over it that
    parts it from the water's dither."""
    runs = []
    for y in sorted({y for _, y in ink}):
        xs = sorted(x for x, yy in ink if yy == y)
        start = prev = xs[0]
        for x in xs[1:] + [None]:
            if x is not None and x == prev + 1:
                prev = x
                continue
            runs.append((start, y, prev - start + 1))
            if x is not None:
                start = prev = x
    crest = [f'M{x} {y - 1}.5h{n}' for x, y, n in runs]
    trough = [f'M{x} {y}.5h{n}' for x, y, n in runs]
    return crest, trough


def crests(x0, x1, base, widths, lo, hi, wall=True, trough=0):
    """A chain of rounded white crests from h x0 to x1, each outlined on top, their feet on row base(i) that
    steps a row at most from one crest to the next, so that the chain is unbroken ink (with the 50% along the
    banks, a mask's water closes on it); widths(i) gives each crest's width. With trough, each crest has a
    dark trough that many rows under its feet, so that a hull or a wheel in it has ink under it."""
    d, foam = [], []
    x, i, y = x0, 0, base(0)
    while x < x1:
        w = widths(i)
        y = max(lo, min(hi, base(i)))
        if wall and i == 0:
            d.append(f'M{x}.5,{y - 2}V{y + 1}')
        d.append(f'M{x + 2},{y - 2}.5h{w - 4} M{x + 1},{y - 1}.5h1 M{x + w - 2},{y - 1}.5h1 M{x},{y}.5h1 M{x + w - 1},{y}.5h1')
        if trough:
            d.append(f'M{x + 3},{y + trough}.5h{w - 6}')
        foam.append(f'M{x + 2},{y - 1}.5h{w - 4} M{x + 1},{y}.5h{w - 2}')
        x += w
        i += 1
    if wall:
        d.append(f'M{x - 1}.5,{y - 2}V{y + 1}')
    return (f'<path d="{" ".join(foam)}" stroke="#fff" stroke-width="1"/>',
            f'<path d="{" ".join(d)}" stroke="#000" stroke-width="1"/>')


def water_layer(extra=(), k=0, tag='w'):
    """The river: white water with the current's long strokes across it, 25% along both banks and darker
    under the far bank's face, so that its edges hold it apart from the white land; over the ford's bar the
    water breaks in white crests along both its edges, the upper one where the wheels, legs and hulls go
    in."""
    tag = f'{tag}{k}'
    o = [f'<polygon points="{points(WATER_SHAPE)}" fill="#fff"/>',
         f'<clipPath id="river-{tag}"><polygon points="{points(WATER_SHAPE)}"/></clipPath>',
         f'<clipPath id="shallows-{tag}"><rect x="0" y="{FORD_TOP}" width="{W}" height="{FORD_BOTTOM - FORD_TOP}"/></clipPath>',
         f'<g clip-path="url(#river-{tag})" shape-rendering="crispEdges">']
    # the far bank's shadow on the water under its face, 50% going to 25%, and our bank's edge in 25%
    lit = inward(FAR, lambda y: -(2.5 + 3 * depth(y)))
    o.append(f'<polygon points="{points(FAR + list(reversed(lit)))}" fill="#c0c0c0"/>')
    o.append(f'<polygon points="{points(NEAR + list(reversed(inward(NEAR, lambda y: 2 + 3 * depth(y)))))}" fill="#c0c0c0"/>')
    shadow = inward(FAR, lambda y: -(1.5 + 2.5 * depth(y)))
    o.append(f'<polygon points="{points(FAR + list(reversed(shadow)))}" fill="#808080"/>')
    # where the track goes in, the water breaks along it in 50%, which closes the ford's water at its side
    o.append(f'<g clip-path="url(#shallows-{tag})"><polygon points="{points(NEAR + list(reversed(inward(NEAR, lambda y: 2.5 + 2 * depth(y)))))}" fill="#808080"/></g>')
    crest, trough = current_path(current_lines(k))
    o.append(f'<path d="{" ".join(crest)}" stroke="#fff" stroke-width="1"/>')
    o.append(f'<path d="{" ".join(trough)}" stroke="#000" stroke-width="1"/>')
    # the bar's upper edge, where the wheels, legs and hulls go in: a chain of white crests breaking along it,
    # rolling on with the current's steps, between two short walls of ink a little out from each bank, the
    # water between them and the bank breaking in 50% (a wall and the 50% close the chain's ends, which a
    # slanting bank would not); its lower edge, where the water falls off the bar, another chain, of crests
    # of uneven size at uneven heights, so that the ford reads as broken water and not as a strip. The two
    # and the 50% along both banks close the ford's water in front of the wagon, whose mask is what its
    # ink encloses; between the upper crests the wagon shows
    P, R = 10, 3
    wl = math.ceil(at_row(NEAR, FORD_TOP + R - 1) + 2.5 + 2 * depth(FORD_TOP) + 2)
    wr = math.floor(at_row(FAR, FORD_TOP) - 4 - 2.5 * depth(FORD_TOP))
    o.append(f'<rect x="0" y="{FORD_TOP}" width="{wl + 1}" height="{R}" fill="#808080"/>')
    o.append(f'<rect x="{wr}" y="{FORD_TOP}" width="{W - wr}" height="{R}" fill="#808080"/>')
    sizes = (8, 10, 9, 11, 8, 10, 12, 9, 10, 8, 11, 9)
    o += crests(wl - P + (2 * k) % P, wr + 1, lambda i: FORD_TOP + 2, lambda i: sizes[i % len(sizes)], FORD_TOP + 2, FORD_TOP + 2, wall=False, trough=1)
    o.append(f'<path d="M{wl}.5,{FORD_TOP}V{FORD_TOP + R} M{wr}.5,{FORD_TOP}V{FORD_TOP + R}" stroke="#000" stroke-width="1"/>')
    # keep the upper chain between its walls
    o.append(f'<rect x="0" y="{FORD_TOP - 1}" width="{wl}" height="{R + 1}" fill="#808080"/>')
    o.append(f'<rect x="{wr + 1}" y="{FORD_TOP - 1}" width="{W - wr}" height="{R + 1}" fill="#808080"/>')
    heights = (0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 0)
    lsizes = (7, 12, 9, 6, 11, 8, 14, 7, 10, 6, 9, 13, 8, 11, 6, 10, 12, 7)
    lb = LOWER_BASE
    o += crests(0, W, lambda i: lb + heights[i % len(heights)], lambda i: lsizes[i % len(lsizes)], lb, lb + 1, wall=False)
    o.append('</g>')
    return o + list(extra)


def tufts_at(x, y, s, k):
    if k == 0:
        return f'M{x:.0f},{y:.0f} l{-1.5*s:.1f},{-3*s:.1f} M{x+2*s:.0f},{y:.0f} l0,{-4*s:.1f} M{x+4*s:.0f},{y:.0f} l{1.5*s:.1f},{-3*s:.1f}'
    if k == 1:
        return f'M{x:.0f},{y:.0f} l{-1*s:.1f},{-3.5*s:.1f} M{x+1.5*s:.0f},{y:.0f} l{0.5*s:.1f},{-4*s:.1f} M{x+3*s:.0f},{y:.0f} l{1.5*s:.1f},{-3.5*s:.1f}'
    return f'M{x:.0f},{y:.0f} l{-1*s:.1f},{-3*s:.1f} M{x+2*s:.0f},{y:.0f} l{1*s:.1f},{-3*s:.1f}'


def banks():
    o = []
    near = NEAR + [(-2, 170)]
    far = [(-2, HORIZON)] + FAR + [(300, 130), (300, HORIZON)]
    o.append(f'<clipPath id="land"><polygon points="{points(near)}"/><polygon points="{points(far)}"/></clipPath>')
    for shape in (near, far):
        o.append(f'<polygon points="{points(shape)}" fill="#fff"/>')
    # the ford's approach down our bank and up the far one's landing: grass worn to two wheel ruts, the
    # near one under the wheels' path, so that every place a wheel takes has ground in ink under it
    o.append('<g clip-path="url(#land)">')
    # the near rut unbroken and a row up or down from piece to piece, the far one worn away in places
    runs = ((-2, 113, 15), (13, 112, 9), (22, 113, 12), (34, 114, 7), (41, 113, 29),
            (0, 102, 9), (13, 101, 6), (24, 102, 11), (40, 101, 5), (50, 102, 8),
            (240, 113, 8), (248, 114, 6), (254, 113, 10), (238, 105, 6), (249, 104, 9))
    o.append(f'<path d="{" ".join(f"M{x},{y}.5h{n}" for x, y, n in runs)}" stroke="#000" stroke-width="1" shape-rendering="crispEdges"/>')
    # tufts along its edges, where the wheels have not trodden the grass down
    edge_tufts = []
    for x, y, s in ((4, 98, 0.9), (15, 99, 0.8), (33, 98, 0.9), (2, 122, 1.1), (20, 121, 1.2), (37, 122, 1.0),
                    (240, 101, 0.8), (252, 100, 0.8), (254, 117, 0.9)):
        for dx, k in ((0, 0), (4 * s, 1)):
            edge_tufts.append(tufts_at(x + dx, y, s, k))
    o.append(f'<path d="{" ".join(edge_tufts)}" fill="none" stroke="#000" stroke-width="1"/>')
    o.append('</g>')
    # the far bank's face, cut by the river, with gullies down it; cut down at the landing
    face_pts = [(x, y) for x, y in FAR if y < LANDING[0]]
    top_pts = FAR_TOP[:len(face_pts)]
    o.append(f'<polygon points="{points(top_pts + list(reversed(face_pts)))}" fill="#808080"/>')
    gullies = []
    for i, (x, y) in enumerate(face_pts[::9]):
        if i % 2 and face(y) > 2.5:
            gullies.append(f'M{x:.0f},{y - face(y) + 1:.0f} l{0.5:.1f},{face(y) - 1.5:.1f}')
    o.append(f'<path d="{" ".join(gullies)}" stroke="#fff" stroke-width="1" shape-rendering="crispEdges"/>')
    o.append(f'<polyline points="{points(along(top_pts, 3))}" fill="none" stroke="#000" stroke-width="1.5"/>')
    # our bank's edge: grass hanging over the water
    hang = []
    for x, y in NEAR[40::14]:
        s = 0.6 + 1.0 * depth(y)
        if 94 < y < 124:
            continue
        hang.append(f'M{x - 2*s:.1f},{y - 1:.1f} l{2*s:.1f},{2.5*s:.1f} l{1*s:.1f},{-3*s:.1f}')
    o.append(f'<path d="{" ".join(hang)}" fill="none" stroke="#000" stroke-width="1"/>')
    # grass in clumps of a few tufts of a few shapes, bare ground between, larger near, almost none far
    tufts = []
    for side in (-1, 1):
        placed = 0
        while placed < (10 if side < 0 else 10):
            if side < 0:
                y = 64 + (H - 64) * rnd.random() ** 0.8
                lo, hi = 3, at_row(NEAR, y) - 8
                if hi < 40:
                    continue
            else:
                y = rnd.uniform(HORIZON + 8, LANDING[0] - 4)
                x = rnd.uniform(at_row(FAR_TOP, y) + 8, W - 3)
                lo, hi = max(at_row(FAR_TOP, y) + 4, x - 8), x + 8
                if 206 <= x <= 252 and y > 54:
                    continue
            if hi - lo < 8 or 92 <= y <= 124:
                continue
            cx = rnd.uniform(lo, hi)
            placed += 1
            s = 0.6 + 0.9 * depth(y)
            for _ in range(rnd.randint(3, 5)):
                x, ty = cx + rnd.uniform(-7, 7) * s, y + rnd.uniform(-2, 2) * s
                if not lo <= x <= hi:
                    continue
                tufts.append(tufts_at(x, ty, s, rnd.choice((0, 1, 2))))
    o.append(f'<path d="{" ".join(tufts)}" fill="none" stroke="#000" stroke-width="1"/>')
    # reeds at our bank's foot, in the bottom corner
    reeds = []
    for i, y in enumerate((126, 134, 141, 148, 154)):
        x = round(at_row(NEAR, y)) - 5 - 3 * (i % 2)
        h = 7 + 3 * (i % 3) + 4 * depth(y)
        reeds.append(f'M{x},{y} q{1 + i % 2},{-h * 0.6:.1f} {2 + i % 3},{-h:.1f} M{x + 3},{y} q0,{-h * 0.5:.1f} {-1},{-h * 0.8:.1f}')
    o.append(f'<path d="{" ".join(reeds)}" fill="none" stroke="#000" stroke-width="1.2"/>')
    return o


bd = ['<rect width="262" height="155" fill="#fff"/>',
      # clouds and the hills beyond the river, the farther range lighter
      '<path d="M60 16 c3 -6 13 -7 17 -2 c5 -4 13 -1 12 5 z M190 10 c3 -5 11 -5 14 -1 c4 -3 10 0 9 4 z" fill="#fff" stroke="#000" stroke-width="1"/>',
      f'<path d="M40 {HORIZON} L64 28 L80 34 L104 22 L122 30 L136 26 L160 36 L186 24 L206 32 L236 {HORIZON} Z" fill="#c0c0c0" stroke="#000" stroke-width="1" stroke-linejoin="round"/>',
      f'<path d="M-2 {HORIZON} C14 38 30 34 50 38 C70 42 90 36 110 40 L116 {HORIZON} Z M264 {HORIZON - 8} C240 36 226 34 204 40 C190 43 176 42 166 {HORIZON} L264 {HORIZON} Z" fill="#fff" stroke="#000" stroke-width="1.2"/>']
bd += banks()
# woods on the far bank where the river's far reach goes out of sight
bd += [f'<path d="M-2 {BEND_Y} C4 40 12 39 18 42 C22 38 30 38 34 42 C38 40 44 42 48 {BEND_Y + 1} Z" fill="#c0c0c0" stroke="#000" stroke-width="1"/>']
# bushes along the far bank's brow, smaller toward the bend; the landing and the man's place are left open
for k, y in enumerate((56, 66, 77, 88)):
    r = depth(y)
    w = 5 + 12 * r
    h = w * (0.55 + 0.1 * (k % 3))
    x = at_row(FAR_TOP, y) + w / 2 + 1
    bd.append(f'<path d="M{x - w/2:.1f},{y:.1f} C{x - w/2:.1f},{y - h*0.7:.1f} {x - w*0.25:.1f},{y - h:.1f} {x - w*0.05:.1f},{y - h*0.8:.1f} '
              f'C{x + w*0.1:.1f},{y - h*1.05:.1f} {x + w/2:.1f},{y - h*0.8:.1f} {x + w/2:.1f},{y:.1f} Z" fill="#fff" stroke="#000" stroke-width="1.2"/>')
    bd.append(f'<path d="M{x + w*0.05:.1f},{y - h*0.75:.1f} C{x + w*0.3:.1f},{y - h*0.85:.1f} {x + w*0.45:.1f},{y - h*0.6:.1f} {x + w*0.45:.1f},{y - 0.5:.1f} '
              f'L{x + w*0.05:.1f},{y - 0.5:.1f} Z" fill="#808080"/>')
bd += water_layer()
# the water's edge in ink along both banks, open where the track goes into the ford
bd += [f'<polyline points="{points(along(NEAR, 3))}" fill="none" stroke="#000" stroke-width="2" shape-rendering="crispEdges"/>',
       f'<polyline points="{points(along(FAR, 3))}" fill="none" stroke="#000" stroke-width="1.2" shape-rendering="crispEdges"/>']
# trees on the far bank, farther ones smaller and higher, the man's place left open, and a few along the
# river's far reach
for cx, base, hgt, kind in ((168, 53, 10, 'fir'), (181, 56, 13, 'tree'), (196, 59, 17, 'fir'), (212, 63, 21, 'tree'),
                            (228, 52, 11, 'fir'), (260, 58, 13, 'tree'),
                            (62, 50, 8, 'fir'), (76, 52, 9, 'tree'), (98, 54, 8, 'fir')):
    bd += tree(cx, base, hgt, hgt * 0.8, '#808080') if kind == 'tree' else fir(cx, base, hgt)
svg('backdrop', 262, 155, 'The river seen from our bank: it comes toward us from a bend far off and sweeps out past the lower right, our bank on the left and the far one on the right; the ford\'s track runs down to it from our side, across, and up the far bank\'s landing.', bd)


def behind(x, y):
    """The backdrop as it lies under a copy-mode frame placed at (x, y) of the scene."""
    return [f'<g transform="translate({-x},{-y})">'] + bd + ['</g>']


def water_over(x, y, surface, n):
    """The river again in front of what sinks in it, in a copy-mode frame at (x, y): only below the line
    `surface` (points in the frame), and only where the backdrop is water, so it meets the picture behind
    without a seam."""
    clip = [f'<clipPath id="over-{n}"><path d="M{surface[0][0]},{surface[0][1]} ' + ' '.join(f'L{px},{py}' for px, py in surface)
            + ' L400,400 L-200,400 Z"/></clipPath>']
    return clip + [f'<g clip-path="url(#over-{n})"><g transform="translate({-x},{-y})">'] + water_layer(tag=n) + ['</g></g>']


# ---- the man on the far bank (copy mode at scene 224, 40), his feet on the bank at v 80; the frame
#      leaves the backdrop round him, so its edges are the backdrop's ----
WAVER = (224, 40)
open(f'{OUT}/waver.svg', 'w').write(
    '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="48" viewBox="0 0 32 48">\n'
    '  <!-- A man on the far bank, waving his hat to bring the wagon over; stands at scene h 224, v 40. -->\n'
    + '  <g id="arm-down">\n' + '\n'.join('    ' + l for l in behind(*WAVER) + man(12, 40, 'down')) + '\n  </g>\n'
    + '  <g id="arm-up">\n' + '\n'.join('    ' + l for l in behind(*WAVER) + man(12, 40, 'up')) + '\n  </g>\n</svg>\n')

# ---- the river's surface at the ford (masked, at scene 32, 96), in front of whatever wades or floats
#      there: the wheels, the oxen's legs and the boats' hulls go under it. Two states shown in turn, the
#      riffles of the second a little further downstream and longer; no line closes its top, which is the
#      water's own edge. ----
STRIP = (32, 96, 216, 32)


def strip(k):
    """The ford's water in state k: the backdrop's own river, its ripples moved on k - 1 steps, so that it
    meets the backdrop round it without an edge."""
    x0, y0, w, h = STRIP
    rows = [WATERLINE + i * 0.5 for i in range(2 * (STRIP_BOTTOM - WATERLINE) + 1)]
    shape = [(max(0, at_row(NEAR, y) - x0), y - y0) for y in rows] + \
        [(min(w, at_row(FAR, y) - x0), y - y0) for y in reversed(rows)]
    o = [f'<g id="ripple-{k}">', f'<clipPath id="ford-{k}"><polygon points="{points(shape)}"/></clipPath>',
         f'<polygon points="{points(shape)}" fill="#808080"/>',
         f'<g clip-path="url(#ford-{k})"><g transform="translate({-x0},{-y0})">'] + water_layer(k=k - 1, tag='ford') + ['</g></g>', '</g>']
    return o


open(f'{OUT}/ripples.svg', 'w').write(
    f'<svg xmlns="http://www.w3.org/2000/svg" width="{STRIP[2]}" height="{STRIP[3]}" viewBox="0 0 {STRIP[2]} {STRIP[3]}">\n'
    f'  <!-- The river\'s surface at the ford in two states shown in turn, in front of what wades or floats in it; at scene h {STRIP[0]}, v {STRIP[1]}. -->\n'
    + '\n'.join('  ' + l for l in strip(1) + strip(2)) + '\n</svg>\n')

def halo(lines, width=4):
    """The same drawing in white, its lines widened: laid under it, it parts the wagon from the bank behind."""
    import re
    out = []
    for l in lines:
        l = re.sub(r'fill="#[0-9a-f]{3,6}"', 'fill="#fff"', l)
        l = re.sub(r'stroke="#[0-9a-f]{3,6}"', 'stroke="#fff"', l)
        l = re.sub(r'stroke-width="([0-9.]+)"', lambda m: f'stroke-width="{float(m.group(1)) + width}"', l)
        if 'stroke=' not in l and ('<path' in l or '<rect' in l or '<circle' in l or '<ellipse' in l):
            l = l.replace('/>', f' stroke="#fff" stroke-width="{width}"/>')
        out.append(l)
    return out


# ---- the wagon fording (masked): wagon on the left, a yoke of oxen pulling on the right; its near ox's
#      feet on frame row 47 ----
def team():
    # the oxen stand a little behind the wagon's near wheels, their feet higher in the frame, so that in the
    # ford the water (from frame row 36) comes to their knees and the legs show above it, wading; lower, the
    # water reached their bellies and they read as bodies lying on it
    f = []
    # the far ox, a tone darker, a step back and higher, in as firm an outline as the near one: its head and
    # horns over the near one's back, clear of the near one's hump and horns, its forelegs between the near
    # one's legs
    # (its hooves left off: drawn, they close the narrow gap between its legs into a pocket the mask misses)
    f += team_ox(42, 35, 0.92, '#c0c0c0', '#808080', 2, hooves=False)
    f += wagon(2, 26, 56, 22, 9)
    f.append('<path d="M58,31 L72,27 M70,27 L98,25" stroke="#000" stroke-width="2"/>')
    # the near ox in a pixel of white round its hump, neck and head, which parts them from the far one's
    # horns (along its back, rump and belly the white would open slits the mask runs through)
    f.append('<clipPath id="near-halo"><rect x="94" y="0" width="18" height="28"/></clipPath><g clip-path="url(#near-halo)">')
    f += halo(team_ox(60, 42, 1.0, '#fff'), 2)
    f.append('</g>')
    f += team_ox(60, 42, 1.0, '#fff')
    f.append('<path d="M97.5,17 V25" stroke="#000" stroke-width="1.5" shape-rendering="crispEdges"/>')
    return f
svg('ford', 112, 48, 'The oxen pulling the wagon through the ford.', team())

# ---- the fording wagon swamped (copy mode at scene 112, 56, where the team stood at 112, 67): the wagon
#      overturned, its wheels in the air and its cover in the water, the yoke broken and both oxen swept
#      downstream, whole, swimming with their heads up ----
def swimmer(x, w, s, body, neck='#808080'):
    """An ox swept downstream, swimming, seen from the side going right: its head held up out of the water,
    the muzzle forward with its nostril, an eye, the ear back and the horns curving forward and up from the
    poll; the neck and the ridge of its back with the hump breaking the surface behind, in shade. x the left
    of its 40 * s wide place, w the water's surface there; the rest of it goes on under the water the
    frame draws over it."""
    o = [f'<g transform="translate({x},{w}) scale({s})" shape-rendering="crispEdges">']
    # the back and the hump just out of the water behind the head
    o.append(f'<path d="M3,1 C5,-2 8,-4 12,-4 C14,-6 16,-6 18,-5 C20,-4 21,-3 22,1 Z" fill="{neck}" stroke="#000" stroke-width="1.5" stroke-linejoin="round"/>')
    # the neck, thick and short, rising from the water in shade, under a heavy head held up: a broad brow,
    # the face running straight down and forward to a square muzzle at the surface
    o.append(f'<path d="M18,1 C18,-5 20,-10 25,-13 L30,-9 C29,-6 29,-3 30,1 Z" fill="{neck}" stroke="#000" stroke-width="1.5" stroke-linejoin="round"/>')
    head = ('M24,-13 C24,-16 27,-17 30,-17 C32.5,-17 34,-16 35,-14.5 L39,-8 C40,-5.5 39,-3 36.5,-3 '
            'L33,-3 C30,-3 28.5,-5 28,-7 C26,-8 24,-10 24,-13 Z')
    o.append(f'<path d="{head}" fill="{body}" stroke="#000" stroke-width="1.5" stroke-linejoin="round"/>')
    # the dark muzzle, the eye under the brow, the ear out behind
    o.append('<path d="M37,-7 L39.5,-7 L40,-4 L37,-4 Z" fill="#000"/>')
    o.append('<path d="M30,-13 h2.5 v1.5 h-2.5 Z" fill="#000"/>')
    o.append('<path d="M25,-13 L20,-13 L24,-10.5 Z" fill="#000" stroke="#000" stroke-width="1" stroke-linejoin="round"/>')
    # the horns, thick at the root: the near one out forward and curving up, the far one up behind it
    o.append('<path d="M27,-16 C25,-17 23.5,-19 23.5,-22 M30,-16.5 C33,-16.5 35,-18 35.5,-22" fill="none" stroke="#000" stroke-width="2.2" stroke-linecap="round"/>')
    o.append('</g>')
    return o


def swell(x, w, s, width):
    """The water round a swimming ox: a broken line along its waterline and the wave its push heaps up to
    either side, in frame points."""
    o = []
    line = ' '.join(f'M{x + (2 + 6 * i) * s:.0f} {w:.0f}.5h{round(3 * s)}' for i in range(int(width / 6)))
    o.append(f'<path d="{line}" stroke="#000" stroke-width="1" shape-rendering="crispEdges"/>')
    o.append(f'<path d="M{x - 1:.1f},{w + 3:.1f} q{-3 * s:.1f},{-1 * s:.1f} {-6 * s:.1f},{1 * s:.1f} M{x + width * s + 1:.1f},{w + 3:.1f} '
             f'q{3 * s:.1f},{-1 * s:.1f} {6 * s:.1f},{1 * s:.1f}" fill="none" stroke="#000" stroke-width="1"/>')
    return o


def capsized(x, y, w, r, tilt, surface):
    """The covered wagon tipped over on its side in the river: its bed's bottom turned up to us, dark, with
    the two axles across it; the near wheels standing up off the axles' ends, whole and spoked, clear of each
    other against the water; under the bed the white bonnet on its hoops going down into the river. (x, y)
    is the bed's lower left before the tilt, w its length, r the wheels' radius; the waterline across the
    cloth follows `surface`."""
    cx, cy = x + w / 2, y
    o = [f'<g transform="rotate({tilt} {cx} {cy})" shape-rendering="crispEdges">']
    bh = max(5, round(r * 0.7))
    top = y + bh
    # the bonnet under the bed, white, its ends flaring out past the bed's and its round top down in the
    # river; the hoops across it, so that it reads as the wagon's cloth and not as a slab
    ch = round(r * 2.1)
    cover = (f'M{x + 1},{top} C{x - 5},{top + 2} {x - 6},{top + ch * 0.8:.1f} {x + 3},{top + ch} '
             f'L{x + w - 3},{top + ch} C{x + w + 6},{top + ch * 0.8:.1f} {x + w + 5},{top + 2} {x + w - 1},{top} Z')
    o.append(f'<path d="{cover}" fill="#fff" stroke="#000" stroke-width="2" stroke-linejoin="round"/>')
    hoops = []
    for f in (0.25, 0.5, 0.75):
        hx, lean = x + w * f, (f - 0.5) * 8
        hoops.append(f'M{hx:.1f},{top + 1} C{hx + lean * 0.3:.1f},{top + ch * 0.5:.1f} {hx + lean:.1f},{top + ch * 0.8:.1f} {hx + lean:.1f},{top + ch - 1}')
    o.append(f'<path d="{" ".join(hoops)}" fill="none" stroke="#000" stroke-width="1"/>')
    # the bed's bottom, dark, its planks' seam along it and the axles across it, each out to a hub
    o.append(f'<rect x="{x}" y="{y}" width="{w}" height="{bh}" fill="#404040" stroke="#000" stroke-width="2"/>')
    hubs = [round(x + r + 3), round(x + w - r - 3)]
    o.append(f'<path d="' + ' '.join(f'M{hx - 1},{y} h3 v{bh} h-3 Z' for hx in hubs) + '" fill="#000"/>')
    # the near wheels standing up off the axles' ends, whole, their rims a pixel above the bed
    for hx in hubs:
        hx = hx + 0.5
        c = y - r - 1.5
        o.append(f'<rect x="{hx - 1.5}" y="{c}" width="3" height="{y - c}" fill="#000"/>')
        o.append(f'<circle cx="{hx}" cy="{c}" r="{r}" fill="#fff" stroke="#000" stroke-width="2"/>')
        # a small wheel keeps only the upright and level spokes: the slanting ones close its hub into a blot
        k = r * 0.68
        slant = (f'M{hx - k:.1f},{c - k:.1f} L{hx + k:.1f},{c + k:.1f} M{hx + k:.1f},{c - k:.1f} L{hx - k:.1f},{c + k:.1f}'
                 if r >= 8 else '')
        o.append(f'<path d="M{hx},{c - r + 1} v{2 * r - 2} M{hx - r + 1},{c} h{2 * r - 2} {slant}" stroke="#000" stroke-width="1"/>')
        o.append(f'<circle cx="{hx}" cy="{c}" r="{max(1.5, r / 4):.1f}" fill="#000"/>')
    # the tongue at the front, snapped off short
    o.append(f'<path d="M{x + w},{y + 2} l6,2 l1,-2" fill="none" stroke="#000" stroke-width="2"/>')
    o.append('</g>')
    return o


def breaking(pts, spray):
    """The water breaking white along a waterline: foam in small round heads above it, each outlined below,
    and the spray thrown up."""
    o = []
    for px, py, s in pts:
        o.append(f'<path d="M{px - 3 * s:.1f},{py} q{1.5 * s:.1f},{-3 * s:.1f} {3 * s:.1f},{-1 * s:.1f} q{1.5 * s:.1f},{-2.5 * s:.1f} {3 * s:.1f},{1 * s:.1f} Z" fill="#fff" stroke="#000" stroke-width="1"/>')
    o.append(f'<path d="{spray}" fill="none" stroke="#000" stroke-width="1"/>')
    return o


def overturned(at, surface, line, wreck, water, heads, spray):
    """An overturned wagon's frame in copy mode at scene point at: the backdrop behind, the wreck haloed
    from it, the river over it below the surface, the waterline along surface[line] and the water breaking
    at heads, with spray."""
    o = behind(*at)
    o += halo(wreck) + wreck
    o += water_over(*at, surface, water)
    o.append(f'<polyline points="{points(surface[line])}" fill="none" stroke="#000" stroke-width="1"/>')
    return o + breaking(heads, spray)


SW = (112, 56)
# the far ox, a tone darker and smaller, then the near one; both below the ford's water, which is
# drawn in front of this frame down to scene v 119 (frame row 63)
OXEN = ((80, 87, 0.9, '#fff', swimmer, 40), (22, 94, 1.25, '#fff', swimmer, 40))

SURF = [(-2, 41), (6, 41), (16, 42), (30, 43), (44, 44), (58, 46), (72, 47), (80, 47), (80, 74), (140, 74)]
f = overturned(SW, SURF, slice(1, 8), capsized(16, 25, 52, 8.5, 5, SURF), "ford",
               [(8, 41.5, 1.7), (18, 42, 1.2), (40, 44, 1), (58, 46, 1.2), (72, 47, 1.8)],
               'M4,35 l-1,-5 M8,34 l0,-6 M13,35 l2,-5 M68,41 l1,-6 M73,41 l3,-5 M78,43 l4,-3')
# the oxen and their swell stay inside the frame's outer ring, which is the backdrop's
f.append('<clipPath id="inside"><rect x="1" y="1" width="134" height="94"/></clipPath><g clip-path="url(#inside)">')
for x, w, sc, body, draw, width in OXEN:
    f += draw(x, w, sc, body)
    # the river over the ox below its waterline, and over the near ox the far one's swell
    f += water_over(*SW, [(x - 6, w + 0.5), (x + width * sc + 6, w + 0.5), (x + width * sc + 6, 200)], f'ox{x}')
    f += swell(x, w, sc, width)
f.append('</g>')
svg('ford-swamped', 136, 96, 'The fording wagon overturned, its wheels in the air, the oxen swept downstream, swimming; stands at scene h 112, v 56.', f)

# ---- the wagon caulked and floated (masked), led over by a man wading ahead of it on a rope: the box
#      caulked and riding high, the wheels' upper halves turning above the water on frame row 28, the bow
#      wave heaped at its front and the wake behind, the river's water with ripples closed round its foot;
#      the ford's water is in front of it from row 31 (scene v 103) ----
FLOAT_LINE = 28    # the crests' top over the box's foot, through the wheels' hubs
FLOAT_FOOT = 35    # the patch of water's lowest row, under the crests breaking along the ford's edge
FLOAT_W = 100      # wide enough for the man out ahead of the bow and the water round him


def level(runs):
    """Strokes of the current as level runs on whole pixels, (x, y, n) each n long with a white crest over
    it, as the river's own are."""
    crest = ' '.join(f'M{x} {y - 1}.5h{n}' for x, y, n in runs)
    trough = ' '.join(f'M{x} {y}.5h{n}' for x, y, n in runs)
    return (f'<path d="{crest}" stroke="#fff" stroke-width="1" shape-rendering="crispEdges"/>'
            f'<path d="{trough}" stroke="#000" stroke-width="1" shape-rendering="crispEdges"/>')


def wader(x, wl):
    """A man wading waist deep, going right and leaning into a rope over his shoulder: a coat in 50% so
    that he stands apart from the white water and his arm in ink shows on it, a white face in profile under a broad hat; x his left, wl the
    water at his waist, which laps round him in a crest."""
    o = [f'<path d="M{x},{wl + 1} L{x + 1},{wl - 9} C{x + 2},{wl - 12} {x + 4},{wl - 13} {x + 7},{wl - 13} '
         f'C{x + 10},{wl - 13} {x + 12},{wl - 11} {x + 12},{wl - 8} L{x + 13},{wl + 1} Z" fill="#808080" stroke="#000" stroke-width="1.5" stroke-linejoin="round"/>',
         # the face in profile, white under the hat, looking ahead, the nose out to the right
         f'<path d="M{x + 5}.5,{wl - 12}.5 V{wl - 18}.5 H{x + 11}.5 L{x + 12}.5,{wl - 15}.5 L{x + 11}.5,{wl - 14}.5 V{wl - 12}.5 Z" '
         f'fill="#fff" stroke="#000" stroke-width="1"/>',
         f'<path d="M{x + 9},{wl - 16}.5 h1" stroke="#000" stroke-width="1"/>',
         # the hat, a broad brim and a low crown
         f'<path d="M{x + 3},{wl - 19}.5 h12" stroke="#000" stroke-width="1"/>',
         f'<rect x="{x + 6}" y="{wl - 22}" width="7" height="3" fill="#000"/>',
         # his near arm back along the rope, the hand gripping it behind him
         f'<path d="M{x + 5},{wl - 10} L{x - 2},{wl - 6}" stroke="#000" stroke-width="2" stroke-linecap="square"/>']
    # the water breaking round his waist, a crest to either side of him
    o.append(f'<path d="M{x - 3},{wl}.5h4 M{x + 12},{wl}.5h5 M{x - 4},{wl + 1}.5h1 M{x + 17},{wl + 1}.5h1" stroke="#000" stroke-width="1"/>')
    return o


def floated():
    """The caulked wagon afloat, going right, led by a man wading ahead on a rope from its tongue: the game's
    covered wagon, its white bonnet standing tall and round-shouldered on its hoops with its ends flaring out
    over the box, the box riding high in the water with the upper halves of its wheels turning beside it, a
    chain of crests lapping along its foot, the water heaped white at its bow and a wake spreading back from
    its stern in two arms, a few long strokes of the current round it."""
    wl = FLOAT_LINE
    x0, x1 = 14, 60
    # every line on whole pixels, so that the crests and the bow wave read as ink at 1x
    o = ['<g shape-rendering="crispEdges">']
    bed = wl - 9
    # the bonnet as the title's wagon has it: sides rising from inside the box's ends and leaning out a
    # little, round shoulders and a top arched over the hoops, twice the box's height above it; white, with
    # a firm outline, so that it stands clear of the water behind it
    top, a, b, rr = 2, x0 + 1, x1 - 1, 7
    cover = (f'M{a + 2},{bed} C{a},{bed - 4} {a - 2},{top + rr + 2} {a - 1},{top + rr} Q{a - 1},{top + 1} {a + rr},{top + 0.5} '
             f'C{a + rr + 6},{top - 0.5} {b - rr - 6},{top - 0.5} {b - rr},{top + 0.5} Q{b + 1},{top + 1} {b + 1},{top + rr} '
             f'C{b + 2},{top + rr + 2} {b},{bed - 4} {b - 2},{bed} Z')
    o.append(f'<path d="{cover}" fill="#fff" stroke="#000" stroke-width="2" stroke-linejoin="round"/>')
    # the hoops under the cloth, leaning out with its ends
    hoops = ' '.join(f'M{round(a + (b - a) * f) + 0.5},{bed - 1} V{top + 1}' for f in (0.3, 0.5, 0.7))
    o.append(f'<path d="{hoops}" fill="none" stroke="#000" stroke-width="1"/>')
    # the box, in the wagon's own tone, its top rail flaring out over the sides
    o.append(f'<path d="M{x0 - 1},{bed} L{x1 + 1},{bed} L{x1},{wl + 2} L{x0},{wl + 2} Z" fill="#808080" stroke="#000" stroke-width="2" stroke-linejoin="round"/>')
    o.append(f'<path d="M{x0 - 2},{bed} h{x1 - x0 + 4}" stroke="#000" stroke-width="2"/>')
    o.append(f'<path d="M{x0 + 1},{bed + 2}.5 h{x1 - x0 - 2}" stroke="#000" stroke-width="1"/>')
    # the wheels' upper halves above the water, spokes on whole pixels, the hub at the waterline
    r = 7
    for cx in (x0 + 9, x1 - 9):
        o.append(f'<path d="M{cx - r},{wl + 1} A{r},{r} 0 0,1 {cx + r},{wl + 1} Z" fill="#fff" stroke="#000" stroke-width="2"/>')
        o.append(f'<path d="M{cx}.5,{wl - r + 1} V{wl} M{cx - r + 1},{wl}.5 H{cx + r} M{cx - 4},{wl - 4}.5h1 M{cx - 3},{wl - 3}.5h1 M{cx - 2},{wl - 2}.5h1 '
                 f'M{cx + 4},{wl - 4}.5h1 M{cx + 3},{wl - 3}.5h1 M{cx + 2},{wl - 2}.5h1" stroke="#000" stroke-width="1"/>')
        o.append(f'<rect x="{cx - 1}" y="{wl - 1}" width="3" height="2" fill="#000"/>')
    # the water at the box's foot: the near arm of the wake running back and down from the stern, the bow
    # wave's front, and on FLOAT_FOOT the keel's line, which the ford's water in front hides; the river's own
    # white shows between them; a chain of rounded crests laps along the box between the wheels
    top = wl
    arm = [(x0 - 3, top + 2), (x0 - 5, top + 3), (x0 - 7, top + 4), (x0 - 9, top + 5), (x0 - 11, top + 6)]
    bow = [(x1 - 2, top), (x1 + 1, top - 2), (x1 + 3, top - 4), (x1 + 6, top - 5), (x1 + 9, top - 4), (x1 + 10, top - 2),
           (x1 + 12, top - 1), (x1 + 14, top + 1), (x1 + 15, top + 3)]
    # the man's own wake spreading back from his far side down to the keel's line closes the water round him
    mx = 76
    man_arm = [(mx + 18, top + 2), (mx + 19, top + 3), (mx + 20, top + 4), (mx + 21, top + 5), (mx + 22, top + 6)]
    patch = ([(x0 - 2, top + 1)] + list(reversed(arm)) + [(x0 - 11, FLOAT_FOOT), (mx + 22, FLOAT_FOOT)] + list(reversed(man_arm))
             + [(mx - 3, top + 1), (x1 + 15, top + 3)] + list(reversed(bow)))
    # the patch in the river's own white, the bow wave heaped white against the box and foam under the crests
    o.append(f'<polygon points="{points([(x + 0.5, y + 0.5) for x, y in patch])}" fill="#fff"/>')
    o.append(f'<polygon points="{points([(x + 0.5, y + 0.5) for x, y in bow] + [(x1 - 2.5, top + 2.5)])}" fill="#fff"/>')
    d = [f'M{x},{y}.5h2' for x, y in arm] + [f'M{x},{y}.5h2' for x, y in man_arm] + [f'M{x0 - 11},{FLOAT_FOOT}.5H{mx + 24}']

    def crest(x, y, w):
        # a rounded crest w wide on row y, its sides one row lower, then a row lower still: whole pixels
        d.append(f'M{x + 2},{y}.5h{w - 4} M{x + 1},{y + 1}.5h1 M{x + w - 2},{y + 1}.5h1 M{x},{y + 2}.5h1 M{x + w - 1},{y + 2}.5h1')
    for x in (x0 - 2, x0 + 16, x0 + 24, x1 - 2):
        crest(x, top + 1, 8)
    # the bow wave: the water heaped up white against the box's front, curling forward off it, and spray
    # thrown up ahead
    o.append(f'<polyline points="{points([(x + 0.5, y + 0.5) for x, y in bow])}" fill="none" stroke="#000" stroke-width="1"/>')
    o.append(f'<polyline points="{points([(x + 0.5, y + 1.5) for x, y in bow[2:7]])}" fill="none" stroke="#000" stroke-width="1"/>')
    d.append(f'M{x1 + 4},{top - 8}.5h1 M{x1 + 8},{top - 9}.5h1 M{x1 + 12},{top - 6}.5h1 M{x1 + 15},{top - 3}.5h1')
    o.append(f'<path d="{" ".join(d)}" stroke="#000" stroke-width="1"/>')
    # the tongue run forward and up from the box's front over the bow wave, and the rope from its end to the
    # man wading ahead
    tip = (x1 + 8, bed - 2)
    o.append(f'<path d="M{x1},{bed + 3} L{x1 + 4},{bed} L{tip[0]},{tip[1]}" fill="none" stroke="#000" stroke-width="2"/>')
    o.append(f'<path d="M{tip[0]},{tip[1]} L{mx - 2},{wl - 6}" fill="none" stroke="#000" stroke-width="1"/>')
    o += wader(mx, wl)
    # the wake's far arm, spreading back and up the water behind the stern
    o.append(level([(x0 - 10, top - 2, 7), (x0 - 14, top - 4, 5)]))
    # a few long strokes of the current across the water in front
    o.append(level([(x0 + 2, top + 5, 13), (x0 + 25, top + 4, 10), (x1 - 2, top + 6, 9), (x0 - 6, top + 6, 5), (mx + 2, top + 5, 10)]))
    return o + ['</g>']
svg('float', FLOAT_W, 40, 'The wagon caulked and floating, led over by a man wading ahead on a rope, the bow wave at its front and its wake behind.', floated())

# ---- the floated wagon overturned (copy mode at scene 96, 64, where it floated at 98, 69): over on its
#      side with its wheels in the air, as the fording wagon goes, a size smaller for the smaller frame ----
FU = (96, 64)
SURF = [(-2, 36), (6, 36), (14, 36), (28, 37), (44, 38), (58, 38), (70, 38), (82, 38)]
f = overturned(FU, SURF, slice(1, 7), capsized(15, 20, 46, 7, 5, SURF), 'float',
               [(7, 36.5, 1.5), (17, 36.5, 1), (38, 38, 1), (56, 38.5, 1), (64, 38.5, 1.5)],
               'M4,31 l-1,-5 M7,30 l0,-5 M11,31 l2,-4 M62,33 l1,-5 M67,34 l3,-4')
# the man who led it stands where he was, in the water ahead, the rope gone slack down into the river
f.append('<g shape-rendering="crispEdges">')
f.append('<path d="M77,27 Q72,35 66,38" fill="none" stroke="#000" stroke-width="1"/>')
f += wader(78, 33)
f.append('</g>')
svg('float-upset', 104, 48, 'The floated wagon overturned midstream, its wheels in the air, the man who led it in the water ahead; stands at scene h 96, v 64.', f)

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
    o += wagon(4, 30, 56, 23, 6)
    # the pole planted in the river behind him and leaning forward into his hands, ending just above them,
    # so that it stays clear of the far bank's brow and trees; his coat dark, so that he stands apart from
    # the wagon's white cover
    o.append('<path d="M63,55 L83,21" stroke="#000" stroke-width="2"/>')
    o += man(66, 45, 'pole', coat='#808080')
    return o
svg('ferry', 88, 56, 'The ferryman poling his flatboat, the wagon aboard.', ferry())

# ---- the ferry tipping (copy mode at scene 96, 40, where it stood at 100, 50): the boat and the wagon on
#      it tilt as one, the river over its low side ----
FE = (96, 40)
f = behind(*FE)
# the frame reaches a step higher than the ferry's own, so that the cover's raised end stays whole
f.append('<g transform="translate(4 10) rotate(11 44 50)">')
f += ferry()
f.append('</g>')
f += water_over(*FE, [(-2, 63), (14, 61), (30, 64), (46, 63), (62, 66), (78, 68), (92, 68), (106, 70)], 'ferry')
f.append('<path d="M6,63 q5,-3 10,0 M70,69 q5,-3 10,0 M84,66 l4,-5 M90,67 l5,-3" fill="none" stroke="#fff" stroke-width="1.2"/>')
svg('ferry-upset', 104, 72, 'The flatboat tipping, the wagon sliding with it; stands at scene h 96, v 40.', f)

# The goods' yoke of oxen, frame-1 of Art/Setup/vignettes.svg, drawn by the same ox as the crossing's.
vignettes = os.path.join(OUT, '..', 'Setup', 'vignettes.svg')
v = open(vignettes).read()
start = v.index('<g id="frame-1">\n') + len('<g id="frame-1">\n')
end = v.index('<g id="frame-2">')
oxen = ox(19, 36, 1.15, '#404040', sw=1.3) + ox(11, 40, 1.15, '#fff') + ['<path d="M0 40 L72 40" fill="none" stroke="#000" stroke-width="1" />']
open(vignettes, 'w').write(v[:start] + '\n'.join(oxen) + '\n</g>\n' + v[end:])
