#!/usr/bin/env python3
"""Draws Quarlo's pictures and writes them as ICO and BMP files (standard library only).

    switch_none.ico, switch_false.ico, switch_true.ico  16 x 16 switch-value boxes
    about_icon.ico                                       64 x 64 portrait of the wandering mage
    party.bmp                                            116 x 187 mage on magenta, RLE8
    about.bmp                                            280 x 140 dark emblem

Shapes are drawn on a 4x supersampled grid. A pixel is opaque when at least half of its samples
are covered, and takes the average colour of the covered samples, so edges against a transparent
or keyed background never pick up a fringe.
"""
import math
import os
import struct

SS = 4
HERE = os.path.dirname(os.path.abspath(__file__))
MAGENTA = (255, 0, 255)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.sw, self.sh = w * SS, h * SS
        self.px = [None] * (self.sw * self.sh)

    def _fill_rows(self, y0, y1, span_at, color, clip=None):
        fn = color if callable(color) else None
        for sy in range(max(0, int(y0 * SS)), min(self.sh, int(math.ceil(y1 * SS)) + 1)):
            y = (sy + 0.5) / SS
            for xa, xb in span_at(y):
                sx0 = max(0, int(math.ceil(xa * SS - 0.5)))
                sx1 = min(self.sw - 1, int(math.ceil(xb * SS - 0.5)) - 1)
                row = sy * self.sw
                for sx in range(sx0, sx1 + 1):
                    x = (sx + 0.5) / SS
                    if clip and not clip(x, y):
                        continue
                    self.px[row + sx] = fn(x, y) if fn else color

    def polygon(self, pts, color, clip=None):
        ys = [p[1] for p in pts]

        def spans(y):
            xs = []
            n = len(pts)
            for i in range(n):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % n]
                if (ya <= y < yb) or (yb <= y < ya):
                    xs.append(xa + (y - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            return [(xs[i], xs[i + 1]) for i in range(0, len(xs) - 1, 2)]
        self._fill_rows(min(ys), max(ys), spans, color, clip)

    def ellipse(self, cx, cy, rx, ry, color, clip=None):
        def spans(y):
            d = (y - cy) / ry
            if abs(d) >= 1:
                return []
            half = rx * math.sqrt(1 - d * d)
            return [(cx - half, cx + half)]
        self._fill_rows(cy - ry, cy + ry, spans, color, clip)

    def circle(self, cx, cy, r, color, clip=None):
        self.ellipse(cx, cy, r, r, color, clip)

    def rect(self, x0, y0, x1, y1, color, clip=None):
        self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], color, clip)

    def line(self, pts, width, color, clip=None):
        """A stroke with round joins and caps."""
        r = width / 2
        for (xa, ya), (xb, yb) in zip(pts, pts[1:]):
            dx, dy = xb - xa, yb - ya
            n = math.hypot(dx, dy) or 1
            ox, oy = -dy / n * r, dx / n * r
            self.polygon([(xa + ox, ya + oy), (xb + ox, yb + oy), (xb - ox, yb - oy),
                          (xa - ox, ya - oy)], color, clip)
        for x, y in pts:
            self.circle(x, y, r, color, clip)

    def resolve(self):
        """Pixels as RGB tuples, None where less than half of the samples are covered."""
        out = []
        for y in range(self.h):
            for x in range(self.w):
                got = []
                for sy in range(y * SS, y * SS + SS):
                    row = sy * self.sw
                    got.extend(c for c in self.px[row + x * SS: row + x * SS + SS] if c)
                if len(got) * 2 < SS * SS:
                    out.append(None)
                else:
                    out.append(tuple(round(sum(c[i] for c in got) / len(got)) for i in range(3)))
        return out


def outline(pixels, w, h, color):
    """Puts a one-pixel outline around the opaque shape."""
    res = list(pixels)
    for y in range(h):
        for x in range(w):
            if pixels[y * w + x] is not None:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if 0 <= nx < w and 0 <= ny < h and pixels[ny * w + nx] is not None:
                    res[y * w + x] = color
                    break
    return res


