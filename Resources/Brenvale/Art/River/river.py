# Writes the crossing scene's SVG sources beside itself; `river.py --oxen` prints the goods' yoke of oxen
# (frame-1 of Art/Setup/vignettes.svg). The copy-mode frames carry the backdrop under them, so run this
# again after changing the backdrop here rather than editing the SVGs by hand.
import math, os, random, sys
OUT = os.path.dirname(os.path.abspath(__file__))
random.seed(5310)

def ox(x, g, s=1.0, body='#fff', mirror=False, legs=True, sw=1.5):
    """An ox facing right, its feet on y = g, about 44 * s wide and 24 * s tall; x is its rump."""
    t = f'translate({x},{g}) scale({-s if mirror else s},{s})'
    o = [f'<g transform="{t}">']
    if legs:
        o.append('<path d="M5,-9 L5,-1 M10,-9 L10,-1 M27,-10 L27,-1 M32,-10 L32,-1" fill="none" stroke="#000" stroke-width="3" stroke-linecap="square"/>')
        o.append('<path d="M3,-1 h4 M8,-1 h4 M25,-1 h4 M30,-1 h4" stroke="#000" stroke-width="2"/>')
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

bd = ['<rect width="262" height="155" fill="#fff"/>',
      '<path d="M0 60 C30 44 60 46 90 56 C120 40 150 42 176 54 C200 46 224 48 262 62" fill="none" stroke="#000" stroke-width="1"/>',
      '<path d="M120 20 c4 -8 16 -8 20 -2 c6 -4 14 0 12 6 z" fill="#fff" stroke="#000" stroke-width="1"/>',
      '<path d="M200 30 c3 -6 12 -6 15 -1 c5 -3 11 0 9 5 z" fill="#fff" stroke="#000" stroke-width="1"/>',
      '<rect x="0" y="105" width="262" height="50" fill="#808080"/>',
      '<rect x="0" y="104" width="262" height="1" fill="#000"/>',
      '<g stroke="#fff" stroke-width="1"><path d="M70 118h8 M74 132h6 M80 146h8 M180 116h8 M176 130h6 M168 146h6"/></g>',
      '<polygon points="0,72 44,72 92,155 0,155" fill="#c0c0c0" stroke="#000" stroke-width="2"/>',
      '<polygon points="262,72 218,72 170,155 262,155" fill="#c0c0c0" stroke="#000" stroke-width="2"/>',
      # the cut banks' faces, in shade on the left bank's face toward the water
      '<polygon points="44,72 92,155 78,155 36,80" fill="#808080"/>',
      '<polygon points="218,72 170,155 184,155 224,82" fill="#fff"/>',
      '<path d="M44,72 L92,155 M218,72 L170,155" stroke="#000" stroke-width="2"/>']
# grass tufts of a few shapes, spread unevenly on the banks
tuft = []
for (x0, x1, side) in ((2, 40, 'l'), (222, 258, 'r')):
    for _ in range(9):
        y = random.uniform(80, 150)
        if side == 'l': x = random.uniform(2, min(40, 30 + (y-72)*0.4))
        else: x = random.uniform(max(226, 230 - (y-72)*0.2), 258)
        k = random.choice((0, 1, 2))
        if k == 0: d = f'M{x:.0f},{y:.0f} l-1,-3 M{x+2:.0f},{y:.0f} l0,-4 M{x+4:.0f},{y:.0f} l1,-3'
        elif k == 1: d = f'M{x:.0f},{y:.0f} l2,-3 l2,3'
        else: d = f'M{x:.0f},{y:.0f} h5'
        tuft.append(d)
bd.append(f'<path d="{" ".join(tuft)}" fill="none" stroke="#000" stroke-width="1"/>')
# trees of a few sizes and shapes, overlapping, on both banks; the far right bank's top (h 232-248, v 40-72)
# is left clear for the man who waves the wagon over
for (cx, hg, wd, tone) in ((8, 30, 16, '#808080'), (22, 40, 20, '#404040'), (35, 24, 14, '#808080')):
    bd += tree(cx, 72, hg, wd, tone)
bd += bush(44, 72, 10)
for (cx, hg, wd, tone) in ((256, 34, 16, '#404040'), (224, 22, 12, '#808080')):
    bd += tree(cx, 72, hg, wd, tone)
bd += bush(214, 72, 9)
svg('backdrop', 262, 155, 'The river seen from downstream: the near banks left and right, the water between, hills far off.', bd)

def behind(x, y):
    """The backdrop as it lies under a copy-mode frame placed at (x, y) of the scene."""
    return [f'<g transform="translate({-x},{-y})">'] + bd + ['</g>']

# ---- the man on the far bank (copy mode at scene 232, 40) ----
open(f'{OUT}/waver.svg', 'w').write(
    '<svg xmlns="http://www.w3.org/2000/svg" width="16" height="32" viewBox="0 0 16 32">\n'
    '  <!-- A man on the far bank, waving his hat to bring the wagon over; stands at scene h 232, v 40. -->\n'
    + '  <g id="arm-down">\n' + '\n'.join('    ' + l for l in behind(232, 40) + man(0, 32, 'down')) + '\n  </g>\n'
    + '  <g id="arm-up">\n' + '\n'.join('    ' + l for l in behind(232, 40) + man(0, 32, 'up')) + '\n  </g>\n</svg>\n')

