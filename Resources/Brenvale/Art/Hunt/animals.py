# Writes the hunting animals' SVG sources beside itself: each kind's walking frames, then its dying ones,
# all of one size with the feet on one baseline and every pose, the fallen one too, inside the frame. A
# body and head are drawn once; the legs are tapered limbs (a thigh that narrows to the hock or the knee,
# then a thin cannon to the hoof or paw) that step by a small solver, the far pair a tone darker. Lit from
# the upper left, a body is white paper in a firm outline with its belly in shade, so it stands out from
# the grass and from the trees' dotted crowns. Its outline is closed all round, so the mask is the animal
# and it stays cut out from the scenery it walks over. The deer's build (the deer, the
# elk, the pronghorn) is drawn dead by hand, sprawled on its side, rather than by the legs' solver.
import math, os, re
OUT = os.path.dirname(os.path.abspath(__file__))

LIGHT, MID, DARK = '#c0c0c0', '#808080', '#404040'


def ik(hip, foot, l1, l2, bend):
    """The joint between hip and foot for segments l1 and l2, bent forward (1) or back (-1)."""
    hx, hy = hip
    fx, fy = foot
    d = math.hypot(fx - hx, fy - hy)
    d = max(min(d, l1 + l2 - 0.01), abs(l1 - l2) + 0.01)
    a = math.atan2(fy - hy, fx - hx)
    c = (l1 * l1 + d * d - l2 * l2) / (2 * l1 * d)
    b = math.acos(max(-1, min(1, c)))
    ang = a - bend * b
    return (hx + l1 * math.cos(ang), hy + l1 * math.sin(ang)), (hx + d * math.cos(a), hy + d * math.sin(a))


def rot(p, piv, deg):
    r = math.radians(deg)
    x, y = p[0] - piv[0], p[1] - piv[1]
    return (piv[0] + x * math.cos(r) - y * math.sin(r), piv[1] + x * math.sin(r) + y * math.cos(r))


def f1(v):
    return f'{v:.1f}'


def P(d, fill='#fff', sw=1.5, stroke='#000'):
    return f'<path d="{d}" fill="{fill}" stroke="{stroke}" stroke-width="{sw}" stroke-linejoin="round"/>'


def limb(pts, widths, fill, near, foot, flat=None, edge=None):
    """A leg along the joints pts, as wide at each joint as widths says, outlined; foot is a hoof's or paw's
    width (0 for none). The near legs stand clear of the far ones by their lighter tone."""
    # the limb starts a little inside the body, so that its inked sides always cross the body's outline
    (hx, hy), (kx, ky) = pts[0], pts[1]
    n = math.hypot(kx - hx, ky - hy) or 1
    pts = [(hx - (kx - hx) / n * 4, hy - (ky - hy) / n * 4)] + list(pts)
    widths = [widths[0]] + list(widths)
    left, right = [], []
    for i, (x, y) in enumerate(pts):
        a = pts[max(i - 1, 0)]
        b = pts[min(i + 1, len(pts) - 1)]
        dx, dy = b[0] - a[0], b[1] - a[1]
        n = math.hypot(dx, dy) or 1
        nx, ny = -dy / n, dx / n
        w = widths[i] / 2
        left.append((x + nx * w, y + ny * w))
        right.append((x - nx * w, y - ny * w))
    if flat is not None:
        # a leg lying on the ground: its lower edge is the ground, so the ground's cut leaves it closed
        for i in range(len(pts)):
            if pts[i][1] < flat - widths[i]:
                continue
            if left[i][1] > right[i][1]:
                left[i] = (left[i][0], flat)
            else:
                right[i] = (right[i][0], flat)
    poly = left + right[::-1]
    d = 'M' + ' L'.join(f'{f1(x)},{f1(y)}' for x, y in poly) + ' Z'
    # the sides and the foot are inked; the top stays open where the limb grows out of the body
    sides = ('M' + ' L'.join(f'{f1(x)},{f1(y)}' for x, y in left) + ' L' +
             ' L'.join(f'{f1(x)},{f1(y)}' for x, y in right[::-1]))
    out = []
    if edge:
        # a white edge where the leg crosses a body of its own tone, so the two stay apart
        out.append(f'<path d="{sides}" fill="none" stroke="#fff" stroke-width="4.4" mask="url(#{edge})"/>')
    out.append(f'<path d="{d}" fill="{fill}"/>')
    # a far leg's heavier edge closes the slits that would open between it and a near leg passing it
    out.append(f'<path d="{sides}" fill="none" stroke="#000" stroke-width="{1.2 if near else 2.4}" stroke-linejoin="round"/>')
    if foot:
        fx, fy = pts[-1]
        out.append(f'<path d="M{f1(fx - foot / 2)},{f1(fy - 2.5)} L{f1(fx + foot / 2)},{f1(fy - 2.5)} '
                   f'L{f1(fx + foot / 2 + 0.8)},{f1(fy)} L{f1(fx - foot / 2)},{f1(fy)} Z" fill="#000"/>')
    return out


