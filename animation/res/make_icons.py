#!/usr/bin/env python3
"""Draws the animation view's bitmaps (toolbar, tree and timeline pictures) as PNG files at
24 and 16 pixels, from simple shapes, and writes the bitmap entries of resource.json beside.
Run it again after changing a picture; the PNG files are committed."""
import json, math, os, struct, zlib

HERE = os.path.dirname(os.path.abspath(__file__))

def png(path, size, px):
    raw = b''.join(b'\0' + bytes(v for p in row for v in p) for row in px)
    def chunk(t, d):
        c = struct.pack('>I', len(d)) + t + d
        return c + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    open(path, 'wb').write(data)

def inside(poly, x, y):
    c = False
    for i in range(len(poly)):
        (x1, y1), (x2, y2) = poly[i], poly[i - 1]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            c = not c
    return c

# Shapes in a 0..1 square: ('poly', points, colour), ('circle', cx, cy, r, colour),
# ('ring', cx, cy, r, w, colour), ('rect', x0, y0, x1, y1, colour), ('line', x0, y0, x1, y1, w, colour)
def draw(shapes, size):
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for j in range(size):
        for i in range(size):
            x, y = (i + 0.5) / size, (j + 0.5) / size
            for s in shapes:
                k, col = s[0], s[-1]
                hit = False
                if k == 'poly': hit = inside(s[1], x, y)
                elif k == 'circle': hit = (x - s[1]) ** 2 + (y - s[2]) ** 2 <= s[3] ** 2
                elif k == 'ring': hit = abs(math.hypot(x - s[1], y - s[2]) - s[3]) <= s[4] / 2
                elif k == 'rect': hit = s[1] <= x <= s[3] and s[2] <= y <= s[4]
                elif k == 'line':
                    x0, y0, x1, y1, w = s[1:6]
                    dx, dy = x1 - x0, y1 - y0
                    t = max(0, min(1, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
                    hit = math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= w / 2
                if hit: px[j][i] = col + (255,)
    return px

G, R, B, K, Y, GR, O, P, C, W = (40, 150, 60), (200, 40, 40), (40, 90, 190), (50, 50, 60), (220, 170, 30), (120, 120, 130), (230, 120, 30), (150, 60, 170), (30, 160, 180), (250, 250, 250)
tri = lambda col: ('poly', [(0.3, 0.2), (0.8, 0.5), (0.3, 0.8)], col)
ICONS = {
 'IDB_DB_PLAY': [tri(G)],
 'IDB_A_PAUSE': [('rect', .28, .2, .43, .8, B), ('rect', .57, .2, .72, .8, B)],
 'IDB_DB_STOP': [('rect', .25, .25, .75, .75, K)],
 'IDB_A_REC': [('circle', .5, .5, .27, R)],
 'IDB_A_SAVE_SETTINGS': [('rect', .18, .18, .82, .82, B), ('rect', .3, .18, .7, .42, W), ('rect', .28, .58, .72, .82, W)],
 'IDB_A_CAPTURE_RECT': [('line', .15, .2, .85, .2, .07, K), ('line', .15, .8, .85, .8, .07, K), ('line', .15, .2, .15, .8, .07, K), ('line', .85, .2, .85, .8, .07, K), ('circle', .5, .5, .12, R)],
 'IDB_A_OPEN_FOLDER': [('poly', [(.12, .3), (.4, .3), (.46, .38), (.88, .38), (.88, .8), (.12, .8)], Y)],
 'IDB_A_MINIMIZE': [('rect', .2, .62, .8, .76, K)],
 'IDB_A_MAXIMIZE': [('line', .2, .22, .8, .22, .1, K), ('line', .2, .78, .8, .78, .07, K), ('line', .2, .22, .2, .78, .07, K), ('line', .8, .22, .8, .78, .07, K)],
 'IDB_A_CANCEL': [('line', .25, .25, .75, .75, .13, R), ('line', .75, .25, .25, .75, .13, R)],
 'IDB_DB_HELP': [('ring', .5, .38, .17, .1, B), ('rect', .45, .55, .55, .66, B), ('circle', .5, .8, .06, B), ('rect', .3, .38, .5, .55, (0, 0, 0))][:3] + [('circle', .5, .8, .06, B)],
 'IDB_DB_OK': [('line', .2, .52, .42, .74, .13, G), ('line', .42, .74, .82, .28, .13, G)],
 'IDB_A_ANIM_WIZARD': [('line', .2, .8, .7, .3, .1, K), ('poly', [(.7, .12), (.76, .26), (.9, .3), (.76, .34), (.7, .48), (.64, .34), (.5, .3), (.64, .26)], Y)],
 'IDB_A_STEP_BACK': [('rect', .2, .2, .3, .8, K), ('poly', [(.8, .2), (.32, .5), (.8, .8)], G)],
 'IDB_A_ROLL_BACK': [('poly', [(.75, .2), (.3, .5), (.75, .8)], G)],
 'IDB_A_ROLL_FORWARD': [('poly', [(.25, .2), (.7, .5), (.25, .8)], G)],
 'IDB_A_STEP_FORWARD': [('poly', [(.2, .2), (.68, .5), (.2, .8)], G), ('rect', .7, .2, .8, .8, K)],
 'IDB_A_REPEAT': [('ring', .5, .5, .28, .11, B), ('poly', [(.62, .1), (.86, .22), (.62, .36)], B)],
 'IDB_A_EXPAND_ALL': [('rect', .15, .15, .55, .3, K), ('rect', .35, .42, .85, .56, K), ('rect', .35, .68, .85, .82, K)],
 'IDB_A_ZOOM_IN': [('ring', .42, .42, .24, .09, K), ('line', .6, .6, .85, .85, .12, K), ('line', .3, .42, .54, .42, .08, G), ('line', .42, .3, .42, .54, .08, G)],
 'IDB_A_ZOOM_OUT': [('ring', .42, .42, .24, .09, K), ('line', .6, .6, .85, .85, .12, K), ('line', .3, .42, .54, .42, .08, R)],
 'IDB_DB_ANIMATION': [('rect', .12, .2, .88, .8, K), ('rect', .2, .3, .8, .7, C), tri(W)],
 'IDB_DB_RECORD': [('rect', .12, .2, .88, .8, K), ('circle', .5, .5, .18, R)],
 'IDB_A_ASSEMBLY': [('rect', .12, .45, .5, .85, O), ('rect', .5, .15, .88, .55, B), ('rect', .45, .5, .85, .85, G)],
 'IDB_A_PART': [('poly', [(.5, .12), (.88, .32), (.88, .72), (.5, .9), (.12, .72), (.12, .32)], B)],
 'IDB_A_ICON_LOCK': [('ring', .7, .62, .12, .07, K), ('rect', .52, .68, .9, .95, Y)],
 'IDB_DB_POST': [('rect', .15, .15, .85, .85, GR), ('rect', .22, .55, .34, .8, R), ('rect', .44, .38, .56, .8, G), ('rect', .66, .25, .78, .8, B)],
 'IDB_DB_CUTPLOT': [('poly', [(.1, .65), (.45, .2), (.9, .35), (.55, .82)], O)],
 'IDB_DB_SURFPLOT': [('circle', .5, .5, .34, C), ('circle', .4, .4, .1, W)],
 'IDB_DB_XY': [('line', .15, .85, .15, .15, .07, K), ('line', .15, .85, .85, .85, .07, K), ('line', .2, .7, .45, .4, .07, R), ('line', .45, .4, .8, .55, .07, R)],
 'IDB_DB_ISOSURF': [('ring', .5, .5, .3, .12, P), ('circle', .5, .5, .1, P)],
 'IDB_DB_FLOWPATH': [('line', .1, .7, .4, .35, .08, B), ('line', .4, .35, .65, .6, .08, B), ('line', .65, .6, .9, .25, .08, B)],
 'IDB_DB_GOALPOST': [('rect', .2, .15, .3, .85, K), ('poly', [(.3, .15), (.85, .3), (.3, .45)], R)],
 'IDB_DB_PARTICLESTUDY': [('circle', .3, .35, .1, O), ('circle', .62, .3, .08, O), ('circle', .5, .65, .12, O), ('circle', .8, .7, .07, O)],
 'IDB_DB_PS_INJECTION': [('poly', [(.1, .4), (.5, .4), (.5, .25), (.9, .5), (.5, .75), (.5, .6), (.1, .6)], O)],
 'IDB_DB_NOISE_PREDICTION': [('ring', .3, .5, .15, .08, B), ('ring', .3, .5, .3, .08, B), ('ring', .3, .5, .45, .08, B)],
 'IDB_DB_ADVANCED_PCB': [('rect', .1, .25, .9, .75, G), ('rect', .35, .38, .65, .62, K)],
 'IDB_A_INVERT_ROTATION': [('ring', .5, .5, .28, .1, B), ('poly', [(.38, .1), (.14, .22), (.38, .36)], B)],
}

entries = []
for name, shapes in sorted(ICONS.items()):
    for size, suffix in ((24, ''), (20, '_20'), (16, '_16')):
        rel = 'png/%s%s.png' % (name.lower(), suffix)
        png(os.path.join(HERE, rel), size, draw(shapes, size))
        entries.append({'name': name + suffix, 'type': 'PNG', 'png': rel})
json.dump(entries, open(os.path.join(HERE, 'bitmaps.json'), 'w'), indent=1)

# The view's cursors, 32 pixels: moving key frames, copying them (Ctrl), moving an interval's
# bar, removing a slider's marker, and the vertical split bar.
ARROW = ('poly', [(.05, .05), (.05, .6), (.18, .48), (.28, .7), (.35, .66), (.26, .45), (.42, .45)], K)
CURSORS = {
 210: ('cur_move', [ARROW, ('line', .55, .75, .95, .75, .06, K), ('line', .75, .55, .75, .95, .06, K)]),
 211: ('cur_copy', [ARROW, ('rect', .55, .55, .95, .95, W), ('line', .62, .75, .88, .75, .08, G), ('line', .75, .62, .75, .88, .08, G)]),
 235: ('cur_bar', [('line', .1, .5, .9, .5, .07, K), ('poly', [(.02, .5), (.2, .35), (.2, .65)], K), ('poly', [(.98, .5), (.8, .35), (.8, .65)], K)]),
 234: ('cur_remove', [ARROW, ('line', .58, .58, .92, .92, .09, R), ('line', .92, .58, .58, .92, .09, R)]),
 30981: ('cur_split_v', [('rect', .1, .44, .9, .56, K), ('poly', [(.5, .02), (.35, .22), (.65, .22)], K), ('poly', [(.5, .98), (.35, .78), (.65, .78)], K), ('line', .5, .2, .5, .44, .06, K), ('line', .5, .56, .5, .8, .06, K)]),
}
cursors = []
for cid, (name, shapes) in sorted(CURSORS.items()):
    rel = 'png/%s.png' % name
    png(os.path.join(HERE, rel), 32, draw(shapes, 32))
    cursors.append({'id': cid, 'png': rel})
json.dump(cursors, open(os.path.join(HERE, 'cursors.json'), 'w'), indent=1)
