#!/usr/bin/env python3
"""Draws the set-up wizard's illustrations as small animated GIF files (pics/), from simple
shapes over a transparent background. Run it again after changing a picture; the GIF files are
committed and copied beside the language files at build time."""
import math, os, struct

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE = 140
# Palette: 0 transparent, then the colours the shapes use.
PALETTE = [(255, 0, 255), (40, 40, 40), (90, 110, 130), (170, 185, 200), (220, 120, 30), (30, 120, 200),
           (200, 40, 40), (40, 160, 80), (250, 250, 250)]
INK, STEEL, LIGHT, ORANGE, BLUE, RED, GREEN, WHITE = range(1, 9)


def lzw(indices, min_code=4):
    """GIF's variable-length LZW, with a clear code whenever the table fills."""
    clear, end = 1 << min_code, (1 << min_code) + 1
    out, bits, nbits = bytearray(), 0, 0
    size = min_code + 1

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    table = {(i,): i for i in range(clear)}
    nxt = end + 1
    emit(clear)
    w = ()
    for k in indices:
        wk = w + (k,)
        if wk in table:
            w = wk
            continue
        emit(table[w])
        if nxt < 4096:
            table[wk] = nxt
            if nxt == (1 << size) and size < 12:
                size += 1
            nxt += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            nxt = end + 1
            size = min_code + 1
        w = (k,)
    if w:
        emit(table[w])
    emit(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def gif(path, frames, delay_cs=12):
    pal = PALETTE + [(0, 0, 0)] * (16 - len(PALETTE))
    data = bytearray(b'GIF89a' + struct.pack('<HHBBB', SIZE, SIZE, 0xF3, 0, 0))
    for r, g, b in pal:
        data += bytes((r, g, b))
    data += b'\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00'  # loop for ever
    for px in frames:
        data += b'\x21\xF9\x04' + struct.pack('<BHBB', 0x09, delay_cs, 0, 0)  # restore to background, index 0 clear
        data += b'\x2C' + struct.pack('<HHHHB', 0, 0, SIZE, SIZE, 0)
        data += b'\x04'
        body = lzw([v for row in px for v in row])
        for i in range(0, len(body), 255):
            chunk = body[i:i + 255]
            data += bytes((len(chunk),)) + chunk
        data += b'\x00'
    data += b'\x3B'
    open(path, 'wb').write(bytes(data))


class Canvas:
    def __init__(self):
        self.px = [[0] * SIZE for _ in range(SIZE)]

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, int(y0)), min(SIZE, int(y1))):
            for x in range(max(0, int(x0)), min(SIZE, int(x1))):
                self.px[y][x] = c

    def disc(self, cx, cy, r, c):
        for y in range(max(0, int(cy - r)), min(SIZE, int(cy + r) + 1)):
            for x in range(max(0, int(cx - r)), min(SIZE, int(cx + r) + 1)):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.px[y][x] = c

    def ring(self, cx, cy, r, w, c):
        for y in range(max(0, int(cy - r)), min(SIZE, int(cy + r) + 1)):
            for x in range(max(0, int(cx - r)), min(SIZE, int(cx + r) + 1)):
                d = math.hypot(x - cx, y - cy)
                if r - w <= d <= r:
                    self.px[y][x] = c

    def line(self, x0, y0, x1, y1, w, c):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(n + 1):
            t = i / n
            self.disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, w / 2, c)


def heatsink(cv, colour=STEEL):
    cv.rect(40, 80, 100, 92, colour)
    for k in range(5):
        cv.rect(42 + k * 12, 50, 48 + k * 12, 80, colour)


def duration():
    frames = []
    for f in range(8):
        cv = Canvas()
        cv.disc(70, 70, 52, WHITE)
        cv.ring(70, 70, 52, 5, INK)
        for k in range(12):
            a = k * math.pi / 6
            cv.line(70 + 40 * math.sin(a), 70 - 40 * math.cos(a), 70 + 46 * math.sin(a), 70 - 46 * math.cos(a), 3, INK)
        a = f * math.pi / 4
        cv.line(70, 70, 70 + 36 * math.sin(a), 70 - 36 * math.cos(a), 5, RED)
        cv.disc(70, 70, 5, INK)
        frames.append(cv.px)
    return frames


