#!/usr/bin/env python3
"""Writes every Ledgehop sprite as SVG into assets/art/.

Python 3 standard library only. Run from anywhere:
    python3 tools/art/make_art.py [--out DIR]

The SVGs keep to what nanosvg (SDL2_image's SVG loader) draws: path, rect, circle,
ellipse, polygon, line, linear and radial gradients, fill/stroke/opacity and
transforms. No text, filters, masks, clip paths, stylesheets or external references.
Gradient coordinates are always percentages: nanosvg reads bare numbers in
objectBoundingBox gradients as pixels.
"""

import argparse
import json
import math
import os
import random
import sys
import xml.etree.ElementTree as ET
from contextlib import contextmanager

PPU = 100  # pixels per world unit
OUT = '#2b2238'  # the outline colour shared by all art
LW = 3  # outline width at 100 px per unit

# ---------------------------------------------------------------------------
# colour helpers


def rgb(c):
    c = c.lstrip('#')
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def hexc(t):
    return '#%02x%02x%02x' % tuple(max(0, min(255, int(round(v)))) for v in t)


def mix(a, b, t):
    ra, rb = rgb(a), rgb(b)
    return hexc(tuple(ra[i] + (rb[i] - ra[i]) * t for i in range(3)))


def light(c, t=0.3):
    return mix(c, '#ffffff', t)


def dark(c, t=0.25):
    return mix(c, '#1a1022', t)


# ---------------------------------------------------------------------------
# SVG writer


def num(v):
    if isinstance(v, float):
        s = ('%.2f' % v).rstrip('0').rstrip('.')
        return '0' if s in ('-0', '') else s
    return str(v)


def attrs(a):
    out = []
    for k, v in a.items():
        if v is None:
            continue
        out.append('%s="%s"' % (k.rstrip('_').replace('_', '-'), num(v)))
    return ' '.join(out)


def pts(points):
    return ' '.join('%s,%s' % (num(float(x)), num(float(y))) for x, y in points)


def outline(width=LW, color=OUT):
    return dict(stroke=color, stroke_width=width, stroke_linejoin='round', stroke_linecap='round')


class Svg:
    """One SVG document; shapes go to the innermost open group."""

    def __init__(self, w, h, prefix='g'):
        self.w, self.h = w, h
        self.prefix = prefix
        self.defs = []
        self.root = []
        self.stack = [self.root]
        self.n = 0

    def _id(self):
        self.n += 1
        return '%s%d' % (self.prefix, self.n)

    @staticmethod
    def _stops(stops):
        out = []
        for s in stops:
            off, col = s[0], s[1]
            op = s[2] if len(s) > 2 else 1
            out.append('<stop offset="%s%%" stop-color="%s"%s/>' % (
                num(float(off * 100)), col, '' if op == 1 else ' stop-opacity="%s"' % num(float(op))))
        return ''.join(out)

    def lin(self, stops, x1=0, y1=0, x2=0, y2=100):
        """Linear gradient in percent of the shape's bounding box (default: top to bottom)."""
        i = self._id()
        self.defs.append('<linearGradient id="%s" x1="%s%%" y1="%s%%" x2="%s%%" y2="%s%%">%s</linearGradient>' % (
            i, num(float(x1)), num(float(y1)), num(float(x2)), num(float(y2)), self._stops(stops)))
        return 'url(#%s)' % i

    def rad(self, stops, cx=50, cy=50, r=50, fx=None, fy=None):
        i = self._id()
        f = ''
        if fx is not None:
            f = ' fx="%s%%" fy="%s%%"' % (num(float(fx)), num(float(fy)))
        self.defs.append('<radialGradient id="%s" cx="%s%%" cy="%s%%" r="%s%%"%s>%s</radialGradient>' % (
            i, num(float(cx)), num(float(cy)), num(float(r)), f, self._stops(stops)))
        return 'url(#%s)' % i

    def add(self, s):
        self.stack[-1].append(s)

    @contextmanager
    def group(self, transform=None, opacity=None):
        items = []
        self.stack.append(items)
        try:
            yield
        finally:
            self.stack.pop()
            self.add('<g %s>%s</g>' % (attrs(dict(transform=transform, opacity=opacity)), ''.join(items)))

    def rect(self, x, y, w, h, rx=0, **a):
        self.add('<rect %s/>' % attrs(dict(x=float(x), y=float(y), width=float(w), height=float(h),
                                            rx=float(rx) if rx else None, **a)))

    def circle(self, cx, cy, r, **a):
        self.add('<circle %s/>' % attrs(dict(cx=float(cx), cy=float(cy), r=float(r), **a)))

    def ellipse(self, cx, cy, rx, ry, **a):
        self.add('<ellipse %s/>' % attrs(dict(cx=float(cx), cy=float(cy), rx=float(rx), ry=float(ry), **a)))

    def path(self, d, **a):
        self.add('<path %s/>' % attrs(dict(d=d, **a)))

    def poly(self, points, **a):
        self.add('<polygon %s/>' % attrs(dict(points=pts(points), **a)))

    def line(self, x1, y1, x2, y2, **a):
        self.add('<line %s/>' % attrs(dict(x1=float(x1), y1=float(y1), x2=float(x2), y2=float(y2), **a)))

    def body(self):
        return ''.join(self.root)

    def text(self):
        defs = '<defs>%s</defs>' % ''.join(self.defs) if self.defs else ''
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">%s%s</svg>\n'
                % (self.w, self.h, self.w, self.h, defs, self.body()))


def star_points(cx, cy, r1, r2, n=5, rot=-90):
    out = []
    for i in range(n * 2):
        r = r1 if i % 2 == 0 else r2
        a = math.radians(rot + i * 180.0 / n)
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def reg_points(cx, cy, r, n, rot=-90):
    return [(cx + r * math.cos(math.radians(rot + i * 360.0 / n)),
             cy + r * math.sin(math.radians(rot + i * 360.0 / n))) for i in range(n)]


def rounded_poly_path(points, r):
    """Closed path through points with corners rounded by quadratic curves."""
    n = len(points)
    d = []
    for i in range(n):
        p0, p1, p2 = points[i - 1], points[i], points[(i + 1) % n]
        v0 = (p0[0] - p1[0], p0[1] - p1[1])
        v2 = (p2[0] - p1[0], p2[1] - p1[1])
        l0, l2 = math.hypot(*v0), math.hypot(*v2)
        rr = min(r, l0 / 2, l2 / 2)
        a = (p1[0] + v0[0] / l0 * rr, p1[1] + v0[1] / l0 * rr)
        b = (p1[0] + v2[0] / l2 * rr, p1[1] + v2[1] / l2 * rr)
        d.append('%s %s %s Q %s %s %s %s' % ('M' if i == 0 else 'L', num(a[0]), num(a[1]),
                                             num(float(p1[0])), num(float(p1[1])), num(b[0]), num(b[1])))
    return ' '.join(d) + ' Z'



# ---------------------------------------------------------------------------
# the nanosvg-safe subset, checked on every file written and by --check

SVG_NS = '{http://www.w3.org/2000/svg}'
ALLOWED = {
    'svg': {'xmlns', 'width', 'height', 'viewBox'},
    'defs': set(),
    'g': {'transform', 'opacity'},
    'linearGradient': {'id', 'x1', 'y1', 'x2', 'y2'},
    'radialGradient': {'id', 'cx', 'cy', 'r', 'fx', 'fy'},
    'stop': {'offset', 'stop-color', 'stop-opacity'},
    'path': {'d'}, 'rect': {'x', 'y', 'width', 'height', 'rx', 'ry'}, 'circle': {'cx', 'cy', 'r'},
    'ellipse': {'cx', 'cy', 'rx', 'ry'}, 'polygon': {'points'}, 'line': {'x1', 'y1', 'x2', 'y2'},
}
PAINT = {'fill', 'stroke', 'stroke-width', 'stroke-linecap', 'stroke-linejoin', 'stroke-dasharray', 'opacity',
         'fill-opacity', 'stroke-opacity', 'fill-rule', 'transform'}
SHAPES = {'path', 'rect', 'circle', 'ellipse', 'polygon', 'line'}


def check_svg(text, where):
    """Problems that would make nanosvg draw the file wrongly, or not at all."""
    problems = []
    try:
        root = ET.fromstring(text)
    except ET.ParseError as e:
        return ['%s: not well-formed XML: %s' % (where, e)]
    if root.tag != SVG_NS + 'svg':
        return ['%s: root is %s, not svg' % (where, root.tag)]
    for a in ('width', 'height', 'viewBox'):
        if a not in root.attrib:
            problems.append('%s: svg lacks %s' % (where, a))
    defined = set()
    for el in root.iter():
        tag = el.tag.replace(SVG_NS, '')
        if tag not in ALLOWED:
            problems.append('%s: element <%s> is outside the nanosvg subset' % (where, tag))
            continue
        extra = set(el.attrib) - ALLOWED[tag] - (PAINT if tag in SHAPES or tag == 'g' else set())
        if extra:
            problems.append('%s: <%s> has unsupported attributes %s' % (where, tag, sorted(extra)))
        if tag in ('linearGradient', 'radialGradient'):
            for k in ('x1', 'y1', 'x2', 'y2', 'cx', 'cy', 'r', 'fx', 'fy'):
                if k in el.attrib and not el.attrib[k].endswith('%'):
                    problems.append('%s: gradient %s %s=%s must be a percentage' % (where, el.get('id'), k,
                                                                                     el.attrib[k]))
            defined.add(el.get('id'))
        for k in ('fill', 'stroke'):
            v = el.get(k, '')
            if v.startswith('url('):
                ref = v[5:-1]
                if ref not in defined:
                    problems.append('%s: %s refers to %s, not defined before use' % (where, k, ref))
    return problems


# ---------------------------------------------------------------------------
# output bookkeeping