def quantize(pixels, count):
    """Median cut: at most count colours. Returns (palette, index list; None stays None)."""
    hist = {}
    for c in pixels:
        if c is not None:
            hist[c] = hist.get(c, 0) + 1
    boxes = [list(hist)]
    while len(boxes) < count:
        best = None
        for i, b in enumerate(boxes):
            if len(b) < 2:
                continue
            ranges = [max(c[k] for c in b) - min(c[k] for c in b) for k in range(3)]
            score = max(ranges) * sum(hist[c] for c in b) ** 0.5
            if best is None or score > best[0]:
                best = (score, i, ranges.index(max(ranges)))
        if best is None:
            break
        _, i, k = best
        b = sorted(boxes.pop(i), key=lambda c: c[k])
        total, acc, cut = sum(hist[c] for c in b), 0, 1
        for j, c in enumerate(b[:-1]):
            acc += hist[c]
            if acc * 2 >= total:
                cut = j + 1
                break
        boxes += [b[:cut], b[cut:]]
    palette = []
    lookup = {}
    for b in boxes:
        n = sum(hist[c] for c in b)
        palette.append(tuple(round(sum(c[k] * hist[c] for c in b) / n) for k in range(3)))
        for c in b:
            lookup[c] = len(palette) - 1
    return palette, [None if c is None else lookup[c] for c in pixels]


# ---- file writers --------------------------------------------------------------------------

def ico_bytes(w, h, palette, index):
    """One-image icon, 8 bits per pixel with a 1-bit mask. index None is transparent."""
    assert len(palette) <= 256
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    pal += b"\0" * (1024 - len(pal))
    colour = bytearray()
    mask = bytearray()
    mask_stride = ((w + 31) // 32) * 4
    for y in reversed(range(h)):
        row = index[y * w:(y + 1) * w]
        colour += bytes(0 if i is None else i for i in row) + b"\0" * ((-w) % 4)
        bits = bytearray(mask_stride)
        for x, i in enumerate(row):
            if i is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    image = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 8, 0, len(colour) + len(mask),
                        0, 0, 0, 0) + pal + bytes(colour) + bytes(mask)
    head = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 8, len(image), 22)
    return head + entry + image


def bmp_bytes(w, h, palette, index, rle):
    """8 bits per pixel, bottom-up, 72 dpi; RLE8 when rle, else uncompressed."""
    data = bytearray()
    for y in reversed(range(h)):
        row = index[y * w:(y + 1) * w]
        if not rle:
            data += bytes(row) + b"\0" * ((-w) % 4)
            continue
        x = 0
        while x < w:
            n = 1
            while x + n < w and n < 255 and row[x + n] == row[x]:
                n += 1
            data += bytes((n, row[x]))
            x += n
        data += b"\0\0"
    if rle:
        data[-2:] = b"\0\1"
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    dpm = 2835
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 1 if rle else 0, len(data), dpm, dpm,
                       len(palette), 0)
    offset = 14 + len(info) + len(pal)
    return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + info + pal + data


