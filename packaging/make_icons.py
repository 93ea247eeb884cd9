#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the desktop icons: the About box's portrait (resources/about_icon.ico), redrawn by the
program's own picture code at each size, so large icons stay sharp instead of upscaled 64 px.

    python3 packaging/make_icons.py     # writes packaging/icons/NxN.png (standard library only)

Edges get partial alpha from the supersampled coverage, where the ICO has only on/off.
"""
import math
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # keep resources/ free of __pycache__

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "resources"))
import draw_pictures as dp  # noqa: E402

SIZES = (16, 24, 32, 48, 64, 128, 256)


def portrait(n):
    """about_icon() of draw_pictures scaled from 64 to n pixels, as RGBA rows."""
    k = n / 64
    c = dp.Canvas(n, n)
    c.circle(32 * k, 32 * k, 31.5 * k, dp.GOLD_DARK)
    c.circle(32 * k, 32 * k, 30.3 * k, dp.GOLD)
    c.circle(32 * k, 32 * k, 29.5 * k,
             lambda x, y: dp.mix((64, 150, 170), (14, 40, 70), (y - 4 * k) / (56 * k)))
    bust = dp.Canvas(n, n)
    dp.draw_mage(bust, ox=(29 - 58 * 1.1) * k, oy=(44 - 49 * 1.1) * k, s=1.1 * k)
    ss = dp.SS
    for i, col in enumerate(bust.px):
        if col is not None:
            x, y = (i % c.sw + 0.5) / ss, (i // c.sw + 0.5) / ss
            if math.hypot(x - 32 * k, y - 32 * k) <= 29.5 * k:
                c.px[i] = col
    rows = []
    for y in range(n):
        row = bytearray()
        for x in range(n):
            got = []
            for sy in range(y * ss, y * ss + ss):
                base = sy * c.sw + x * ss
                got.extend(p for p in c.px[base:base + ss] if p)
            if got:
                row += bytes(round(sum(p[i] for p in got) / len(got)) for i in range(3))
                row.append(round(255 * len(got) / (ss * ss)))
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return rows


def png(n, rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = os.path.join(HERE, "icons")
    os.makedirs(out, exist_ok=True)
    for n in SIZES:
        path = os.path.join(out, f"{n}x{n}.png")
        with open(path, "wb") as f:
            f.write(png(n, portrait(n)))
        print(os.path.relpath(path, HERE), os.path.getsize(path), "bytes")


if __name__ == "__main__":
    main()
