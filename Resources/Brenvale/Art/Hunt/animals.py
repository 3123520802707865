# Writes the hunting animals' SVG sources beside itself: each kind's walking frames, then its dying ones,
# all of one size with the feet on one baseline. Bodies are drawn once; the legs step by a small solver.
import math, os
OUT = os.path.dirname(os.path.abspath(__file__))

def ik(hip, foot, l1, l2, bend):
    hx, hy = hip; fx, fy = foot
    dx, dy = fx - hx, fy - hy
    d = math.hypot(dx, dy)
    d = max(min(d, l1 + l2 - 0.01), abs(l1 - l2) + 0.01)
    a = math.atan2(dy, dx)
    c = (l1*l1 + d*d - l2*l2) / (2*l1*d)
    b = math.acos(max(-1, min(1, c)))
    ang = a - bend*b
    kx, ky = hx + l1*math.cos(ang), hy + l1*math.sin(ang)
    # the foot lies on the line at distance d
    fx2, fy2 = hx + d*math.cos(a), hy + d*math.sin(a)
    return (kx, ky), (fx2, fy2)

def rot(p, piv, deg):
    r = math.radians(deg); x, y = p[0]-piv[0], p[1]-piv[1]
    return (piv[0] + x*math.cos(r) - y*math.sin(r), piv[1] + x*math.sin(r) + y*math.cos(r))

def leg_svg(hip, knee, foot, w1, w2, near, hoof):
    s = []
    col = '#000'
    if near:
        s.append(f'<path d="M{hip[0]:.1f},{hip[1]:.1f} L{knee[0]:.1f},{knee[1]:.1f} L{foot[0]:.1f},{foot[1]:.1f}" fill="none" stroke="#fff" stroke-width="{w2+2}" stroke-linecap="round" stroke-linejoin="round"/>')
    s.append(f'<path d="M{hip[0]:.1f},{hip[1]:.1f} L{knee[0]:.1f},{knee[1]:.1f}" fill="none" stroke="{col}" stroke-width="{w1}" stroke-linecap="round"/>')
    s.append(f'<path d="M{knee[0]:.1f},{knee[1]:.1f} L{foot[0]:.1f},{foot[1]:.1f}" fill="none" stroke="{col}" stroke-width="{w2}" stroke-linecap="round"/>')
    if hoof:
        s.append(f'<rect x="{foot[0]-hoof/2:.1f}" y="{foot[1]-1.5:.1f}" width="{hoof:.1f}" height="2" fill="#000"/>')
    return s

def frame(a, fid, phase=None, death=0):
    g = a['ground']
    body_dy, body_rot = 0, 0
    piv = a['pivot']
    if death == 1:
        body_dy, body_rot = a['legh']*0.35, a.get('fallrot', 10)
    elif death == 2:
        body_dy, body_rot = a['legh']*0.8, a.get('lierot', 3)
    head_rot = {0: 0, 1: a.get('headfall', 15), 2: a.get('headlie', 35)}[death]
    def T(p):
        q = rot(p, piv, body_rot)
        return (q[0], q[1] + body_dy)
    tr = f'translate(0,{body_dy:.1f}) rotate({body_rot},{piv[0]},{piv[1]})'
    # room above the head for what stands up from it (a pronghorn's horns)
    shift = f' transform="translate(0,{a["top"]})"' if a.get('top') else ''
    out = [f'<g id="{fid}"{shift}>']
    legs_far, legs_near = [], []
    for L in a['legs']:
        hx, hy, l1, l2, w1, w2, kind, near, off = L
        hip = T((hx, hy))
        bend = 1 if kind == 'front' else -1
        if death == 0:
            p = (phase + off) % 1.0
            S, lift, st = a['stride'], a['lift'], a.get('stance', 0.6)
            if p < st:
                t = p / st; fx = hx + S*(1 - 2*t); fy = g
            else:
                t = (p - st)/(1 - st); fx = hx + S*(-1 + 2*t); fy = g - lift*math.sin(math.pi*t)
            foot = (fx + (a['reach'] if kind == 'front' else 0), fy)
        elif death == 1:
            foot = (hx + (4 if kind == 'front' else -2), g)
        else:
            foot = None
        if foot is None:
            knee = (hip[0] + 0.5*l1, g - 2); ft = (knee[0] + 0.7*l2, g - 1.5)
        else:
            knee, ft = ik(hip, foot, l1, l2, bend)
        (legs_near if near else legs_far).append(leg_svg(hip, knee, ft, w1, w2, near, a.get('hoof', 0)))
    for s in legs_far: out += s
    out.append(f'<g transform="{tr}">')
    out += a['behind']
    out += a['body']
    hp = a['neck']
    out.append(f'<g transform="rotate({head_rot},{hp[0]},{hp[1]})">')
    out += a['head']
    out.append('</g>')
    out += a.get('over', [])
    out.append('</g>')
    for s in legs_near: out += s
    out.append('</g>')
    return out