def leg_pose(a, L, hip, death, phase):
    """The joints of one leg for a walking phase, or for the falling (1) and lying (2) poses."""
    hx, kind, near, off = L['hip'][0], L['kind'], L['near'], L['off']
    g = a['ground']
    segs = L['segs']
    if death == 0:
        p = (phase + off) % 1.0
        S, lift, st = a['stride'], a['lift'], a.get('stance', 0.6)
        if p < st:
            t = p / st
            fx, fy = hx + S * (1 - 2 * t), g
        else:
            t = (p - st) / (1 - st)
            fx, fy = hx + S * (-1 + 2 * t), g - lift * math.sin(math.pi * t)
        foot = (fx + L.get('reach', 0), fy)
    elif death == 1:
        # the legs give way: the front ones buckle to the knee, the shin folded back along the ground, while
        # the hind ones still stand; the body pitches forward onto the chest
        l1, l2 = segs[0], segs[1]
        if kind == 'front':
            r = L['w'][1] / 2
            knee = (hip[0] + 1, g - r)
            d = math.hypot(knee[0] - hip[0], knee[1] - hip[1])
            if d > l1:
                # too high to reach the ground by the thigh alone: the knee hangs short of it
                knee = (hip[0] + (knee[0] - hip[0]) * l1 / d, hip[1] + (knee[1] - hip[1]) * l1 / d)
            ft = (knee[0] - l2 * 0.9, g - L['w'][-1] / 2)
            if not near:
                knee, ft = (knee[0] + 2, knee[1]), (ft[0] + 2, ft[1])
            return [hip, knee, ft]
        foot = (hip[0] + 2 + (0 if near else -2), g)
    else:
        # lying on its side, the legs stiff and straight, each pair together, stretched out along the ground
        total = sum(segs) * 0.75
        fy = g - L['w'][-1] / 2
        h = min(max(fy - hip[1], 0), total - 1)
        out = math.sqrt(total * total - h * h)
        out = out if kind == 'front' else -out
        if not near:
            out += 3 if kind == 'front' else -3
        # kept inside the frame's clear margin
        x0, x1 = a['fit'][1] + 5 + L['w'][-1], a['fit'][2] - 5 - L['w'][-1]
        ft = (min(max(hip[0] + out, x0), x1), fy)
        knee = ((hip[0] + ft[0]) / 2, (hip[1] + ft[1]) / 2)
        return [hip, knee, ft]
    l1, l2 = segs[0], segs[1]
    # a front knee bends forward, a hind hock back
    bend = 1 if kind == 'front' else -1
    knee, ft = ik(hip, foot, l1, l2, bend)
    return [hip, knee, ft]


def reink(items):
    """The inked outlines of the outlined shapes among items, drawn again without their fill."""
    return [re.sub(r'fill="[^"]*"', 'fill="none"', it, count=1) for it in items
            if 'stroke="#000"' in it and 'stroke-width="0"' not in it and it.startswith('<path')]


def frame(a, fid, phase=None, death=0):
    piv = a['pivot']
    # the pose of the body and head: standing, falling, or lying (a kind drawn dead by hand has no lying pose)
    pose = {} if death == 0 else a['fall'] if death == 1 else a.get('lie', {})
    body_dy, body_rot, dx = pose.get('dy', 0), pose.get('rot', 0), pose.get('dx', 0)
    head_rot = pose.get('head', 0)

    def T(p):
        q = rot(p, piv, body_rot)
        return (q[0] + dx, q[1] + body_dy)
    tr = f'translate({dx},{body_dy:.1f}) rotate({body_rot},{piv[0]},{piv[1]})'
    # the drawing is set into the frame at the size the field places by: scaled, its ink centred across the
    # frame and its ground just below the frame's third row from the bottom, so that row is the feet's
    k, x0, x1 = a['fit']
    ox, oy = (a['W'] - (x0 + x1 + 1) * k) / 2, (a['H'] - 2.3) - a['ground'] * k
    T0 = f'translate({f1(ox)},{f1(oy)}) scale({k})'
    out = [f'<g id="{fid}">']
    # nothing is drawn below the ground, so every frame's lowest ink is the ground's row
    out.append(f'<clipPath id="ground-{fid}"><rect x="-40" y="-40" width="{a["W"] + 80}" height="{a["ground"] + 40}"/></clipPath>')
    out.append(f'<g transform="{T0}">')
    out.append(f'<g id="art-{fid}" clip-path="url(#ground-{fid})">')
    if death == 2 and a.get('dead'):
        return out + dead_art(a) + ['</g>', '</g>', '</g>']
    edge = None
    if a.get('edge'):
        edge = f'body-{fid}'
        body_d = re.search(r' d="([^"]*)"', a['body'][0]).group(1)
        # inside the body but short of its outline, so the white never opens the outline where a leg leaves it
        out.append(f'<mask id="{edge}" maskUnits="userSpaceOnUse" x="-40" y="-40" width="{a["W"] + 80}" height="{a["H"] + 80}">'
                   f'<path d="{body_d}" transform="{tr}" fill="#fff" stroke="#000" stroke-width="5"/></mask>')
    far, near = [], []
    for L in a['legs']:
        hip = T(L['hip'])
        pts = leg_pose(a, L, hip, death, phase)
        fill = L.get('fill', a['leg'] if L['near'] else a['farleg'])
        (near if L['near'] else far).append(limb(pts, L['w'], fill, L['near'], a.get('hoof', 0),
                                                 a['ground'] if death else None,
                                                 edge if L['near'] else None))
    for s in far:
        out += s
    # a part that lies its own way when the animal is down (a squirrel's tail stretched out behind it)
    down = a.get('down') if death else None
    if down:
        out += down
    out.append(f'<g transform="{tr}">')
    if not down:
        out += a.get('behind', [])
    out.append(a['body'][0])
    if a.get('shade'):
        # the belly and the side away from the light, cut to the body's outline
        body_d = re.search(r' d="([^"]*)"', a['body'][0]).group(1)
        out.append(f'<clipPath id="shade-{fid}"><path d="{body_d}"/></clipPath>')
        out += [f'<g clip-path="url(#shade-{fid})">'] + a['shade'] + ['</g>']
    out += a['body'][1:]
    hp = a['neck']
    hs = a.get('head_scale', 1)
    grow = f' translate({hp[0]},{hp[1]}) scale({hs}) translate({-hp[0]},{-hp[1]})' if hs != 1 else ''
    out.append(f'<g transform="rotate({head_rot},{hp[0]},{hp[1]}){grow}">')
    n = a.get('neck_items', 0)
    neck, rest = a['head'][:n], a['head'][n:]
    out += neck + rest + reink(neck) + reink(rest)
    out.append('</g>')
    out += a.get('over', [])
    # the outlines once more over the shading and the pale marks, so the silhouette stays closed (not where
    # a head grows out of the body without a line between them)
    if a.get('reink', True):
        out += reink(a['body'])
    out.append('</g>')
    for s in near:
        out += s
    out.append('</g>')
    out.append('</g>')
    out.append('</g>')
    return out