class Writer:
    def __init__(self, out_dir):
        self.out = out_dir
        self.entries = {}

    def write(self, rel, svg, pivot=(0.5, 0.5), ppu=PPU, extra=None):
        path = os.path.join(self.out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        text = svg.text()
        problems = check_svg(text, rel)
        if problems:
            raise SystemExit('\n'.join(problems))
        with open(path, 'w', encoding='utf-8') as fh:
            fh.write(text)
        e = {'size': [svg.w, svg.h], 'pivot': [round(pivot[0], 4), round(pivot[1], 4)], 'pixelsPerUnit': ppu}
        if extra:
            e.update(extra)
        self.entries[rel] = e

    def write_json(self, rel, data):
        """JSON with one line per leaf record, so diffs of regenerated art stay readable."""
        path = os.path.join(self.out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as fh:
            fh.write(compact_json(data) + '\n')


def compact_json(v, indent=0):
    one = json.dumps(v, separators=(', ', ': '))
    if not isinstance(v, (dict, list)) or not v or len(one) + 2 * indent <= 160:
        return one
    pad = '  ' * (indent + 1)
    if isinstance(v, dict):
        items = ['%s%s: %s' % (pad, json.dumps(k), compact_json(x, indent + 1)) for k, x in v.items()]
        return '{\n' + ',\n'.join(items) + '\n' + '  ' * indent + '}'
    items = [pad + compact_json(x, indent + 1) for x in v]
    return '[\n' + ',\n'.join(items) + '\n' + '  ' * indent + ']'


def pivot_norm(px, py, w, h):
    """Pixel pivot (SVG, y down) to normalised pivot with origin bottom-left."""
    return (px / w, 1.0 - py / h)


# ---------------------------------------------------------------------------
# the character
#
# Every hand uses the same skeleton: same canvas sizes and pivots per part, so the
# animation keyframes and the joint offsets hold for all hands. Art faces right.

PARTS = {
    # name: (width, height, pivot x, pivot y) in px, pivot in SVG coordinates (y down)
    'head': (120, 120, 60, 106),
    'torso': (60, 64, 30, 56),
    'upper_arm': (24, 44, 12, 10),
    'lower_arm': (30, 50, 12, 8),
    'thigh': (28, 44, 14, 8),
    'shin': (46, 48, 16, 8),
    'accessory': (80, 100, 56, 30),
}
PART_ORDER = ['head', 'torso', 'upper_arm', 'lower_arm', 'thigh', 'shin', 'accessory']

# Skeleton of the standing pose: node, sprite, parent, the parent's joint it hangs from,
# rotation (degrees, counter-clockwise) and draw order. The local position of a node is
# its parent's joint relative to the parent's pivot, in world units (y up).
SKELETON_SPEC = [
    ('torso', 'torso', None, None, 0, 50),
    ('accessory', 'accessory', 'torso', 'back', 0, 0),
    ('upper_arm_back', 'upper_arm', 'torso', 'shoulder_back', -8, 10),
    ('lower_arm_back', 'lower_arm', 'upper_arm_back', 'elbow', 12, 11),
    ('thigh_back', 'thigh', 'torso', 'hip_back', -3, 20),
    ('shin_back', 'shin', 'thigh_back', 'knee', 2, 21),
    ('thigh_front', 'thigh', 'torso', 'hip_front', 3, 60),
    ('shin_front', 'shin', 'thigh_front', 'knee', -2, 61),
    ('head', 'head', 'torso', 'neck', 0, 70),
    ('upper_arm_front', 'upper_arm', 'torso', 'shoulder_front', 8, 80),
    ('lower_arm_front', 'lower_arm', 'upper_arm_front', 'elbow', 14, 81),
]
ROOT_POSITION = (0.0, 0.62)  # torso pivot (hip) above the soles, standing
BACK_TINT = [0.78, 0.78, 0.85]

# joints each sprite offers to its children (px in the sprite's own canvas)
JOINTS_PX = {
    'torso': {'neck': (31, 16), 'shoulder_back': (28, 22), 'shoulder_front': (32, 22),
              'hip_back': (26, 54), 'hip_front': (34, 54), 'back': (4, 30)},
    'upper_arm': {'elbow': (12, 36)},
    'lower_arm': {'hand': (13, 38)},
    'thigh': {'knee': (14, 36)},
    'shin': {'sole': (16, 44)},
}



def build_skeleton():
    part_of = {n[0]: n[1] for n in SKELETON_SPEC}
    out = []
    for node, part, parent, joint, rot, order in SKELETON_SPEC:
        if parent is None:
            pos = ROOT_POSITION
        else:
            pp = PARTS[part_of[parent]]
            jx, jy = JOINTS_PX[part_of[parent]][joint]
            pos = (round((jx - pp[2]) / PPU, 4), round((pp[3] - jy) / PPU, 4))
        out.append((node, part, parent, pos, rot, order, joint))
    return out


SKELETON = build_skeleton()

HEAD_C = (62, 72)
HEAD_R = 30


def darken_hand(h, t=0.22):
    """Same hand with every colour darkened: the back limbs in previews."""
    out = {}
    for k, v in h.items():
        out[k] = dark(v, t) if isinstance(v, str) and v.startswith('#') else v
    return out


# --- heads -----------------------------------------------------------------

def eye(s, x, y, h, rx=5.5, ry=7, look=1.6, iris=None):
    s.ellipse(x, y, rx, ry, fill='#ffffff', **outline(2))
    if iris:
        s.circle(x + look, y + 0.5, 3.6, fill=iris)
        s.circle(x + look, y + 0.5, 1.9, fill='#1b1424')
    else:
        s.circle(x + look, y + 0.5, 3.2, fill='#1b1424')
    s.circle(x + look + 1.2, y - 1.6, 1.2, fill='#ffffff')


def human_face(s, h, mouth='smile', brows=True, nose=True, ear=True, eyes=True, blush=True):
    cx, cy = HEAD_C
    skin = h['skin']
    if ear:
        s.ellipse(cx - 15, cy + 3, 6.5, 8.5, fill=skin, **outline(2.5))
        s.path('M %s %s q 3 3 0 7' % (cx - 16, cy), fill='none', stroke=dark(skin, 0.35), stroke_width=1.6,
               stroke_linecap='round')
    if eyes:
        eye(s, cx + 10, cy - 2, h, iris=h.get('iris'))
        eye(s, cx + 23, cy - 3, h, rx=5, ry=6.8, iris=h.get('iris'))
    if brows:
        bc = h.get('brow', dark(h.get('hair', '#4a3020'), 0.2))
        s.path('M %s %s q 4 -3 8 -1' % (cx + 6, cy - 12), fill='none', stroke=bc, stroke_width=2.4,
               stroke_linecap='round')
        s.path('M %s %s q 4 -3 8 0' % (cx + 19, cy - 13), fill='none', stroke=bc, stroke_width=2.4,
               stroke_linecap='round')
    if nose:
        s.ellipse(cx + 30, cy + 6, 4.2, 3.6, fill=dark(skin, 0.08), **outline(2))
    if blush:
        s.ellipse(cx + 8, cy + 11, 4.5, 2.8, fill='#ff7b8a', opacity=0.35)
    if mouth == 'smile':
        s.path('M %s %s q 7 7 15 -1' % (cx + 12, cy + 14), fill='#7a2430', **outline(2.2))
    elif mouth == 'grin':
        s.path('M %s %s q 8 9 16 0 z' % (cx + 11, cy + 13), fill='#ffffff', **outline(2.2))
    elif mouth == 'flat':
        s.path('M %s %s l 12 -1' % (cx + 13, cy + 17), fill='none', **outline(2.4))
    elif mouth == 'teeth':
        s.path('M %s %s q 8 5 16 -1 l -1 5 q -7 4 -14 0 z' % (cx + 11, cy + 14), fill='#f4f0d8', **outline(2))
        for i in range(3):
            s.line(cx + 15 + i * 4, cy + 16, cx + 15 + i * 4, cy + 20.5, stroke=OUT, stroke_width=1.2)


def head_ball(s, h, fill=None):
    cx, cy = HEAD_C
    skin = h['skin']
    s.circle(cx, cy, HEAD_R, fill=fill or s.rad([(0, light(skin, 0.25)), (0.7, skin), (1, dark(skin, 0.12))],
                                              cx=60, cy=38, r=70), **outline())


def neck(s, h, color=None):
    c = color or h['skin']
    s.rect(53, 88, 14, 20, rx=5, fill=dark(c, 0.12), **outline(2.5))


def hair_short(s, h):
    c = h['hair']
    s.path('M 90 56 C 84 36 52 32 38 50 C 30 60 31 76 37 86 L 44 84 C 42 74 44 64 52 62 '
           'C 60 66 66 58 70 56 C 74 62 84 62 90 56 Z', fill=s.lin([(0, light(c, 0.2)), (1, c)]), **outline())


def hat_cap(s, h):
    c = h['hat']
    hair_short(s, h)
    s.path('M 33 66 C 28 38 66 28 86 44 C 91 49 93 55 93 60 Z', fill=s.lin([(0, light(c, 0.25)), (1, c)]),
           **outline())
    s.path('M 86 58 C 98 56 108 58 113 63 C 106 68 96 67 86 66 Z', fill=dark(c, 0.15), **outline())
    s.path('M 40 52 C 52 42 70 40 84 46', fill='none', stroke=light(c, 0.55), stroke_width=3, stroke_linecap='round',
           opacity=0.7)
    s.circle(60, 38, 3.5, fill=light(c, 0.3), **outline(2))
    # a white letter-free badge on the cap
    s.circle(76, 50, 5.5, fill='#ffffff', **outline(2))
    s.path('M 74 47 l 4 0 l -2.5 3 l 3 0 l -4.5 4.5 l 1.5 -3.5 l -2.5 0 z', fill=c)


def head_runner(s, h):
    neck(s, h)
    head_ball(s, h)
    human_face(s, h, mouth='grin')
    hat_cap(s, h)


def head_ninja(s, h):
    cx, cy = HEAD_C
    neck(s, h, h['suit'])
    c = h['suit']
    s.circle(cx, cy, HEAD_R, fill=s.rad([(0, light(c, 0.2)), (1, c)], cx=60, cy=35, r=70), **outline())
    # face opening
    s.path('M 64 60 C 74 56 88 56 94 62 C 96 68 95 76 92 80 C 82 83 72 82 64 79 C 61 72 61 66 64 60 Z',
           fill=h['skin'], **outline(2.5))
    eye(s, cx + 10, cy - 2, h, rx=4.6, ry=5.2)
    eye(s, cx + 22, cy - 2.5, h, rx=4.2, ry=5)
    s.path('M %s %s l 8 2' % (cx + 5, cy - 9), stroke=OUT, stroke_width=2.6, stroke_linecap='round', fill='none')
    s.path('M %s %s l 7 -1' % (cx + 18, cy - 8), stroke=OUT, stroke_width=2.6, stroke_linecap='round', fill='none')
    # headband with knot and tails at the back
    b = h['band']
    s.path('M 28 64 C 22 70 12 72 4 70 C 10 76 18 78 26 74 Z', fill=dark(b, 0.1), **outline(2.5))
    s.path('M 28 66 C 22 76 16 84 8 88 C 16 90 24 84 30 72 Z', fill=b, **outline(2.5))
    s.path('M 33 58 C 50 48 76 46 91 54 L 92 61 C 76 54 52 56 34 66 Z', fill=b, **outline(2.5))
    s.circle(31, 64, 5, fill=b, **outline(2.5))
    s.path('M 40 58 C 55 51 75 50 88 55', fill='none', stroke=light(b, 0.45), stroke_width=1.8, opacity=0.8)


def head_robot(s, h):
    m = h['metal']
    s.rect(52, 86, 16, 20, rx=3, fill=dark(m, 0.3), **outline(2.5))
    for y in (92, 98):
        s.line(53, y, 67, y, stroke=OUT, stroke_width=1.5)
    # antenna
    s.line(58, 46, 54, 24, **outline(3))
    s.circle(54, 22, 6, fill=s.rad([(0, '#ffb3b3'), (1, '#e8313c')], cx=40, cy=35), **outline(2.5))
    s.rect(32, 42, 62, 58, rx=14, fill=s.lin([(0, light(m, 0.35)), (0.6, m), (1, dark(m, 0.15))]), **outline())
    s.rect(56, 55, 36, 28, rx=9, fill=s.lin([(0, '#1e2a3a'), (1, '#0f1622')]), **outline(2.5))
    s.rect(62, 63, 9, 10, rx=3, fill='#62f0ff')
    s.rect(77, 63, 9, 10, rx=3, fill='#62f0ff')
    s.rect(63, 64, 3, 3, fill='#ffffff')
    s.rect(78, 64, 3, 3, fill='#ffffff')
    s.path('M 59 58 L 70 58', stroke='#ffffff', stroke_width=2, opacity=0.35, stroke_linecap='round')
    s.rect(64, 88, 20, 5, rx=2.5, fill=dark(m, 0.35))
    for x in (68, 72, 76, 80):
        s.line(x, 88, x, 93, stroke=light(m, 0.3), stroke_width=1.2)
    s.circle(42, 72, 7, fill=light(m, 0.2), **outline(2.5))
    s.circle(42, 72, 2.5, fill=dark(m, 0.4))
    for x, y in ((38, 48), (88, 48), (38, 94)):
        s.circle(x, y, 1.8, fill=dark(m, 0.4))
    s.path('M 38 52 C 40 47 46 45 52 45', fill='none', stroke='#ffffff', stroke_width=3, opacity=0.55,
           stroke_linecap='round')


def head_astronaut(s, h):
    cx, cy = HEAD_C
    suit = h['suit']
    s.rect(48, 88, 24, 18, rx=6, fill=dark(suit, 0.1), **outline(2.5))
    s.circle(cx, cy - 1, 37, fill=s.lin([(0, '#ffffff'), (1, dark(suit, 0.12))]), **outline())
    s.circle(cx + 2, cy, 27, fill=h['skin'])
    human_face(s, h, mouth='smile', ear=False, brows=True)
    hair = h['hair']
    s.path('M 44 58 C 50 46 70 42 84 50 C 80 54 70 54 64 52 C 58 56 50 58 44 58 Z', fill=hair)
    # glass
    s.circle(cx + 2, cy, 29, fill=s.rad([(0, '#bfe9ff', 0.05), (0.8, '#9fd6ff', 0.25), (1, '#5aa7e6', 0.55)],
                                          cx=40, cy=35, r=70), stroke='#8d9bb0', stroke_width=4)
    s.path('M 45 58 C 50 50 58 46 66 45', fill='none', stroke='#ffffff', stroke_width=4, stroke_linecap='round',
           opacity=0.8)
    s.circle(42, 66, 2, fill='#ffffff', opacity=0.8)
    s.circle(cx, cy - 1, 37, fill='none', **outline())
    # little antenna and side light
    s.line(40, 44, 34, 30, **outline(2.5))
    s.circle(34, 29, 3.5, fill=h['accent'], **outline(2))
    s.rect(22, 64, 8, 16, rx=3, fill=h['accent'], **outline(2))


def head_pirate(s, h):
    cx, cy = HEAD_C
    neck(s, h)
    head_ball(s, h)
    # beard and hair at the back
    s.path('M 36 80 C 36 96 52 104 68 104 C 84 104 94 96 92 84 C 86 90 80 92 74 88 C 64 92 50 92 44 78 Z',
           fill=h['hair'], **outline(2.5))
    human_face(s, h, mouth='grin', brows=True)
    # eye patch on the far eye
    s.line(34, 58, 92, 76, stroke='#1b1424', stroke_width=2.5)
    s.ellipse(cx + 23, cy - 3, 6.5, 7.5, fill='#1b1424', **outline(2))
    # tricorn hat
    c = h['hat']
    s.path('M 24 60 C 30 46 40 40 60 38 C 80 38 94 44 102 58 C 92 54 84 53 78 56 C 70 50 52 50 44 56 '
           'C 38 54 30 55 24 60 Z', fill=dark(c, 0.1), **outline())
    s.path('M 34 54 C 34 30 50 18 64 18 C 80 18 92 32 90 52 C 76 46 50 46 34 54 Z',
           fill=s.lin([(0, light(c, 0.2)), (1, c)]), **outline())
    s.path('M 24 60 C 30 46 40 40 60 38 C 80 38 94 44 102 58', fill='none', stroke=h['trim'], stroke_width=3)
    # skull and bones emblem
    s.line(54, 40, 72, 30, stroke='#f4f0e0', stroke_width=3.5, stroke_linecap='round')
    s.line(54, 30, 72, 40, stroke='#f4f0e0', stroke_width=3.5, stroke_linecap='round')
    s.circle(63, 31, 6.5, fill='#f4f0e0')
    s.rect(59.5, 34, 7, 5, rx=1.5, fill='#f4f0e0')
    s.circle(60.5, 31, 1.6, fill='#1b1424')
    s.circle(65.5, 31, 1.6, fill='#1b1424')


def head_knight(s, h):
    cx, cy = HEAD_C
    m = h['metal']
    s.rect(50, 86, 20, 20, rx=5, fill=dark(m, 0.3), **outline(2.5))
    # plume
    p = h['plume']
    s.path('M 52 46 C 40 30 28 26 14 30 C 22 34 26 38 28 44 C 20 42 14 44 10 50 C 24 50 36 52 46 56 Z',
           fill=s.lin([(0, light(p, 0.2)), (1, dark(p, 0.1))]), **outline(2.5))
    s.circle(cx, cy, HEAD_R + 1, fill=s.rad([(0, '#ffffff'), (0.35, light(m, 0.3)), (1, dark(m, 0.2))],
                                              cx=62, cy=30, r=75), **outline())
    # visor
    s.path('M 60 60 C 74 56 88 58 96 64 L 96 82 C 88 88 74 88 62 86 Z',
           fill=s.lin([(0, light(m, 0.15)), (1, dark(m, 0.2))]), **outline(2.5))
    s.path('M 64 69 L 95 68', stroke='#1b1424', stroke_width=4.5, stroke_linecap='round')
    for i in range(3):
        s.circle(72 + i * 7, 79, 1.5, fill='#1b1424')
    s.line(cx, 44, cx + 2, 100, stroke=dark(m, 0.25), stroke_width=2)
    s.circle(60, 70, 3, fill=light(m, 0.2), **outline(1.5))
    s.path('M 42 56 C 46 50 52 46 58 45', fill='none', stroke='#ffffff', stroke_width=3, opacity=0.7,
           stroke_linecap='round')


def head_zombie(s, h):
    cx, cy = HEAD_C
    neck(s, h)
    head_ball(s, h)
    # messy hair
    s.path('M 34 70 L 30 56 L 38 60 L 38 46 L 46 54 L 50 40 L 56 50 L 64 38 L 66 50 L 76 42 L 74 52 '
           'L 86 48 L 82 56 C 70 52 50 56 40 72 Z', fill=h['hair'], **outline(2.5))
    s.ellipse(cx - 15, cy + 3, 6.5, 8.5, fill=h['skin'], **outline(2.5))
    # one big, one small eye
    s.ellipse(cx + 10, cy - 2, 6.5, 7.5, fill='#fffbe0', **outline(2))
    s.circle(cx + 11, cy - 1, 2.2, fill='#1b1424')
    s.ellipse(cx + 23, cy - 1, 4, 4.5, fill='#fffbe0', **outline(2))
    s.circle(cx + 23.5, cy - 0.5, 1.5, fill='#1b1424')
    s.path('M %s %s l 9 2' % (cx + 5, cy - 12), stroke=OUT, stroke_width=2.4, stroke_linecap='round', fill='none')
    s.ellipse(cx + 29, cy + 6, 3.6, 3.2, fill=dark(h['skin'], 0.1), **outline(2))
    s.path('M %s %s l 16 -2 l -1 5 l -14 1 z' % (cx + 10, cy + 15), fill='#4a2430', **outline(2))
    s.rect(cx + 13, cy + 14.5, 3, 3, fill='#f4f0d8')
    s.rect(cx + 19, cy + 14, 3, 3, fill='#f4f0d8')
    # stitches
    s.path('M 52 52 L 62 56', stroke=dark(h['skin'], 0.5), stroke_width=2, fill='none', stroke_linecap='round')
    for i in range(3):
        s.line(54 + i * 3.5, 51 + i * 1.4, 53 + i * 3.5, 57 + i * 1.4, stroke=dark(h['skin'], 0.5), stroke_width=1.6)
    s.circle(48, 82, 3, fill=dark(h['skin'], 0.2), opacity=0.6)


def head_cat(s, h):
    cx, cy = HEAD_C
    fur = h['skin']
    neck(s, h)
    # ears
    s.path('M 38 56 L 40 30 L 60 46 Z', fill=fur, **outline())
    s.path('M 43 50 L 44 37 L 54 46 Z', fill='#ffb3c1')
    s.path('M 66 44 L 86 30 L 86 58 Z', fill=fur, **outline())
    s.path('M 72 45 L 83 38 L 83 52 Z', fill='#ffb3c1')
    head_ball(s, h)
    for i, (x, y) in enumerate(((54, 45), (62, 44), (70, 46))):
        s.path('M %s %s l %s 9' % (x, y, (i - 1) * 1.5), stroke=h['stripe'], stroke_width=3.4,
               stroke_linecap='round', fill='none')
    s.path('M 36 68 l 8 2 M 35 76 l 8 0', stroke=h['stripe'], stroke_width=3, stroke_linecap='round', fill='none')
    s.ellipse(cx + 20, cy + 12, 13, 9, fill='#fff6ea', **outline(2))
    eye(s, cx + 9, cy - 3, h, rx=5, ry=6.5, iris='#52c46a')
    eye(s, cx + 22, cy - 4, h, rx=4.6, ry=6.2, iris='#52c46a')
    s.path('M %s %s l 6 0 l -3 4 z' % (cx + 25, cy + 5), fill='#ff7b9a', **outline(1.6))
    s.path('M %s %s q -3 4 -6 1 M %s %s q 3 4 6 1' % (cx + 28, cy + 9, cx + 28, cy + 9), fill='none',
           **outline(1.8))
    for dy in (-2, 3):
        s.line(cx + 34, cy + 9 + dy, cx + 46, cy + 7 + dy * 1.8, stroke=OUT, stroke_width=1.4)
    s.ellipse(cx + 6, cy + 11, 4, 2.5, fill='#ff7b8a', opacity=0.35)


def head_frog(s, h):
    cx, cy = HEAD_C
    g = h['skin']
    neck(s, h)
    fill = s.rad([(0, light(g, 0.3)), (0.7, g), (1, dark(g, 0.15))], cx=55, cy=30, r=75)
    s.circle(62, 50, 12, fill=g, **outline())
    s.circle(86, 52, 11, fill=g, **outline())
    s.ellipse(cx + 2, cy + 6, 34, 25, fill=fill, **outline())
    s.ellipse(cx + 2, cy + 18, 24, 10, fill=light(h['belly'], 0.2), opacity=0.6)
    s.circle(62, 50, 8, fill='#ffffff', **outline(2))
    s.circle(86, 52, 7.5, fill='#ffffff', **outline(2))
    s.ellipse(64, 51, 4, 2.4, fill='#1b1424')
    s.ellipse(88, 53, 3.8, 2.3, fill='#1b1424')
    s.circle(65, 49, 1.2, fill='#ffffff')
    s.circle(89, 51, 1.2, fill='#ffffff')
    s.path('M 56 82 C 66 92 86 92 96 76', fill='none', **outline(2.6))
    s.ellipse(62, 80, 4.5, 2.8, fill='#ff7b8a', opacity=0.45)
    s.circle(92, 68, 1.3, fill=OUT)
    s.circle(96, 67, 1.3, fill=OUT)
    for x, y, r in ((42, 70, 3), (48, 62, 2), (40, 80, 2.2)):
        s.circle(x, y, r, fill=dark(g, 0.2), opacity=0.6)


def head_wizard(s, h):
    cx, cy = HEAD_C
    neck(s, h)
    # hair at the back
    s.path('M 34 64 C 28 78 30 92 40 98 L 46 84 Z', fill=h['hair'], **outline(2.5))
    head_ball(s, h)
    human_face(s, h, mouth=None, brows=False)
    s.path('M %s %s q 5 -4 10 0' % (cx + 5, cy - 12), fill='none', stroke='#ffffff', stroke_width=3.4,
           stroke_linecap='round')
    s.path('M %s %s q 5 -4 9 0' % (cx + 19, cy - 13), fill='none', stroke='#ffffff', stroke_width=3.4,
           stroke_linecap='round')
    # beard
    s.path('M 50 80 C 56 86 66 88 74 86 C 82 88 90 86 96 78 C 100 92 92 106 80 116 C 76 108 70 112 66 118 '
           'C 60 108 52 102 50 80 Z', fill=s.lin([(0, '#ffffff'), (1, '#d7dbe6')]), **outline(2.5))
    s.path('M 70 86 C 76 84 86 84 94 80', fill='none', stroke='#ffffff', stroke_width=5, stroke_linecap='round')
    s.path('M 70 86 q 8 -3 12 1 q 4 -5 12 -6', fill='none', **outline(2))
    s.ellipse(cx + 30, cy + 6, 4.2, 3.6, fill=dark(h['skin'], 0.08), **outline(2))
    # tall hat
    c = h['hat']
    s.path('M 34 54 C 40 40 46 26 46 14 C 48 6 40 2 32 6 C 42 2 56 4 62 16 C 70 30 80 42 90 52 Z',
           fill=s.lin([(0, light(c, 0.2)), (1, c)], x1=0, y1=0, x2=100, y2=0), **outline())
    s.ellipse(62, 56, 38, 8, fill=dark(c, 0.1), **outline())
    s.path('M 36 52 C 50 48 74 48 88 52', fill='none', stroke=h['trim'], stroke_width=4)
    s.poly(star_points(62, 34, 7, 3), fill=h['trim'], **outline(1.5))
    s.path('M 50 20 a 5 5 0 1 0 5 8 a 4 4 0 1 1 -5 -8 z', fill=h['trim'])
    s.poly(star_points(76, 46, 3.5, 1.5), fill=h['trim'])


def head_firefighter(s, h):
    cx, cy = HEAD_C
    neck(s, h)
    head_ball(s, h)
    human_face(s, h, mouth='smile')
    s.path('M 76 83 C 80 79 88 79 92 83 C 88 85 80 85 76 83 Z', fill=h['hair'], **outline(1.6))
    s.path('M 38 64 C 34 72 36 80 40 86 L 46 84 C 44 76 44 70 48 64 Z', fill=h['hair'], **outline(2))
    c = h['hat']
    # helmet with a long back brim
    s.path('M 14 70 C 20 60 40 58 62 58 C 80 58 96 60 104 66 C 96 70 80 66 62 66 C 44 66 28 70 14 70 Z',
           fill=dark(c, 0.12), **outline())
    s.path('M 34 62 C 32 40 48 30 64 30 C 82 30 94 42 92 62 C 74 58 52 58 34 62 Z',
           fill=s.lin([(0, light(c, 0.25)), (1, c)]), **outline())
    s.path('M 62 31 C 60 40 60 50 62 60', fill='none', stroke=dark(c, 0.25), stroke_width=3)
    s.path('M 44 44 C 48 38 54 34 60 33', fill='none', stroke='#ffffff', stroke_width=3, opacity=0.6,
           stroke_linecap='round')
    # badge
    s.path('M 80 40 L 90 42 L 90 52 C 88 56 84 58 82 59 C 79 57 76 54 76 50 L 76 42 Z', fill=h['trim'],
           **outline(2))
    s.poly(star_points(83, 49, 4, 1.8), fill=dark(h['trim'], 0.3))


def head_skeleton(s, h):
    cx, cy = HEAD_C
    b = h['skin']
    s.rect(56, 86, 8, 20, rx=3, fill=dark(b, 0.1), **outline(2.5))
    s.line(55, 94, 65, 94, **outline(2))
    s.path('M 32 70 C 30 50 44 40 62 40 C 82 40 94 52 93 70 C 92 80 88 84 86 88 L 84 98 C 76 102 64 102 56 98 '
           'L 54 92 C 40 90 32 82 32 70 Z', fill=s.rad([(0, '#ffffff'), (0.7, b), (1, dark(b, 0.12))],
                                                       cx=55, cy=30, r=75), **outline())
    s.path('M 58 66 C 58 58 68 56 72 62 C 76 70 70 78 64 78 C 58 78 58 72 58 66 Z', fill='#2b2238')
    s.path('M 78 64 C 78 58 88 56 90 62 C 92 70 88 76 84 76 C 79 76 78 70 78 64 Z', fill='#2b2238')
    s.circle(66, 67, 2.4, fill=h['glow'])
    s.circle(84, 66, 2.2, fill=h['glow'])
    s.path('M 86 80 L 90 86 L 84 86 Z', fill='#2b2238')
    s.path('M 60 92 L 84 92', stroke=OUT, stroke_width=2)
    for x in range(62, 84, 5):
        s.line(x, 88, x, 97, stroke=OUT, stroke_width=1.8)
    s.path('M 46 48 l 6 6 l -2 6', fill='none', stroke=dark(b, 0.35), stroke_width=1.8, stroke_linecap='round')


def head_gold(s, h):
    cx, cy = HEAD_C
    g = h['skin']
    neck(s, h)
    s.circle(cx, cy, HEAD_R, fill=s.rad([(0, '#fff6c8'), (0.35, light(g, 0.2)), (0.8, g), (1, dark(g, 0.2))],
                                        cx=60, cy=32, r=72), **outline())
    s.ellipse(cx - 15, cy + 3, 6.5, 8.5, fill=g, **outline(2.5))
    # shades
    s.path('M 66 64 L 96 62 C 96 70 92 76 86 76 C 80 76 80 70 80 68 L 78 68 C 78 74 74 78 70 78 '
           'C 64 78 64 70 66 64 Z', fill=s.lin([(0, '#4a4a66'), (1, '#101018')]), **outline(2))
    s.line(66, 64, 46, 66, **outline(2.5))
    s.path('M 70 67 l 5 -1', stroke='#ffffff', stroke_width=2, stroke_linecap='round', opacity=0.8)
    s.path('M 85 66 l 5 -1', stroke='#ffffff', stroke_width=2, stroke_linecap='round', opacity=0.8)
    s.ellipse(cx + 30, cy + 6, 4.2, 3.6, fill=dark(g, 0.08), **outline(2))
    s.path('M %s %s q 8 6 15 -2' % (cx + 12, cy + 15), fill='none', **outline(2.4))
    # crown
    c = h['hat']
    s.path('M 40 50 L 38 26 L 50 38 L 60 20 L 70 36 L 82 24 L 84 48 C 70 44 54 44 40 50 Z',
           fill=s.lin([(0, '#fff2a0'), (1, c)]), **outline(2.5))
    for x, y, col in ((60, 20, '#e8313c'), (38, 26, '#3b82f6'), (82, 24, '#3b82f6')):
        s.circle(x, y, 3.2, fill=col, **outline(1.5))
    s.ellipse(61, 42, 4, 3, fill='#e8313c', **outline(1.5))
    s.circle(48, 60, 3, fill='#ffffff', opacity=0.8)


def head_ice(s, h):
    cx, cy = HEAD_C
    neck(s, h)
    # crystal hair
    for pts_ in (((34, 70), (22, 50), (42, 58)), ((38, 56), (34, 30), (52, 48)), ((50, 46), (58, 18), (66, 44)),
                 ((64, 44), (84, 24), (80, 50)), ((78, 50), (98, 40), (90, 58))):
        s.poly(pts_, fill=s.lin([(0, '#ffffff'), (1, h['crystal'])]), **outline(2.5))
    head_ball(s, h)
    human_face(s, h, mouth='smile', brows=False)
    s.path('M 40 58 C 50 48 64 46 78 50 C 86 52 90 56 92 60 C 80 54 66 54 56 60 C 50 58 44 60 40 64 Z',
           fill='#ffffff', **outline(2))
    for x, y in ((48, 84), (54, 90)):
        s.poly(star_points(x, y, 3, 1, 4, 0), fill='#ffffff', opacity=0.9)


def head_lava(s, h):
    cx, cy = HEAD_C
    rock = h['skin']
    neck(s, h)
    # flame hair
    s.path('M 36 66 C 26 52 30 36 40 28 C 40 38 46 42 48 40 C 46 28 54 14 66 10 C 62 22 68 30 72 30 '
           'C 74 22 82 20 88 24 C 82 30 86 40 92 48 C 94 54 92 60 88 64 Z',
           fill=s.lin([(0, '#fff36b'), (0.5, '#ff9f1c'), (1, '#ff4d1c')]), **outline(2.5))
    s.path('M 46 60 C 44 50 48 44 52 42 C 54 48 58 48 60 44 C 62 50 68 48 70 44 C 74 50 80 52 82 58 Z',
           fill='#fff6a8')
    s.circle(cx, cy, HEAD_R, fill=s.rad([(0, light(rock, 0.2)), (0.7, rock), (1, dark(rock, 0.3))],
                                        cx=60, cy=35, r=70), **outline())
    # glowing cracks
    for d in ('M 38 70 L 46 74 L 44 82', 'M 56 94 L 60 86 L 68 90', 'M 48 52 L 54 58'):
        s.path(d, fill='none', stroke='#ff8a1f', stroke_width=3, stroke_linecap='round', stroke_linejoin='round')
        s.path(d, fill='none', stroke='#fff0a0', stroke_width=1.2, stroke_linecap='round', stroke_linejoin='round')
    s.ellipse(cx + 10, cy - 2, 5.5, 6.5, fill='#fff36b', **outline(2))
    s.ellipse(cx + 23, cy - 3, 5, 6.2, fill='#fff36b', **outline(2))
    s.circle(cx + 11.5, cy - 1.5, 2.4, fill='#ff5a1f')
    s.circle(cx + 24.5, cy - 2.5, 2.2, fill='#ff5a1f')
    s.path('M %s %s l 10 3 M %s %s l 9 -2' % (cx + 4, cy - 12, cx + 19, cy - 10), stroke=OUT, stroke_width=3,
           stroke_linecap='round', fill='none')
    s.path('M %s %s q 8 8 16 0 z' % (cx + 11, cy + 13), fill='#ff9f1c', **outline(2.2))


HEADS = {
    'runner': head_runner, 'ninja': head_ninja, 'robot': head_robot, 'astronaut': head_astronaut,
    'pirate': head_pirate, 'knight': head_knight, 'zombie': head_zombie, 'cat': head_cat, 'frog': head_frog,
    'wizard': head_wizard, 'firefighter': head_firefighter, 'skeleton': head_skeleton, 'gold': head_gold,
    'ice': head_ice, 'lava': head_lava,
}


# --- torso -----------------------------------------------------------------

TORSO_SHAPE = [(13, 8), (47, 8), (52, 62), (8, 62)]


def torso_base(s, h, color=None):
    c = color or h['shirt']
    d = rounded_poly_path(TORSO_SHAPE, 10)
    s.path(d, fill=s.lin([(0, light(c, 0.2)), (0.55, c), (1, dark(c, 0.12))], x1=0, y1=0, x2=100, y2=60),
           **outline())
    return d


def torso_pants_top(s, h, belt=None):
    p = h['pants']
    s.path('M 8.6 50 L 51.4 50 L 52 58 Q 52 62 48 62 L 12 62 Q 8 62 8 58 Z', fill=p, **outline(2.5))
    if belt:
        s.rect(9, 47, 42, 6, rx=2, fill=belt, **outline(2))


def torso_shine(s):
    s.path('M 17 14 C 16 24 15 34 14 44', fill='none', stroke='#ffffff', stroke_width=3, opacity=0.3,
           stroke_linecap='round')


def torso_runner(s, h):
    torso_base(s, h)
    s.path('M 11 40 L 49 26 L 50 34 L 11 48 Z', fill='#ffffff', opacity=0.9)
    s.circle(33, 22, 7, fill='#ffffff', **outline(2))
    s.path('M 32 17 l 4 0 l -2.5 4 l 3 0 l -5 6 l 1.5 -4.5 l -2.5 0 z', fill=h['shirt'])
    torso_pants_top(s, h)
    torso_shine(s)


def torso_ninja(s, h):
    torso_base(s, h, h['suit'])
    s.path('M 20 9 L 32 30 L 44 9', fill='none', stroke=light(h['suit'], 0.25), stroke_width=3)
    s.path('M 9 42 L 51 40 L 51.6 48 L 9.2 50 Z', fill=h['band'], **outline(2.5))
    s.path('M 12 46 L 4 58 L 10 58 L 16 48 Z', fill=h['band'], **outline(2))
    torso_pants_top(s, h)
    torso_shine(s)


def torso_robot(s, h):
    m = h['metal']
    s.rect(9, 8, 42, 52, rx=8, fill=s.lin([(0, light(m, 0.3)), (0.6, m), (1, dark(m, 0.2))], x2=100, y2=40),
           **outline())
    s.rect(17, 16, 26, 20, rx=4, fill='#1e2a3a', **outline(2))
    for i, c in enumerate(('#62f0ff', '#ffd43b', '#ff5a6e')):
        s.circle(23 + i * 7, 22, 2.6, fill=c)
    s.rect(20, 28, 20, 4, rx=2, fill='#62f0ff', opacity=0.7)
    for y in (42, 46, 50):
        s.line(16, y, 44, y, stroke=dark(m, 0.3), stroke_width=2, stroke_linecap='round')
    for x, y in ((13, 12), (47, 12), (13, 56), (47, 56)):
        s.circle(x, y, 1.6, fill=dark(m, 0.45))
    torso_pants_top(s, h)


def torso_astronaut(s, h):
    torso_base(s, h, h['suit'])
    s.rect(18, 18, 24, 16, rx=3, fill='#d5dbe6', **outline(2))
    s.circle(24, 26, 3, fill='#e8313c')
    s.circle(32, 26, 3, fill='#3b82f6')
    s.rect(37, 22, 3, 8, rx=1, fill='#52c46a')
    s.rect(12, 38, 36, 5, rx=2, fill=h['accent'])
    torso_pants_top(s, h, belt='#8d9bb0')
    torso_shine(s)


def torso_pirate(s, h):
    torso_base(s, h, '#ffffff')
    for y in (16, 26, 36):
        s.path('M 10 %s L 50 %s L 50.6 %s L 9.6 %s Z' % (y, y, y + 5, y + 5), fill=h['shirt'])
    # open vest
    v = h['vest']
    s.path('M 13 8 L 24 8 L 20 50 L 9 50 Z', fill=v, **outline(2.5))
    s.path('M 47 8 L 38 8 L 42 50 L 51 50 Z', fill=v, **outline(2.5))
    torso_pants_top(s, h, belt='#3a2418')
    s.rect(26, 46, 9, 8, rx=1.5, fill='none', stroke=h['trim'], stroke_width=2.4)


def torso_knight(s, h):
    m = h['metal']
    torso_base(s, h, m)
    t = h['tabard']
    s.path('M 16 14 L 44 14 L 46 54 L 14 54 Z', fill=s.lin([(0, light(t, 0.15)), (1, t)]), **outline(2.5))
    s.path('M 28 20 L 32 20 L 32 28 L 40 28 L 40 32 L 32 32 L 32 46 L 28 46 L 28 32 L 20 32 L 20 28 L 28 28 Z',
           fill=h['trim'], **outline(1.5))
    torso_pants_top(s, h, belt='#5a3a22')
    s.circle(30, 50, 3, fill=h['trim'], **outline(1.5))


def torso_zombie(s, h):
    c = h['shirt']
    d = 'M 13 8 L 47 8 L 52 58 L 46 54 L 42 60 L 36 54 L 30 62 L 24 55 L 18 61 L 13 55 L 8 60 Z'
    s.path(d, fill=s.lin([(0, light(c, 0.15)), (1, dark(c, 0.1))]), **outline())
    s.path('M 20 9 L 30 22 L 40 9', fill=h['skin'], **outline(2))
    s.ellipse(38, 36, 5, 4, fill=dark(c, 0.3), opacity=0.6)
    s.ellipse(20, 44, 3.5, 3, fill=h['skin'], **outline(1.5))
    s.path('M 14 28 l 6 3 M 16 33 l 3 -6', stroke=dark(c, 0.4), stroke_width=1.5, fill='none')


def torso_cat(s, h):
    torso_base(s, h, h['skin'])
    s.ellipse(34, 34, 11, 18, fill='#fff6ea')
    for y in (18, 30, 42):
        s.path('M 10 %s q 5 2 8 0' % y, stroke=h['stripe'], stroke_width=3.4, stroke_linecap='round', fill='none')
    s.path('M 14 12 L 46 12 L 45 17 L 15 17 Z', fill=h['collar'], **outline(2))
    s.circle(32, 20, 3.2, fill='#ffd43b', **outline(1.5))
    torso_pants_top(s, h)


def torso_frog(s, h):
    torso_base(s, h, h['skin'])
    s.ellipse(33, 34, 13, 20, fill=light(h['belly'], 0.1), opacity=0.95)
    for x, y, r in ((16, 20, 2.5), (14, 34, 2), (18, 44, 2.2)):
        s.circle(x, y, r, fill=dark(h['skin'], 0.2), opacity=0.6)
    torso_pants_top(s, h)


def torso_wizard(s, h):
    c = h['shirt']
    s.path('M 13 8 L 47 8 L 54 62 L 6 62 Z', fill=s.lin([(0, light(c, 0.2)), (1, c)], x2=100, y2=50), **outline())
    s.path('M 26 8 L 34 8 L 36 62 L 24 62 Z', fill=dark(c, 0.15))
    s.rect(10, 40, 40, 5, rx=2.5, fill=h['trim'], **outline(1.8))
    s.path('M 40 45 l 3 10 M 43 45 l 4 8', stroke=h['trim'], stroke_width=2.2, stroke_linecap='round')
    for x, y in ((18, 22), (42, 28), (20, 54)):
        s.poly(star_points(x, y, 4, 1.8), fill=h['trim'])


def torso_firefighter(s, h):
    torso_base(s, h)
    for y in (26, 44):
        s.path('M 9.4 %s L 50.6 %s L 51 %s L 9 %s Z' % (y, y, y + 6, y + 6), fill='#ffd43b')
        s.path('M 9.4 %s L 50.6 %s' % (y + 3, y + 3), stroke='#c9d1dc', stroke_width=2)
    s.line(30, 8, 30, 60, stroke=dark(h['shirt'], 0.3), stroke_width=2)
    for y in (16, 36):
        s.rect(32, y, 5, 3, rx=1, fill=OUT)
    s.path('M 18 8 L 30 16 L 42 8', fill='none', stroke=dark(h['shirt'], 0.3), stroke_width=2.5)
    torso_pants_top(s, h)


def torso_skeleton(s, h):
    torso_base(s, h, h['shirt'])
    b = h['skin']
    s.rect(27, 10, 6, 46, rx=3, fill=b, **outline(1.5))
    for i, y in enumerate((16, 24, 32, 40)):
        w = 17 - i * 1.5
        s.path('M 30 %s C %s %s %s %s %s %s' % (y, 30 - w, y - 3, 30 - w, y + 4, 30 - w + 3, y + 5),
               fill='none', stroke=b, stroke_width=3.6, stroke_linecap='round')
        s.path('M 30 %s C %s %s %s %s %s %s' % (y, 30 + w, y - 3, 30 + w, y + 4, 30 + w - 3, y + 5),
               fill='none', stroke=b, stroke_width=3.6, stroke_linecap='round')
    s.path('M 14 52 C 20 46 40 46 46 52 L 44 60 L 16 60 Z', fill=b, **outline(2))


def torso_gold(s, h):
    torso_base(s, h, h['shirt'])
    s.path('M 17 10 C 16 24 15 36 14 46', fill='none', stroke='#fffbe0', stroke_width=4, opacity=0.7,
           stroke_linecap='round')
    s.path('M 20 9 Q 30 24 40 9', fill='none', stroke=dark(h['shirt'], 0.25), stroke_width=3)
    s.circle(30, 22, 4.5, fill='#e8313c', **outline(1.8))
    torso_pants_top(s, h, belt=dark(h['shirt'], 0.3))
    for x, c in ((18, '#3b82f6'), (30, '#52c46a'), (42, '#3b82f6')):
        s.circle(x, 50, 2.4, fill=c, **outline(1))


def torso_ice(s, h):
    torso_base(s, h)
    cx, cy = 30, 28
    for a in range(0, 180, 60):
        dx, dy = 9 * math.cos(math.radians(a)), 9 * math.sin(math.radians(a))
        s.line(cx - dx, cy - dy, cx + dx, cy + dy, stroke='#ffffff', stroke_width=2.4, stroke_linecap='round')
    s.circle(cx, cy, 2.5, fill='#ffffff')
    s.path('M 10 44 L 16 40 L 22 46 L 28 40 L 34 46 L 40 40 L 46 46 L 51 42', fill='none', stroke='#ffffff',
           stroke_width=2, stroke_linejoin='round', opacity=0.8)
    torso_pants_top(s, h)
    torso_shine(s)


def torso_lava(s, h):
    torso_base(s, h, h['skin'])
    for d in ('M 16 14 L 22 24 L 18 34 L 26 44', 'M 40 12 L 36 22 L 44 30', 'M 30 36 L 38 42 L 36 52'):
        s.path(d, fill='none', stroke='#ff8a1f', stroke_width=3.4, stroke_linecap='round', stroke_linejoin='round')
        s.path(d, fill='none', stroke='#fff0a0', stroke_width=1.2, stroke_linecap='round', stroke_linejoin='round')
    torso_pants_top(s, h)


TORSOS = {
    'runner': torso_runner, 'ninja': torso_ninja, 'robot': torso_robot, 'astronaut': torso_astronaut,
    'pirate': torso_pirate, 'knight': torso_knight, 'zombie': torso_zombie, 'cat': torso_cat, 'frog': torso_frog,
    'wizard': torso_wizard, 'firefighter': torso_firefighter, 'skeleton': torso_skeleton, 'gold': torso_gold,
    'ice': torso_ice, 'lava': torso_lava,
}


# --- limbs -----------------------------------------------------------------

def capsule(s, x, y1, y2, r, fill, ow=LW):
    s.rect(x - r, y1 - r, 2 * r, y2 - y1 + 2 * r, rx=r, fill=fill, **outline(ow))


def limb_fill(s, c):
    return s.lin([(0, light(c, 0.2)), (0.5, c), (1, dark(c, 0.12))], x1=0, y1=0, x2=100, y2=0)


def bone(s, x, y1, y2, c):
    s.rect(x - 3.5, y1, 7, y2 - y1, fill=c, **outline(2))
    for y in (y1, y2):
        s.circle(x - 3, y, 4, fill=c, **outline(2))
        s.circle(x + 3, y, 4, fill=c, **outline(2))
    s.rect(x - 3.5, y1 + 1, 7, y2 - y1 - 2, fill=c)


def part_upper_arm(s, h):
    style = h.get('limbs', 'plain')
    c = h.get('sleeve', h.get('shirt'))
    if style == 'bone':
        bone(s, 12, 10, 34, h['skin'])
        return
    capsule(s, 12, 10, 35, 7.5, limb_fill(s, c))
    if style == 'robot':
        s.circle(12, 35, 5, fill=dark(c, 0.3), **outline(2))
        s.line(8, 20, 16, 20, stroke=dark(c, 0.3), stroke_width=2)
    elif style == 'armor':
        s.path('M 3 8 C 3 2 21 2 21 8 L 21 16 C 14 19 10 19 3 16 Z', fill=light(c, 0.2), **outline(2.5))
    elif style == 'lava':
        s.path('M 10 14 L 14 22 L 11 30', fill='none', stroke='#ff8a1f', stroke_width=2.6, stroke_linecap='round')
    if h.get('cuff'):
        s.rect(4.5, 29, 15, 7, rx=3, fill=h['cuff'], **outline(2))
    if h.get('sleeve_stripe'):
        s.rect(4.5, 24, 15, 4, fill=h['sleeve_stripe'])


def glove(s, h, style):
    g = h.get('glove', h['skin'])
    if style == 'bone':
        s.circle(13, 35, 6, fill=g, **outline(2))
        for a in (-30, 0, 30):
            x = 13 + 9 * math.sin(math.radians(a))
            y = 35 + 9 * math.cos(math.radians(a))
            s.line(13, 36, x, y, stroke=OUT, stroke_width=4.6, stroke_linecap='round')
            s.line(13, 36, x, y, stroke=g, stroke_width=2.4, stroke_linecap='round')
        return
    if style == 'claw':
        s.circle(13, 35, 8.5, fill=g, **outline())
        for x in (7, 13, 19):
            s.path('M %s 41 l 1.5 5 l 1.5 -5 z' % (x - 1.5), fill='#f4f0d8', **outline(1.2))
        return
    if style == 'pincer':
        s.circle(13, 32, 5.5, fill=dark(g, 0.2), **outline(2))
        s.path('M 8 34 C 2 40 4 46 10 46 C 8 42 10 39 12 37 Z', fill=g, **outline(2))
        s.path('M 18 34 C 24 40 22 46 16 46 C 18 42 16 39 14 37 Z', fill=g, **outline(2))
        return
    # round cartoon hand or glove with thumb
    fill = s.rad([(0, light(g, 0.3)), (0.8, g), (1, dark(g, 0.1))], cx=40, cy=35)
    s.ellipse(21, 31, 4.5, 3.5, fill=g, **outline(2.5))
    s.circle(13, 36, 9, fill=fill, **outline())
    s.ellipse(21, 31, 3.2, 2.2, fill=g)
    s.path('M 8 39 q 5 3 10 0', fill='none', stroke=dark(g, 0.3), stroke_width=1.5, stroke_linecap='round')
    if style == 'paw':
        for x in (9, 13, 17):
            s.circle(x, 41, 1.7, fill='#ffb3c1')
    if style == 'sucker':
        for x in (8, 13, 18):
            s.circle(x, 43, 3, fill=light(g, 0.2), **outline(1.6))


def part_lower_arm(s, h):
    style = h.get('limbs', 'plain')
    c = h.get('forearm', h['skin'])
    if style == 'bone':
        bone(s, 12, 8, 28, h['skin'])
        with s.group(transform='translate(0 2)'):
            glove(s, h, 'bone')
        return
    capsule(s, 12, 8, 30, 6.5, limb_fill(s, c))
    if style == 'robot':
        s.line(8, 16, 16, 16, stroke=dark(c, 0.3), stroke_width=2)
    if style == 'lava':
        s.path('M 11 10 L 14 17 L 11 24', fill='none', stroke='#ff8a1f', stroke_width=2.6, stroke_linecap='round')
    if h.get('glove_cuff'):
        s.rect(4.5, 24, 15.5, 7, rx=3, fill=h['glove_cuff'], **outline(2))
    with s.group(transform='translate(0 2)'):
        glove(s, h, h.get('hand', 'round'))


def part_thigh(s, h):
    style = h.get('limbs', 'plain')
    c = h['pants']
    if style == 'bone':
        bone(s, 14, 8, 34, h['skin'])
        return
    capsule(s, 14, 8, 36, 8.5, limb_fill(s, c))
    if style == 'armor':
        s.path('M 5 28 C 8 24 20 24 23 28 L 23 40 C 18 44 10 44 5 40 Z', fill=light(h['metal'], 0.15),
               **outline(2.5))
    elif style == 'robot':
        s.line(8, 20, 20, 20, stroke=dark(c, 0.3), stroke_width=2)
        s.circle(14, 36, 5, fill=dark(c, 0.3), **outline(2))
    elif style == 'lava':
        s.path('M 12 14 L 17 24 L 13 32', fill='none', stroke='#ff8a1f', stroke_width=2.6, stroke_linecap='round')
    if h.get('pants_stripe'):
        s.rect(17, 4, 3.5, 38, fill=h['pants_stripe'], opacity=0.9)
    if h.get('knee_band'):
        s.rect(5.5, 30, 17, 5, fill=h['knee_band'])


def shoe(s, h, style):
    c = h['shoe']
    sole = h.get('sole', dark(c, 0.3))
    if style == 'paw':
        s.path('M 8 34 C 6 28 12 26 20 27 C 32 28 38 32 38 38 C 38 43 34 44 30 44 L 12 44 C 8 44 7 40 8 34 Z',
               fill=c, **outline())
        for x in (26, 31, 35):
            s.circle(x, 41, 1.8, fill='#ffb3c1')
        return
    if style == 'flipper':
        s.path('M 10 32 C 16 28 24 30 30 32 L 44 34 C 46 38 44 42 40 42 L 42 44 L 34 44 L 36 43 L 28 44 '
               'L 30 43 L 12 44 C 8 44 6 38 10 32 Z', fill=c, **outline())
        return
    if style == 'bone':
        s.path('M 10 34 C 10 30 16 30 22 31 L 34 33 C 40 34 40 42 34 42 L 12 42 C 8 42 8 38 10 34 Z', fill=c,
               **outline(2))
        for x in (26, 32):
            s.line(x, 33, x, 42, stroke=OUT, stroke_width=1.2)
        return
    if style == 'boot':
        s.path('M 8 20 L 24 20 L 25 30 C 34 31 42 34 42 39 L 42 44 L 8 44 Z',
               fill=s.lin([(0, light(c, 0.15)), (1, c)]), **outline())
        s.rect(6, 18, 20, 6, rx=2, fill=light(c, 0.1), **outline(2))
        s.rect(7, 40.5, 35.5, 3.5, fill=sole)
        return
    if style == 'robot':
        s.path('M 8 30 L 24 30 L 26 32 L 42 34 L 42 44 L 8 44 Z', fill=s.lin([(0, light(c, 0.25)), (1, c)]),
               **outline())
        s.line(10, 38, 40, 38, stroke=dark(c, 0.3), stroke_width=1.6)
        s.rect(30, 35, 8, 2, fill='#62f0ff')
        return
    # sneaker
    s.path('M 8 34 C 8 28 12 27 18 28 L 26 29 C 36 29 42 33 42 39 L 42 41 C 42 43 41 44 39 44 L 10 44 '
           'C 8 44 7 42 7 40 Z', fill=s.lin([(0, light(c, 0.25)), (1, c)]), **outline())
    s.path('M 7.5 40 L 42 40 L 42 41 C 42 43 41 44 39 44 L 10 44 C 8 44 7.5 42 7.5 41 Z', fill=sole,
           **outline(2))
    s.path('M 22 30 l 2 4 M 27 30 l 2 4', stroke=light(c, 0.6), stroke_width=2, stroke_linecap='round')
    s.path('M 34 33 C 38 34 40 36 40 38', fill='none', stroke='#ffffff', stroke_width=2, opacity=0.6,
           stroke_linecap='round')


def part_shin(s, h):
    style = h.get('limbs', 'plain')
    c = h.get('shin', h['pants'])
    if style == 'bone':
        bone(s, 16, 8, 30, h['skin'])
    else:
        capsule(s, 16, 8, 30, 7.5, limb_fill(s, c))
        if h.get('sock'):
            s.rect(8.5, 24, 15, 7, fill=h['sock'], **outline(2))
            s.rect(8.5, 26, 15, 1.6, fill=h.get('sock_stripe', h['sock']))
        if style == 'lava':
            s.path('M 14 12 L 18 20 L 15 26', fill='none', stroke='#ff8a1f', stroke_width=2.6,
                   stroke_linecap='round')
        if style == 'armor':
            s.path('M 8 10 C 10 6 22 6 24 10 L 24 22 C 18 26 14 26 8 22 Z', fill=light(h['metal'], 0.15),
                   **outline(2.5))
    shoe(s, h, h.get('shoe_style', 'sneaker'))


# --- accessories (drawn behind the torso, pivot at the upper back) ------------

def acc_backpack(s, h):
    c = h['acc']
    s.rect(34, 22, 26, 36, rx=9, fill=s.lin([(0, light(c, 0.2)), (1, c)]), **outline())
    s.rect(37, 38, 16, 14, rx=4, fill=dark(c, 0.12), **outline(2))
    s.line(39, 42, 51, 42, stroke=OUT, stroke_width=1.6)
    s.path('M 46 22 C 46 14 58 14 58 22', fill='none', **outline(3))


def acc_katana(s, h):
    with s.group(transform='rotate(-38 44 50)'):
        s.rect(41, 20, 8, 68, rx=3, fill=s.lin([(0, '#5a3a8a'), (1, '#2d1f4a')], x2=100, y2=0), **outline(2.5))
        s.rect(38.5, 16, 13, 5, rx=2, fill='#ffd43b', **outline(2))
        s.rect(41.5, 0, 7, 17, rx=2, fill='#e8313c', **outline(2))
        for y in (4, 9, 14):
            s.line(41.5, y, 48.5, y - 3, stroke=OUT, stroke_width=1.4)
        s.rect(41, 60, 8, 4, fill='#ffd43b')


def acc_battery(s, h):
    m = h['metal']
    s.rect(32, 18, 28, 46, rx=6, fill=s.lin([(0, light(m, 0.2)), (1, dark(m, 0.15))]), **outline())
    s.rect(38, 12, 14, 7, rx=2, fill=dark(m, 0.3), **outline(2))
    s.rect(37, 26, 18, 30, rx=3, fill='#1e2a3a', **outline(2))
    s.path('M 48 29 L 40 42 L 46 42 L 42 53 L 52 38 L 46 38 Z', fill='#62f0ff')
    s.path('M 40 64 C 36 74 30 78 26 84', fill='none', stroke=OUT, stroke_width=5, stroke_linecap='round')
    s.path('M 40 64 C 36 74 30 78 26 84', fill='none', stroke='#ffd43b', stroke_width=2.6, stroke_linecap='round')


def acc_oxygen(s, h):
    s.rect(28, 14, 32, 52, rx=10, fill=s.lin([(0, '#ffffff'), (1, '#c9d1dc')], x2=100, y2=0), **outline())
    s.rect(32, 22, 10, 36, rx=5, fill=s.lin([(0, '#e8eef6'), (1, '#aab4c4')], x2=100, y2=0), **outline(2))
    s.rect(30, 44, 28, 6, fill=h['accent'])
    s.circle(50, 26, 4, fill='#52c46a', **outline(1.8))
    s.path('M 36 14 C 36 4 52 2 58 10', fill='none', stroke=OUT, stroke_width=5, stroke_linecap='round')
    s.path('M 36 14 C 36 4 52 2 58 10', fill='none', stroke='#8d9bb0', stroke_width=2.6, stroke_linecap='round')


def acc_sash(s, h):
    c = h['acc']
    s.path('M 56 56 C 46 62 40 72 30 82 L 40 86 C 46 76 52 68 58 62 Z', fill=c, **outline(2.5))
    s.path('M 56 58 C 50 66 48 78 44 92 L 54 92 C 56 80 58 70 60 62 Z', fill=dark(c, 0.1), **outline(2.5))
    s.circle(57, 58, 5, fill=c, **outline(2.5))


def acc_shield(s, h):
    c = h['tabard']
    s.circle(42, 40, 24, fill=s.rad([(0, light('#c9d1dc', 0.3)), (1, '#8d9bb0')]), **outline())
    s.circle(42, 40, 18, fill=s.lin([(0, light(c, 0.2)), (1, c)]), **outline(2))
    s.path('M 39 26 L 45 26 L 45 37 L 56 37 L 56 43 L 45 43 L 45 54 L 39 54 L 39 43 L 28 43 L 28 37 L 39 37 Z',
           fill=h['trim'], **outline(1.5))
    for a in range(0, 360, 60):
        s.circle(42 + 21 * math.cos(math.radians(a)), 40 + 21 * math.sin(math.radians(a)), 1.6, fill=OUT)


def acc_satchel(s, h):
    c = '#8a6a48'
    s.path('M 58 14 L 40 62', stroke=OUT, stroke_width=7, stroke_linecap='round')
    s.path('M 58 14 L 40 62', stroke=dark(c, 0.2), stroke_width=3.5, stroke_linecap='round')
    s.rect(24, 48, 30, 26, rx=6, fill=s.lin([(0, light(c, 0.15)), (1, dark(c, 0.1))]), **outline())
    s.path('M 24 56 C 30 62 48 62 54 56 L 54 52 C 54 50 52 48 50 48 L 28 48 C 26 48 24 50 24 52 Z',
           fill=dark(c, 0.15), **outline(2))
    s.rect(30, 63, 8, 7, fill='#9ccc7a', **outline(1.5))
    s.path('M 44 64 l 6 4 M 44 68 l 6 -4', stroke=OUT, stroke_width=1.4)


def acc_tail(s, h):
    c = h['skin']
    d = 'M 56 60 C 40 66 20 64 16 50 C 12 38 18 24 26 16'
    s.path(d, fill='none', stroke=OUT, stroke_width=14, stroke_linecap='round')
    s.path(d, fill='none', stroke=c, stroke_width=8.5, stroke_linecap='round')
    for x, y in ((40, 64), (24, 60), (16, 46)):
        s.circle(x, y, 3.3, fill=h['stripe'])
    s.circle(26, 16, 4.8, fill='#fff6ea')


def acc_leafpack(s, h):
    s.ellipse(42, 42, 20, 24, fill=s.rad([(0, '#9be36b'), (1, '#3f9a3a')]), **outline())
    s.path('M 42 20 L 42 64 M 42 32 L 32 26 M 42 42 L 30 38 M 42 52 L 32 50 M 42 32 L 52 26 M 42 42 L 54 38',
           fill='none', stroke='#2f7a2a', stroke_width=2, stroke_linecap='round')
    s.circle(52, 16, 6, fill='#ff7ba9', **outline(2))
    s.circle(52, 16, 2.5, fill='#ffd43b')


def acc_cape(s, h):
    c = h['acc']
    s.path('M 60 14 C 50 16 44 20 40 30 C 32 50 22 70 12 94 C 30 90 42 92 60 96 C 58 70 60 40 64 20 Z',
           fill=s.lin([(0, light(c, 0.15)), (1, dark(c, 0.2))], x1=100, y1=0, x2=0, y2=100), **outline())
    if h.get('acc_trim'):
        s.path('M 12 94 C 30 90 42 92 60 96', fill='none', stroke=h['acc_trim'], stroke_width=6,
               stroke_linecap='round')
        for x in (22, 34, 46):
            s.circle(x, 93, 1.6, fill=OUT)
    if h.get('acc_stars'):
        for x, y in ((42, 48), (30, 72), (50, 78)):
            s.poly(star_points(x, y, 4, 1.8), fill=h['trim'])


def acc_tattered(s, h):
    c = h['acc']
    s.path('M 60 14 C 46 18 40 28 36 42 L 22 90 L 30 82 L 34 92 L 40 80 L 46 94 L 50 80 L 56 90 L 58 76 '
           'C 60 60 60 40 64 20 Z', fill=s.lin([(0, light(c, 0.15)), (1, c)]), **outline())


def acc_tank(s, h):
    s.rect(30, 12, 24, 56, rx=11, fill=s.lin([(0, '#fff08a'), (0.5, '#ffd43b'), (1, '#d99a1e')], x2=100, y2=0),
           **outline())
    s.rect(36, 6, 12, 8, rx=2, fill='#8d9bb0', **outline(2))
    s.rect(30, 30, 24, 5, fill='#c9d1dc')
    s.path('M 44 62 C 40 76 50 84 58 82', fill='none', stroke=OUT, stroke_width=5, stroke_linecap='round')
    s.path('M 44 62 C 40 76 50 84 58 82', fill='none', stroke='#5a5f6e', stroke_width=2.6, stroke_linecap='round')


def acc_crystals(s, h):
    c = h['crystal']
    for p in (((58, 30), (22, 8), (46, 40)), ((58, 40), (10, 36), (50, 50)), ((58, 50), (20, 66), (52, 58))):
        s.poly(p, fill=s.lin([(0, '#ffffff'), (1, c)], x2=100, y2=100), **outline(2.5))
        s.line(p[0][0], p[0][1], p[1][0], p[1][1], stroke='#ffffff', stroke_width=1.5, opacity=0.8)


def acc_flames(s, h):
    s.path('M 58 20 C 40 18 28 30 20 24 C 24 34 16 40 8 40 C 18 48 14 56 6 62 C 22 64 30 60 36 66 '
           'C 36 58 48 56 58 60 Z', fill=s.lin([(0, '#ff4d1c'), (0.6, '#ff9f1c'), (1, '#fff36b')], x1=0, y1=0,
                                               x2=100, y2=0), **outline(2.5))
    s.path('M 58 28 C 46 28 40 34 32 34 C 38 40 34 46 28 50 C 38 52 46 50 58 52 Z', fill='#fff6a8')


ACCESSORIES = {
    'backpack': acc_backpack, 'katana': acc_katana, 'battery': acc_battery, 'oxygen': acc_oxygen,
    'sash': acc_sash, 'shield': acc_shield, 'satchel': acc_satchel, 'tail': acc_tail, 'leafpack': acc_leafpack,
    'cape': acc_cape, 'tank': acc_tank, 'tattered': acc_tattered, 'crystals': acc_crystals, 'flames': acc_flames,
}

# --- the hands ----------------------------------------------------------------

SKIN = '#f6c8a0'
HANDS = [
    dict(name='runner', title='Classic Runner', skin=SKIN, shirt='#e8453c', pants='#3b5bdb', shin=SKIN,
         sock='#ffffff', sock_stripe='#e8453c', shoe='#e8453c', sole='#ffffff', hair='#6b3f22', hat='#e8453c',
         glove='#ffffff', glove_cuff='#ffffff', acc='#ffd43b', accessory='backpack'),
    dict(name='ninja', title='Ninja', skin=SKIN, suit='#2e2f45', shirt='#2e2f45', sleeve='#2e2f45',
         forearm='#2e2f45', pants='#2e2f45', band='#e8313c', glove='#2e2f45', shoe='#1f2030', sole='#15151f',
         shoe_style='sneaker', accessory='katana', glove_cuff='#e8313c'),
    dict(name='robot', title='Robot', skin='#b8c2d0', metal='#b8c2d0', shirt='#b8c2d0', sleeve='#9aa6b8',
         forearm='#9aa6b8', pants='#7f8aa0', glove='#9aa6b8', hand='pincer', shoe='#5a6478', shoe_style='robot',
         limbs='robot', accessory='battery'),
    dict(name='astronaut', title='Astronaut', skin=SKIN, suit='#f4f6fa', shirt='#f4f6fa', sleeve='#e8ecf2',
         forearm='#e8ecf2', pants='#e8ecf2', accent='#ff8a1f', hair='#3a2a20', glove='#ff8a1f',
         glove_cuff='#ff8a1f', shoe='#c9d1dc', shoe_style='boot', sole='#5a6478', knee_band='#ff8a1f',
         cuff='#ff8a1f', accessory='oxygen'),
    dict(name='pirate', title='Pirate', skin='#f0b98c', shirt='#d7263d', vest='#6b3f22', sleeve='#ffffff',
         pants='#4a3428', shin='#4a3428', hair='#2a1a14', hat='#2b2024', trim='#ffd43b', glove='#f0b98c',
         shoe='#2a1a14', shoe_style='boot', acc='#d7263d', accessory='sash', sleeve_stripe='#d7263d'),
    dict(name='knight', title='Knight', skin='#c9d1dc', metal='#c9d1dc', shirt='#c9d1dc', sleeve='#b4bcc8',
         forearm='#b4bcc8', pants='#8d96a6', tabard='#2f5fd0', trim='#ffd43b', plume='#e8313c',
         glove='#8d96a6', shoe='#8d96a6', shoe_style='boot', limbs='armor', accessory='shield'),
    dict(name='zombie', title='Zombie', skin='#9ccc7a', shirt='#5b7fb8', sleeve='#5b7fb8', pants='#6b6470',
         shin='#9ccc7a', hair='#3a3042', glove='#9ccc7a', hand='claw', shoe='#5a4a3a', sole='#3a3028',
         accessory='satchel'),
    dict(name='cat', title='Cat', skin='#f4a340', stripe='#c86a1a', shirt='#f4a340', sleeve='#f4a340',
         forearm='#f4a340', pants='#f4a340', collar='#e8313c', glove='#fff6ea', hand='paw', shoe='#fff6ea',
         shoe_style='paw', accessory='tail'),
    dict(name='frog', title='Frog', skin='#5cbf4a', belly='#e9f5a0', shirt='#5cbf4a', sleeve='#5cbf4a',
         forearm='#5cbf4a', pants='#4aa83c', glove='#6ccf5a', hand='sucker', shoe='#4aa83c',
         shoe_style='flipper', accessory='leafpack'),
    dict(name='wizard', title='Wizard', skin='#f2c7a6', shirt='#3b3fa8', sleeve='#3b3fa8', forearm='#f2c7a6',
         pants='#2d3080', hair='#e6e6ee', hat='#3b3fa8', trim='#ffd43b', glove='#f2c7a6', shoe='#6a3aa8',
         shoe_style='sneaker', sole='#3a1f66', acc='#7b3fbf', acc_stars=True, accessory='cape',
         cuff='#ffd43b'),
    dict(name='firefighter', title='Firefighter', skin='#e9b38a', shirt='#c9a25a', sleeve='#c9a25a',
         forearm='#c9a25a', pants='#c9a25a', hair='#4a2a18', hat='#e8313c', trim='#ffd43b', glove='#3a3a46',
         shoe='#2b2b33', shoe_style='boot', knee_band='#ffd43b', sleeve_stripe='#ffd43b', accessory='tank'),
    dict(name='skeleton', title='Skeleton', skin='#f2efe6', shirt='#2d2a35', glow='#7cf0ff', limbs='bone',
         glove='#f2efe6', pants='#2d2a35', shoe='#f2efe6', shoe_style='bone', acc='#4a2d6a',
         accessory='tattered'),
    dict(name='gold', title='Golden', skin='#f2b632', shirt='#f2b632', sleeve='#f2b632', forearm='#f2b632',
         pants='#d99a1e', hat='#f2b632', glove='#f2b632', shoe='#d99a1e', sole='#a8720e', acc='#c81e3c',
         acc_trim='#ffffff', accessory='cape'),
    dict(name='ice', title='Ice', skin='#bfe8ff', crystal='#6cc7f5', shirt='#6cc7f5', sleeve='#8fd6fa',
         forearm='#bfe8ff', pants='#3a8fd0', glove='#ffffff', shoe='#ffffff', sole='#6cc7f5',
         shin='#3a8fd0', accessory='crystals'),
    dict(name='lava', title='Lava', skin='#4a2c2a', shirt='#4a2c2a', sleeve='#4a2c2a', forearm='#4a2c2a',
         pants='#3a2220', glove='#5a3430', hand='claw', shoe='#2a1816', sole='#ff8a1f', limbs='lava',
         accessory='flames'),
]


def draw_part(part, h, prefix):
    w, hh, _, _ = PARTS[part]
    s = Svg(w, hh, prefix)
    if part == 'head':
        HEADS[h['name']](s, h)
    elif part == 'torso':
        TORSOS[h['name']](s, h)
    elif part == 'upper_arm':
        part_upper_arm(s, h)
    elif part == 'lower_arm':
        part_lower_arm(s, h)
    elif part == 'thigh':
        part_thigh(s, h)
    elif part == 'shin':
        part_shin(s, h)
    elif part == 'accessory':
        ACCESSORIES[h['accessory']](s, h)
    return s


def mat_mul(a, b):
    return (a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1],
            a[0] * b[2] + a[2] * b[3], a[1] * b[2] + a[3] * b[3],
            a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5])


