#!/usr/bin/env python3
"""Compares the webgl command's output with a browser's, within a tolerance.

webgl_compare.py pixels OURS.png THEIRS.png
    OURS is the drawing buffer (RGBA, alpha as stored); THEIRS a screenshot
    of the same canvas on a white page. The drawing buffer is composited the
    way a premultiplied-alpha canvas is (colour + (255 - alpha) x white), then
    every channel must be within 2 of the screenshot's.
webgl_compare.py draws OURS.png THEIRS.png
    The same composite for drawn scenes, where two rasterisers may disagree
    on the pixels that primitive edges cut: at most 0.5 % of the pixels may
    differ by more than 3 in a channel, and each of those must lie on an
    edge (a neighbour differs from it by more than EDGE_STEP in our picture).
webgl_compare.py same OURS.png GOLDEN.png
    Exactly the same RGBA bytes.
webgl_compare.py text OURS.txt THEIRS.txt
    The same lines; words that are numbers may differ by at most 3.
"""
import struct
import sys
import zlib

TOLERANCE = 2
DRAW_TOLERANCE = 3
DRAW_SHARE = 0.005
EDGE_STEP = 24


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """RGB or RGBA of 8 bits, or a palette of 1 to 8 bits with its tRNS, not
    interlaced (PNG, ISO/IEC 15948): width, height, RGBA rows."""
    try:
        data = open(path, "rb").read()
    except OSError as e:
        raise SystemExit("%s: cannot read: %s" % (path, e.strerror))
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("%s: not a PNG" % path)
    pos, idat, header, palette, alpha = 8, b"", None, b"", b""
    while pos < len(data):
        n = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            alpha = body
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    width, height, depth, colour, _, _, interlace = header
    indexed = colour == 3 and depth in (1, 2, 4, 8)
    if not (indexed or (depth == 8 and colour in (2, 6))) or interlace:
        raise SystemExit("%s: unsupported PNG form %d/%d/%d" % (path, depth, colour, interlace))
    channels = 1 if indexed else 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = (width * depth + 7) // 8 if indexed else width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            line[i] = (line[i] + (0, left, up, (left + up) // 2, paeth(left, up, corner))[kind]) & 0xFF
        rgba = bytearray()
        for x in range(width):
            if indexed:
                bit = x * depth
                k = (line[bit // 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)
                rgba += palette[3 * k:3 * k + 3] + bytes([alpha[k] if k < len(alpha) else 255])
            else:
                px = line[x * channels:(x + 1) * channels]
                rgba += px if channels == 4 else px + b"\xff"
        rows.append(rgba)
        previous = line
    return width, height, rows


def composite(rows, width, height):
    """Each pixel over white as a premultiplied-alpha canvas shows it."""
    out = []
    for y in range(height):
        line = rows[y]
        out.append([[min(255, c + 255 - line[4 * x + 3]) for c in line[4 * x:4 * x + 3]] for x in range(width)])
    return out


def on_edge(picture, x, y, width, height):
    here = picture[y][x]
    for j in range(max(y - 1, 0), min(y + 2, height)):
        for i in range(max(x - 1, 0), min(x + 2, width)):
            if any(abs(p - q) > EDGE_STEP for p, q in zip(here, picture[j][i])):
                return True
    return False


def compare_pixels(ours_path, theirs_path, drawn=False):
    ow, oh, ours = read_png(ours_path)
    tw, th, theirs = read_png(theirs_path)
    if (ow, oh) != (tw, th):
        return ["size %dx%d, the browser's %dx%d" % (ow, oh, tw, th)]
    mine = composite(ours, ow, oh)
    tolerance = DRAW_TOLERANCE if drawn else TOLERANCE
    faults, edges = [], 0
    for y in range(oh):
        for x in range(ow):
            seen = list(theirs[y][4 * x:4 * x + 3])
            if all(abs(p - q) <= tolerance for p, q in zip(mine[y][x], seen)):
                continue
            if drawn and on_edge(mine, x, y, ow, oh):
                edges += 1
                continue
            faults.append("pixel %d,%d: %s, the browser's %s" % (x, y, mine[y][x], seen))
            if len(faults) >= 5:
                return faults
    if edges > DRAW_SHARE * ow * oh:
        faults.append("%d edge pixels differ, more than %.1f %% of %d" % (edges, 100 * DRAW_SHARE, ow * oh))
    return faults


def compare_same(ours_path, golden_path):
    ow, oh, ours = read_png(ours_path)
    gw, gh, golden = read_png(golden_path)
    if (ow, oh) != (gw, gh):
        return ["size %dx%d, the golden %dx%d" % (ow, oh, gw, gh)]
    for y in range(oh):
        if ours[y] != golden[y]:
            x = next(i // 4 for i in range(len(ours[y])) if ours[y][i] != golden[y][i])
            return ["pixel %d,%d: %s, the golden %s" % (x, y, list(ours[y][4 * x:4 * x + 4]),
                                                       list(golden[y][4 * x:4 * x + 4]))]
    return []


def words_match(a, b):
    if a == b:
        return True
    try:
        return abs(float(a) - float(b)) <= DRAW_TOLERANCE
    except ValueError:
        return False


def compare_text(ours_path, theirs_path):
    ours = open(ours_path, encoding="utf-8").read().splitlines()
    theirs = open(theirs_path, encoding="utf-8").read().splitlines()
    if len(ours) != len(theirs):
        return ["%d lines, the browser's %d" % (len(ours), len(theirs))]
    faults = []
    for mine, seen in zip(ours, theirs):
        a, b = mine.split(), seen.split()
        if len(a) != len(b) or not all(words_match(p, q) for p, q in zip(a, b)):
            faults.append("%r, the browser's %r" % (mine, seen))
    return faults


def main():
    mode, ours, theirs = sys.argv[1:4]
    if mode == "text":
        faults = compare_text(ours, theirs)
    elif mode == "same":
        faults = compare_same(ours, theirs)
    else:
        faults = compare_pixels(ours, theirs, drawn=mode == "draws")
    for f in faults:
        print(f)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