def write(name, a):
    W, H = a['W'], a['H']
    lines = [f'<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="{W}" height="{H}" viewBox="0 0 {W} {H}" shape-rendering="crispEdges">',
             f'<title>{a["title"]}</title>']
    n = a['walk']
    i = 0
    for k in range(n):
        lines += frame(a, f'frame-{i}', phase=k / n)
        i += 1
    for d in range(1, a['death'] + 1):
        dd = d if a['death'] == 2 else 2
        lines += frame(a, f'frame-{i}', death=dd)
        i += 1
    lines.append('</svg>')
    open(f'{OUT}/{name}.svg', 'w').write('\n'.join(lines) + '\n')


def dead_art(a):
    """A dead animal, drawn by hand: on its side, its legs stiff and parallel out of the belly, the far
    ones a tone lighter, its head laid flat on the ground at the end of a limp neck. The body and legs are drawn
    where place sets them (a kind of the same build shares one drawing), and the kind's own head (its items
    after the neck's) is laid down by the pose's head transform about the top of its neck; squeeze shrinks
    the whole about a point on the ground, to keep it inside the frame's clear margin."""
    d = a['dead']
    sc, cx = d.get('squeeze', (1, 0))
    g = a['ground']
    place = d.get('place', '')
    out = [f'<g transform="translate({cx},{g}) scale({sc}) translate({-cx},{-g})">']
    out.append(f'<g transform="{place}">')
    for pts, w, fill, nr in d['legs']:
        if not nr:
            out += limb(pts, w, fill, nr, d.get('hoof', a.get('hoof', 0)))
    out += d['body']
    out.append('</g>')
    rest = a['head'][a.get('neck_items', 0):]
    hs = d.get('head_scale', a.get('head_scale', 1))
    sp = a['skull_pivot']
    out.append(f'<g transform="{d["head"]} translate({sp[0]},{sp[1]}) scale({hs}) translate({-sp[0]},{-sp[1]})">')
    # antlers or horns laid back flat along the ground behind the head, not standing up from it
    lay = d.get('lay', {})

    def laid(i, items):
        return [f'<g transform="{lay[i]}">'] + items + ['</g>'] if i in lay and items else items
    out += [x for i, it in enumerate(rest) for x in laid(i, [it])]
    out += [x for i, it in enumerate(rest) for x in laid(i, reink([it]))]
    out.append('</g>')
    out.append(f'<g transform="{place}">')
    for pts, w, fill, nr in d['legs']:
        if nr:
            out += limb(pts, w, fill, nr, d.get('hoof', a.get('hoof', 0)))
    return out + ['</g>', '</g>']


def sprawled(neck=MID, nape='#fff', flank=(), nearleg='#000', **kw):
    """A deer's build lying dead (at the deer's own size; the elk and the pronghorn place it at theirs): a
    low round-backed body on its side, level from rump to shoulder, with its belly line, the four legs stiff
    and parallel out of the belly, all forward and down, hooves together in pairs, and the limp neck laid
    along the ground to the head, shaded along its throat."""
    return dict(legs=[stiff((22, 66), 36, 22, (3.5, 2.5, 2), MID, False), stiff((39, 66), 36, 22, (3.5, 2.5, 2), MID, False),
                      stiff((18, 67), 32, 25, (4, 3, 2.5), nearleg, True), stiff((35, 67), 32, 25, (4, 3, 2.5), nearleg, True)],
                body=[P(NECK_DOWN, nape, 0),
                      f'<path d="M60,72 C66,75 72,77 80,77" fill="none" stroke="{neck}" stroke-width="3"/>',
                      P(NECK_DOWN_EDGE, 'none', 2),
                      P('M13,56 C9,54 7,51 8,49 C11,50 13,53 14,55 Z', '#fff', 1.2),
                      P(LYING, '#fff', 2)] + list(flank) + [
                      '<path d="M18,67 C30,65 46,65 60,63" fill="none" stroke="#000" stroke-width="1"/>',
                      '<path d="M27,52 C31,57 30,62 26,67" fill="none" stroke="#000" stroke-width="1"/>'], **kw)


# the body lying level, a low mound over the ground; the neck runs from the shoulder down along the ground
LYING = ('M12,62 C11,55 16,50 24,49 C30,48 34,50 40,51 C46,52 50,49 55,49 C60,49 64,53 65,57 C66,62 63,66 58,68 '
         'C50,71 40,71 32,71 C22,71 13,69 12,62 Z')
NECK_DOWN = 'M55,50 C62,54 68,64 80,66 L80,79 C72,79 64,75 57,66 Z'
NECK_DOWN_EDGE = 'M55,50 C62,54 68,64 80,66 M80,79 C72,79 64,75 57,66'