def write(name, a):
    W, H = a['W'], a['H']
    lines = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">',
             f'<title>{a["title"]}</title>']
    n = a['walk']; i = 0
    for k in range(n):
        lines += frame(a, f'frame-{i}', phase=k/n); i += 1
    for d in range(1, a['death'] + 1):
        dd = d if a['death'] == 2 else 2
        lines += frame(a, f'frame-{i}', death=dd); i += 1
    lines.append('</svg>')
    open(f'{OUT}/{name}.svg', 'w').write('\n'.join(lines) + '\n')

def P(d, fill='#fff', sw=1.5, stroke='#000'):
    return f'<path d="{d}" fill="{fill}" stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round"/>'

# Bison: high shaggy hump, low black head, short legs.
write('bison', dict(W=124, H=84, ground=82, legh=28, pivot=(24, 54), neck=(98, 30), title='A bison walks',
    stride=7, lift=4, reach=0, hoof=4, walk=4, death=2, fallrot=-9, lierot=-2, headfall=20, headlie=28,
    legs=[(74, 54, 14, 15, 7, 4, 'front', False, 0.5), (30, 52, 15, 15, 8, 4, 'hind', False, 0.25),
          (82, 54, 14, 15, 7, 4, 'front', True, 0.0), (22, 52, 15, 15, 8, 4, 'hind', True, 0.75)],
    behind=['<path d="M14,34 C8,40 8,50 10,56 L12,56 C12,48 12,42 16,36" fill="#000"/>'],
    body=[P('M14,34 C14,24 30,20 48,20 C58,18 62,8 76,8 C88,8 96,14 100,24 L100,60 L96,70 C92,72 88,70 86,64 C76,64 62,60 54,60 C40,60 26,62 18,58 C12,52 12,42 14,34 Z', '#808080'),
          P('M56,21 C60,10 68,8 76,8 C88,8 96,14 100,24 L100,60 L96,70 C92,72 88,70 86,64 C80,58 74,50 70,40 C66,32 60,27 56,21 Z', '#404040'),
          '<path d="M66,12 C72,10 80,10 86,13" fill="none" stroke="#c0c0c0" stroke-width="2"/>'],
    head=[P('M98,24 C104,28 112,32 116,40 C119,46 119,52 117,58 C113,64 104,64 100,60 C96,50 96,34 98,24 Z', '#000'),
          P('M104,31 C104,25 108,22 113,22 C110,25 109,28 109,32 Z', '#fff', 1),
          '<path d="M101,60 l1,9 l3,-7 l2,6 l2,-8" fill="#000" stroke="#000" stroke-width="1.5"/>',
          '<circle cx="110" cy="39" r="1.4" fill="#fff"/>']))

