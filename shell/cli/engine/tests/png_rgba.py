"""Decodes a PNG (any colour type, not interlaced) to its size and RGBA
bytes with the standard library only: zlib for the data, the five filters
of ISO/IEC 15948 undone row by row. Prints WIDTHxHEIGHT and the SHA-256 of
the pixels, for `python3 png_rgba.py FILE|-` (with --base64: the input is
the PNG in base64)."""
import base64
import hashlib
import struct
import sys
import zlib


CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def samples(row, width, channels, depth):
    """The row's samples, unpacked from `depth`-bit fields."""
    if depth == 8:
        return row[:width * channels]
    per_byte, mask, out = 8 // depth, (1 << depth) - 1, []
    for i in range(width * channels):
        out.append((row[i // per_byte] >> (8 - depth * (i % per_byte + 1))) & mask)
    return out


def rgba(png):
    assert png[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width, height, ctype, depth, palette, trns = 8, b"", 0, 0, 0, 8, b"", b""
    while pos < len(png):
        (length,) = struct.unpack(">I", png[pos:pos + 4])
        kind, data = png[pos + 4:pos + 8], png[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", data)
            assert ctype in CHANNELS and interlace == 0, "unsupported PNG"
            assert depth == 8 or (ctype in (0, 3) and depth in (1, 2, 4)), "unsupported PNG"
        elif kind == b"PLTE":
            palette = data
        elif kind == b"tRNS":
            trns = data
        elif kind == b"IDAT":
            idat += data
    raw = zlib.decompress(idat)
    channels = CHANNELS[ctype]
    bpp = max(1, channels * depth // 8)
    stride = (width * channels * depth + 7) // 8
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
        s = samples(row, width, channels, depth)
        if ctype == 6:
            out += bytes(s)
        elif ctype == 2:
            for i in range(width):
                out += bytes(s[i * 3:i * 3 + 3]) + b"\xff"
        elif ctype == 3:
            for i in range(width):
                k = s[i]
                out += palette[k * 3:k * 3 + 3] + bytes([trns[k] if k < len(trns) else 255])
        elif ctype == 4:
            for i in range(width):
                out += bytes([s[i * 2]] * 3 + [s[i * 2 + 1]])
        else:
            scale = 255 // ((1 << depth) - 1)
            for i in range(width):
                out += bytes([s[i] * scale] * 3) + b"\xff"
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