def save(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
    print(name, len(data), "bytes")


# ---- switch boxes --------------------------------------------------------------------------

LETTERS = {
    "F": ["######", "######", "##....", "#####.", "#####.", "##....", "##....", "##...."],
    "T": ["######", "######", "..##..", "..##..", "..##..", "..##..", "..##..", "..##.."],
}


def switch_box(letter, ink):
    w = h = 16
    px = [None] * (w * h)
    for y in range(1, 15):
        for x in range(1, 15):
            edge = x in (1, 14) or y in (1, 14)
            if edge:
                px[y * w + x] = (112, 112, 112)
            else:
                # a faint inner shade at the top-left, like a sunken box
                px[y * w + x] = (224, 224, 224) if x == 2 or y == 2 else (255, 255, 255)
    if letter:
        for ly, line in enumerate(LETTERS[letter]):
            for lx, ch in enumerate(line):
                if ch == "#":
                    px[(4 + ly) * w + 5 + lx] = ink
    palette = sorted({c for c in px if c})
    pos = {c: i + 1 for i, c in enumerate(palette)}
    # index 0 stays black for the transparent pixels
    return ico_bytes(w, h, [(0, 0, 0)] + palette, [None if c is None else pos[c] for c in px])


# ---- the wandering mage --------------------------------------------------------------------

SKIN = (240, 198, 160)
SKIN_DARK = (204, 150, 112)
HAIR = (120, 72, 36)
ROBE = (52, 84, 168)
ROBE_DARK = (28, 44, 104)
HAT = (70, 46, 130)
HAT_DARK = (40, 26, 82)
GOLD = (232, 184, 64)
GOLD_DARK = (168, 116, 30)
CAPE = (150, 32, 40)
CAPE_DARK = (92, 18, 26)
WOOD = (140, 92, 48)
WOOD_DARK = (92, 56, 28)
BOOT = (84, 52, 30)
INK = (34, 24, 34)


def lit(light, dark, x0, x1):
    """Colour lit from the left: light at x0, dark at x1."""
    return lambda x, y: mix(light, dark, (x - x0) / (x1 - x0))


def draw_mage(c, ox=0.0, oy=0.0, s=1.0):
    def P(x, y):
        return (ox + x * s, oy + y * s)

    def poly(pts, col):
        c.polygon([P(x, y) for x, y in pts], col)

    def ell(x, y, rx, ry, col):
        c.ellipse(*P(x, y), rx * s, ry * s, col)

    def ln(pts, width, col):
        c.line([P(x, y) for x, y in pts], width * s, col)

    def L(light, dark, x0, x1):
        return lit(light, dark, ox + x0 * s, ox + x1 * s)

    # cape behind the body
    poly([(42, 64), (74, 64), (88, 172), (28, 172)], L(CAPE, CAPE_DARK, 28, 88))
    # staff and its orb
    ln([(93, 34), (93, 183)], 4.5, INK)
    ln([(93, 34), (93, 183)], 2.6, L(WOOD, WOOD_DARK, 91, 95))
    ell(93, 24, 9, 9, INK)
    ell(93, 24, 7.8, 7.8, lambda x, y: mix((230, 255, 255), (40, 170, 210),
                                           math.hypot(x - P(90, 21)[0], y - P(90, 21)[1]) / (9 * s)))
    ln([(87, 33), (93, 36), (99, 33)], 2, GOLD_DARK)
    # boots
    for bx in (47, 63):
        poly([(bx - 1, 166), (bx + 9, 166), (bx + 10, 176), (bx + 12, 178), (bx + 12, 183),
              (bx - 2, 183)], INK)
        poly([(bx, 167), (bx + 8, 167), (bx + 9, 177), (bx + 11, 179), (bx + 11, 182),
              (bx - 1, 182)], L(BOOT, (52, 30, 16), bx - 1, bx + 11))
    # robe
    poly([(41, 66), (75, 66), (85, 171), (31, 171)], INK)
    poly([(42, 67), (74, 67), (84, 170), (32, 170)], L((84, 120, 210), ROBE_DARK, 32, 84))
    poly([(32, 162), (84, 162), (84.6, 170), (31.4, 170)], L(GOLD, GOLD_DARK, 32, 84))
    ln([(58, 108), (58, 162)], 1.2, ROBE_DARK)
    # belt and buckle
    poly([(42.5, 100), (73.5, 100), (74.2, 107), (41.8, 107)], L((120, 78, 40), (72, 44, 20), 42, 74))
    c.rect(*P(55, 99), *P(61, 108), INK)
    c.rect(*P(56, 100), *P(60, 107), GOLD)
    # scarf
    poly([(46, 62), (70, 62), (68, 72), (48, 72)], L(GOLD, GOLD_DARK, 46, 70))
    poly([(62, 70), (68, 70), (71, 90), (64, 88)], L(GOLD, GOLD_DARK, 62, 71))
    # left arm hanging, right arm holding the staff
    ln([(43, 72), (37, 96), (36, 116)], 11, INK)
    ln([(43, 72), (37, 96), (36, 116)], 9, L((84, 120, 210), ROBE_DARK, 30, 46))
    ell(36, 121, 5, 5, INK)
    ell(36, 121, 4, 4, SKIN)
    ln([(73, 72), (82, 88), (89, 100)], 11, INK)
    ln([(73, 72), (82, 88), (89, 100)], 9, L((84, 120, 210), ROBE_DARK, 66, 94))
    ell(92, 102, 5.2, 5.2, INK)
    ell(92, 102, 4.2, 4.2, SKIN)
    # head
    ell(58, 49, 14, 15, INK)
    ell(58, 49, 13, 14, L(SKIN, SKIN_DARK, 46, 72))
    # hair under the hat
    poly([(44, 38), (72, 38), (72, 52), (68, 44), (48, 44), (44, 52)], HAIR)
    # face
    c.rect(*P(51, 49), *P(54, 53), INK)
    c.rect(*P(62, 49), *P(65, 53), INK)
    c.rect(*P(52, 49), *P(53, 50), (255, 255, 255))
    c.rect(*P(63, 49), *P(64, 50), (255, 255, 255))
    ln([(55, 58.5), (58, 59.5), (61, 58.5)], 1.3, (150, 70, 60))
    ell(50, 55.5, 2.2, 1.4, (240, 160, 150))
    ell(66, 55.5, 2.2, 1.4, (240, 160, 150))
    # pointed hat with a gold band
    poly([(45, 39), (71, 39), (70, 24), (76, 6), (84, 2), (62, 10), (46, 24)], INK)
    poly([(46.5, 38), (69.5, 38), (68.8, 24), (75, 7), (80.5, 3.8), (62.5, 11.5), (47.5, 24.5)],
         L((104, 74, 178), HAT_DARK, 46, 76))
    poly([(47, 31), (69.5, 31), (69.3, 36), (46.7, 36)], L(GOLD, GOLD_DARK, 47, 70))
    ell(58, 39.5, 24, 5, INK)
    ell(58, 39.3, 22.8, 3.9, L((104, 74, 178), HAT_DARK, 36, 80))
    # star on the hat
    star = [(64 + (3 if k % 2 == 0 else 1.3) * math.cos(-math.pi / 2 + k * math.pi / 5),
             22 + (3 if k % 2 == 0 else 1.3) * math.sin(-math.pi / 2 + k * math.pi / 5))
            for k in range(10)]
    poly(star, (255, 230, 120))


def party_picture():
    w, h = 116, 187
    c = Canvas(w, h)
    draw_mage(c)
    px = outline(c.resolve(), w, h, INK)
    palette, index = quantize(px, 128)
    # the background takes the last palette entry: 129 colours in all
    index = [len(palette) if i is None else i for i in index]
    return bmp_bytes(w, h, palette + [MAGENTA], index, rle=True)


def about_icon():
    w = h = 64
    c = Canvas(w, h)
    inside = lambda x, y: math.hypot(x - 32, y - 32) <= 29.5
    c.circle(32, 32, 31.5, GOLD_DARK)
    c.circle(32, 32, 30.3, GOLD)
    c.circle(32, 32, 29.5, lambda x, y: mix((64, 150, 170), (14, 40, 70), (y - 4) / 56))
    bust = Canvas(w, h)
    # head and shoulders: the mage drawn larger, shifted so the face sits in the middle
    draw_mage(bust, ox=29 - 58 * 1.1, oy=44 - 49 * 1.1, s=1.1)
    for i, col in enumerate(bust.px):
        if col is not None:
            sx, sy = i % c.sw, i // c.sw
            if inside((sx + 0.5) / SS, (sy + 0.5) / SS):
                c.px[i] = col
    px = c.resolve()
    palette, index = quantize(px, 255)
    index = [None if i is None else i + 1 for i in index]
    return ico_bytes(w, h, [(0, 0, 0)] + palette, index)


def about_picture():
    w, h = 280, 140
    c = Canvas(w, h)
    c.rect(0, 0, w, h, lambda x, y: mix((30, 34, 62), (6, 6, 14),
                                        math.hypot(x - 210, y - 70) / 230))
    # faint stars
    seed = 7
    for _ in range(40):
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        x = seed % w
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        y = seed % h
        c.circle(x + 0.5, y + 0.5, 0.55, (120, 124, 160))
    # emblem: a ring with an eight-pointed star and a crescent
    cx, cy = 212, 70
    dim = (150, 118, 52)
    dark = (70, 54, 28)
    c.circle(cx, cy, 52, dim)
    c.circle(cx, cy, 49, lambda x, y: mix((34, 36, 70), (12, 12, 26), math.hypot(x - cx, y - cy) / 50))
    c.circle(cx, cy, 45, dark)
    c.circle(cx, cy, 43.5, lambda x, y: mix((28, 30, 60), (10, 10, 22), math.hypot(x - cx, y - cy) / 45))
    for big in (True, False):
        r1, r2 = (40, 11) if big else (28, 9)
        rot = 0 if big else math.pi / 4
        pts = []
        for k in range(8):
            a = rot + k * math.pi / 4 - math.pi / 2
            pts.append((cx + r1 * math.cos(a), cy + r1 * math.sin(a)))
            a += math.pi / 8
            pts.append((cx + r2 * math.cos(a), cy + r2 * math.sin(a)))
        col = (lambda x, y: mix((200, 160, 72), (96, 72, 30), (y - cy + 40) / 80)) if big else (
            lambda x, y: mix((120, 96, 44), (60, 46, 20), (y - cy + 30) / 60))
        c.polygon(pts, col)
    c.circle(cx, cy, 10, (24, 26, 52))
    c.circle(cx, cy, 8, (210, 200, 150))
    c.circle(cx + 3.5, cy - 2, 7, (24, 26, 52))
    # a thin rule under the space where the About text goes
    c.rect(16, 100, 150, 101, lambda x, y: mix((110, 90, 44), (30, 30, 56), (x - 16) / 134))
    px = c.resolve()
    palette, index = quantize(px, 96)
    return bmp_bytes(w, h, palette, index, rle=False)


def main():
    save("switch_none.ico", switch_box(None, None))
    save("switch_false.ico", switch_box("F", (128, 128, 128)))
    save("switch_true.ico", switch_box("T", (0, 0, 0)))
    save("about_icon.ico", about_icon())
    save("party.bmp", party_picture())
    save("about.bmp", about_picture())


if __name__ == "__main__":
    main()