def stiff(hip, ang, length, w, fill, near):
    """A dead leg: straight and stiff from the hip at ang degrees below forward."""
    r = math.radians(ang)
    ft = (hip[0] + length * math.cos(r), hip[1] + length * math.sin(r))
    mid = ((hip[0] + ft[0]) / 2, (hip[1] + ft[1]) / 2)
    return ([hip, mid, ft], w, fill, near)


def leg(hip, segs, w, kind, near, off, **kw):
    return dict(hip=hip, segs=segs, w=w, kind=kind, near=near, off=off, **kw)


# Bison: a high shaggy hump over the shoulders, the head hung low with a beard and short horns, short heavy
# legs. A dark animal: a 75% body under a black shag over the hump, the head and the forelegs, a lighter rump,
# white only in a thin light along the back and on the horns, so it reads as a bison on the white field.
BISON = dict(W=124, H=84, ground=83, fit=(1, 10, 120), pivot=(26, 56), neck=(98, 34), title='A bison walks',
    stride=7, lift=4, hoof=4, walk=4, death=2, leg=DARK, farleg='#000',
    fall=dict(dy=7, rot=7, head=18), skull_pivot=(100, 30),
    legs=[leg((76, 60), (11, 12), (10, 6, 4.5), 'front', False, 0.5),
          leg((34, 58), (12, 13), (11, 6, 4.5), 'hind', False, 0.25),
          leg((84, 60), (11, 12), (11, 6, 4.5), 'front', True, 0.0),
          leg((26, 58), (12, 13), (11, 6, 4.5), 'hind', True, 0.75)],
    # the tail hangs against the rump with no slit between them, or the mask floods in there
    behind=['<path d="M16,36 C10,42 10,52 12,58 L14,58 C15,52 16,46 19,40 Z" fill="#000"/>'],
    body=[P('M16,36 C16,26 32,22 50,22 C60,20 64,10 78,10 C90,10 98,16 102,26 L102,62 L98,72 C94,74 90,72 88,66 '
            'C78,66 64,62 56,62 C42,62 28,64 20,60 C14,54 14,44 16,36 Z', DARK, 2),
          # the shaggy front, its edge ragged
          '<path d="M58,23 C62,12 70,10 78,10 C90,10 98,16 102,26 L102,62 L98,72 C94,74 90,72 88,66 L84,62 L80,64 L78,57 '
          'L74,58 L73,51 L69,51 L70,45 L66,44 L67,38 L63,36 L64,31 L60,29 Z" fill="#000"/>',
          # the light along the back and over the hump
          '<path d="M18,35 C19,28 32,25 50,25 C60,23 65,13.5 78,13.5 C86,13.5 92,16 95,20" fill="none" stroke="#fff" stroke-width="1.6"/>',
          '<path d="M30,40 q4,-2 8,0 M40,48 q4,-2 8,0" fill="none" stroke="#000" stroke-width="1"/>'],
    # the rump lighter, the belly under it darker again
    shade=['<path d="M0,0 L56,0 L52,8 L56,14 L51,20 L55,27 L50,33 L54,40 L49,46 L53,52 L50,58 L0,58 Z" fill="#808080"/>',
           '<path d="M0,53 C20,55 40,53 56,54 L60,90 L0,90 Z" fill="#404040"/>'],
    # the face a tone lighter than the shag round it, so the head stands out from the mane
    head=[P('M100,26 C106,30 114,34 118,42 C121,48 121,54 119,60 C115,66 106,66 102,62 C98,52 98,36 100,26 Z', '#000'),
          '<path d="M108,38 C113,40 116,45 117,51 C117,56 115,60 111,61 C108,56 107,46 108,38 Z" fill="#404040"/>',
          P('M106,33 C106,27 110,24 115,24 C112,27 111,30 111,34 Z', '#808080', 1),
          '<path d="M107.5,31 C108,28 110,26 113,25" fill="none" stroke="#fff" stroke-width="1.4"/>',
          '<path d="M103,62 l1,9 l3,-7 l2,6 l2,-8" fill="#000" stroke="#000" stroke-width="1.5"/>',
          '<circle cx="112" cy="41" r="1.4" fill="#fff"/>'])
# dead, it lies tipped on its side, a lower mound with the hump sunk, its stiff legs parallel out of the
# belly, all forward and down, and its head laid level on the ground
LYING_BISON = ('M12,56 C10,47 18,41 32,41 C44,41 54,39 62,33 C70,27 84,26 92,31 C98,35 102,43 102,52 '
               'C102,60 98,65 90,66 C76,67 58,67 42,66 C28,66 14,65 12,56 Z')
BISON['dead'] = dict(
    legs=[stiff((68, 64), 45, 22, (10, 6, 4.5), '#000', False), stiff((36, 64), 45, 22, (11, 6, 4.5), '#000', False),
          stiff((60, 64), 42, 25, (10, 6, 4.5), DARK, True), stiff((28, 63), 42, 25, (11, 6, 4.5), DARK, True)],
    body=['<path d="M13,48 C7,50 4,56 5,62 L8,62 C8,57 10,53 14,52 Z" fill="#000"/>',
          P(LYING_BISON, DARK, 2),
          '<clipPath id="bison-dead-shade"><path d="' + LYING_BISON + '"/></clipPath>',
          '<g clip-path="url(#bison-dead-shade)">',
          '<path d="M0,0 L56,0 L52,14 L56,22 L51,30 L55,38 L50,45 L54,52 L49,58 L53,64 L50,70 L0,70 Z" fill="#808080"/>',
          '<path d="M0,60 C20,62 40,60 56,61 L60,90 L0,90 Z" fill="#404040"/>',
          '<path d="M58,36 C66,28 76,26 84,27 C94,28 102,40 102,52 C102,60 98,65 90,66 L86,62 L82,66 L80,59 L76,60 '
          'L75,53 L71,53 L72,47 L68,46 L69,41 L65,40 L64,38 Z" fill="#000"/>',
          '</g>',
          '<path d="M14,50 C15,45 22,44 32,44 C44,44 55,42 63,36 C70,30.5 82,29.5 89,33" fill="none" stroke="#fff" stroke-width="1.6"/>',
          P(LYING_BISON, 'none', 2)],
    head='translate(-16,38) rotate(-60,100,30)', squeeze=(0.96, 60), head_scale=1)
