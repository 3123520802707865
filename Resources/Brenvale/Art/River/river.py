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

# ---- the backdrop: banks, water, hills; copy-mode frames paint the same picture behind them ----
def tree(cx, base, hgt, wid, tone):
    o = [f'<path d="M{cx-1.5},{base} L{cx-1},{base-hgt*0.45} L{cx+1},{base-hgt*0.45} L{cx+1.5},{base} Z" fill="#000"/>']
    rx = wid/2
    o.append(f'<path d="M{cx-rx},{base-hgt*0.45} C{cx-rx-2},{base-hgt*0.75} {cx-rx*0.6},{base-hgt} {cx},{base-hgt} C{cx+rx*0.6},{base-hgt} {cx+rx+2},{base-hgt*0.75} {cx+rx},{base-hgt*0.45} C{cx+rx*0.5},{base-hgt*0.35} {cx-rx*0.5},{base-hgt*0.35} {cx-rx},{base-hgt*0.45} Z" fill="{tone}" stroke="#000" stroke-width="1.5"/>')
    o.append(f'<path d="M{cx-rx*0.6},{base-hgt*0.7} C{cx-rx*0.5},{base-hgt*0.85} {cx-rx*0.2},{base-hgt*0.92} {cx},{base-hgt*0.92}" fill="none" stroke="#fff" stroke-width="1.5"/>')
    return o

def bush(cx, base, w):
    return [f'<path d="M{cx-w/2},{base} C{cx-w/2},{base-w*0.45} {cx-w*0.1},{base-w*0.55} {cx},{base-w*0.4} C{cx+w*0.15},{base-w*0.55} {cx+w/2},{base-w*0.45} {cx+w/2},{base} Z" fill="#808080" stroke="#000" stroke-width="1.2"/>']

# The scene, 262 by 155 at h 64, v 9 of the window: sky and hills down to the ground line at y 78, the far
# plain behind the river down to its far edge at y 100, the water below, and the near banks left and right,
# each a flat top running into a slope down to the water's edge at y 110. Every place a sprite's feet can
# take (y 80 and lower) is ground or water in ink, so nothing stands in the sky.
GROUND, WATER, EDGE = 78, 100, 110
LEFT_BANK = [(0, GROUND), (28, GROUND), (60, EDGE), (56, 155), (0, 155)]
RIGHT_BANK = [(262, GROUND), (234, GROUND), (202, EDGE), (206, 155), (262, 155)]

def points(ps):
    return ' '.join(f'{x},{y}' for x, y in ps)

bd = ['<rect width="262" height="155" fill="#fff"/>',
      '<path d="M0 62 C30 46 60 48 90 58 C120 42 150 44 176 56 C200 48 224 50 262 64" fill="none" stroke="#000" stroke-width="1"/>',
      '<path d="M120 22 c4 -8 16 -8 20 -2 c6 -4 14 0 12 6 z" fill="#fff" stroke="#000" stroke-width="1"/>',
      '<path d="M196 32 c3 -6 12 -6 15 -1 c5 -3 11 0 9 5 z" fill="#fff" stroke="#000" stroke-width="1"/>',
      # the far plain behind the river, lighter than the near banks: a sparse stipple of dots two pixels
      # apart on every third row, so that anything standing there still has ink under its feet
      '<defs><pattern id="plain" width="2" height="3" patternUnits="userSpaceOnUse"><rect width="1" height="1" fill="#000"/></pattern></defs>',
      f'<rect x="0" y="{GROUND}" width="262" height="{WATER - GROUND}" fill="url(#plain)" shape-rendering="crispEdges"/>',
      f'<path d="M0 {GROUND}.5 H262" stroke="#000" stroke-width="1" shape-rendering="crispEdges"/>',
      # the water, its far edge in ink and ripples on it
      f'<rect x="0" y="{WATER}" width="262" height="{155 - WATER}" fill="#808080"/>',
      f'<path d="M0 {WATER}.5 H262" stroke="#000" stroke-width="1" shape-rendering="crispEdges"/>',
      '<g stroke="#fff" stroke-width="1" shape-rendering="crispEdges"><path d="M70 104.5h6 M118 103.5h8 M160 105.5h6 M84 140.5h8 M150 146.5h8 M110 134.5h6 M180 138.5h6 M64 150.5h6"/></g>',
      f'<polygon points="{points(LEFT_BANK)}" fill="#c0c0c0" stroke="#000" stroke-width="2" stroke-linejoin="round"/>',
      f'<polygon points="{points(RIGHT_BANK)}" fill="#c0c0c0" stroke="#000" stroke-width="2" stroke-linejoin="round"/>',
      # the banks' faces toward the water: the left one in shade, the right one's edge catching the light
      f'<polygon points="60,{EDGE} 56,155 44,155 50,{EDGE - 8} 28,{GROUND + 2}" fill="#808080"/>',
      f'<path d="M233,{GROUND + 3} L204,{EDGE - 1}" stroke="#fff" stroke-width="2"/>',
      f'<path d="M28,{GROUND} L60,{EDGE} L56,155 M234,{GROUND} L202,{EDGE} L206,155" fill="none" stroke="#000" stroke-width="2"/>',
      # white water where the banks meet the river
      f'<path d="M60,{EDGE + 3} q4,-2 8,0 M58,{EDGE + 16} q4,-2 8,0 M194,{EDGE + 3} q4,-2 8,0 M196,{EDGE + 18} q4,-2 8,0" fill="none" stroke="#fff" stroke-width="1.5"/>']