# Elk: a big deer with a dark maned neck, pale rump and wide branching antlers.
ant = 'M96,40 C92,30 86,22 78,16 C72,12 66,8 60,3 M86,24 L84,12 M78,17 L74,5 M70,11 L66,2 M97,38 C98,28 96,20 92,14 M95,26 L102,20'
write('elk', dict(W=116, H=114, ground=112, legh=38, pivot=(26, 76), neck=(84, 60), title='An elk walks',
    stride=9, lift=6, reach=0, hoof=3, walk=3, death=2, fallrot=-8, lierot=-2, headfall=18, headlie=40,
    legs=[(76, 74, 19, 19, 7, 3, 'front', False, 0.5), (30, 72, 19, 20, 9, 3, 'hind', False, 0.0),
          (84, 74, 19, 19, 7, 3, 'front', True, 0.0), (22, 72, 19, 20, 9, 3, 'hind', True, 0.5)],
    behind=[],
    # a deep chest, the belly drawn up behind it and a rounded rump, so the body is not a box
    body=[P('M16,58 C16,50 24,47 34,48 C44,49 52,53 62,52 C70,51 76,44 82,44 L90,56 C94,68 92,80 84,86 C78,89 70,84 64,80 C56,75 46,75 38,78 C30,81 22,79 18,72 C16,68 16,62 16,58 Z', '#c0c0c0'),
          '<path d="M40,76 C50,73 58,74 66,80 C72,84 78,86 84,84" fill="none" stroke="#808080" stroke-width="3"/>',
          P('M16,60 C14,52 20,49 26,49 C30,56 30,68 26,79 C20,78 16,72 16,66 Z', '#fff', 1),
          '<path d="M16,60 l-3,4" stroke="#000" stroke-width="2"/>'],
    head=[P('M78,48 C82,40 88,36 94,36 C98,40 98,46 94,50 C92,58 90,68 84,74 C80,66 78,58 78,48 Z', '#404040'),
          P('M92,36 C96,34 100,36 104,40 C108,44 110,48 108,51 C104,52 100,50 97,48 C94,46 92,42 92,36 Z', '#808080'),
          '<path d="M92,36 l-5,-3 l2,5 Z" fill="#808080" stroke="#000" stroke-width="1"/>',
          f'<path d="{ant}" fill="none" stroke="#000" stroke-width="2.2" stroke-linecap="round"/>',
          f'<path d="{ant.replace("M96,40", "M94,39").replace("M97,38","M99,39")}" fill="none" stroke="#000" stroke-width="1.2" stroke-linecap="round" transform="translate(5,1)"/>',
          '<circle cx="99" cy="41" r="1.1" fill="#000"/>']))

# Deer: slender, big ears, a small forked rack, white tail raised.
write('deer', dict(W=84, H=78, ground=76, legh=26, pivot=(18, 48), neck=(60, 38), title='A deer walks',
    stride=7, lift=5, reach=0, hoof=2, walk=3, death=2, fallrot=-9, lierot=-2, headfall=20, headlie=45,
    legs=[(54, 48, 13, 14, 4, 2.5, 'front', False, 0.5), (22, 46, 13, 15, 6, 2.5, 'hind', False, 0.0),
          (60, 48, 13, 14, 4, 2.5, 'front', True, 0.0), (16, 46, 13, 15, 6, 2.5, 'hind', True, 0.5)],
    behind=[P('M12,38 C8,32 6,26 9,24 C12,28 14,32 16,36 Z', '#fff', 1.2)],
    body=[P('M12,40 C12,32 22,30 34,31 C44,32 52,32 58,28 L64,36 C66,44 64,50 60,52 C48,54 36,52 28,54 C18,54 12,50 12,40 Z', '#c0c0c0'),
          '<path d="M24,52 C34,50 46,52 58,51" fill="none" stroke="#fff" stroke-width="2"/>'],
    head=[P('M56,30 C58,24 62,18 66,14 L72,16 C70,22 68,30 64,38 Z', '#c0c0c0'),
          P('M64,14 C68,11 72,12 76,16 C80,19 82,22 80,24 C76,25 72,23 68,21 Z', '#c0c0c0'),
          P('M64,13 C60,10 58,6 60,5 C63,6 66,9 67,12 Z', '#fff', 1.2),
          '<path d="M69,12 C68,8 66,5 62,2 M67,7 L70,3 M70,12 C72,8 74,6 76,4" fill="none" stroke="#000" stroke-width="1.4" stroke-linecap="round"/>',
          '<circle cx="73" cy="17" r="1" fill="#000"/>', '<circle cx="80" cy="23" r="1" fill="#000"/>']))