def mat_tr(x, y):
    return (1, 0, 0, 1, x, y)


def mat_rot(deg):
    r = math.radians(deg)
    return (math.cos(r), math.sin(r), -math.sin(r), math.cos(r), 0, 0)


def compose_character(h, w, hgt, origin, scale=1.0, prefix='c', pose=None):
    """The whole character in one SVG: each sprite placed by the skeleton's world transform."""
    s = Svg(w, hgt, prefix)
    pose = pose or {}
    world = {}
    for node, part, parent, pos, rot, order, _ in SKELETON:
        rot = pose.get(node, rot)
        # SVG y points down: a local offset (x, y) becomes (x, -y) and a counter-clockwise
        # rotation becomes a negative SVG angle.
        local = mat_mul(mat_tr(pos[0] * PPU, -pos[1] * PPU), mat_rot(-rot))
        base = world[parent] if parent else mat_mul(mat_tr(origin[0], origin[1]),
                                                     (scale, 0, 0, scale, 0, 0))
        world[node] = mat_mul(base, local)
    shade = darken_hand(h)
    for node, part, parent, pos, rot, order, _ in sorted(SKELETON, key=lambda n: n[5]):
        back = node.endswith('_back')
        ps = draw_part(part, shade if back else h, '%s%s' % (prefix, node))
        s.defs.extend(ps.defs)
        px, py = PARTS[part][2], PARTS[part][3]
        m = mat_mul(world[node], mat_tr(-px, -py))
        with s.group(transform='matrix(%s)' % ' '.join(num(float(v)) for v in m)):
            s.add(ps.body())
    return s