# far bushes on the plain, small and low
for x in (74, 96, 140, 170, 188):
    bd.append(f'<path d="M{x},{WATER - 1} c0,-4 2,-6 4,-5 c1,-2 4,-2 5,1 c2,0 3,2 3,4 z" fill="#808080" stroke="#000" stroke-width="1"/>')
# grass tufts of a few shapes, spread unevenly on the banks
tuft = []
for side in ('l', 'r'):
    for _ in range(10):
        y = random.uniform(GROUND + 8, 150)
        if side == 'l': x = random.uniform(3, min(40, 18 + (y - GROUND) * 0.6))
        else: x = random.uniform(max(222, 244 - (y - GROUND) * 0.6), 256)
        k = random.choice((0, 1, 2))
        if k == 0: d = f'M{x:.0f},{y:.0f} l-1,-3 M{x+2:.0f},{y:.0f} l0,-4 M{x+4:.0f},{y:.0f} l1,-3'
        elif k == 1: d = f'M{x:.0f},{y:.0f} l2,-3 l2,3'
        else: d = f'M{x:.0f},{y:.0f} h5'
        tuft.append(d)
bd.append(f'<path d="{" ".join(tuft)}" fill="none" stroke="#000" stroke-width="1"/>')
# trees of a few sizes and shapes, overlapping, on the banks' tops; the far right bank's top (h 240-256)
# is left clear for the man who waves the wagon over
for (cx, hg, wd, tone) in ((6, 30, 16, '#808080'), (19, 40, 20, '#404040')):
    bd += tree(cx, GROUND, hg, wd, tone)
for (cx, hg, wd, tone) in ((232, 24, 14, '#808080'), (258, 34, 16, '#404040')):
    bd += tree(cx, GROUND, hg, wd, tone)
svg('backdrop', 262, 155, 'The river seen from the side: a bank each side sloping into the water, the far plain behind, hills far off.', bd)

def behind(x, y):
    """The backdrop as it lies under a copy-mode frame placed at (x, y) of the scene."""
    return [f'<g transform="translate({-x},{-y})">'] + bd + ['</g>']

# ---- the man on the far bank (copy mode at scene 240, 48), his feet on the bank's top ----
open(f'{OUT}/waver.svg', 'w').write(
    '<svg xmlns="http://www.w3.org/2000/svg" width="16" height="32" viewBox="0 0 16 32">\n'
    '  <!-- A man on the far bank, waving his hat to bring the wagon over; stands at scene h 240, v 48. -->\n'
    + '  <g id="arm-down">\n' + '\n'.join('    ' + l for l in behind(240, 48) + man(0, 32, 'down')) + '\n  </g>\n'
    + '  <g id="arm-up">\n' + '\n'.join('    ' + l for l in behind(240, 48) + man(0, 32, 'up')) + '\n  </g>\n</svg>\n')