# Pronghorn: pale belly and rump, dark saddle, short black horns with a prong, banded throat.
write('pronghorn', dict(W=82, H=70, top=6, ground=62, legh=22, pivot=(16, 40), neck=(58, 30), title='A pronghorn runs',
    stride=8, lift=5, reach=0, hoof=2, walk=3, death=2, fallrot=-9, lierot=-2, headfall=20, headlie=45,
    legs=[(50, 40, 11, 12, 4, 2.5, 'front', False, 0.5), (20, 38, 11, 13, 5, 2.5, 'hind', False, 0.0),
          (56, 40, 11, 12, 4, 2.5, 'front', True, 0.0), (14, 38, 11, 13, 5, 2.5, 'hind', True, 0.5)],
    behind=[],
    body=[P('M10,32 C10,26 20,24 30,25 C40,26 48,25 54,22 L60,30 C62,38 60,42 56,44 C44,46 32,44 24,46 C14,46 10,42 10,32 Z', '#fff'),
          '<path d="M18,26 C28,24 42,26 54,23 L58,30 C50,34 40,33 30,34 C22,35 18,34 16,30 Z" fill="#808080"/>',
          '<path d="M10,32 C10,26 14,25 18,25 C18,32 18,38 16,45 C12,43 10,40 10,34 Z" fill="#fff" stroke="#000" stroke-width="1"/>'],
    head=[P('M52,24 C54,18 58,14 62,10 L68,12 C66,18 64,24 60,32 Z', '#808080'),
          '<path d="M57,22 L64,20 M55,27 L62,25" stroke="#fff" stroke-width="1.6"/>',
          P('M62,10 C66,7 70,8 74,12 C77,15 78,17 76,19 C72,19 68,18 64,16 Z', '#fff', 1.3),
          '<path d="M68,13 L76,18" stroke="#000" stroke-width="1.6"/>',
          # the horns are the animal at 1x: tall, black, hooked back at the tips, a prong forward
          '<path d="M67.5,11 C67.5,7 67,2 68.5,-2.5 L66.5,-3.5 M67.5,4 L71,3" fill="none" stroke="#404040" stroke-width="2" stroke-linecap="round"/>',
          '<path d="M63.5,10 C63,6 62,1 63.5,-3.5 L61,-4.5 M63,3.5 L66.5,2.5" fill="none" stroke="#000" stroke-width="2.2" stroke-linecap="round"/>',
          '<circle cx="68" cy="11" r="1" fill="#000"/>']))