write('bison', BISON)

# Elk: a big deer, white with a dark maned neck that shades into the shoulders, a pale rump and wide heavy
# antlers that sweep back over the body, their tines standing up from the beam.
ant = ('M97,41 C94,31 88,22 80,16 C73,11 66,8 58,6 M96,34 L104,29 M88,23 L90,11 M79,15 L78,3 M68,10 L64,1')
far_ant = 'M99,40 C100,31 98,24 95,19 M97,22 L102,14'
write('elk', dict(W=116, H=114, ground=113, fit=(0.925, 2, 122), pivot=(28, 77), neck=(86, 62), title='An elk walks',
    stride=9, lift=6, hoof=3, walk=3, death=2, leg='#fff', farleg=MID,
    fall=dict(dy=8, rot=7, head=12), neck_items=2, skull_pivot=(94, 40),
    # dead, it lies on its side sprawled as the deer does, at its own size, its maned neck limp
    dead=sprawled(place='translate(2,7.7) scale(1.3,1.3)', head='translate(7,59) rotate(-40,94,40)', squeeze=(0.9, 60), head_scale=1.25,
                  lay={2: 'rotate(22,99,40)', 3: 'rotate(22,97,41)'},
                  nape=MID, neck=DARK, nearleg='#fff'),
    legs=[leg((78, 80), (16, 17), (7, 4, 3), 'front', False, 0.5),
          leg((32, 78), (17, 18), (9, 4.5, 3), 'hind', False, 0.0),
          leg((86, 80), (16, 17), (7, 4, 3), 'front', True, 0.0, fill=DARK),
          leg((24, 78), (17, 18), (9, 4.5, 3), 'hind', True, 0.5)],
    body=[P('M18,59 C18,51 26,48 36,49 C46,50 54,54 64,53 C72,52 78,45 84,45 L92,57 C96,69 94,81 86,87 '
            'C80,90 72,85 66,81 C58,76 48,76 40,79 C32,82 24,80 20,73 C18,69 18,63 18,59 Z', '#fff', 2),
          # the shoulders a tone darker, their edge ragged like the mane's, so the neck shades into the body
          '<path d="M62,53 C70,52 78,45 84,45 L92,57 C96,69 94,81 86,87 C80,90 74,86 70,83 L72,79 L67,76 L70,72 '
          'L65,68 L68,64 L63,60 L66,57 Z" fill="#c0c0c0"/>',
          P('M18,61 C16,53 22,50 28,50 C32,57 32,69 28,80 C22,79 18,73 18,67 Z', '#fff', 1),
          '<path d="M18,61 l-3,4" stroke="#000" stroke-width="2"/>',
          '<path d="M30,54 C36,58 38,66 36,74" fill="none" stroke="#000" stroke-width="1"/>'],
    # the belly in shade
    shade=['<path d="M20,72 C32,74 46,71 58,71 C70,71 82,77 96,74 L96,96 L20,96 Z" fill="#808080"/>'],
    head=[# the maned neck, its shag hanging ragged over the shoulders and the chest
          P('M80,49 C84,41 90,37 96,37 C100,41 100,47 96,51 C94,59 93,69 88,78 L84,76 L84,82 L80,75 L78,79 '
            'L77,71 L73,72 L76,65 L72,63 L76,59 L73,55 L78,53 Z', DARK, 0),
          P('M80,49 C84,41 90,37 96,37 C100,41 100,47 96,51 C94,59 93,69 88,78', 'none'),
          P('M94,37 C98,35 102,37 106,41 C110,45 112,49 110,52 C106,53 102,51 99,49 C96,47 94,43 94,37 Z', '#fff', 1.8),
          '<path d="M94,37 l-5,-3 l2,5 Z" fill="#808080" stroke="#000" stroke-width="1"/>',
          f'<path d="{far_ant}" fill="none" stroke="#000" stroke-width="2.4" stroke-linecap="round"/>',
          f'<path d="{ant}" fill="none" stroke="#000" stroke-width="3.2" stroke-linecap="round" stroke-linejoin="round"/>',
          '<circle cx="101" cy="42" r="1.1" fill="#000"/>']))