def make_hands(wr):
    for idx, h in enumerate(HANDS):
        folder = 'hands/hand_%02d' % idx
        parts = {}
        for part in PART_ORDER:
            w, hh, px, py = PARTS[part]
            s = draw_part(part, h, 'p')
            piv = pivot_norm(px, py, w, hh)
            joints = {k: [round(v[0] / w, 4), round(1 - v[1] / hh, 4)] for k, v in JOINTS_PX.get(part, {}).items()}
            wr.write('%s/%s.svg' % (folder, part), s, pivot=piv, extra={'joints': joints} if joints else None)
            parts[part] = {'file': '%s.svg' % part, 'size': [w, hh], 'pivot': [round(piv[0], 4), round(piv[1], 4)],
                           'slot': PART_ORDER.index(part)}
            if joints:
                parts[part]['joints'] = joints
        pw, ph = 170, 230
        prev = compose_character(h, pw, ph, (85, 220), 1.0, 'v')
        wr.write('%s/preview.svg' % folder, prev, pivot=(0.5, 10 / ph))
        skeleton = []
        for node, part, parent, pos, rot, order, joint in SKELETON:
            e = {'node': node, 'part': part, 'slot': PART_ORDER.index(part), 'parent': parent, 'joint': joint,
                 'position': [pos[0], pos[1]], 'rotation': rot, 'order': order}
            if node.endswith('_back'):
                e['tint'] = BACK_TINT
            skeleton.append(e)
        wr.write_json('%s/manifest.json' % folder, {
            'hand': idx,
            'name': h['name'],
            'title': h['title'],
            'pixelsPerUnit': PPU,
            'facing': 'right',
            'slots': PART_ORDER,
            'parts': parts,
            'skeleton': skeleton,
            'preview': {'file': 'preview.svg', 'size': [pw, ph], 'pivot': [0.5, round(10 / ph, 4)]},
        })