# ---- the water over whatever wades in it (masked, at scene 56, 112): drawn in front of the wagon, so the
#      ford's wheels and the oxen's legs go under and the boats sit in the river ----
def ripple(k):
    o = [f'<g id="ripple-{k}">',
         '<path d="M0,3 C12,1 20,4 32,2 C44,0 52,3 64,2 C76,1 84,4 96,2 C108,0 118,3 128,2 C138,1 146,3 152,2 L152,18 L0,18 Z" fill="#808080"/>',
         '<path d="M0,3 C12,1 20,4 32,2 C44,0 52,3 64,2 C76,1 84,4 96,2 C108,0 118,3 128,2 C138,1 146,3 152,2" fill="none" stroke="#000" stroke-width="1"/>']
    dashes = []
    for row, y in enumerate((6.5, 10.5, 14.5)):
        for j in range(7):
            x = 6 + j * 21 + ((row * 9 + k * 6) % 14)
            if x + 8 < 150: dashes.append(f'M{x} {y}h{6 + (j + row) % 3 * 2}')
    o.append(f'<path d="{" ".join(dashes)}" stroke="#fff" stroke-width="1" shape-rendering="crispEdges"/>')
    o.append('</g>')
    return o
open(f'{OUT}/ripples.svg', 'w').write(
    '<svg xmlns="http://www.w3.org/2000/svg" width="152" height="18" viewBox="0 0 152 18">\n'
    '  <!-- The river\'s surface in two states shown in turn, in front of what wades or floats in it; at scene h 56, v 112. -->\n'
    + '\n'.join('  ' + l for l in ripple(1) + ripple(2)) + '\n</svg>\n')

# ---- the wagon fording (masked): wagon on the left, a yoke of oxen pulling on the right ----
f = []
f += ox(70, 43, 0.95, '#404040', sw=1.2)      # the far ox, beside the near one and a little higher
f += wagon(2, 26, 56, 22, 9)
f.append('<path d="M58,31 L72,29 M70,26 L104,26" stroke="#000" stroke-width="2"/>')
f += ox(62, 47, 1.0, '#fff')
f.append('<path d="M96,22 L98,30" stroke="#000" stroke-width="2.5"/>')
svg('ford', 112, 48, 'The oxen pulling the wagon through the ford.', f)

# ---- the fording wagon swamped (copy mode at scene 64, 88): the cover heeled over, the oxen swimming ----
f = behind(64, 88)
f.append('<g transform="rotate(-12 34 30)">')
f += wagon(6, 30, 56, 22, 9, wheels=False)
f.append('</g>')
f.append('<path d="M0,26 C10,24 20,27 30,25 C40,23 50,26 60,24 C70,23 80,26 104,24 L104,40 L0,40 Z" fill="#808080"/>')
f.append('<path d="M0,26 C10,24 20,27 30,25 C40,23 50,26 60,24 C70,23 80,26 104,24" fill="none" stroke="#000" stroke-width="1"/>')
f.append('<path d="M4,31.5 h8 M22,35.5 h10 M46,30.5 h8 M60,36.5 h6 M84,33.5 h8" stroke="#fff" stroke-width="1" shape-rendering="crispEdges"/>')
# spray where the cover meets the water
f.append('<path d="M8,24 l-3,-6 M12,24 l0,-7 M56,23 l2,-6 M60,24 l4,-5" stroke="#000" stroke-width="1.2"/>')
# the oxen's heads and humps above the water, swimming for the far bank
for (hx, hy, tone) in ((64, 23, '#808080'), (80, 27, '#fff')):
    f.append(f'<path d="M{hx},{hy+1} C{hx+1},{hy-3} {hx+6},{hy-5} {hx+12},{hy-4} L{hx+16},{hy-5} C{hx+19},{hy-5} {hx+21},{hy-2} {hx+22},{hy+1} Z" fill="{tone}" stroke="#000" stroke-width="1.5" stroke-linejoin="round"/>')
    f.append(f'<path d="M{hx+15},{hy-4} C{hx+14},{hy-8} {hx+16},{hy-10} {hx+19},{hy-11} M{hx+17},{hy-4} C{hx+19},{hy-7} {hx+21},{hy-8} {hx+23},{hy-7}" fill="none" stroke="#000" stroke-width="1.4" stroke-linecap="round"/>')
    f.append(f'<path d="M{hx-3},{hy+2} q4,-2 8,0 M{hx+18},{hy+2} q4,-2 7,0" fill="none" stroke="#fff" stroke-width="1"/>')
svg('ford-swamped', 104, 40, 'The fording wagon swamped to its cover, the oxen swimming; stands at scene h 64, v 88.', f)

