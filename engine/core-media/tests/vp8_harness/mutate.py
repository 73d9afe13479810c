#!/usr/bin/env python3
"""Rewrites the frame headers of a VP8 IVF stream with random per-frame
settings that leave the macroblock data's parsing unchanged (loop-filter type,
level, sharpness and deltas, quantiser indices, segment records, reference
updates, clamping type, version), re-encoding the first partition from the
(probability, bit) log of every boolean the decoder read there.

  mutate.py IN.ivf LOG OUT.ivf SEED [RATE [VRATE]]

LOG comes from boollog (see header_fuzz.sh). RATE is the chance of each
field changing in a frame, VRATE that of the version number. SHOW=1 prints
each frame's changes; SET="FRAME:field=value,...;..." forces fields of coded
frame FRAME (segdata=1 sends fixed segment records).
"""
import copy, os, random, struct, sys


class Enc:
    def __init__(s):
        s.range, s.bottom, s.bit_count, s.out = 255, 0, 24, bytearray()

    def put(s, bit, prob):
        split = 1 + (((s.range - 1) * prob) >> 8)
        if bit:
            s.bottom += split
            s.range -= split
        else:
            s.range = split
        while s.range < 128:
            s.range <<= 1
            if s.bottom & (1 << 31):
                i = len(s.out) - 1
                while i >= 0 and s.out[i] == 255:
                    s.out[i] = 0
                    i -= 1
                s.out[i] += 1
            s.bottom = (s.bottom << 1) & 0xffffffff
            s.bit_count -= 1
            if not s.bit_count:
                s.out.append(s.bottom >> 24)
                s.bottom &= (1 << 24) - 1
                s.bit_count = 8

    def finish(s):
        for _ in range(32):
            s.put(0, 128)
        return bytes(s.out)


class Reader:
    def __init__(s, log):
        s.log, s.i = log, 0

    def b(s, prob=128):
        p, bit = s.log[s.i]
        assert p == prob, (s.i, p, prob)
        s.i += 1
        return bit

    def raw(s):
        e = s.log[s.i]
        s.i += 1
        return e

    def lit(s, n):
        v = 0
        for _ in range(n):
            v = v << 1 | s.b()
        return v

    def opt(s, n):  # (flag, magnitude, sign)
        if not s.b():
            return (0, 0, 0)
        m = s.lit(n)
        return (1, m, s.b())


def parse(log, key):
    r, h = Reader(log), {}
    if key:
        h["color"], h["clamp"] = r.b(), r.b()
    h["seg"] = r.b()
    if h["seg"]:
        h["upd_map"], h["upd_data"] = r.b(), r.b()
        if h["upd_data"]:
            h["abs"] = r.b()
            h["segq"] = [r.opt(7) for _ in range(4)]
            h["seglf"] = [r.opt(6) for _ in range(4)]
        if h["upd_map"]:
            h["treep"] = [((1, r.lit(8)) if r.b() else (0, 0)) for _ in range(3)]
    h["ftype"], h["level"], h["sharp"] = r.b(), r.lit(6), r.lit(3)
    h["lfadj"] = r.b()
    if h["lfadj"]:
        h["lfupd"] = r.b()
        if h["lfupd"]:
            h["deltas"] = [r.opt(6) for _ in range(8)]
    h["parts"] = r.lit(2)
    h["q"] = r.lit(7)
    h["qd"] = [r.opt(4) for _ in range(5)]
    if not key:
        h["rg"], h["ra"] = r.b(), r.b()
        h["cg"] = 0 if h["rg"] else r.lit(2)
        h["ca"] = 0 if h["ra"] else r.lit(2)
        h["sg"], h["sa"] = r.b(), r.b()
    h["rent"] = r.b()
    if not key:
        h["rlast"] = r.b()
    start = r.i
    for _ in range(4 * 8 * 3 * 11):
        if r.raw()[1]:
            r.lit(8)
    h["skip"] = r.b()
    if h["skip"]:
        h["pskip"] = r.lit(8)
    if not key:
        h["pi"], h["pl"], h["pg"] = r.lit(8), r.lit(8), r.lit(8)
        for n in (4, 3):
            if r.b():
                r.lit(8 * n)
        for _ in range(38):
            if r.raw()[1]:
                r.lit(7)
    h["probs_raw"] = log[start:r.i]
    # the skip fields sit inside probs_raw; they are copied as they were
    return h, r.i


def write(h, key):
    out = []
    b = lambda bit, p=128: out.append((p, bit))
    def lit(v, n):
        for k in range(n - 1, -1, -1):
            b(v >> k & 1)
    def opt(t, n):
        b(t[0])
        if t[0]:
            lit(t[1], n)
            b(t[2])
    if key:
        b(h["color"]); b(h["clamp"])
    b(h["seg"])
    if h["seg"]:
        b(h["upd_map"]); b(h["upd_data"])
        if h["upd_data"]:
            b(h["abs"])
            for t in h["segq"]: opt(t, 7)
            for t in h["seglf"]: opt(t, 6)
        if h["upd_map"]:
            for f, p in h["treep"]:
                b(f)
                if f: lit(p, 8)
    b(h["ftype"]); lit(h["level"], 6); lit(h["sharp"], 3)
    b(h["lfadj"])
    if h["lfadj"]:
        b(h["lfupd"])
        if h["lfupd"]:
            for t in h["deltas"]: opt(t, 6)
    lit(h["parts"], 2)
    lit(h["q"], 7)
    for t in h["qd"]: opt(t, 4)
    if not key:
        b(h["rg"]); b(h["ra"])
        if not h["rg"]: lit(h["cg"], 2)
        if not h["ra"]: lit(h["ca"], 2)
        b(h["sg"]); b(h["sa"])
    b(h["rent"])
    if not key:
        b(h["rlast"])
    out += h["probs_raw"]
    return out