# ---------------------------------------------------------------------------
# level art (100 px per world unit; pivots noted per sprite)

GRASS = '#6cc24a'
GRASS_D = '#3f8f2f'
DIRT = '#b5743a'
DIRT_D = '#8a5228'
WOOD = '#c98a4b'
STONE = '#a4adbd'


def wave(x, base, amp, period=50.0, phase=0.0):
    return base + amp * math.sin(2 * math.pi * (x / period) + phase)


# The ground of each world: cap (grass, snow, moss), body, flecks in it and the stones of the
# fill variant. Levels pick the world's tileset; the shapes are the same in every world.
GROUND_LOOKS = {
    'ground': dict(cap=GRASS, cap_d=GRASS_D, cap_hi='#b6ec8a', body=DIRT, fleck=DIRT_D,
                   fleck_hi='#d8a06a', stone=STONE, tufts=True),
    'snow': dict(cap='#eef5ff', cap_d='#9fb8d8', cap_hi='#ffffff', body='#8796b4', fleck='#5f6f90',
                 fleck_hi='#c4d4ec', stone='#bfe6ff', tufts=False),
    'cave': dict(cap='#4fc9b0', cap_d='#2a7d74', cap_hi='#a6f5e0', body='#5a4a72', fleck='#342848',
                 fleck_hi='#8d78ad', stone='#c18cf0', tufts=True),
}


def dirt_flecks(s, seed, y0, y1, w=100, look=GROUND_LOOKS['ground']):
    rnd = random.Random(seed)
    for _ in range(6):
        x = rnd.uniform(12, w - 12)
        y = rnd.uniform(y0 + 6, y1 - 8)
        rx = rnd.uniform(3, 6)
        s.ellipse(x, y, rx, rx * 0.7, fill=look['fleck'], opacity=0.55)
        s.ellipse(x - rx * 0.3, y - rx * 0.25, rx * 0.35, rx * 0.22, fill=look['fleck_hi'], opacity=0.6)


def grass_edge(x0, x1, base, amp, period=50.0):
    out = []
    steps = int((x1 - x0) / 5)
    for i in range(steps + 1):
        x = x0 + i * (x1 - x0) / steps
        out.append((x, wave(x, base, amp, period)))
    return out


def ground_tile(s, cap=None, look=GROUND_LOOKS['ground']):
    w = 100
    body_c, top_c, top_d = look['body'], look['cap'], look['cap_d']
    x0 = 6 if cap == 'left' else 0
    x1 = 94 if cap == 'right' else 100
    body = s.lin([(0, body_c), (1, dark(body_c, 0.12))])
    if cap:
        r = 12
        if cap == 'left':
            d = 'M 100 10 L %s 10 Q %s 10 %s %s L %s 100 L 100 100 Z' % (x0 + r, x0, x0, 10 + r, x0)
        else:
            d = 'M 0 10 L %s 10 Q %s 10 %s %s L %s 100 L 0 100 Z' % (x1 - r, x1, x1, 10 + r, x1)
        s.path(d, fill=body)
        side = x0 if cap == 'left' else x1
        s.line(side, 20, side, 100, **outline())
    else:
        s.rect(0, 10, w, 90, fill=body)
    dirt_flecks(s, 11 if not cap else (12 if cap == 'left' else 13), 34, 100, look=look)
    # grass band with a wavy lower edge (period 50 so tiles join)
    edge = grass_edge(x0, x1, 30, 4)
    top = 'M %s 6 ' % num(float(x0)) + ' '.join('L %s %s' % (num(float(x)), num(float(y))) for x, y in edge) + \
          ' L %s 6 Z' % num(float(x1))
    if cap:
        top = rounded_poly_path([(x0, 4)] + edge + [(x1, 4)], 8)
    s.path(top, fill=s.lin([(0, light(top_c, 0.25)), (0.6, top_c), (1, top_d)]))
    s.path('M %s %s ' % (num(edge[0][0]), num(edge[0][1])) + ' '.join('L %s %s' % (num(float(x)), num(float(y)))
                                                                     for x, y in edge[1:]),
           fill='none', stroke=top_d, stroke_width=3)
    # tufts on top
    for x in (14, 40, 64, 88) if look['tufts'] else ():
        if x0 < x - 8 and x + 8 < x1:
            s.path('M %s 6 l 3 -6 l 3 6 l 3 -5 l 2 5' % (x - 5), fill=light(top_c, 0.2), stroke=top_d,
                   stroke_width=1.5, stroke_linejoin='round')
    s.path('M %s 4 L %s 4' % (x0, x1), stroke=look['cap_hi'], stroke_width=3, opacity=0.8)
    s.line(x0, 3, x1, 3, **outline())


def gen_ground(wr):
    for world, look in GROUND_LOOKS.items():
        for name, cap in (('top', None), ('top_left', 'left'), ('top_right', 'right')):
            s = Svg(100, 100)
            ground_tile(s, cap, look)
            wr.write('level/%s_%s.svg' % (world, name), s, pivot=(0.5, 0.5))
        s = Svg(100, 100)
        s.rect(0, 0, 100, 100, fill=dark(look['body'], 0.12))
        dirt_flecks(s, 21, 0, 100, look=look)
        wr.write('level/%s_fill.svg' % world, s)
        # a variant to break the repetition now and then
        s = Svg(100, 100)
        s.rect(0, 0, 100, 100, fill=dark(look['body'], 0.12))
        dirt_flecks(s, 22, 0, 100, look=look)
        for x, y, rx in ((34, 58, 8), (46, 64, 5.5), (72, 30, 4.5)):
            s.ellipse(x, y, rx, rx * 0.72, fill=look['stone'], **outline(2))
            s.ellipse(x - rx * 0.25, y - rx * 0.25, rx * 0.42, rx * 0.22, fill='#ffffff', opacity=0.5)
        wr.write('level/%s_fill_rocks.svg' % world, s)


def plank(s, x0, x1, y0, y1, color):
    s.rect(x0, y0, x1 - x0, y1 - y0, fill=s.lin([(0, light(color, 0.15)), (1, dark(color, 0.15))]))
    s.line(x0, y0 + (y1 - y0) * 0.5, x1, y0 + (y1 - y0) * 0.5, stroke=dark(color, 0.3), stroke_width=1.5)


def platform_cap_path(cap, x0, x1, open_=False):
    """End piece outline: rounded on the outer side, open (no stroke) where the next tile joins."""
    r = 10
    if cap == 'left':
        d = 'M 100 4 L %s 4 Q %s 4 %s %s L %s %s Q %s 32 %s 32 L 100 32' % (
            x0 + r, x0, x0, 4 + r, x0, 32 - r, x0, x0 + r)
    else:
        d = 'M 0 4 L %s 4 Q %s 4 %s %s L %s %s Q %s 32 %s 32 L 0 32' % (
            x1 - r, x1, x1, 4 + r, x1, 32 - r, x1, x1 - r)
    return d if open_ else d + ' Z'


def gen_platform(wr):
    for name, cap in (('platform', None), ('platform_left', 'left'), ('platform_right', 'right')):
        s = Svg(100, 40)
        x0 = 6 if cap == 'left' else 0
        x1 = 94 if cap == 'right' else 100
        body = s.lin([(0, light(WOOD, 0.15)), (1, dark(WOOD, 0.2))])
        if cap:
            s.path(platform_cap_path(cap, x0, x1), fill=body)
        else:
            s.rect(0, 4, 100, 28, fill=body)
        s.line(x0 + (6 if cap == 'left' else 0), 18, x1 - (6 if cap == 'right' else 0), 18,
               stroke=dark(WOOD, 0.35), stroke_width=2)
        for x in (50,) + ((0, 100) if not cap else ()):
            s.line(x, 4, x, 32, stroke=dark(WOOD, 0.35), stroke_width=2)
        for x in (10, 40, 60, 90):
            if x0 + 4 < x < x1 - 4:
                s.circle(x, 11, 2, fill=dark(WOOD, 0.45))
                s.circle(x, 25, 2, fill=dark(WOOD, 0.45))
        s.path('M %s 8 L %s 8' % (x0 + 4, x1 - 4), stroke='#f2c48a', stroke_width=2.5, opacity=0.8)
        if cap:
            s.path(platform_cap_path(cap, x0, x1, open_=True), fill='none', **outline())
        else:
            s.line(0, 4, 100, 4, **outline())
            s.line(0, 32, 100, 32, **outline())
        wr.write('level/%s.svg' % name, s)


def coin_face(s, cx, cy, r, sx):
    """A coin seen with its face squeezed horizontally by sx (1 = face on)."""
    if sx < 0.2:
        s.rect(cx - 3.5, cy - r, 7, 2 * r, rx=3.5, fill=s.lin([(0, '#ffe066'), (1, '#d9901a')], x2=100, y2=0),
               **outline(2.5))
        s.line(cx, cy - r + 4, cx, cy + r - 4, stroke='#fff3b0', stroke_width=1.5)
        return
    edge = 3.5 * (1 - sx)
    if edge > 0.5:
        s.ellipse(cx - edge, cy, r * sx, r, fill='#c77c12', **outline(2.5))
    s.ellipse(cx, cy, r * sx, r, fill=s.rad([(0, '#fff3b0'), (0.55, '#ffd43b'), (1, '#f0a81e')],
                                            cx=40, cy=35, r=65), **outline(2.5))
    s.ellipse(cx, cy, r * 0.72 * sx, r * 0.72, fill='none', stroke='#e0961a', stroke_width=2.2)
    with s.group(transform='translate(%s %s) scale(%s 1)' % (num(float(cx)), num(float(cy)), num(float(sx)))):
        s.poly(star_points(0, 0, r * 0.45, r * 0.2), fill='#f7b928', stroke='#d08a14', stroke_width=1.5,
               stroke_linejoin='round')
    s.path('M %s %s A %s %s 0 0 1 %s %s' % (num(cx - r * 0.55 * sx), num(cy - r * 0.3), num(r * 0.6 * sx),
                                             num(r * 0.6), num(cx - r * 0.05 * sx), num(cy - r * 0.62)),
           fill='none', stroke='#ffffff', stroke_width=2.5, stroke_linecap='round', opacity=0.8)


def gen_coin(wr):
    s = Svg(50, 50)
    coin_face(s, 25, 25, 21, 1)
    wr.write('level/coin.svg', s)
    for i, sx in enumerate((1.0, 0.75, 0.4, 0.1, 0.4, 0.75)):
        s = Svg(50, 50)
        coin_face(s, 25, 25, 21, sx)
        wr.write('level/coin_%d.svg' % i, s)


def enemy(s, frame):
    """A spiky purple beetle, facing right."""
    c = '#8b5cf6'
    bob = 2 if frame == 1 else 0
    # feet
    for x, dx in ((30, -4 if frame == 0 else 4), (62, 4 if frame == 0 else -4)):
        s.ellipse(x + dx, 72, 11, 6, fill='#3a2458', **outline(2.5))
    with s.group(transform='translate(0 %d)' % bob):
        for i in range(5):
            x = 24 + i * 12
            s.poly([(x - 6, 30), (x, 10 + (i % 2) * 4), (x + 6, 30)], fill='#ffd43b', **outline(2.5))
        s.path('M 10 58 C 8 30 30 18 52 18 C 76 18 94 32 92 56 C 92 66 84 70 72 70 L 28 70 C 16 70 10 66 10 58 Z',
               fill=s.rad([(0, light(c, 0.35)), (0.7, c), (1, dark(c, 0.2))], cx=45, cy=30, r=70), **outline())
        s.path('M 22 62 C 36 68 64 68 84 60', fill='none', stroke=dark(c, 0.3), stroke_width=2.5,
               stroke_linecap='round')
        s.ellipse(64, 40, 9, 10, fill='#ffffff', **outline(2.5))
        s.ellipse(82, 40, 7, 9, fill='#ffffff', **outline(2.5))
        s.circle(67, 42, 4.2, fill='#1b1424')
        s.circle(84, 42, 3.6, fill='#1b1424')
        s.circle(68.5, 40, 1.4, fill='#ffffff')
        s.circle(85, 40, 1.2, fill='#ffffff')
        s.path('M 54 28 L 72 34', stroke=OUT, stroke_width=4, stroke_linecap='round')
        s.path('M 76 34 L 90 29', stroke=OUT, stroke_width=4, stroke_linecap='round')
        s.path('M 66 56 L 72 52 L 78 56 L 84 52 L 88 56', fill='#ffffff', **outline(2))
        s.path('M 24 34 C 28 28 34 25 40 24', fill='none', stroke='#ffffff', stroke_width=3.5, opacity=0.6,
               stroke_linecap='round')


def gen_enemy(wr):
    for f in (0, 1):
        s = Svg(100, 80)
        enemy(s, f)
        wr.write('level/enemy_%d.svg' % f, s, pivot=(0.5, 2 / 80.0))