# ---- the wagon caulked and floated (masked), its wheels off and the bed riding low ----
def floated():
    o = wagon(4, 25, 64, 22, 7, wheels=False, bed='#808080')
    o.append('<path d="M6,31.5 h60" stroke="#000" stroke-width="1"/>')
    return o
f = floated()
f.append('<path d="M0,38 q6,-3 12,0 M58,38 q6,-3 12,0" fill="none" stroke="#000" stroke-width="1"/>')
svg('float', 72, 40, 'The wagon caulked and floating, its bed riding low in the water.', f)

# ---- the floated wagon heeled over (copy mode at scene 96, 88): the same wagon, at the same scale,
#      rolled a third of the way onto its side, the river over its low side ----
f = behind(96, 88)
f.append('<g transform="translate(4 1) rotate(-16 36 31)">')
f += floated()
f.append('</g>')
f.append('<path d="M0,25 C10,23 20,26 30,24 C44,22 56,26 80,23 L80,40 L0,40 Z" fill="#808080"/>')
f.append('<path d="M0,25 C10,23 20,26 30,24 C44,22 56,26 80,23" fill="none" stroke="#000" stroke-width="1"/>')
f.append('<path d="M4,30.5 h8 M24,34.5 h10 M50,29.5 h8 M66,35.5 h8" stroke="#fff" stroke-width="1" shape-rendering="crispEdges"/>')
f.append('<path d="M58,22 l3,-6 M63,23 l5,-4 M68,23 l6,-2" stroke="#000" stroke-width="1.2"/>')
svg('float-upset', 80, 40, 'The floated wagon heeled over midstream, the water over its low side; stands at scene h 96, v 88.', f)

# ---- the ferry (masked): flatboat, wagon aboard with its wheels, ferryman poling ----
f = []
f.append('<path d="M1,45 L103,45 L99,54 L5,54 Z" fill="#404040" stroke="#000" stroke-width="2"/>')
f.append('<path d="M4,47 h94" stroke="#fff" stroke-width="1"/>')
# the wagon's shadow on the deck, between its wheels
f.append('<rect x="18" y="36" width="52" height="9" fill="#808080"/>')
f += wagon(16, 30, 56, 20, 6)
f.append('<path d="M94,2 L99,46" stroke="#000" stroke-width="2"/>')
f += man(80, 45, 'pole')
svg('ferry', 104, 56, 'The ferryman poling his flatboat, the wagon aboard.', f)

# ---- the ferry tipping (copy mode at scene 80, 72): the boat and the wagon on it tilt as one ----
f = behind(80, 72)
f.append('<g transform="rotate(11 52 44)">')
f.append('<path d="M1,37 L103,37 L99,46 L5,46 Z" fill="#808080" stroke="#000" stroke-width="2"/>')
f.append('<path d="M4,39.5 h94" stroke="#fff" stroke-width="1"/>')
f += wagon(16, 22, 56, 20, 6)
f.append('<path d="M94,-6 L99,38" stroke="#000" stroke-width="2"/>')
f.append('</g>')
f.append('<path d="M0,43 C12,41 24,44 36,42 C50,40 62,43 80,41 C88,40 96,42 104,41 L104,48 L0,48 Z" fill="#808080"/>')
f.append('<path d="M0,43 C12,41 24,44 36,42 C50,40 62,43 80,41 C88,40 96,42 104,41" fill="none" stroke="#000" stroke-width="1"/>')
f.append('<path d="M6,45.5 q5,-3 10,0 M60,46.5 h8 M84,45.5 q5,-3 10,0" fill="none" stroke="#fff" stroke-width="1"/>')
svg('ferry-upset', 104, 48, 'The flatboat tipping, the wagon sliding with it; stands at scene h 80, v 72.', f)

# The goods' yoke of oxen, frame-1 of Art/Setup/vignettes.svg, drawn by the same ox as the crossing's.
vignettes = os.path.join(OUT, '..', 'Setup', 'vignettes.svg')
v = open(vignettes).read()
start = v.index('<g id="frame-1">\n') + len('<g id="frame-1">\n')
end = v.index('<g id="frame-2">')
oxen = ox(19, 36, 1.15, '#404040', sw=1.3) + ox(11, 40, 1.15, '#fff') + ['<path d="M0 40 L72 40" fill="none" stroke="#000" stroke-width="1" />']
open(vignettes, 'w').write(v[:start] + '\n'.join(oxen) + '\n</g>\n' + v[end:])
