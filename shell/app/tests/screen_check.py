#!/usr/bin/env python3
"""Pixel checks of the window tests, over images read through ImageMagick.

screen_check.py find SCREEN.png PAGE.png
    prints "X Y" where PAGE appears in SCREEN pixel for pixel; status 1 if nowhere.
screen_check.py row SCREEN.png Y X0 X1 RRGGBB
    status 0 when every pixel of row Y from X0 to X1 (exclusive) has that colour.
screen_check.py box SCREEN.png RRGGBB
    prints "X Y W H", the bounding box of the pixels of that colour; status 1 if none.
"""
import subprocess
import sys


def read_rgb(path):
    data = subprocess.run(["convert", path, "-depth", "8", "-alpha", "off", "ppm:-"], stdout=subprocess.PIPE,
                          check=True).stdout
    # P6 header: magic, width, height, maxval, each followed by white space.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pos += 1
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[pos:pos + w * h * 3]


def row(img, y):
    w, _, px = img
    return px[y * w * 3:(y + 1) * w * 3]


def find(screen, page):
    sw, sh, _ = screen
    pw, ph, _ = page
    first = row(page, 0)
    for y in range(0, sh - ph + 1):
        line = row(screen, y)
        x = line.find(first)
        while x >= 0:
            if x % 3 == 0 and (x // 3) + pw <= sw:
                x0 = x // 3
                if all(row(screen, y + r)[x0 * 3:(x0 + pw) * 3] == row(page, r) for r in range(ph)):
                    return x0, y
            x = line.find(first, x + 1)
    return None


def main():
    cmd = sys.argv[1]
    screen = read_rgb(sys.argv[2])
    if cmd == "find":
        at = find(screen, read_rgb(sys.argv[3]))
        if at is None:
            return 1
        print(*at)
        return 0
    if cmd == "row":
        y, x0, x1, colour = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), bytes.fromhex(sys.argv[6])
        return 0 if row(screen, y)[x0 * 3:x1 * 3] == colour * (x1 - x0) else 1
    if cmd == "box":
        colour = bytes.fromhex(sys.argv[3])
        w, h, px = screen
        xs, ys = [], []
        for y in range(h):
            line = row(screen, y)
            for x in range(w):
                if line[x * 3:x * 3 + 3] == colour:
                    xs.append(x)
                    ys.append(y)
        if not xs:
            return 1
        print(min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main())