def letters_tnt(s, x, y, h, color):
    w = h * 0.62
    t = h * 0.24
    gap = h * 0.14
    # T
    s.rect(x, y, w, t, fill=color)
    s.rect(x + (w - t) / 2, y, t, h, fill=color)
    x += w + gap
    # N
    s.rect(x, y, t, h, fill=color)
    s.rect(x + w - t, y, t, h, fill=color)
    s.poly([(x, y), (x + t * 1.1, y), (x + w, y + h), (x + w - t * 1.1, y + h)], fill=color)
    x += w + gap
    s.rect(x, y, w, t, fill=color)
    s.rect(x + (w - t) / 2, y, t, h, fill=color)


def gen_tnt(wr):
    s = Svg(80, 80)
    s.rect(4, 10, 72, 66, rx=6, fill=s.lin([(0, '#e2493c'), (1, '#a8281e')]), **outline())
    for y in (10, 66):
        s.rect(4, y, 72, 10, rx=3, fill='#c98a4b', **outline(2.5))
    for x in (10, 70):
        s.circle(x, 15, 1.8, fill=dark(WOOD, 0.4))
        s.circle(x, 71, 1.8, fill=dark(WOOD, 0.4))
    s.rect(12, 28, 56, 28, rx=4, fill='#fff3d6', **outline(2.5))
    letters_tnt(s, 16.5, 33, 18, '#c8281e')
    # fuse and spark
    s.path('M 52 10 C 52 2 60 0 64 4', fill='none', stroke=OUT, stroke_width=4, stroke_linecap='round')
    s.path('M 52 10 C 52 2 60 0 64 4', fill='none', stroke='#8a6a48', stroke_width=2, stroke_linecap='round')
    s.poly(star_points(66, 5, 6, 2.2, 6), fill='#ffd43b', stroke='#ff8a1f', stroke_width=1.2)
    s.path('M 10 24 L 10 60', stroke='#ffffff', stroke_width=2.5, opacity=0.35, stroke_linecap='round')
    wr.write('level/tnt.svg', s, pivot=(0.5, 4 / 80.0))


def door_frame(s):
    s.path('M 8 176 L 8 60 C 8 24 32 6 60 6 C 88 6 112 24 112 60 L 112 176 Z',
           fill=s.lin([(0, light(STONE, 0.2)), (1, dark(STONE, 0.15))]), **outline())
    for ang in range(-80, 81, 32):
        a = math.radians(ang - 90)
        s.line(60 + 40 * math.cos(a), 62 + 40 * math.sin(a), 60 + 54 * math.cos(a), 62 + 54 * math.sin(a),
               stroke=dark(STONE, 0.35), stroke_width=2)
    for y in (90, 120, 150):
        s.line(8, y, 20, y, stroke=dark(STONE, 0.35), stroke_width=2)
        s.line(100, y, 112, y, stroke=dark(STONE, 0.35), stroke_width=2)
    s.poly(star_points(60, 16, 8, 3.5), fill='#ffd43b', **outline(2))


def gen_door(wr):
    inner = 'M 20 176 L 20 62 C 20 36 38 20 60 20 C 82 20 100 36 100 62 L 100 176 Z'
    s = Svg(120, 180)
    door_frame(s)
    s.path(inner, fill=s.lin([(0, '#a8683a'), (1, '#7a4420')], x2=100, y2=0), **outline())
    for x in (40, 60, 80):
        s.line(x, 22 if x == 60 else 28, x, 176, stroke='#5a3018', stroke_width=2.5)
    for y in (70, 140):
        s.rect(20, y, 80, 8, fill='#5a5f6e', **outline(2))
        s.circle(28, y + 4, 1.8, fill='#c9d1dc')
        s.circle(92, y + 4, 1.8, fill='#c9d1dc')
    s.circle(88, 110, 5, fill='#ffd43b', **outline(2))
    wr.write('level/door_closed.svg', s, pivot=(0.5, 4 / 180.0))
    s = Svg(120, 180)
    door_frame(s)
    s.path(inner, fill=s.rad([(0, '#fff6c8'), (0.45, '#ffd66b'), (1, '#f08a24')], cx=50, cy=65, r=70),
           **outline())
    for i in range(7):
        a = math.radians(-90 + (i - 3) * 22)
        s.path('M 60 120 L %s %s L %s %s Z' % (num(60 + 60 * math.cos(a - 0.08)), num(120 + 60 * math.sin(a - 0.08)),
                                               num(60 + 60 * math.cos(a + 0.08)), num(120 + 60 * math.sin(a + 0.08))),
               fill='#ffffff', opacity=0.35)
    # the door swung inward, seen edge-on on the left
    s.path('M 20 176 L 20 62 C 20 48 24 40 30 34 L 36 40 L 36 170 Z', fill='#7a4420', **outline(2.5))
    s.circle(31, 110, 2.5, fill='#ffd43b')
    wr.write('level/door_open.svg', s, pivot=(0.5, 4 / 180.0))


def flag_path(x0, y0, w, h, phase, amp):
    top = []
    bot = []
    n = 8
    for i in range(n + 1):
        t = i / n
        dy = amp * t * math.sin(2 * math.pi * t * 1.2 + phase)
        top.append((x0 + w * t, y0 + dy + t * 3))
        bot.append((x0 + w * t, y0 + h + dy - t * 3))
    d = 'M %s %s ' % (num(float(top[0][0])), num(float(top[0][1])))
    d += ' '.join('L %s %s' % (num(float(x)), num(float(y))) for x, y in top[1:])
    d += ' ' + ' '.join('L %s %s' % (num(float(x)), num(float(y))) for x, y in reversed(bot)) + ' Z'
    return d


def checkpoint(s, up, phase=0.0, amp=4.0):
    s.ellipse(20, 154, 16, 5, fill='#5a5f6e', **outline(2.5))
    s.rect(16, 12, 8, 142, rx=4, fill=s.lin([(0, '#e8ecf2'), (1, '#8d9bb0')], x2=100, y2=0), **outline(2.5))
    s.circle(20, 10, 7, fill=s.rad([(0, '#fff3b0'), (1, '#f0a81e')]), **outline(2.5))
    y = 18 if up else 112
    col = '#52c46a' if up else '#9aa3b5'
    d = flag_path(24, y, 34, 28, phase, amp)
    s.path(d, fill=s.lin([(0, light(col, 0.2)), (1, dark(col, 0.15))]), **outline(2.5))
    with s.group(transform='translate(40 %s)' % num(float(y + 14 + amp * 0.5 * math.sin(phase + 3)))):
        if up:
            s.path('M -7 0 l 5 5 l 9 -10', fill='none', stroke='#ffffff', stroke_width=4, stroke_linecap='round',
                   stroke_linejoin='round')
        else:
            s.circle(0, 0, 5, fill='none', stroke='#ffffff', stroke_width=3)


def gen_checkpoint(wr):
    piv = (20 / 60.0, 5 / 160.0)
    s = Svg(60, 160)
    checkpoint(s, False, 0.0, 1.0)
    wr.write('level/checkpoint_down.svg', s, pivot=piv)
    s = Svg(60, 160)
    checkpoint(s, True, 0.0, 2.0)
    wr.write('level/checkpoint_up.svg', s, pivot=piv)
    for i in range(4):
        s = Svg(60, 160)
        checkpoint(s, True, i * math.pi / 2, 5.0)
        wr.write('level/checkpoint_wave_%d.svg' % i, s, pivot=piv)


def glove_silhouette(s, cx, cy, k, fill, **a):
    """A cartoon glove (open hand), k = scale."""
    with s.group(transform='translate(%s %s) scale(%s)' % (num(float(cx)), num(float(cy)), num(float(k)))):
        d = ('M -14 18 C -18 8 -18 -2 -16 -8 C -15 -12 -10 -12 -9 -8 L -8 -2 L -8 -20 C -8 -25 -2 -25 -2 -20 '
             'L -1 -6 L -1 -24 C -1 -29 5 -29 5 -24 L 6 -6 L 7 -20 C 7 -25 13 -25 13 -20 L 13 -2 '
             'C 14 -8 20 -8 20 -3 C 20 6 16 14 12 18 Z')
        s.path(d, fill=fill, **a)
        s.rect(-15, 17, 28, 8, rx=3, fill=fill, **a)


def gen_hand_pickup(wr):
    s = Svg(90, 90)
    s.circle(45, 45, 44, fill=s.rad([(0, '#fff6a8', 0.9), (0.5, '#ffd43b', 0.45), (1, '#ffd43b', 0)]))
    s.rect(14, 14, 62, 62, rx=12, fill=s.lin([(0, '#8fe3ff'), (1, '#3b82f6')]), **outline())
    s.rect(20, 20, 50, 50, rx=8, fill='#1e3a8a', opacity=0.35)
    glove_silhouette(s, 45, 46, 0.95, '#ffffff', **outline(2.5))
    s.path('M 20 28 C 22 22 26 20 32 19', fill='none', stroke='#ffffff', stroke_width=4, stroke_linecap='round',
           opacity=0.7)
    for x, y, r in ((74, 14, 6), (14, 74, 4.5), (80, 62, 3.5)):
        s.poly(star_points(x, y, r, r * 0.35, 4, -90), fill='#ffffff')
    wr.write('level/hand_pickup.svg', s)
    s = Svg(160, 160)
    s.circle(80, 80, 79, fill=s.rad([(0, '#fff6a8', 0.85), (0.45, '#ffd43b', 0.45), (1, '#ffd43b', 0)]))
    for i in range(8):
        a = math.radians(i * 45)
        s.path('M 80 80 L %s %s L %s %s Z' % (num(80 + 78 * math.cos(a - 0.12)), num(80 + 78 * math.sin(a - 0.12)),
                                              num(80 + 78 * math.cos(a + 0.12)), num(80 + 78 * math.sin(a + 0.12))),
               fill='#ffffff', opacity=0.22)
    wr.write('level/hand_pickup_glow.svg', s)


def arrow_up(s, cx, cy, w, h, fill, **a):
    s.poly([(cx, cy - h / 2), (cx + w / 2, cy), (cx + w / 5, cy), (cx + w / 5, cy + h / 2), (cx - w / 5, cy + h / 2),
            (cx - w / 5, cy), (cx - w / 2, cy)], fill=fill, **a)


def chevron(s, cx, cy, w, h, color, width=5):
    s.path('M %s %s L %s %s L %s %s' % (num(cx - w / 2), num(cy + h / 2), num(float(cx)), num(cy - h / 2),
                                        num(cx + w / 2), num(cy + h / 2)),
           fill='none', stroke=color, stroke_width=width, stroke_linecap='round', stroke_linejoin='round')


def gen_markers(wr):
    # ledge to hop onto: a stone lip with a yellow up-chevron
    s = Svg(100, 40)
    s.path(rounded_poly_path([(2, 20), (98, 20), (94, 36), (6, 36)], 5), fill=STONE, **outline())
    s.line(8, 24, 92, 24, stroke='#ffffff', stroke_width=2, opacity=0.5)
    for x in (30, 70):
        s.line(x, 20, x - 2, 36, stroke=dark(STONE, 0.3), stroke_width=1.8)
    chevron(s, 50, 9, 22, 10, OUT, 8)
    chevron(s, 50, 9, 22, 10, '#ffd43b', 4.5)
    wr.write('level/ledge_marker.svg', s, pivot=(0.5, 0.5))
    # ledge to climb: a rock face with hand holds and double chevrons
    s = Svg(50, 100)
    s.path(rounded_poly_path([(6, 2), (44, 2), (46, 98), (4, 98)], 6),
           fill=s.lin([(0, light(STONE, 0.1)), (1, dark(STONE, 0.15))], x2=100, y2=0), **outline())
    for x, y in ((16, 22), (34, 44), (16, 66), (34, 86)):
        s.ellipse(x, y, 6, 4, fill='#e8313c', **outline(2))
        s.ellipse(x - 1.5, y - 1.5, 2.4, 1.2, fill='#ffffff', opacity=0.6)
    chevron(s, 25, 40, 18, 8, OUT, 7)
    chevron(s, 25, 40, 18, 8, '#ffd43b', 3.5)
    chevron(s, 25, 54, 18, 8, OUT, 7)
    chevron(s, 25, 54, 18, 8, '#ffd43b', 3.5)
    wr.write('level/ledge_climb_marker.svg', s, pivot=(0.5, 1.0))
    # hang bar: a metal bar on two chains
    s = Svg(100, 70)
    for x in (18, 82):
        for i in range(4):
            s.ellipse(x, 6 + i * 11, 3.5, 6, fill='none', stroke=OUT, stroke_width=5)
            s.ellipse(x, 6 + i * 11, 3.5, 6, fill='none', stroke='#c9d1dc', stroke_width=2.2)
    s.rect(6, 48, 88, 12, rx=6, fill=s.lin([(0, '#ffffff'), (0.4, '#c9d1dc'), (1, '#6a7385')]), **outline())
    for x in (18, 82):
        s.rect(x - 5, 46, 10, 16, rx=3, fill='#5a5f6e', **outline(2))
    s.line(24, 51, 76, 51, stroke='#ffffff', stroke_width=2, opacity=0.7, stroke_linecap='round')
    wr.write('level/hang_marker.svg', s, pivot=(0.5, 16 / 70.0))  # the bar's centre
    # hook variant
    s = Svg(50, 90)
    s.rect(8, 2, 34, 10, rx=3, fill='#5a5f6e', **outline(2.5))
    for i in range(3):
        s.ellipse(25, 18 + i * 11, 3.5, 6, fill='none', stroke=OUT, stroke_width=5)
        s.ellipse(25, 18 + i * 11, 3.5, 6, fill='none', stroke='#c9d1dc', stroke_width=2.2)
    d = 'M 25 50 L 25 62 C 25 80 40 82 42 70'
    s.path(d, fill='none', stroke=OUT, stroke_width=10, stroke_linecap='round')
    s.path(d, fill='none', stroke='#c9d1dc', stroke_width=5, stroke_linecap='round')
    s.path('M 24 56 L 24 64', stroke='#ffffff', stroke_width=2, stroke_linecap='round', opacity=0.8)
    wr.write('level/hang_hook.svg', s, pivot=(0.5, 12 / 90.0))


def spring(s, top):
    """Jump tile: base plate, coil and a pad whose top sits at y=top."""
    s.rect(6, 56, 88, 12, rx=4, fill='#5a5f6e', **outline())
    n = 4
    y0, y1 = top + 12, 56
    zz = []
    for i in range(n * 2 + 1):
        zz.append((30 if i % 2 == 0 else 70, y1 - (y1 - y0) * i / (n * 2)))
    d = 'M ' + ' L '.join('%s %s' % (num(float(x)), num(float(y))) for x, y in zz)
    s.path(d, fill='none', stroke=OUT, stroke_width=9, stroke_linejoin='round', stroke_linecap='round')
    s.path(d, fill='none', stroke='#c9d1dc', stroke_width=4.5, stroke_linejoin='round', stroke_linecap='round')
    s.rect(10, top, 80, 14, rx=6, fill=s.lin([(0, '#ff8a7a'), (1, '#d7263d')]), **outline())
    s.rect(16, top + 3, 68, 3, rx=1.5, fill='#ffffff', opacity=0.5)
    for x in (30, 50, 70):
        s.circle(x, top + 9, 2, fill='#ffd43b')


def gen_jump_tile(wr):
    s = Svg(100, 70)
    spring(s, 4)
    wr.write('level/jump_tile.svg', s, pivot=(0.5, 2 / 70.0))
    s = Svg(100, 70)
    spring(s, 34)
    wr.write('level/jump_tile_compressed.svg', s, pivot=(0.5, 2 / 70.0))


def gen_double_jump_pad(wr):
    for name, on in (('double_jump_pad', False), ('double_jump_pad_on', True)):
        s = Svg(100, 50)
        if on:
            s.ellipse(50, 20, 50, 20, fill=s.rad([(0, '#8fffe8', 0.8), (1, '#8fffe8', 0)]))
        s.rect(4, 30, 92, 16, rx=6, fill='#3a4458', **outline())
        s.rect(12, 22, 76, 12, rx=6, fill=s.lin([(0, '#b9fff2' if on else '#7ee8d8'), (1, '#1fb5a0')]),
               **outline())
        s.rect(18, 24.5, 64, 2.5, rx=1.2, fill='#ffffff', opacity=0.6)
        col = '#ffffff' if on else '#b9fff2'
        for y in (4, 13):
            chevron(s, 50, y, 22, 8, OUT, 7)
            chevron(s, 50, y, 22, 8, col, 3.5)
        for x in (12, 88):
            s.circle(x, 38, 2, fill='#8fffe8' if on else '#5a6478')
        wr.write('level/%s.svg' % name, s, pivot=(0.5, 4 / 50.0))


def shaking_tile(s, crack=0, tint=None, glow=0.0):
    base = '#d8b88a'
    if tint:
        base = mix(base, tint, 0.35 + 0.2 * crack + 0.25 * glow)
    if glow > 0:
        s.rect(0, 0, 100, 50, rx=14, fill=s.rad([(0, '#ffffff', glow), (0.6, '#8ff4ff', 0.8 * glow),
                                                 (1, '#3fe0ff', 0)]))
    s.rect(4, 6, 92, 38, rx=7, fill=s.lin([(0, light(base, 0.2 + 0.4 * glow)), (1, dark(base, 0.15 - 0.1 * glow))]),
           **outline(LW, mix(OUT, '#1fa8d0', glow)))
    for x in (26, 50, 74):
        s.line(x, 8, x, 42, stroke=dark(base, 0.3), stroke_width=1.8)
    s.line(8, 11, 92, 11, stroke='#ffffff', stroke_width=2.2, opacity=0.55, stroke_linecap='round')
    s.path('M 14 30 l 6 -4 l 4 5', fill='none', stroke=dark(base, 0.35), stroke_width=1.6)
    cracks = ['M 38 6 L 42 18 L 36 26 L 40 44', 'M 62 6 L 58 16 L 66 24 L 60 34 L 64 44',
              'M 4 24 L 16 22 L 22 30', 'M 96 20 L 86 24 L 84 34 L 76 38']
    for d in cracks[:crack + (1 if crack else 0)]:
        s.path(d, fill='none', stroke=OUT, stroke_width=2.4, stroke_linejoin='round', stroke_linecap='round')
    if crack >= 2:
        for x, y, r in ((30, 47, 3), (58, 48, 2.5), (80, 46, 2)):
            s.poly(reg_points(x, y, r, 4, 15), fill=dark(base, 0.2), **outline(1.2))
    if glow > 0:
        for x, y in ((18, 4), (82, 6), (50, 2)):
            s.poly(star_points(x, y, 5 * glow + 1, 1.6, 4), fill='#ffffff')


def gen_shaking_tile(wr):
    s = Svg(100, 50)
    shaking_tile(s)
    wr.write('level/shaking_tile.svg', s)
    for i in range(3):
        s = Svg(100, 50)
        shaking_tile(s, crack=i + 1, tint='#e8313c')
        wr.write('level/shaking_tile_tilecolor_%d.svg' % i, s)
    for i, g in enumerate((1.0, 0.7, 0.4)):
        s = Svg(100, 50)
        shaking_tile(s, crack=0, tint='#3fe0ff' if g > 0.5 else '#9af0ff', glow=g)
        wr.write('level/shaking_tile_tilecoloron_%d.svg' % i, s)


