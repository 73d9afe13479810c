"""Decodes a PNG (8-bit RGBA or RGB, not interlaced) to its size and RGBA
bytes with the standard library only: zlib for the data, the five filters
of ISO/IEC 15948 undone row by row. Prints WIDTHxHEIGHT and the SHA-256 of
the pixels, for `python3 png_rgba.py FILE|-` (with --base64: the input is
the PNG in base64)."""
import base64
import hashlib
import struct
import sys
import zlib


def rgba(png):
    assert png[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width, height, ctype = 8, b"", 0, 0, 0
    while pos < len(png):
        (length,) = struct.unpack(">I", png[pos:pos + 4])
        kind, data = png[pos + 4:pos + 8], png[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", data)
            assert depth == 8 and ctype in (2, 6) and interlace == 0, "unsupported PNG"
        elif kind == b"IDAT":
            idat += data
    raw = zlib.decompress(idat)
    bpp = 4 if ctype == 6 else 3
    stride = width * bpp
    out, prev, at = bytearray(), bytearray(stride), 0
    for _ in range(height):
        f, row = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                row[i] = (row[i] + a) & 255
            elif f == 2:
                row[i] = (row[i] + b) & 255
            elif f == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        if bpp == 3:
            for i in range(width):
                out += row[i * 3:i * 3 + 3] + b"\xff"
        else:
            out += row
        prev = row
    return width, height, bytes(out)


def main():
    args = [a for a in sys.argv[1:] if a != "--base64"]
    data = sys.stdin.buffer.read() if not args or args[0] == "-" else open(args[0], "rb").read()
    if "--base64" in sys.argv:
        data = base64.b64decode(data, validate=True)
    w, h, pixels = rgba(data)
    print("%dx%d %s" % (w, h, hashlib.sha256(pixels).hexdigest()))


main()
