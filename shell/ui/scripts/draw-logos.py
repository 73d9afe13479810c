#!/usr/bin/env python3
"""The wordmark's logo in each accent colour: 96 x 96 RGBA PNG files.

usage: draw-logos.py OUT_DIR

A rounded square in the accent colour, a little lighter at the top left, and
a white slanted lower-case "o" (the wordmark's first letter); edges 4 x 4
supersampled. Written with zlib only, so the files are the same on every run.
"""
import os
import struct
import sys
import zlib

SIZE = 96
RADIUS = SIZE * 0.28
ACCENTS = {
    'indigo': (0x5B, 0x5B, 0xF6),
    'sky': (0x08, 0x91, 0xB2),
    'emerald': (0x05, 0x96, 0x69),
    'rose': (0xE1, 0x1D, 0x48),
    'amber': (0xD9, 0x77, 0x06),
    'violet': (0x7C, 0x3A, 0xED),
}


def inside_square(x, y):
    cx = min(max(x, RADIUS), SIZE - RADIUS)
    cy = min(max(y, RADIUS), SIZE - RADIUS)
    return (x - cx) ** 2 + (y - cy) ** 2 <= RADIUS ** 2


def inside_glyph(x, y):
    s = SIZE / 32
    gx = (x / s - 16) + (y / s - 18) * 0.22
    gy = y / s - 18.5
    outer = (gx / 7.2) ** 2 + (gy / 7.8) ** 2
    inner = (gx / 4.0) ** 2 + (gy / 5.0) ** 2
    return outer <= 1 and inner >= 1


def pixels(colour):
    n = 4
    rows = []
    for y in range(SIZE):
        row = bytearray([0])
        for x in range(SIZE):
            cover = glyph = 0
            for sy in range(n):
                for sx in range(n):
                    px, py = x + (sx + 0.5) / n, y + (sy + 0.5) / n
                    if inside_square(px, py):
                        cover += 1
                        glyph += inside_glyph(px, py)
            lift = 1.0 - (x + y) / (2 * SIZE)
            base = [min(255, round(c + (255 - c) * 0.14 * lift)) for c in colour]
            g = glyph / cover if cover else 0
            rgb = [round(b * (1 - g) + 255 * g) for b in base]
            row += bytes(rgb + [round(255 * cover / (n * n))])
        rows.append(bytes(row))
    return b''.join(rows)


def png(raw):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
    head = struct.pack('>IIBBBBB', SIZE, SIZE, 8, 6, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', head) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, colour in ACCENTS.items():
        with open(os.path.join(out, f'logo-{name}.png'), 'wb') as f:
            f.write(png(pixels(colour)))


if __name__ == '__main__':
    main()