# Deer: slender and long-legged, an arched back over a deep chest and tucked belly, a long neck carrying
# a small head with big ears and a forked rack, the white tail raised.
write('deer', dict(W=84, H=78, ground=81, fit=(0.85, 2, 95), head_scale=1.15, pivot=(22, 50), neck=(56, 42), title='A deer walks',
    stride=7, lift=5, hoof=2.5, walk=3, death=2, leg='#fff', farleg=MID,
    fall=dict(dy=9, rot=9, head=16), neck_items=3, skull_pivot=(64, 20),
    # dead, it lies on its side sprawled, the head laid on the ground
    dead=sprawled(head='translate(15,52) rotate(-8,64,20)', squeeze=(0.88, 48), head_scale=1.3,
                  lay={1: 'rotate(-40,61,16)', 2: 'rotate(-105,66,14)'}),
    legs=[leg((52, 56), (12, 13), (6, 3, 2.5), 'front', False, 0.5),
          leg((24, 55), (13, 14), (7, 3.5, 2.5), 'hind', False, 0.0),
          leg((57, 56), (12, 13), (6, 3, 2.5), 'front', True, 0.0),
          leg((18, 55), (13, 14), (7, 3.5, 2.5), 'hind', True, 0.5)],
    behind=[P('M11,40 C7,36 5,31 7,29 C10,31 13,35 15,38 Z', '#fff', 1.2)],
    body=[P('M9,45 C8,38 12,34 19,34 C26,34 30,37 38,37 C45,37 49,34 53,33 C59,35 63,41 64,48 '
            'C64,54 61,58 55,58 C49,58 44,55 37,54 C32,53 29,55 26,57 C21,59 15,58 12,54 C10,51 9,48 9,45 Z', '#fff', 2),
          # the haunch and the shoulder, and the pale belly
          '<path d="M26,38 C31,44 30,52 26,57" fill="none" stroke="#000" stroke-width="1"/>',
          '<path d="M52,37 C50,43 51,50 55,56" fill="none" stroke="#000" stroke-width="1"/>',
          ],
    # the back and the flank lit, the belly in shade
    shade=['<path d="M0,49 C14,51 26,48 38,48 C48,48 56,50 70,47 L70,70 L0,70 Z" fill="#808080"/>'],
    head=[P('M50,36 C53,30 57,24 61,18 L68,21 C65,28 63,36 62,44 Z', '#fff', 0),
          P('M50,36 C53,30 57,24 61,18 M68,21 C65,28 63,36 62,44', 'none', 2),
          # the throat in shade
          '<path d="M65,25 C63.5,31 62.5,37 62,43" fill="none" stroke="#808080" stroke-width="3"/>',
          P('M60,17 C63,13 68,13 71,15 L79,20 C81,21 81,23 79,24 L71,25 C67,25 64,23 62,21 Z', '#fff', 1.8),
          P('M61,16 C57,12 55,9 56,7 C59,8 63,11 64,14 Z', '#fff', 1.2),
          '<path d="M66,14 C65,9 66,6 70,3 M65.5,9 L62,5 M68,5 L69,2 M67.5,14 C70,10 73,8 76,7" fill="none" stroke="#000" stroke-width="1.4" stroke-linecap="round"/>',
          '<circle cx="70" cy="17.5" r="1" fill="#000"/>', '<circle cx="79.5" cy="21.5" r="1.2" fill="#000"/>']))

PRONG = ('M8,40 C7,33 11,30 18,30 C25,30 29,32 36,32 C43,32 47,30 51,29 C56,31 60,37 61,43 '
         'C61,48 58,51 53,51 C47,51 42,49 36,48 C31,48 28,50 25,51 C20,53 14,52 11,49 C9,46 8,43 8,40 Z')

# Pronghorn: compact and deep-chested, a lit white back over a band of tan along the flank, a banded throat,
# and the black hooked horns with their forward prong that name it at a glance.
write('pronghorn', dict(W=82, H=70, ground=71, fit=(0.85, 0, 80), pivot=(18, 44), neck=(50, 38), title='A pronghorn runs',
    stride=8, lift=5, hoof=2.5, walk=3, death=2, leg='#fff', farleg=MID,
    fall=dict(dy=8, rot=9, head=25), neck_items=3, skull_pivot=(56, 15),
    # dead, it lies on its side sprawled as the deer does, the tan band along its flank
    dead=sprawled(place='translate(-8,-10)', head='translate(11,47) rotate(-8,56,15)', squeeze=(0.9, 40), head_scale=1.2,
                  lay={0: 'rotate(-40,55,15)', 4: 'rotate(-80,61,11.5)'}, nape=MID, neck=DARK,
                  flank=['<path d="M18,51 C30,53 42,51 52,51 C56,51 59,50 61,49 L61,54 C52,56 40,56 30,56 C24,56 20,56 17,55 Z" fill="#c0c0c0"/>']),
    legs=[leg((48, 50), (10, 11), (6, 3, 2.5), 'front', False, 0.5),
          leg((21, 49), (11, 11), (7, 3.5, 2.5), 'hind', False, 0.0),
          leg((53, 50), (10, 11), (6, 3, 2.5), 'front', True, 0.0),
          leg((15, 49), (11, 11), (7, 3.5, 2.5), 'hind', True, 0.5)],
    body=[P(PRONG, '#fff', 2),
          '<path d="M17,31 C19,35 19,39 16,41" fill="none" stroke="#000" stroke-width="1"/>',
          '<path d="M23,33 C27,38 27,45 23,50" fill="none" stroke="#000" stroke-width="1"/>',
          P(PRONG, 'none', 2)],
    # the lit back white, a band of tan along the flank, the belly in shade under it
    shade=['<path d="M16,40 C27,42 34,40 42,40 C50,40 56,39 62,37 L62,43 C54,45 46,45 38,45 C30,45 24,46 16,45 Z" fill="#c0c0c0"/>',
           '<path d="M0,46 C14,47 28,46 38,46 C48,46 56,46 70,44 L70,70 L0,70 Z" fill="#808080"/>'],
    head=[P('M46,30 C49,25 52,20 55,15 L62,17 C60,23 58,30 57,38 Z', MID, 0),
          P('M46,30 C49,25 52,20 55,15 M62,17 C60,23 58,30 57,38', 'none', 2),
          # the tan neck crossed by the white bands of the throat
          '<path d="M51.5,25 L60.5,23 M49,31.5 L59,29.5" stroke="#fff" stroke-width="2.6"/>',
          # the ear laid back, clear of the horn
          P('M56.5,13 C54,10.5 51.5,9 50,8.5 C50.5,10.5 52.5,13 55,15 Z', '#fff', 1.1),
          # the face white, a black cheek patch under the eye and a dark nose
          P('M54,14 C57,10 62,10 65,12 L72,17 C74,18 74,20 72,21 L65,22 C61,22 58,20 56,18 Z', '#fff', 1.8),
          '<path d="M58.5,17 C60,15.5 62.5,16 63,18 C62.5,20 59.5,20.5 58.5,17 Z" fill="#000"/>',
          '<path d="M71,17 C73.5,17.5 74,19.5 72,20.5 C71,20 70.5,18.5 71,17 Z" fill="#000"/>',
          # the horn: short, black, standing clear above the head with its tip hooked back and a prong forward
          '<path d="M61,11.5 C61.5,8 61.5,5 60.5,2 C59.8,0.5 58.5,0 57.5,0.8 M61.3,7 L64.5,5.5" fill="none" stroke="#000" '
          'stroke-width="2.6" stroke-linecap="round" stroke-linejoin="round"/>',
          '<circle cx="64" cy="14.5" r="1.1" fill="#000"/>']))

