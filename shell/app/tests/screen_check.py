#!/usr/bin/env python3
"""Pixel checks of the window tests, over images read through ImageMagick.

screen_check.py find SCREEN.png PAGE.png [TOL]
    prints "X Y" where PAGE appears in SCREEN pixel for pixel, or with every
    channel within TOL (the chrome's faint grain lies over what it draws);
    status 1 if nowhere.
screen_check.py row SCREEN.png Y X0 X1 RRGGBB [TOL]
    status 0 when every pixel of row Y from X0 to X1 (exclusive) has that colour
    (each channel within TOL).
screen_check.py colour SCREEN.png X Y W H
    prints the median RRGGBB of that rectangle, channel by channel.
screen_check.py box SCREEN.png RRGGBB
    prints "X Y W H", the bounding box of the pixels of that colour; status 1 if none.
screen_check.py diffbox A.png B.png [TOL]
    prints "X Y W H", the bounding box of the pixels where two screens of one
    size differ by more than TOL in some channel; status 1 if nowhere.
screen_check.py same A.png B.png X Y W H [TOL]
    status 0 when the rectangle is the same in both screens (each channel within TOL).
screen_check.py like SCREEN.png PAGE.png X Y TOL SHARE [SLACK]
    status 0 when PAGE, laid on SCREEN at (X, Y) or at best within SLACK
    pixels of it (0), differs there by more than TOL in some channel in at
    most SHARE (0 to 1) of its pixels; prints the place, the share that
    differs and the mean absolute channel difference.
screen_check.py alike A.png B.png X Y W H [TOL]
    status 0 when each 16 x 16 cell of the rectangle in B matches A's (each
    channel within TOL) at B's place or one pixel off in either direction,
    or has the same channel means (within TOL / 4): text at a half-pixel
    position may be rasterised one pixel off or blended differently.
screen_check.py nearer SCREEN.png A.png B.png X Y W H
    prints "A" or "B", the screen whose rectangle is nearer SCREEN's (mean
    absolute channel difference), then that mean.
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


def close(a, b, tol):
    return all(abs(x - y) <= tol for x, y in zip(a, b))


def region_within(spx, sw, ppx, pw, ph, x0, y0, tol):
    for y in range(ph):
        start = ((y0 + y) * sw + x0) * 3
        a, b = spx[start:start + pw * 3], ppx[y * pw * 3:(y + 1) * pw * 3]
        if a != b and not within(a, b, tol):
            return False
    return True


def find_near(screen, page, tol):
    sw, sh, spx = screen
    pw, ph, ppx = page
    # A few hundred sample points first, then every pixel of a candidate.
    step_x, step_y = max(1, pw // 24), max(1, ph // 12)
    samples = [(x, y) for y in range(0, ph, step_y) for x in range(0, pw, step_x)]
    px0 = ppx[0:3]
    for y0 in range(0, sh - ph + 1):
        base = y0 * sw * 3
        for x0 in range(0, sw - pw + 1):
            i = base + x0 * 3
            if not close(spx[i:i + 3], px0, tol):
                continue
            if not all(close(spx[((y0 + y) * sw + x0 + x) * 3:((y0 + y) * sw + x0 + x) * 3 + 3],
                             ppx[(y * pw + x) * 3:(y * pw + x) * 3 + 3], tol) for x, y in samples):
                continue
            if region_within(spx, sw, ppx, pw, ph, x0, y0, tol):
                return x0, y0
    return None


def laid_difference(screen, page, x0, y0, tol):
    """The share of PAGE's pixels that differ by more than TOL in some
    channel from SCREEN's under it at (x0, y0), and the mean absolute channel
    difference; None when PAGE would reach past the screen."""
    sw, sh, spx = screen
    pw, ph, ppx = page
    if x0 < 0 or y0 < 0 or x0 + pw > sw or y0 + ph > sh:
        return None
    differing, total = 0, 0
    for y in range(ph):
        start = ((y0 + y) * sw + x0) * 3
        a, b = spx[start:start + pw * 3], ppx[y * pw * 3:(y + 1) * pw * 3]
        if a == b:
            continue
        for i in range(0, pw * 3, 3):
            d0, d1, d2 = abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])
            total += d0 + d1 + d2
            if d0 > tol or d1 > tol or d2 > tol:
                differing += 1
    return differing / max(1, pw * ph), total / max(1, pw * ph * 3)


def within(a, b, tol):
    return len(a) == len(b) and all(abs(x - y) <= tol for x, y in zip(a, b))


def cell_means(img, x0, y0, w0, h0):
    """The mean of each channel over a cell."""
    sums = [0, 0, 0]
    for y in range(y0, y0 + h0):
        r = row(img, y)[x0 * 3:(x0 + w0) * 3]
        for c in range(3):
            sums[c] += sum(r[c::3])
    n = max(1, w0 * h0)
    return [v / n for v in sums]


def cell_alike(a, b, x0, y0, w0, h0, tol):
    """B's cell at (x0, y0) is A's at the same place or one pixel off, or
    holds the same ink: text drawn half a pixel apart blends into other
    pixel values but keeps each channel's mean over the cell to within a
    quarter of TOL, where a glyph more or less moves it by far more."""
    aw, ah, _ = a
    if all(abs(p - q) <= tol / 4 for p, q in zip(cell_means(a, x0, y0, w0, h0), cell_means(b, x0, y0, w0, h0))):
        return True
    for dy in (0, -1, 1):
        for dx in (0, -1, 1):
            if not (0 <= x0 + dx and x0 + dx + w0 <= aw and 0 <= y0 + dy and y0 + dy + h0 <= ah):
                continue
            if all(within(row(a, y + dy)[(x0 + dx) * 3:(x0 + dx + w0) * 3], row(b, y)[x0 * 3:(x0 + w0) * 3], tol)
                   for y in range(y0, y0 + h0)):
                return True
    return False


def main():
    cmd = sys.argv[1]
    screen = read_rgb(sys.argv[2])
    if cmd == "find":
        tol = int(sys.argv[4]) if len(sys.argv) > 4 else 0
        page = read_rgb(sys.argv[3])
        at = find(screen, page) if tol == 0 else find_near(screen, page, tol)
        if at is None:
            return 1
        print(*at)
        return 0
    if cmd == "row":
        y, x0, x1, colour = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), bytes.fromhex(sys.argv[6])
        tol = int(sys.argv[7]) if len(sys.argv) > 7 else 0
        return 0 if within(row(screen, y)[x0 * 3:x1 * 3], colour * (x1 - x0), tol) else 1
    if cmd == "colour":
        x0, y0, w0, h0 = (int(v) for v in sys.argv[3:7])
        chans = [[], [], []]
        for y in range(y0, y0 + h0):
            line = row(screen, y)
            for x in range(x0, x0 + w0):
                for k in range(3):
                    chans[k].append(line[x * 3 + k])
        if not chans[0]:
            return 1
        print("".join("%02x" % sorted(c)[len(c) // 2] for c in chans))
        return 0
    if cmd == "like":
        page = read_rgb(sys.argv[3])
        x0, y0, tol, share = int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]), float(sys.argv[7])
        slack = int(sys.argv[8]) if len(sys.argv) > 8 else 0
        best = None
        for dy in range(-slack, slack + 1):
            for dx in range(-slack, slack + 1):
                got = laid_difference(screen, page, x0 + dx, y0 + dy, tol)
                if got is not None and (best is None or got[0] < best[0]):
                    best = got + (x0 + dx, y0 + dy)
        if best is None:
            print("outside the screen")
            return 1
        part, mean, bx, by = best
        print("at %d,%d %.4f of the pixels differ, mean %.2f" % (bx, by, part, mean))
        return 0 if part <= share else 1
    if cmd == "nearer":
        a, b = read_rgb(sys.argv[3]), read_rgb(sys.argv[4])
        x0, y0, w0, h0 = (int(v) for v in sys.argv[5:9])
        if a[:2] != screen[:2] or b[:2] != screen[:2]:
            return 2

        def mean_diff(other):
            total = 0
            for y in range(y0, y0 + h0):
                p, q = row(screen, y)[x0 * 3:(x0 + w0) * 3], row(other, y)[x0 * 3:(x0 + w0) * 3]
                total += sum(abs(u - v) for u, v in zip(p, q))
            return total / max(1, w0 * h0 * 3)

        da, db = mean_diff(a), mean_diff(b)
        print("A" if da <= db else "B", "%.1f" % min(da, db))
        return 0
    if cmd == "alike":
        other = read_rgb(sys.argv[3])
        if other[:2] != screen[:2]:
            return 2
        x0, y0, w0, h0 = (int(v) for v in sys.argv[4:8])
        tol = int(sys.argv[8]) if len(sys.argv) > 8 else 0
        return 0 if all(cell_alike(screen, other, cx, cy, min(16, x0 + w0 - cx), min(16, y0 + h0 - cy), tol)
                        for cy in range(y0, y0 + h0, 16) for cx in range(x0, x0 + w0, 16)) else 1
    if cmd in ("diffbox", "same"):
        other = read_rgb(sys.argv[3])
        if other[:2] != screen[:2]:
            return 2
        w, h = screen[0], screen[1]
        if cmd == "diffbox":
            tol = int(sys.argv[4]) if len(sys.argv) > 4 else 0
            x_lo, y_lo, x_hi, y_hi = w, h, -1, -1
            for y in range(h):
                a, b = row(screen, y), row(other, y)
                if a == b:
                    continue
                for x in range(w):
                    if not close(a[x * 3:x * 3 + 3], b[x * 3:x * 3 + 3], tol):
                        x_lo, x_hi = min(x_lo, x), max(x_hi, x)
                        y_lo, y_hi = min(y_lo, y), max(y_hi, y)
            if x_hi < 0:
                return 1
            print(x_lo, y_lo, x_hi - x_lo + 1, y_hi - y_lo + 1)
            return 0
        x0, y0, w0, h0 = (int(v) for v in sys.argv[4:8])
        tol = int(sys.argv[8]) if len(sys.argv) > 8 else 0
        for y in range(y0, y0 + h0):
            a, b = row(screen, y)[x0 * 3:(x0 + w0) * 3], row(other, y)[x0 * 3:(x0 + w0) * 3]
            if a != b and not within(a, b, tol):
                return 1
        return 0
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