def camera_at(cv, x, y, facing_left=False):
    cv.rect(x - 10, y - 7, x + 10, y + 7, INK)
    cv.disc(x, y, 4, LIGHT)
    if facing_left:
        cv.rect(x - 15, y - 4, x - 10, y + 4, INK)
    else:
        cv.rect(x + 10, y - 4, x + 15, y + 4, INK)


def camera(path_kind, clockwise):
    """The camera's path: 0 round the model, 1 towards it (zoom), 2 along a straight pass (pan);
    one way or the other."""
    frames = []
    for f in range(12):
        cv = Canvas()
        heatsink(cv)
        t = (f / 12) * 2 * math.pi * (1 if clockwise else -1)
        if path_kind == 0:
            for k in range(0, 360, 6):
                a = math.radians(k)
                cv.disc(70 + 58 * math.cos(a), 70 + 18 * math.sin(a), 1, LIGHT)
            x, y = 70 + 58 * math.cos(t), 70 + 18 * math.sin(t)
        elif path_kind == 1:
            # Zoom: the camera closes in on the model (or backs away), looking along its line.
            cv.line(104, 70, 134, 70, 2, LIGHT)
            s = f / 11 if clockwise else 1 - f / 11
            x, y = 128 - 20 * s, 70
        else:
            cv.line(12, 24, 128, 24, 2, LIGHT)
            s = f / 11 if clockwise else 1 - f / 11
            x, y = 14 + 112 * s, 24
        camera_at(cv, x, y, path_kind == 1)
        frames.append(cv.px)
    return frames


def time_scale():
    frames = []
    for f in range(10):
        cv = Canvas()
        cv.rect(14, 66, 126, 74, STEEL)
        for k in range(8):
            cv.rect(14 + k * 16, 60, 16 + k * 16, 80, INK)
        cv.rect(14 + f * 11, 52, 18 + f * 11, 88, RED)
        cv.rect(30, 20, 110, 44, [BLUE, GREEN, ORANGE, RED][f * 4 // 10])
        frames.append(cv.px)
    return frames


def saved_results():
    frames = []
    colours = [BLUE, GREEN, ORANGE, RED]
    for f in range(8):
        cv = Canvas()
        for k in range(4):
            cv.rect(20 + k * 8, 20 + k * 8, 90 + k * 8, 90 + k * 8, LIGHT)
            cv.rect(22 + k * 8, 22 + k * 8, 88 + k * 8, 88 + k * 8, WHITE)
        k = f % 4
        cv.rect(22 + k * 8, 22 + k * 8, 88 + k * 8, 88 + k * 8, colours[k])
        frames.append(cv.px)
    return frames


def result_range():
    frames = []
    for f in range(10):
        cv = Canvas()
        cv.rect(14, 66, 126, 72, STEEL)
        lo, hi = 20 + f * 3, 120 - f * 3
        cv.rect(lo, 69 - 2, hi, 69 + 3, BLUE)
        for x in (lo, hi):
            cv.rect(x - 5, 54, x + 5, 84, INK)
        frames.append(cv.px)
    return frames


def main():
    out = os.path.join(HERE, 'pics')
    os.makedirs(out, exist_ok=True)
    pictures = {
        'wizard_duration.gif': duration(),
        'wizard_camera.gif': camera(0, True),
        'wizard_camera_b.gif': camera(1, False),
        'wizard_camera_c.gif': camera(2, True),
        'wizard_camera_d.gif': camera(0, False),
        'wizard_camera_e.gif': camera(1, True),
        'wizard_camera_f.gif': camera(2, False),
        'wizard_type_a.gif': time_scale(),
        'wizard_type_b.gif': saved_results(),
        'wizard_range.gif': result_range(),
    }
    for name, frames in pictures.items():
        gif(os.path.join(out, name), frames)


if __name__ == '__main__':
    main()