# Bear: heavy, a coat of 50% with a light along the round back and over the shoulder hump, thick black legs
# on broad paws; a broad white face carried low, small round ears set low on it, a long tapering muzzle with
# a black nose at its tip. The light is a line inside the outline, not a patch over it, so the outline stays
# closed for the mask.
BEAR_HEAD = ('M74,20 C77,15 84,14 89,17 C92,19 94,22 97,23.5 L103,25.5 C106,26.5 106,31 103,32 '
             'L97,34 C93,37 88,39 82,39')
BEAR = dict(W=104, H=66, ground=67, fit=(0.86, 2, 113), head_scale=1.3, pivot=(20, 46), neck=(78, 30), title='A bear walks',
    stride=5, lift=4, hoof=12, walk=4, death=2, leg='#000', farleg='#000', edge=True, reink=False,
    fall=dict(dy=7, rot=6, head=8), skull_pivot=(78, 30),
    legs=[leg((70, 46), (11, 11), (15, 11, 8), 'front', False, 0.5),
          leg((26, 44), (11, 12), (16, 11, 8), 'hind', False, 0.25),
          leg((78, 46), (11, 11), (15, 11, 8), 'front', True, 0.0),
          leg((18, 44), (11, 12), (16, 11, 8), 'hind', True, 0.75)],
    body=[P('M10,40 C8,30 15,23 28,22 C38,21 46,19 52,15 C58,10 68,9 74,14 C79,18 82,26 84,34 '
            'C85,42 82,50 76,52 L70,54 L66,51 L62,55 L56,52 L50,55 L44,52 L38,55 L32,52 L26,54 '
            'C16,54 10,48 10,40 Z', MID, 2),
          # the light along the round back and over the hump
          '<path d="M12.5,38 C12,30 18,25.5 28,25 C38,24.5 47,22 54,17.5 C59,13.5 66,12.5 71,15" fill="none" stroke="#fff" stroke-width="2"/>'],
    # the belly darker
    shade=['<path d="M0,47 C20,49 40,47 60,48 C70,48 78,46 90,42 L90,70 L0,70 Z" fill="#404040"/>'],
    head=[# the ears, small and round, low at the back of the head
          '<path d="M75.5,18.5 C74.5,14 79.5,12.5 81.5,16 Z M82,16.5 C82,12.5 87,12.5 87,17 Z" fill="#808080"/>',
          '<path d="M75.5,18.5 C74.5,14 79.5,12.5 81.5,16 M82,16.5 C82,12.5 87,12.5 87,17" fill="none" stroke="#000" stroke-width="1.5"/>',
          # the face white: the head grows out of the body with no line where they meet
          P(BEAR_HEAD + ' C78,39 74,34 72,28 Z', '#fff', 0),
          # the jaw and the cheek in shade, the muzzle's underside
          '<path d="M80,37.5 C86,37.5 92,35.5 97,33" fill="none" stroke="#808080" stroke-width="2.4"/>',
          P(BEAR_HEAD, 'none', 2),
          # the nose, black at the muzzle's tip, and the mouth
          '<path d="M101.5,25.3 C104,25.2 106,26.8 106,28.8 C106,30.4 104.5,31.2 102.5,30.8 C101,30 100.5,26.5 101.5,25.3 Z" fill="#000"/>',
          '<path d="M96.5,33.3 C98.5,32.8 100.5,32 102,31" fill="none" stroke="#000" stroke-width="1"/>',
          '<circle cx="88.5" cy="22.5" r="1.3" fill="#000"/>'])
# dead, it lies tipped on its side, a low round mound with its thick legs stiff and parallel out of the
# belly, all forward and down, and its head laid level on the ground
LYING_BEAR = ('M10,47 C8,39 15,34 28,33 C38,32 46,31 52,28 C58,24 68,23 74,26 C79,29 82,34 83,40 '
              'C84,46 80,50 74,51 L68,52 L64,50 L58,53 L52,50 L46,53 L40,50 L34,53 L28,51 L22,53 C15,53 10,51 10,47 Z')
BEAR['dead'] = dict(
    # the near fore leg would cross the white face, so it is drawn behind it with the far pair
    legs=[stiff((52, 49), 30, 20, (10, 8, 6.5), '#000', False), stiff((24, 49), 30, 20, (10, 8, 6.5), '#000', False),
          stiff((60, 50), 27, 24, (10, 8, 6.5), '#000', False), stiff((32, 50), 27, 24, (10, 8, 6.5), '#000', True)],
    place='translate(0,5)',
    hoof=0,
    body=[P(LYING_BEAR, MID, 2),
          '<clipPath id="bear-dead-shade"><path d="' + LYING_BEAR + '"/></clipPath>',
          '<g clip-path="url(#bear-dead-shade)"><path d="M0,46 C20,48 40,46 60,47 C70,47 78,45 90,42 L90,70 L0,70 Z" fill="#404040"/></g>',
          '<path d="M12.5,45 C12,38 18,36 28,35.5 C38,35 47,34 54,30.5 C59,27.5 66,26.5 71,28" fill="none" stroke="#fff" stroke-width="2"/>'],
    head='translate(0,26) rotate(0,78,30)', squeeze=(1, 50))