def gen_hidden_tile(wr):
    s = Svg(100, 100)
    s.rect(4, 4, 92, 92, rx=10, fill='#b9a8ff', opacity=0.18)
    for i in range(5):
        a = 14 + i * 16
        for x1, y1, x2, y2 in ((a, 4, a + 8, 4), (a, 96, a + 8, 96), (4, a, 4, a + 8), (96, a, 96, a + 8)):
            s.line(x1, y1, x2, y2, stroke='#ffffff', stroke_width=4, stroke_linecap='round', opacity=0.8)
    for cx, cy, sx, sy in ((4, 4, 1, 1), (96, 4, -1, 1), (4, 96, 1, -1), (96, 96, -1, -1)):
        s.path('M %d %d Q %d %d %d %d' % (cx, cy + 6 * sy, cx, cy, cx + 6 * sx, cy), fill='none', stroke='#ffffff',
               stroke_width=4, stroke_linecap='round', opacity=0.8)
    s.circle(50, 50, 6, fill='#ffffff', opacity=0.4)
    wr.write('level/hidden_tile.svg', s)
    s = Svg(100, 100)
    c = '#7b5cd6'
    s.rect(3, 3, 94, 94, rx=10, fill=s.lin([(0, light(c, 0.2)), (1, dark(c, 0.15))]), **outline())
    s.rect(12, 12, 76, 76, rx=6, fill='none', stroke=light(c, 0.35), stroke_width=3)
    s.poly(star_points(50, 51, 20, 9), fill='#ffd43b', **outline(2.5))
    s.path('M 10 20 C 12 12 16 10 24 9', fill='none', stroke='#ffffff', stroke_width=4, stroke_linecap='round',
           opacity=0.6)
    wr.write('level/hidden_tile_shown.svg', s)


# ---------------------------------------------------------------------------
# background (seamless horizontally: every shape that crosses an edge is drawn twice)

BG_W, BG_H = 1024, 512