# Bear: a round humped back, heavy legs, a low head with round ears and a pale muzzle.
write('bear', dict(W=104, H=66, ground=64, legh=20, pivot=(16, 44), neck=(78, 26), title='A bear walks',
    stride=5, lift=4, reach=0, hoof=0, walk=4, death=2, fallrot=-8, lierot=-1, headfall=18, headlie=22,
    legs=[(68, 44, 10, 11, 10, 7, 'front', False, 0.5), (24, 42, 10, 12, 11, 7, 'hind', False, 0.25),
          (76, 44, 10, 11, 10, 7, 'front', True, 0.0), (16, 42, 10, 12, 11, 7, 'hind', True, 0.75)],
    behind=[],
    body=[P('M8,36 C6,24 14,16 28,14 C40,12 50,12 58,8 C68,4 76,8 80,16 L84,40 C82,48 76,50 70,50 C56,52 36,50 24,52 C14,52 8,46 8,36 Z', '#404040', 2),
          '<path d="M14,26 C20,18 32,16 44,15 C52,14 58,10 66,9" fill="none" stroke="#c0c0c0" stroke-width="3" stroke-linecap="round"/>'],
    # the head carried low: a forehead rising to round ears on top, a muzzle that tapers to the nose
    head=[P('M74,16 C78,11 86,11 90,16 C92,19 94,22 97,25 C100,27 100,32 97,34 L90,37 C84,40 79,40 76,38 Z', '#404040', 2),
          P('M90,24 C93,24 95,25 97,26 C100,28 100,32 97,34 L91,35 C93,31 93,27 90,24 Z', '#c0c0c0', 1),
          '<circle cx="97.5" cy="28.5" r="2.4" fill="#000"/>',
          # round ears standing clear of the head, the mark of a bear beside a hog
          '<circle cx="79" cy="11.5" r="3.4" fill="#404040" stroke="#000" stroke-width="1.5"/>',
          '<circle cx="86" cy="11" r="3.4" fill="#404040" stroke="#000" stroke-width="1.5"/>',
          '<circle cx="86" cy="11" r="1.2" fill="#fff"/>',
          '<circle cx="87" cy="20" r="1.2" fill="#fff"/>']))

# Rabbit: long upright ears, a high round haunch, long hind feet, white scut.
write('rabbit', dict(W=34, H=26, ground=25, legh=5, pivot=(8, 20), neck=(21, 12), title='A rabbit hops',
    stride=3, lift=3, reach=1, hoof=4, walk=3, death=1, lierot=6, headlie=75,
    legs=[(21, 20, 2.5, 3.5, 2, 1.6, 'front', True, 0.5), (11, 20, 2.5, 3.5, 3, 2, 'hind', True, 0.0)],
    behind=[],
    body=[P('M5,19 C3,13 6,8 12,8 C17,8 21,12 23,16 C24,19 22,21 19,21 L9,21 C6,21 5,20 5,19 Z', '#c0c0c0', 1.3),
          '<path d="M8,12 C10,10 13,10 15,11" fill="none" stroke="#fff" stroke-width="1.5"/>',
          '<circle cx="4" cy="15" r="2.4" fill="#fff" stroke="#000" stroke-width="1"/>'],
    head=[P('M20,11 C21,8 25,8 28,9 C31,11 31,14 29,15 C26,16 22,15 20,13 Z', '#c0c0c0', 1.3),
          P('M22,9 C21,5 21,2 22,0 C24,2 24,5 24,9 Z', '#fff', 1.1),
          P('M24,9 C24,5 25,2 27,1 C28,3 27,6 26,9 Z', '#c0c0c0', 1.1),
          '<circle cx="26" cy="11" r="0.9" fill="#000"/>']))

# Squirrel: small body under a big bushy tail curled up over its back.
write('squirrel', dict(W=30, H=22, ground=21, legh=5, pivot=(12, 15), neck=(21, 11), title='A squirrel runs',
    stride=3, lift=2, reach=0, hoof=0, walk=3, death=1, lierot=0, headlie=20,
    legs=[(20, 16, 2.5, 3.5, 2, 1.5, 'front', True, 0.5), (13, 16, 3, 3.5, 3, 1.8, 'hind', True, 0.0)],
    behind=[P('M11,16 C4,16 1,12 2,7 C3,2 8,0 12,2 C14,3 14,6 12,6 C9,5 7,7 8,10 C9,13 11,13 13,13 Z', '#808080', 1.3)],
    body=[P('M10,15 C10,11 14,10 18,11 C21,11 22,14 21,16 C19,18 14,18 12,18 C10,18 10,16 10,14 Z', '#808080', 1.2)],
    head=[P('M19,10 C20,7 24,6 26,8 C28,9 28,12 26,13 C24,14 21,13 19,12 Z', '#808080', 1.2),
          '<path d="M21,7 L21,4 L23,6" fill="#808080" stroke="#000" stroke-width="1"/>',
          '<circle cx="24" cy="9.5" r="0.8" fill="#fff"/>']))