# ---- the wagon fording (masked): wagon on the left, a yoke of oxen pulling on the right ----
f = []
f += ox(67, 42, 0.95, '#404040', sw=1.2)      # the far ox, beside the near one and a little higher
f += wagon(2, 26, 56, 22, 9)
f.append('<path d="M58,31 L72,29 M70,26 L104,26" stroke="#000" stroke-width="2"/>')
f += ox(62, 47, 1.0, '#fff')
f.append('<path d="M96,22 L98,30" stroke="#000" stroke-width="2.5"/>')
svg('ford', 112, 48, 'The oxen pulling the wagon through the ford.', f)

# ---- the fording wagon swamped (copy mode at scene 80, 80): cover tilted, oxen swimming ----
f = behind(80, 80)
f.append('<g transform="rotate(-8 34 26)">')
f += wagon(8, 26, 52, 20, 8, wheels=False)
f.append('</g>')
f.append('<rect x="0" y="29" width="104" height="11" fill="#808080"/>')
f.append('<path d="M4,33 h8 M22,36 h10 M48,32 h8 M62,37 h6" stroke="#fff" stroke-width="1"/>')
# the oxen's heads and humps above the water
for (hx, hy, tone) in ((70, 27, '#808080'), (80, 29, '#fff')):
    f.append(f'<path d="M{hx},{hy+1} C{hx+1},{hy-3} {hx+6},{hy-5} {hx+12},{hy-4} L{hx+16},{hy-5} C{hx+19},{hy-5} {hx+21},{hy-2} {hx+22},{hy+1} Z" fill="{tone}" stroke="#000" stroke-width="1.5" stroke-linejoin="round"/>')
    f.append(f'<path d="M{hx+15},{hy-4} C{hx+14},{hy-8} {hx+16},{hy-10} {hx+19},{hy-11} M{hx+17},{hy-4} C{hx+19},{hy-7} {hx+21},{hy-8} {hx+23},{hy-7}" fill="none" stroke="#000" stroke-width="1.4" stroke-linecap="round"/>')
    f.append(f'<path d="M{hx-3},{hy+2} q4,-2 8,0 M{hx+18},{hy+2} q4,-2 7,0" fill="none" stroke="#fff" stroke-width="1"/>')
svg('ford-swamped', 104, 40, 'The fording wagon swamped to its cover, the oxen swimming; stands at scene h 80, v 80.', f)

# ---- the wagon caulked and floated (masked), its wheels off and the bed riding low ----
f = wagon(4, 25, 64, 22, 7, wheels=False, bed='#808080')
f.append('<path d="M6,31.5 h60" stroke="#000" stroke-width="1"/>')
f.append('<path d="M0,38 q6,-3 12,0 M58,38 q6,-3 12,0" fill="none" stroke="#000" stroke-width="1"/>')
svg('float', 72, 40, 'The wagon caulked and floating, its bed riding low in the water.', f)

# ---- the floated wagon rolled on its side (copy mode at scene 96, 96) ----
f = behind(96, 96)
f.append('<g transform="rotate(-80 40 14)">')
f += wagon(26, 22, 28, 20, 5)
f.append('</g>')
f.append('<rect x="0" y="19" width="80" height="13" fill="#808080"/>')
f.append('<path d="M4,24 h8 M24,27 h10 M50,23 h8 M68,28 h8" stroke="#fff" stroke-width="1"/>')
svg('float-upset', 80, 32, 'The floated wagon rolled onto its side midstream; stands at scene h 96, v 96 on the river.', f)

# ---- the ferry (masked): flatboat, wagon aboard with its wheels, ferryman poling ----
f = []
f.append('<path d="M1,45 L103,45 L99,54 L5,54 Z" fill="#404040" stroke="#000" stroke-width="2"/>')
f.append('<path d="M4,47 h94" stroke="#fff" stroke-width="1"/>')
f += wagon(16, 30, 56, 20, 6)
f.append('<path d="M94,2 L99,46" stroke="#000" stroke-width="2"/>')
f += man(80, 45, 'pole')
svg('ferry', 104, 56, 'The ferryman poling his flatboat, the wagon aboard.', f)

# ---- the ferry tipping (copy mode at scene 88, 72): the boat and the wagon on it tilt as one ----
f = behind(88, 72)
f.append('<g transform="rotate(11 48 38)">')
f.append('<path d="M4,36 L92,36 L88,44 L8,44 Z" fill="#404040" stroke="#000" stroke-width="2"/>')
f += wagon(18, 22, 52, 18, 5.5)
f.append('<path d="M86,-6 L90,36" stroke="#000" stroke-width="2"/>')
f.append('</g>')
f.append('<rect x="0" y="41" width="96" height="7" fill="#808080"/>')
f.append('<path d="M2,44 q5,-3 10,0 M60,45 h8 M80,44 q5,-3 10,0" fill="none" stroke="#fff" stroke-width="1"/>')
svg('ferry-upset', 96, 48, 'The flatboat tipping, the wagon sliding with it; stands at scene h 88, v 72.', f)

# the oxen of the goods, for the vignettes
if '--oxen' in sys.argv:
    print('\n'.join(ox(16, 36, 1.15, '#404040', sw=1.3) + ox(11, 40, 1.15, '#fff') +
                    ['<path d="M0 40 L72 40" fill="none" stroke="#000" stroke-width="1" />']))