write('bear', BEAR)

# Rabbit: a round crouched body with a high haunch, long ears in a wide V, long hind feet, a white scut.
write('rabbit', dict(W=34, H=26, ground=27, fit=(0.76, 2, 34), pivot=(10, 22), neck=(23, 14), title='A rabbit hops',
    stride=3, lift=3, hoof=3, walk=3, death=1, leg=DARK, farleg=MID,
    lie=dict(dy=2, rot=4, head=25, dx=-1),
    legs=[leg((23, 22), (3, 3.5), (2.5, 2, 2), 'front', True, 0.5, reach=2.5),
          leg((13, 22), (3, 4), (4, 3, 3), 'hind', True, 0.0)],
    body=[P('M7,21 C5,15 8,10 14,10 C19,10 23,14 25,18 C26,21 24,23 21,23 L11,23 C8,23 7,22 7,21 Z', '#fff', 1.9),
          '<circle cx="6" cy="17" r="2.4" fill="#fff" stroke="#000" stroke-width="1.3"/>'],
    shade=['<path d="M0,19 C8,20.5 16,19.5 28,18 L28,30 L0,30 Z" fill="#808080"/>'],
    head=[P('M22,13 C23,10 27,10 30,11 C33,13 33,16 31,17 C28,18 24,17 22,15 Z', '#fff', 1.4),
          P('M23.5,11.5 C21,8 18,4 16.5,1 C20,2 24,6 26,11 Z', '#fff', 1.3),
          P('M26,11 C27,6 29,2 32,0 C33,3 31,8 28,11.5 Z', MID, 1.3),
          '<circle cx="28" cy="13" r="0.9" fill="#000"/>']))

# Squirrel: in profile, crouched low, a round white head with one pointed ear and a dark eye, short legs,
# and the tail that names it: nearly as tall as the frame, 50% in a firm ragged outline for its fur, rising
# from the rump in a tall S and curling forward over the back. Down, it lies
# flat with its legs stretched out and the tail lying out behind it.
SQ_HEAD = 'M20,8 C20.8,6.6 22,6 23.5,6 C25.5,6 26.8,7.3 27.6,9 C28.3,10.2 28,11.6 26.8,12.2 C25.5,13.3 23.5,13.6 21.5,13.3'
write('squirrel', dict(W=30, H=22, ground=20, fit=(1, 0, 29), pivot=(14, 18), neck=(21, 12), title='A squirrel runs',
    stride=2.5, lift=1.5, hoof=2, walk=3, death=1, leg='#fff', farleg=MID, reink=False,
    lie=dict(dy=1.2, rot=0, head=18, dx=0),
    # short dark legs drawn behind the body, so that only what stands below it shows
    legs=[leg((19, 17), (1.6, 1.6), (1.6, 1.2, 1.2), 'front', False, 0.5),
          leg((12.5, 17), (2, 2), (2, 1.4, 1.2), 'hind', False, 0.0)],
    # squeezed a little, so the tail's tip stays a clear pixel under the frame's top
    behind=[P('M11,18 L6,18.6 L4.6,17.2 L2.6,16.8 L2.4,14.8 L1.2,13.4 L2,11.4 L1.2,9.4 L2.4,7.6 L2.2,5.4 L4,4.4 '
              'L4.6,2.4 L6.8,2.2 L8.4,1 L10.4,1.8 L12.6,1.2 L14,2.6 L16.4,2.4 L17.6,0.8 L18.4,2.8 L16.8,4.4 L17,6.4 L15,7.6 '
              'C13.6,6.6 12.4,6.4 11.4,6.8 C9.6,7.6 9,9.6 9.4,12 C9.6,13.6 10.4,14.8 11,15.4 Z', MID, 1.3)
            .replace('<path ', '<path transform="translate(0.5,1.2) scale(0.97,0.935)" ')],
    down=[P('M11,18.6 L8,18.8 L6.4,17.6 L4.4,18.4 L2.6,17 L1.2,17.6 L1.6,15.4 L1.2,13.4 L3,12.8 L4.2,11.2 L6.2,12.2 L8,11 '
            'L9.6,12.6 L11.6,13 Z', MID, 1.3)],
    body=[P('M8.5,16 C8,12.5 11,10.5 14.5,10.5 C18,10.5 21,12 22,14.5 C22.5,16.5 21,18 19,18 L11,18 '
            'C9.5,18 8.7,17.2 8.5,16 Z', '#fff', 1.2),
          # the haunch
          '<path d="M11,13 C14,12.5 16,14.5 15.5,17.5" fill="none" stroke="#000" stroke-width="0.9"/>'],
    head=[# the ear, pointed, standing up at the back of the head
          P('M20.8,7.6 L21.4,3.6 L23.6,6.4 Z', '#fff', 0.8),
          # the head grows out of the body with no line where they meet
          P(SQ_HEAD + ' C20.3,12.7 19.5,11.2 19.5,9.5 Z', '#fff', 0),
          P(SQ_HEAD, 'none', 1.2),
          '<circle cx="24.3" cy="8.9" r="1.1" fill="#000"/>', '<circle cx="27.8" cy="10.2" r="0.6" fill="#000"/>']))
