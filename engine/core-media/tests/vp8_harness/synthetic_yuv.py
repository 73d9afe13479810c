#!/usr/bin/env python3
"""Synthetic I420 source for VP8 encoder sweeps: a panning textured
background, shapes moving in different directions at different speeds
(so macroblocks split their motion), a noisy patch, a brightness ramp and an
optional scene cut."""
import math, random, sys

def texture(w, h, seed):
    rnd = random.Random(seed)
    rows = []
    for y in range(h):
        row = bytearray(w)
        for x in range(w):
            v = 128 + 50 * math.sin(x / 9.0 + seed) + 40 * math.cos(y / 13.0) + 20 * math.sin((x + y) / 5.0)
            v += rnd.randint(-12, 12)
            row[x] = max(0, min(255, int(v)))
        rows.append(bytes(row))
    return rows

def main():
    w, h, n = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    mode = sys.argv[4] if len(sys.argv) > 4 else "mixed"
    seed = int(sys.argv[5]) if len(sys.argv) > 5 else 1
    out = open(sys.argv[6], "wb") if len(sys.argv) > 6 else sys.stdout.buffer
    rnd = random.Random(seed)
    tw, th = w * 3, h * 3
    tex = [texture(tw, th, seed), texture(tw, th, seed + 7)]
    ctex = texture(tw // 2, th // 2, seed + 3)
    speed = {"mixed": (3, 2), "fast": (23, 17), "still": (0, 0), "cut": (4, 1)}.get(mode, (3, 2))
    shapes = [(rnd.randint(0, w), rnd.randint(0, h), rnd.randint(8, 60), rnd.randint(8, 60),
               rnd.randint(-9, 9), rnd.randint(-9, 9), rnd.randint(0, 255)) for _ in range(7)]
    for f in range(n):
        t = tex[1] if (mode == "cut" and (f // 12) % 2) else tex[0]
        ox = (f * speed[0]) % (tw - w)
        oy = (int(h + h * 0.9 * math.sin(f * speed[1] / 20.0))) % (th - h) if speed[1] else 0
        bright = int(20 * math.sin(f / 7.0)) if mode != "still" else 0
        plane = [bytearray(t[oy + y][ox:ox + w]) for y in range(h)]
        if bright:
            tab = bytes(max(0, min(255, i + bright)) for i in range(256))
            plane = [bytearray(r.translate(tab)) for r in plane]
        for (sx, sy, sw, sh, vx, vy, col) in shapes:
            x0 = (sx + vx * f) % (w + sw) - sw
            y0 = (sy + vy * f) % (h + sh) - sh
            for y in range(max(0, y0), min(h, y0 + sh)):
                a, b = max(0, x0), min(w, x0 + sw)
                if a < b:
                    plane[y][a:b] = bytes([(col + (y - y0) * 3) & 255]) * (b - a)
        # noisy patch
        nx, ny = (f * 5) % max(1, w - 40), h // 3
        for y in range(ny, min(h, ny + 32)):
            plane[y][nx:nx + 40] = bytes(rnd.getrandbits(8) for _ in range(min(40, w - nx)))
        for r in plane:
            out.write(r)
        cw, ch = (w + 1) // 2, (h + 1) // 2
        cox, coy = (ox // 2) % (tw // 2 - cw), (oy // 2) % (th // 2 - ch)
        for k in range(2):
            for y in range(ch):
                row = ctex[coy + y][cox:cox + cw]
                if k:
                    row = bytes(255 - v for v in row)
                out.write(row)
    out.flush()

main()