def rand_opt(rnd, n, p=0.6):
    if rnd.random() > p:
        return (0, 0, 0)
    return (1, rnd.randint(0, (1 << n) - 1) if rnd.random() < 0.3 else rnd.randint(0, min(15, (1 << n) - 1)),
            rnd.randint(0, 1))


def mutate(h, key, rnd, rate):
    m = lambda: rnd.random() < rate
    if key and m():
        h["clamp"] ^= 1
    if m():
        h["ftype"] ^= 1
    if m():
        h["level"] = rnd.choice([0, 1, 5, 14, 15, 16, 19, 20, 21, 30, 39, 40, 41, 50, 63, rnd.randint(0, 63)])
    if m():
        h["sharp"] = rnd.randint(0, 7)
    if m():
        h["lfadj"] = rnd.randint(0, 1)
        if h["lfadj"]:
            h["lfupd"] = rnd.randint(0, 1)
            if h["lfupd"]:
                h["deltas"] = [rand_opt(rnd, 6) for _ in range(8)]
    # Quantisers only go down: coefficients coded for a coarser step could
    # overflow 16 bits, where decoders may differ without either being wrong.
    if m():
        h["q"] = rnd.randint(0, h["q"])
    if m():
        h["qd"] = [(t[0], t[1], 1) for t in (rand_opt(rnd, 4, 0.4) for _ in range(5))]
    if m():
        if not h["seg"]:
            h["seg"], h["upd_map"] = 1, 0
            h["upd_data"] = 0
        if rnd.random() < 0.8:
            h["upd_data"] = 1
            h["abs"] = rnd.randint(0, 1)
            h["segq"] = [(1, rnd.randint(0, h["q"]), 0) if h["abs"] else (t[0], t[1], 1)
                         for t in (rand_opt(rnd, 7) for _ in range(4))]
            h["seglf"] = [rand_opt(rnd, 6) for _ in range(4)]
        else:
            h["upd_data"] = 0
    if not key and m():
        h["rg"], h["ra"] = rnd.randint(0, 1), rnd.randint(0, 1)
        h["cg"], h["ca"] = rnd.randint(0, 2), rnd.randint(0, 2)
    if not key and m():
        h["rlast"] = rnd.randint(0, 1)
    return h


def main():
    src, logp, dst, seed = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    rate = float(sys.argv[5]) if len(sys.argv) > 5 else 0.3
    vrate = float(sys.argv[6]) if len(sys.argv) > 6 else 0.0
    rnd = random.Random(seed)
    data = open(src, "rb").read()
    logs = open(logp, "rb").read()
    lp = 0
    hdr_len = struct.unpack_from("<H", data, 6)[0]
    out = bytearray(data[:hdr_len])
    pos = hdr_len
    frame_no = -1
    while pos + 12 <= len(data):
        frame_no += 1
        size = struct.unpack_from("<I", data, pos)[0]
        fhdr = data[pos + 4:pos + 12]
        f = data[pos + 12:pos + 12 + size]
        pos += 12 + size
        n = struct.unpack_from("<I", logs, lp)[0]
        log = [(v >> 1, v & 1) for v in struct.unpack_from("<%dH" % n, logs, lp + 4)]
        lp += 4 + 2 * n
        tag = f[0] | f[1] << 8 | f[2] << 16
        key = (tag & 1) == 0
        version, show, first = tag >> 1 & 7, tag >> 4 & 1, tag >> 5
        head = 10 if key else 3
        h, end = parse(log, key)
        old = copy.deepcopy(h)
        h = mutate(h, key, rnd, rate)
        # SET="frame:field=value,field=value;frame:..." forces header fields
        for item in os.environ.get("SET", "").split(";"):
            if item and int(item.split(":")[0]) == frame_no:
                for kv in item.split(":")[1].split(","):
                    k, v = kv.split("=")
                    h[k] = int(v)
                    if k == "segdata":
                        h["upd_data"], h["abs"] = 1, 0
                        h["segq"] = [(0, 0, 0), (1, 10, 1), (1, 20, 1), (1, 30, 1)]
                        h["seglf"] = [(0, 0, 0), (1, 10, 1), (1, 20, 0), (1, 5, 1)]
        if os.environ.get("SHOW"):
            ch = {k: (old.get(k), h[k]) for k in h if k != "probs_raw" and old.get(k) != h[k]}
            print("frame", len(out), "key" if key else "inter", "seg=%s lfadj=%s" % (h["seg"], h["lfadj"]), ch)
        if rnd.random() < vrate:
            version = rnd.randint(0, 3)
        bits = write(h, key) + log[end:]
        e = Enc()
        for p, bit in bits:
            e.put(bit, p)
        part = e.finish()
        ntag = (0 if key else 1) | version << 1 | show << 4 | len(part) << 5
        nf = bytes([ntag & 255, ntag >> 8 & 255, ntag >> 16]) + f[3:head] + part + f[head + first:]
        out += struct.pack("<I", len(nf)) + fhdr + nf
    open(dst, "wb").write(out)


main()