def periodic_profile(base, terms, w=BG_W, step=8):
    """Hill outline: sum of sines whose periods divide the width, so both edges meet."""
    out = []
    for i in range(w // step + 1):
        x = i * step
        y = base + sum(a * math.sin(2 * math.pi * k * x / w + p) for k, a, p in terms)
        out.append((x, y))
    return out


def hills(s, base, terms, fill, edge=None):
    prof = periodic_profile(base, terms)
    d = 'M 0 %d ' % BG_H + ' '.join('L %s %s' % (num(float(x)), num(float(y))) for x, y in prof) + \
        ' L %d %d Z' % (BG_W, BG_H)
    s.path(d, fill=fill)
    if edge:
        s.path('M ' + ' L '.join('%s %s' % (num(float(x)), num(float(y))) for x, y in prof), fill='none',
               stroke=edge, stroke_width=4, stroke_linejoin='round')
    return prof


def cloud(s, x, y, k, opacity=1.0):
    for dx in (-BG_W, 0, BG_W):
        with s.group(transform='translate(%s %s) scale(%s)' % (num(float(x + dx)), num(float(y)), num(float(k))),
                     opacity=opacity if opacity < 1 else None):
            s.path('M -60 20 C -80 20 -80 -6 -58 -6 C -56 -30 -20 -34 -10 -14 C 0 -36 40 -34 44 -8 '
                   'C 66 -10 72 20 52 20 Z', fill='#ffffff', stroke='#d6ecff', stroke_width=3)
            s.path('M -50 14 C -20 18 20 18 46 14', fill='none', stroke='#e3f2ff', stroke_width=6,
                   stroke_linecap='round')


def sky(s):
    s.rect(0, 0, BG_W, BG_H, fill=s.lin([(0, '#5db8f5'), (0.6, '#a8dcff'), (1, '#e6f6ff')]))


def tree(s, x, y, k, col):
    for dx in (-BG_W, 0, BG_W):
        if -80 < x + dx < BG_W + 80:
            with s.group(transform='translate(%s %s) scale(%s)' % (num(float(x + dx)), num(float(y)),
                                                                   num(float(k)))):
                s.rect(-4, -14, 8, 18, fill='#7a5230')
                s.circle(0, -30, 20, fill=col)
                s.circle(-10, -22, 13, fill=col)
                s.circle(10, -22, 13, fill=col)
                s.circle(-6, -36, 7, fill=light(col, 0.25), opacity=0.7)


def peak(s, x, top, base, half, cap, cap_y, notch, fill, snow):
    """A mountain with a snow cap whose lower edge dips in the middle, repeated across the seam."""
    for dx in (-BG_W, 0, BG_W):
        s.poly([(x + dx - half, base), (x + dx, top), (x + dx + half, base)], fill=fill)
        s.poly([(x + dx - cap, cap_y), (x + dx, top), (x + dx + cap, cap_y), (x + dx + notch, cap_y - 8),
                (x + dx, cap_y + 4), (x + dx - notch, cap_y - 8)], fill=snow)


def gen_background(wr):
    rnd = random.Random(3)
    # far layer on its own (transparent sky) and the near layer; and one flat image of all.
    def far(s):
        hills(s, 300, [(2, 36, 0.3), (5, 18, 1.1), (9, 8, 2.0)], '#9ccbe8')
        for i in range(3):
            peak(s, 140 + i * 340, 200 + i * 12, 330, 90, 24, 252 + i * 9, 10, '#86b6d8', '#f4faff')

    def mid(s):
        prof = hills(s, 380, [(3, 22, 0.7), (4, 12, 2.2), (7, 6, 0.4)],
                     s.lin([(0, '#8fd46a'), (1, '#5aa845')]), edge='#4f9a3c')
        for i in range(9):
            x = (i + 0.5) * BG_W / 9 + rnd.uniform(-30, 30)
            y = min(p[1] for p in prof if abs(p[0] - x) < 10) + 6
            tree(s, x, y, rnd.uniform(0.8, 1.2), '#3f8f2f')

    def near(s):
        hills(s, 450, [(2, 16, 2.5), (6, 8, 0.9), (8, 4, 1.7)], s.lin([(0, '#6cc24a'), (1, '#3f8f2f')]),
              edge='#2f7a2a')
        for i in range(14):
            x = (i + 0.5) * BG_W / 14
            y = 470 + rnd.uniform(0, 30)
            s.circle(x, y, 4, fill='#ffffff' if i % 2 else '#ffd43b')
            s.circle(x, y, 1.6, fill='#ff8a1f')

    def clouds(s, n=6):
        for i in range(n):
            cloud(s, (i + 0.3) * BG_W / n + rnd.uniform(-40, 40), 60 + rnd.uniform(0, 120), rnd.uniform(0.7, 1.3))

    s = Svg(BG_W, BG_H, 'bg')
    sky(s)
    s.circle(820, 110, 90, fill=s.rad([(0, '#fffbe0', 0.9), (1, '#fffbe0', 0)]))
    s.circle(820, 110, 44, fill='#fff3a0', stroke='#ffe066', stroke_width=6)
    rnd.seed(3)
    clouds(s)
    far(s)
    mid(s)
    near(s)
    wr.write('background/background.svg', s, extra={'wrap': 'repeat-x'})
    s = Svg(BG_W, BG_H, 'sky')
    sky(s)
    s.circle(820, 110, 90, fill=s.rad([(0, '#fffbe0', 0.9), (1, '#fffbe0', 0)]))
    s.circle(820, 110, 44, fill='#fff3a0', stroke='#ffe066', stroke_width=6)
    rnd.seed(3)
    clouds(s)
    wr.write('background/bg_sky.svg', s, extra={'wrap': 'repeat-x', 'layer': 0})
    s = Svg(BG_W, BG_H, 'far')
    far(s)
    wr.write('background/bg_far.svg', s, extra={'wrap': 'repeat-x', 'layer': 1})
    s = Svg(BG_W, BG_H, 'mid')
    rnd.seed(3)
    for _ in range(6 * 3):
        rnd.uniform(0, 1)
    mid(s)
    near(s)
    wr.write('background/bg_near.svg', s, extra={'wrap': 'repeat-x', 'layer': 2})


def pine(s, x, y, k, col, snow=None):
    for dx in (-BG_W, 0, BG_W):
        if -80 < x + dx < BG_W + 80:
            with s.group(transform='translate(%s %s) scale(%s)' % (num(float(x + dx)), num(float(y)),
                                                                   num(float(k)))):
                s.rect(-3, -10, 6, 12, fill='#5b4030')
                for i, (w, h) in enumerate(((22, 20), (17, 18), (12, 16))):
                    top = -10 - 14 * i - h
                    s.poly([(-w, -10 - 14 * i), (0, top), (w, -10 - 14 * i)], fill=col)
                    if snow:
                        s.poly([(-w * 0.45, top + h * 0.45), (0, top), (w * 0.45, top + h * 0.45)], fill=snow)


def crystal(s, x, y, k, col):
    for dx in (-BG_W, 0, BG_W):
        if -60 < x + dx < BG_W + 60:
            with s.group(transform='translate(%s %s) scale(%s)' % (num(float(x + dx)), num(float(y)),
                                                                   num(float(k)))):
                s.circle(0, -14, 22, fill=s.rad([(0, col, 0.45), (1, col, 0)]))
                s.poly([(-8, 0), (-4, -26), (0, -34), (4, -26), (8, 0)], fill=col, stroke=dark(col, 0.3),
                       stroke_width=2)
                s.poly([(6, 0), (12, -16), (16, -12), (14, 0)], fill=light(col, 0.2), stroke=dark(col, 0.3),
                       stroke_width=2)
                s.line(-1, -4, -1, -26, stroke='#ffffff', stroke_width=2, opacity=0.6)


def gen_world_backgrounds(wr):
    """The backgrounds of the snow world and the night-cave world, drawn like the grass one."""
    rnd = random.Random(5)
    s = Svg(BG_W, BG_H, 'bg')
    s.rect(0, 0, BG_W, BG_H, fill=s.lin([(0, '#8fb6de'), (0.6, '#c9def2'), (1, '#eef5fc')]))
    s.circle(780, 120, 80, fill=s.rad([(0, '#ffffff', 0.8), (1, '#ffffff', 0)]))
    s.circle(780, 120, 38, fill='#fdfdf4', stroke='#e8eef8', stroke_width=5)
    for i in range(5):
        cloud(s, (i + 0.4) * BG_W / 5 + rnd.uniform(-40, 40), 70 + rnd.uniform(0, 90), rnd.uniform(0.7, 1.2), 0.8)
    hills(s, 300, [(2, 40, 0.5), (5, 22, 1.4), (11, 9, 0.2)], '#a9bfdc')
    for i in range(4):
        peak(s, 110 + i * 260, 180 + i * 10, 340, 110, 34, 235 + i * 7, 12, '#93abcf', '#ffffff')
    prof = hills(s, 380, [(3, 20, 0.4), (4, 12, 1.9), (7, 6, 0.8)], s.lin([(0, '#f4f8ff'), (1, '#c7d6ea')]),
                 edge='#9fb2cf')
    for i in range(11):
        x = (i + 0.5) * BG_W / 11 + rnd.uniform(-25, 25)
        y = min(p[1] for p in prof if abs(p[0] - x) < 10) + 6
        pine(s, x, y, rnd.uniform(0.9, 1.3), '#2f6a5a', snow='#f4f8ff')
    hills(s, 455, [(2, 14, 1.5), (6, 7, 0.3), (8, 4, 2.1)], s.lin([(0, '#ffffff'), (1, '#d5e2f2')]),
          edge='#aabdd8')
    for _ in range(60):
        x, y = rnd.uniform(0, BG_W), rnd.uniform(0, BG_H * 0.85)
        s.circle(x, y, rnd.uniform(1.5, 3.5), fill='#ffffff', opacity=0.85)
    wr.write('background/background_snow.svg', s, extra={'wrap': 'repeat-x'})

    rnd = random.Random(7)
    s = Svg(BG_W, BG_H, 'bg')
    s.rect(0, 0, BG_W, BG_H, fill=s.lin([(0, '#120d2e'), (0.6, '#2b1f55'), (1, '#45307a')]))
    for _ in range(70):
        x, y = rnd.uniform(0, BG_W), rnd.uniform(0, BG_H * 0.55)
        s.circle(x, y, rnd.uniform(0.8, 2.2), fill='#fff8d8', opacity=rnd.uniform(0.5, 1.0))
    s.circle(240, 100, 70, fill=s.rad([(0, '#fff6cc', 0.5), (1, '#fff6cc', 0)]))
    s.circle(240, 100, 32, fill='#fff3c2', stroke='#e8d89a', stroke_width=4)
    s.circle(252, 92, 26, fill='#2b1f55', opacity=0.35)
    hills(s, 290, [(3, 44, 0.9), (7, 20, 0.1), (13, 8, 1.3)], '#3a2c66')
    prof = hills(s, 370, [(4, 26, 0.2), (5, 12, 1.6), (9, 6, 0.6)], s.lin([(0, '#4b3a78'), (1, '#2e2350')]),
                 edge='#221a3d')
    for i in range(10):
        x = (i + 0.5) * BG_W / 10 + rnd.uniform(-25, 25)
        y = min(p[1] for p in prof if abs(p[0] - x) < 10) + 8
        crystal(s, x, y, rnd.uniform(0.7, 1.2), ('#4fc9b0', '#c18cf0', '#7fb2ff')[i % 3])
    # the cave mouth's roof hangs over the near floor
    for i in range(16):
        x = (i + 0.5) * BG_W / 16
        h = 30 + 40 * abs(math.sin(i * 1.7))
        s.poly([(x - 30, 0), (x, h), (x + 30, 0)], fill='#1b1433')
    hills(s, 455, [(2, 12, 0.7), (6, 6, 1.9), (8, 4, 0.5)], s.lin([(0, '#3b2f5e'), (1, '#1e1838')]),
          edge='#4fc9b0')
    for i in range(12):
        x = (i + 0.5) * BG_W / 12
        y = 470 + rnd.uniform(0, 25)
        s.circle(x, y, 5, fill=s.rad([(0, '#a6f5e0', 0.9), (1, '#a6f5e0', 0)]))
    wr.write('background/background_caves.svg', s, extra={'wrap': 'repeat-x'})


# ---------------------------------------------------------------------------
# the application icon: the runner leaping from the ground onto a ledge, on the game's sky

ICON = 256  # px, the largest raster the desktop asks for; the SVG scales to any size
ICON_INSET, ICON_RADIUS = 8, 44  # px: the tile inside the canvas and its corner radius
# The runner mid-leap: the "air" pose of the animation clips (absolute degrees per node).
ICON_POSE = {'torso': -4, 'thigh_front': 55, 'shin_front': -75, 'thigh_back': 12, 'shin_back': -48,
             'upper_arm_front': 128, 'lower_arm_front': 28, 'upper_arm_back': -45, 'lower_arm_back': 30,
             'head': 4}


def rounded_bottom(x0, x1, top, bottom, r, left=True, right=True):
    """A band from `top` to `bottom` whose lower corners follow the tile's rounded ones."""
    d = 'M %s %s L %s %s ' % (num(float(x0)), num(float(top)), num(float(x1)), num(float(top)))
    if right:
        d += 'L %s %s A %s %s 0 0 1 %s %s ' % (num(float(x1)), num(float(bottom - r)), r, r,
                                              num(float(x1 - r)), num(float(bottom)))
    else:
        d += 'L %s %s ' % (num(float(x1)), num(float(bottom)))
    if left:
        d += 'L %s %s A %s %s 0 0 1 %s %s Z' % (num(float(x0 + r)), num(float(bottom)), r, r,
                                               num(float(x0)), num(float(bottom - r)))
    else:
        d += 'L %s %s Z' % (num(float(x0)), num(float(bottom)))
    return d


def gen_app_icon(wr):
    s = Svg(ICON, ICON, 'ic')
    a, b, r = ICON_INSET, ICON - ICON_INSET, ICON_RADIUS
    s.rect(a, a, b - a, b - a, rx=r, fill=s.lin([(0, '#5db8f5'), (0.6, '#a8dcff'), (1, '#e6f6ff')]))
    s.circle(192, 62, 30, fill=s.rad([(0, '#fffbe0', 0.9), (1, '#fffbe0', 0)]))
    s.circle(192, 62, 17, fill='#fff3a0', stroke='#ffe066', stroke_width=4)
    with s.group(transform='translate(70 54) scale(0.5)'):
        s.path('M -60 20 C -80 20 -80 -6 -58 -6 C -56 -30 -20 -34 -10 -14 C 0 -36 40 -34 44 -8 '
               'C 66 -10 72 20 52 20 Z', fill='#ffffff', stroke='#d6ecff', stroke_width=3)
    # the ground the runner leaves (left) and the ledge it hops onto (right)
    ground, ledge, ledge_x = 206, 150, 166
    s.path(rounded_bottom(a, ledge_x, ground, b, r, right=False), fill=s.lin([(0, DIRT), (1, dark(DIRT, 0.12))]))
    s.rect(a, ground - 6, ledge_x - a, 14, fill=s.lin([(0, light(GRASS, 0.25)), (1, GRASS_D)]))
    s.path(rounded_bottom(ledge_x, b, ledge, b, r, left=False), fill=s.lin([(0, DIRT), (1, dark(DIRT, 0.12))]),
           **outline(4))
    s.path('M %d %d L %d %d L %d %d' % (ledge_x, ledge + 14, ledge_x, ledge - 4, b, ledge - 4),
           fill='none', **outline(4))
    s.rect(ledge_x, ledge - 4, b - ledge_x, 16, fill=s.lin([(0, light(GRASS, 0.25)), (0.6, GRASS), (1, GRASS_D)]))
    s.line(ledge_x, ledge - 5, b - 2, ledge - 5, **outline(4))
    for x, y, rx in ((196, 196, 7), (222, 222, 5)):
        s.ellipse(x, y, rx, rx * 0.72, fill=STONE, **outline(2))
    coin_face(s, 206, 112, 15, 1)
    runner = compose_character(HANDS[0], ICON, ICON, (96, 198), 0.68, 'icr', pose=ICON_POSE)
    s.defs.extend(runner.defs)
    s.add(runner.body())
    s.rect(a, a, b - a, b - a, rx=r, fill='none', **outline(6))
    wr.write('app/icon.svg', s)


# ---------------------------------------------------------------------------
# particles (white or light where the effect should tint them)

def gen_particles(wr):
    s = Svg(32, 32)
    s.circle(16, 16, 15, fill=s.rad([(0, '#fff6a8', 0.9), (1, '#ffd43b', 0)]))
    s.poly(star_points(16, 16, 14, 3.2, 4), fill='#ffffff')
    s.poly(star_points(16, 16, 7, 2, 4, -45), fill='#fff3b0')
    wr.write('particles/coin_sparkle.svg', s)
    s = Svg(64, 64)
    for x, y, r, c in ((24, 38, 16, '#9aa3b5'), (40, 36, 17, '#b4bcc8'), (32, 24, 16, '#c9d1dc'),
                       (32, 36, 12, '#dfe4ea')):
        s.circle(x, y, r, fill=c, opacity=0.9)
    s.circle(28, 22, 6, fill='#ffffff', opacity=0.6)
    wr.write('particles/smoke_puff.svg', s)
    s = Svg(64, 64)
    s.circle(32, 32, 31, fill=s.rad([(0, '#fff6a8'), (0.35, '#ffd43b'), (0.7, '#ff8a1f', 0.9), (1, '#e8313c', 0)]))
    s.path('M 32 8 C 40 20 50 22 48 36 C 46 50 18 50 16 36 C 14 24 26 22 32 8 Z', fill='#fff6a8', opacity=0.7)
    wr.write('particles/fire_puff.svg', s)
    s = Svg(24, 24)
    s.poly([(12, 0), (15, 9), (24, 12), (15, 15), (12, 24), (9, 15), (0, 12), (9, 9)], fill='#fff3b0')
    s.circle(12, 12, 3.5, fill='#ffffff')
    wr.write('particles/spark.svg', s)
    s = Svg(128, 128)
    s.circle(64, 64, 63, fill=s.rad([(0, '#ffffff'), (0.3, '#fff3a0', 0.95), (0.6, '#ff9f1c', 0.6),
                                     (1, '#e8313c', 0)]))
    s.poly(star_points(64, 64, 60, 26, 9), fill='#fff6a8', opacity=0.7)
    wr.write('particles/explosion_flash.svg', s)
    cols = ['#ff5a6e', '#ffd43b', '#52c46a', '#3b82f6', '#b36bff', '#ff8a1f']
    shapes = ['rect', 'circle', 'triangle', 'ribbon', 'star', 'rect']
    for i, (c, sh) in enumerate(zip(cols, shapes)):
        s = Svg(20, 20)
        if sh == 'rect':
            s.rect(4, 6, 12, 8, rx=1.5, fill=c, stroke=dark(c, 0.25), stroke_width=1.2)
        elif sh == 'circle':
            s.circle(10, 10, 6, fill=c, stroke=dark(c, 0.25), stroke_width=1.2)
        elif sh == 'triangle':
            s.poly([(10, 3), (17, 16), (3, 16)], fill=c, stroke=dark(c, 0.25), stroke_width=1.2,
                   stroke_linejoin='round')
        elif sh == 'ribbon':
            s.path('M 3 8 Q 6.5 3 10 8 T 17 8 L 17 12 Q 13.5 17 10 12 T 3 12 Z', fill=c, stroke=dark(c, 0.25),
                   stroke_width=1.2)
        else:
            s.poly(star_points(10, 10.5, 8, 3.5), fill=c, stroke=dark(c, 0.25), stroke_width=1.2,
                   stroke_linejoin='round')
        s.path('M 6 8 L 9 7', stroke='#ffffff', stroke_width=1.4, opacity=0.6, stroke_linecap='round')
        wr.write('particles/confetti_%d.svg' % i, s)
    s = Svg(48, 48)
    s.poly(star_points(24, 25, 22, 10), fill=s.rad([(0, '#fff6a8'), (1, '#ffc21a')]), **outline(2.5))
    s.path('M 17 18 L 21 14', stroke='#ffffff', stroke_width=3, stroke_linecap='round', opacity=0.8)
    wr.write('particles/star.svg', s)


# ---------------------------------------------------------------------------
# UI: panels, buttons, icons (icons 64x64; white glyphs with the dark outline sit on
# any button colour; coin, lock, ad and star icons carry their own colours)

UI_CORNER = 40  # 9-slice corner of panels, in px
BTN_CORNER = 34  # 9-slice corner of wide buttons, in px


def gen_panels(wr):
    s = Svg(256, 256)
    s.rect(6, 10, 244, 240, rx=34, fill='#2b2238', opacity=0.25)
    s.rect(4, 4, 248, 240, rx=34, fill=s.lin([(0, '#fffaf0'), (1, '#f6e6c8')]), stroke=OUT, stroke_width=5)
    s.rect(16, 16, 224, 216, rx=24, fill='none', stroke='#e8c89a', stroke_width=3)
    wr.write('ui/panel.svg', s, extra={'nineSlice': UI_CORNER})
    s = Svg(256, 256)
    s.rect(4, 4, 248, 248, rx=34, fill=s.lin([(0, '#3d3560'), (1, '#2a2444')]), stroke=OUT, stroke_width=5)
    s.rect(16, 16, 224, 224, rx=24, fill='none', stroke='#5a4f8a', stroke_width=3)
    wr.write('ui/panel_dark.svg', s, extra={'nineSlice': UI_CORNER})
    s = Svg(320, 84)
    c = '#ff8a1f'
    for x, m in ((0, 1), (320, -1)):
        s.poly([(x + m * 4, 24), (x + m * 40, 24), (x + m * 40, 74), (x + m * 4, 74), (x + m * 18, 49)],
               fill=dark(c, 0.2), **outline())
    s.poly([(40, 64), (60, 74), (60, 64)], fill=dark(c, 0.45), **outline(2))
    s.poly([(280, 64), (260, 74), (260, 64)], fill=dark(c, 0.45), **outline(2))
    s.rect(30, 8, 260, 56, rx=12, fill=s.lin([(0, light(c, 0.25)), (1, c)]), **outline())
    s.line(44, 18, 276, 18, stroke='#ffffff', stroke_width=3, opacity=0.5, stroke_linecap='round')
    wr.write('ui/panel_header.svg', s)
    for name, sel in (('hand_slot', False), ('hand_slot_selected', True)):
        s = Svg(120, 120)
        if sel:
            s.rect(0, 0, 120, 120, rx=26, fill=s.rad([(0, '#b6ff9a', 0.0), (0.75, '#b6ff9a', 0.2),
                                                      (1, '#52c46a', 0.8)]))
        s.rect(8, 8, 104, 104, rx=20, fill=s.lin([(0, '#ffffff'), (1, '#e3ecf7')]),
               stroke='#52c46a' if sel else OUT, stroke_width=6 if sel else 4)
        s.rect(16, 16, 88, 88, rx=14, fill='none', stroke='#c9d6e8', stroke_width=2)
        if sel:
            s.circle(100, 20, 13, fill='#52c46a', **outline(3))
            s.path('M 94 20 l 4 4 l 8 -8', fill='none', stroke='#ffffff', stroke_width=3.5, stroke_linecap='round',
                   stroke_linejoin='round')
        wr.write('ui/%s.svg' % name, s, extra={'nineSlice': 28})
    s = Svg(128, 128)
    s.circle(64, 64, 54, fill='none', stroke=OUT, stroke_width=18)
    s.circle(64, 64, 54, fill='none', stroke='#e3e0ea', stroke_width=11)
    wr.write('ui/timer_ring_bg.svg', s)
    s = Svg(128, 128)
    s.circle(64, 64, 54, fill='none', stroke='#ffd43b', stroke_width=11)
    wr.write('ui/timer_ring.svg', s)
    s = Svg(240, 40)
    s.rect(2, 2, 236, 36, rx=18, fill='#2b2238', opacity=0.85)
    wr.write('ui/toast.svg', s, extra={'nineSlice': 18})


def button(s, w, h, color, r=None):
    r = r if r is not None else min(h / 2 - 4, BTN_CORNER)
    s.rect(4, 10, w - 8, h - 14, rx=r, fill=dark(color, 0.35), **outline(4))
    s.rect(4, 4, w - 8, h - 14, rx=r, fill=s.lin([(0, light(color, 0.3)), (0.5, color), (1, dark(color, 0.08))]),
           **outline(4))
    s.rect(16, 10, w - 32, (h - 14) * 0.28, rx=(h - 14) * 0.14, fill='#ffffff', opacity=0.35)


def round_button(s, d, color):
    c = d / 2
    s.circle(c, c + 4, c - 5, fill=dark(color, 0.35), **outline(4))
    s.circle(c, c - 1, c - 5, fill=s.rad([(0, light(color, 0.35)), (0.7, color), (1, dark(color, 0.1))],
                                         cx=40, cy=30, r=75), **outline(4))
    s.ellipse(c - d * 0.08, c - d * 0.26, d * 0.24, d * 0.1, fill='#ffffff', opacity=0.4)


BUTTON_COLOURS = {'primary': '#52c46a', 'secondary': '#3b82f6', 'warning': '#ff8a1f', 'danger': '#e8453c',
                  'disabled': '#a4adbd'}


def gen_buttons(wr):
    for name, c in BUTTON_COLOURS.items():
        s = Svg(240, 92)
        button(s, 240, 92, c)
        wr.write('ui/button_%s.svg' % name, s, extra={'nineSlice': BTN_CORNER + 6})
    for name, c in BUTTON_COLOURS.items():
        s = Svg(100, 100)
        round_button(s, 100, c)
        wr.write('ui/button_round%s.svg' % ('' if name == 'primary' else '_' + name), s)
    # the big on-screen control buttons, translucent so the level shows through
    s = Svg(140, 140)
    s.circle(70, 70, 64, fill='#ffffff', opacity=0.28)
    s.circle(70, 70, 64, fill='none', stroke='#ffffff', stroke_width=5, opacity=0.8)
    s.circle(70, 70, 64, fill='none', stroke=OUT, stroke_width=2, opacity=0.5)
    wr.write('ui/button_control.svg', s)


def dual(s, d, w=7, color='#ffffff', outline_w=None):
    ow = outline_w if outline_w is not None else w + 6
    s.path(d, fill='none', stroke=OUT, stroke_width=ow, stroke_linecap='round', stroke_linejoin='round')
    s.path(d, fill='none', stroke=color, stroke_width=w, stroke_linecap='round', stroke_linejoin='round')


W = '#ffffff'
IO = dict(stroke=OUT, stroke_width=3.5, stroke_linejoin='round', stroke_linecap='round')


def slash(s):
    dual(s, 'M 12 12 L 52 52', 6, '#ff5a6e')


def note(s):
    s.poly([(24, 16), (50, 10), (50, 18), (24, 24)], fill=W, **IO)
    s.rect(22, 16, 5, 28, fill=W, **IO)
    s.rect(46, 10, 5, 28, fill=W, **IO)
    s.ellipse(19, 45, 8, 6.5, fill=W, **IO)
    s.ellipse(43, 39, 8, 6.5, fill=W, **IO)
    s.rect(23.5, 18, 2, 26, fill=W)
    s.rect(47.5, 12, 2, 26, fill=W)


def speaker(s):
    s.path('M 8 24 L 18 24 L 32 12 L 32 52 L 18 40 L 8 40 Z', fill=W, **IO)


def phone(s):
    s.rect(20, 8, 24, 48, rx=5, fill=W, **IO)
    s.rect(24, 14, 16, 32, rx=2, fill='#8fd6fa')
    s.circle(32, 51, 2, fill=OUT)


def gear_path(cx, cy, r1, r2, teeth, hole):
    pts_ = []
    n = teeth * 4
    for i in range(n):
        a = 2 * math.pi * i / n
        r = r1 if (i % 4) in (0, 1) else r2
        pts_.append((cx + r * math.cos(a + math.pi / n), cy + r * math.sin(a + math.pi / n)))
    d = 'M ' + ' L '.join('%s %s' % (num(x), num(y)) for x, y in pts_) + ' Z'
    d += ' M %s %s A %s %s 0 1 0 %s %s A %s %s 0 1 0 %s %s Z' % (
        num(float(cx + hole)), num(float(cy)), hole, hole, num(float(cx - hole)), num(float(cy)), hole, hole,
        num(float(cx + hole)), num(float(cy)))
    return d


def icon_glyphs():
    g = {}

    def music_on(s):
        note(s)
    g['music_on'] = music_on

    def music_off(s):
        note(s)
        slash(s)
    g['music_off'] = music_off

    def sound_on(s):
        speaker(s)
        dual(s, 'M 40 24 Q 46 32 40 40', 4.5)
        dual(s, 'M 46 16 Q 58 32 46 48', 4.5)
    g['sound_on'] = sound_on

    def sound_off(s):
        speaker(s)
        dual(s, 'M 40 24 L 56 40 M 56 24 L 40 40', 5, '#ff5a6e')
    g['sound_off'] = sound_off

    def vibration_on(s):
        phone(s)
        dual(s, 'M 12 18 L 8 24 L 14 30 L 8 36 L 12 42', 3.5)
        dual(s, 'M 52 18 L 56 24 L 50 30 L 56 36 L 52 42', 3.5)
    g['vibration_on'] = vibration_on

    def vibration_off(s):
        phone(s)
        slash(s)
    g['vibration_off'] = vibration_off

    def settings(s):
        s.path(gear_path(32, 32, 26, 19, 8, 8), fill=W, fill_rule='evenodd', **IO)
    g['settings'] = settings

    def pause(s):
        s.rect(14, 10, 13, 44, rx=4, fill=W, **IO)
        s.rect(37, 10, 13, 44, rx=4, fill=W, **IO)
    g['pause'] = pause

    def play(s):
        s.path(rounded_poly_path([(18, 8), (54, 32), (18, 56)], 6), fill=W, **IO)
    g['play'] = play

    def home(s):
        s.path(rounded_poly_path([(32, 6), (58, 30), (50, 30), (50, 56), (14, 56), (14, 30), (6, 30)], 3),
               fill=W, **IO)
        s.rect(26, 38, 12, 18, rx=2, fill='#8fd6fa', **IO)
    g['home'] = home

    def retry(s):
        dual(s, 'M 48 38 A 17 17 0 1 1 44 18', 7)
        s.poly([(36, 8), (54, 14), (42, 28)], fill=W, **IO)
    g['retry'] = retry

    def next_(s):
        s.path(rounded_poly_path([(8, 10), (32, 32), (8, 54)], 4), fill=W, **IO)
        s.path(rounded_poly_path([(28, 10), (52, 32), (28, 54)], 4), fill=W, **IO)
        s.rect(50, 10, 8, 44, rx=3, fill=W, **IO)
    g['next'] = next_

    def back(s):
        dual(s, 'M 22 22 L 40 22 C 52 22 56 30 56 38 C 56 46 50 52 40 52 L 28 52', 7)
        s.poly([(6, 22), (24, 8), (24, 36)], fill=W, **IO)
    g['back'] = back

    def close(s):
        dual(s, 'M 16 16 L 48 48 M 48 16 L 16 48', 9)
    g['close'] = close

    def arrow(s, rot):
        with s.group(transform='rotate(%d 32 32)' % rot):
            s.path(rounded_poly_path([(32, 6), (58, 32), (44, 32), (44, 58), (20, 58), (20, 32), (6, 32)], 4),
                   fill=W, **IO)
    g['arrow_left'] = lambda s: arrow(s, -90)
    g['arrow_right'] = lambda s: arrow(s, 90)
    g['jump'] = lambda s: arrow(s, 0)

    def coin(s):
        coin_face(s, 32, 32, 26, 1)
    g['coin'] = coin

    def lock(s):
        dual(s, 'M 21 30 L 21 22 C 21 8 43 8 43 22 L 43 30', 6, '#c9d1dc')
        s.rect(12, 28, 40, 30, rx=7, fill=s.lin([(0, '#ffe066'), (1, '#f0a81e')]), **IO)
        s.circle(32, 40, 4.5, fill=OUT)
        s.rect(30, 42, 4, 9, rx=2, fill=OUT)
        s.line(18, 34, 18, 50, stroke='#ffffff', stroke_width=2.5, opacity=0.6, stroke_linecap='round')
    g['lock'] = lock

    def shop(s):
        glove_silhouette(s, 32, 30, 1.05, W, **IO)
        coin_face(s, 49, 49, 11, 1)
    g['shop'] = shop

    def ad(s):
        s.rect(6, 12, 52, 38, rx=8, fill=s.lin([(0, '#c08bff'), (1, '#7b3fbf')]), **IO)
        s.path(rounded_poly_path([(26, 21), (42, 31), (26, 41)], 3), fill=W)
        s.rect(20, 50, 24, 5, rx=2, fill='#5a3a8a', **IO)
        s.poly(star_points(52, 14, 9, 4), fill='#ffd43b', **IO)
    g['ad'] = ad

    def star(s):
        s.poly(star_points(32, 34, 28, 13), fill=s.rad([(0, '#fff6a8'), (1, '#ffc21a')]), **IO)
        s.path('M 24 24 L 28 18', stroke='#ffffff', stroke_width=3, stroke_linecap='round', opacity=0.8)
    g['star'] = star

    def star_empty(s):
        s.poly(star_points(32, 34, 28, 13), fill='#c9c3d6', **IO)
    g['star_empty'] = star_empty

    def check(s):
        dual(s, 'M 12 34 L 26 48 L 52 16', 9)
    g['check'] = check

    def plus(s):
        dual(s, 'M 32 12 L 32 52 M 12 32 L 52 32', 9)
    g['plus'] = plus

    def levels(s):
        for i in range(4):
            x, y = 10 + (i % 2) * 24, 10 + (i // 2) * 24
            s.rect(x, y, 20, 20, rx=5, fill=W, **IO)
    g['levels'] = levels
    return g


def gen_icons(wr):
    for name, fn in icon_glyphs().items():
        s = Svg(64, 64)
        fn(s)
        wr.write('ui/icon_%s.svg' % name, s)


# animation frame sequences and their suggested frames per second
SEQUENCES = {'level/coin': 12, 'level/enemy': 6, 'level/checkpoint_wave': 8, 'level/shaking_tile_tilecolor': 6,
             'level/shaking_tile_tilecoloron': 6}


def check_tree(out):
    problems = []
    count = 0
    listed = set()
    mpath = os.path.join(out, 'manifest.json')
    if os.path.exists(mpath):
        with open(mpath, encoding='utf-8') as fh:
            listed = set(json.load(fh)['sprites'])
    else:
        problems.append('%s: missing' % mpath)
    for dirpath, _, files in os.walk(out):
        for f in sorted(files):
            if not f.endswith('.svg'):
                continue
            rel = os.path.relpath(os.path.join(dirpath, f), out).replace(os.sep, '/')
            with open(os.path.join(dirpath, f), encoding='utf-8') as fh:
                problems.extend(check_svg(fh.read(), rel))
            if rel not in listed:
                problems.append('%s: not listed in manifest.json' % rel)
            listed.discard(rel)
            count += 1
    problems.extend('%s: listed in manifest.json but missing' % r for r in sorted(listed))
    for p in problems:
        print(p)
    print('%d SVG files checked, %d problems' % (count, len(problems)))
    return 1 if problems else 0


GENERATORS = {
    'app_icon': gen_app_icon, 'ground': gen_ground, 'platform': gen_platform, 'coin': gen_coin, 'enemy': gen_enemy, 'tnt': gen_tnt,
    'door': gen_door, 'checkpoint': gen_checkpoint, 'hand_pickup': gen_hand_pickup, 'markers': gen_markers,
    'jump_tile': gen_jump_tile, 'double_jump_pad': gen_double_jump_pad, 'shaking_tile': gen_shaking_tile,
    'hidden_tile': gen_hidden_tile, 'background': gen_background, 'world_backgrounds': gen_world_backgrounds, 'particles': gen_particles,
    'panels': gen_panels, 'buttons': gen_buttons, 'icons': gen_icons,
}


# ---------------------------------------------------------------------------
# main


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument('--out', default=os.path.normpath(os.path.join(here, '..', '..', 'assets', 'art')))
    ap.add_argument('--check', action='store_true', help='only check the SVGs already in --out')
    args = ap.parse_args()
    if args.check:
        return check_tree(args.out)
    wr = Writer(args.out)
    make_hands(wr)
    for name in sorted(GENERATORS):
        GENERATORS[name](wr)
    for rel, e in wr.entries.items():
        base, _, frame = rel[:-len('.svg')].rpartition('_')
        if base in SEQUENCES and frame.isdigit():
            e['sequence'] = base.split('/')[-1]
            e['frame'] = int(frame)
            e['fps'] = SEQUENCES[base]
    wr.write_json('manifest.json', {
        'pixelsPerUnit': PPU,
        'pivotOrigin': 'bottom-left, normalised 0..1',
        'sprites': dict(sorted(wr.entries.items())),
    })
    print('wrote %d sprites to %s' % (len(wr.entries), args.out))


if __name__ == '__main__':
    sys.exit(main())
