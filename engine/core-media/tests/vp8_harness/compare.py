#!/usr/bin/env python3
"""Frame-by-frame comparison of the VP8 decoder against libvpx's vpxdec.

Not part of the test suite: it needs vpxenc and vpxdec (Debian's vpx-tools).
header_fuzz.sh beside it goes further than vpxenc's settings by rewriting
frame headers of existing streams.

  compare.py vectors CLI DIR...     compare every .ivf under DIR
  compare.py sweep CLI WORKDIR [N]  encode N streams of a synthetic moving
                                        source with varied vpxenc settings and
                                        compare each

CLI is the path of ombrix-cli. For each stream the script prints "ok" or the
first differing shown frame with its frame type and whether the next coded
frame is a key frame; streams that differ are kept in WORKDIR/diff/. JOBS
(default 2) encodes and compares that many streams at once; a sweep's
settings come from its SEED (default 1), so a run can be repeated.

  compare.py sweep CLI WORKDIR N SEED
"""
import concurrent.futures, hashlib, os, random, shutil, struct, subprocess, sys

HERE = os.path.dirname(os.path.abspath(__file__))


def ivf_frames(path):
    data = open(path, "rb").read()
    hdr = struct.unpack_from("<H", data, 6)[0]
    pos, out = hdr, []
    while pos + 12 <= len(data):
        size = struct.unpack_from("<I", data, pos)[0]
        out.append(data[pos + 12:pos + 12 + size])
        pos += 12 + size
    return out


def frame_info(frames):
    """(coded index, key, shown) of each coded frame."""
    info = []
    for i, f in enumerate(frames):
        if len(f) < 3:
            info.append((i, False, False))
            continue
        tag = f[0] | f[1] << 8 | f[2] << 16
        info.append((i, (tag & 1) == 0, bool(tag >> 4 & 1)))
    return info


def ours(cli, path):
    r = subprocess.run([cli, "vp8", path], capture_output=True, text=True)
    if r.returncode:
        return None, r.stderr.strip()
    return r.stdout.split(), None


def reference(path):
    r = subprocess.run(["vpxdec", "--md5", "--i420", "-o", "frame-%4", path], capture_output=True, text=True)
    if r.returncode:
        return None, r.stderr.strip()
    return [line.split()[0] for line in r.stdout.splitlines() if line.strip()], None


def compare(cli, path):
    got, err = ours(cli, path)
    want, rerr = reference(path)
    if want is None:
        return "skip", "vpxdec failed: " + rerr
    if got is None:
        return "diff", "ours failed: " + err
    info = [x for x in frame_info(ivf_frames(path))]
    shown = [x for x in info if x[2]]
    for k, (a, b) in enumerate(zip(got, want)):
        if a != b:
            idx, key, _ = shown[k] if k < len(shown) else (-1, False, False)
            nxt = info[idx + 1][1] if 0 <= idx < len(info) - 1 else None
            bad = sum(1 for x, y in zip(got, want) if x != y)
            return "diff", "shown frame %d (coded %d, %s, next coded is %s) differs; %d of %d frames differ" % (
                k + 1, idx, "key" if key else "inter", "key" if nxt else "inter" if nxt is not None else "none",
                bad, len(want))
    if len(got) != len(want):
        return "diff", "frame count %d, reference %d" % (len(got), len(want))
    return "ok", "%d frames" % len(want)


def run_vectors(cli, dirs):
    paths = sorted(os.path.join(d, f) for d in dirs for f in os.listdir(d) if f.endswith(".ivf"))
    bad = 0
    for p in paths:
        status, text = compare(cli, p)
        bad += status != "ok"
        print("%-40s %s %s" % (os.path.basename(p), status, text), flush=True)
    return bad


SOURCES = [("mixed", 1), ("fast", 2), ("still", 3), ("cut", 4), ("mixed", 5)]


def make_sources(work, w, h, n):
    out = {}
    for mode, seed in SOURCES:
        path = os.path.join(work, "src_%s_%d_%dx%d_%d.yuv" % (mode, seed, w, h, n))
        if not os.path.exists(path):
            subprocess.run([sys.executable, os.path.join(HERE, "synthetic_yuv.py"), str(w), str(h), str(n), mode,
                            str(seed), path], check=True)
        out[(mode, seed)] = path
    return out


def random_settings(rnd):
    """One vpxenc setting, each option drawn independently."""
    a = []
    a += [rnd.choice(["--good", "--rt", "--best"])]
    a += ["--cpu-used=%d" % rnd.choice([-16, -8, -4, -1, 0, 1, 2, 3, 4, 5, 8, 12, 16])]
    a += ["--sharpness=%d" % rnd.randint(0, 7)]
    if rnd.random() < 0.6:
        a += ["--static-thresh=%d" % rnd.choice([0, 1, 50, 200, 800, 2000, 10000])]
    if rnd.random() < 0.5:
        a += ["--noise-sensitivity=%d" % rnd.randint(0, 6)]
    a += ["--token-parts=%d" % rnd.randint(0, 3)]
    if rnd.random() < 0.3:
        a += ["--screen-content-mode=%d" % rnd.randint(0, 2)]
    if rnd.random() < 0.3:
        a += ["--error-resilient=1"]
    lag = rnd.choice([0, 0, 5, 16, 25])
    if lag:
        a += ["--lag-in-frames=%d" % lag, "--auto-alt-ref=%d" % rnd.randint(0, 1)]
        if rnd.random() < 0.5:
            a += ["--arnr-maxframes=%d" % rnd.randint(0, 15), "--arnr-strength=%d" % rnd.randint(0, 6)]
    else:
        a += ["--lag-in-frames=0"]
    kmax = rnd.choice([1, 2, 3, 5, 7, 10, 23, 30, 999])
    a += ["--kf-max-dist=%d" % kmax]
    if rnd.random() < 0.5:
        a += ["--kf-min-dist=%d" % rnd.choice([0, kmax])]
    if rnd.random() < 0.2:
        a += ["--disable-kf"]
    if rnd.random() < 0.3:
        a += ["--drop-frame=%d" % rnd.choice([10, 30, 60, 90])]
    if rnd.random() < 0.25:
        a += ["--resize-allowed=1", "--resize-up=%d" % rnd.choice([30, 60]), "--resize-down=%d" % rnd.choice([10, 30])]
    usage = rnd.choice(["vbr", "cbr", "cq", "q"])
    a += ["--end-usage=" + usage]
    a += ["--target-bitrate=%d" % rnd.choice([8, 20, 50, 120, 400, 1500, 5000])]
    lo = rnd.choice([0, 0, 4, 10, 30, 50])
    hi = rnd.choice([hi for hi in [20, 40, 56, 63] if hi >= lo])
    a += ["--min-q=%d" % lo, "--max-q=%d" % hi]
    if usage in ("cq", "q"):
        a += ["--cq-level=%d" % rnd.randint(lo, hi)]
    if rnd.random() < 0.3:
        a += ["--undershoot-pct=%d" % rnd.choice([0, 50, 100]), "--overshoot-pct=%d" % rnd.choice([0, 50, 100])]
    if rnd.random() < 0.3:
        a += ["--buf-sz=%d" % rnd.choice([100, 500, 6000]), "--buf-initial-sz=%d" % rnd.choice([50, 400]),
              "--buf-optimal-sz=%d" % rnd.choice([80, 500])]
    if rnd.random() < 0.2:
        a += ["--max-intra-rate=%d" % rnd.choice([0, 50, 300])]
    if rnd.random() < 0.2:
        a += ["--gf-cbr-boost=%d" % rnd.choice([0, 100, 500])]
    if rnd.random() < 0.2:
        a += ["--tune=ssim"]
    a += ["--passes=%d" % rnd.choice([1, 2])]
    a += ["--profile=%d" % rnd.choice([0, 0, 1, 2, 3])]
    return a


def encode_and_compare(cli, work, src, w, h, n, settings, name):
    out = os.path.join(work, name + ".ivf")
    fpf = os.path.join(work, name + ".fpf")
    cmd = ["vpxenc", "--codec=vp8", "--ivf", "-q", "--disable-warnings", "-y", "--threads=1",
           "--width=%d" % w, "--height=%d" % h, "--fps=30/1", "--limit=%d" % n, "--fpf=" + fpf, "-o", out] + settings + [src]
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode:
        return name, "skip", "vpxenc failed: " + r.stderr.strip()[-200:], cmd
    status, text = compare(cli, out)
    if status == "diff":
        os.makedirs(os.path.join(work, "diff"), exist_ok=True)
        shutil.copy(out, os.path.join(work, "diff", name + ".ivf"))
    os.remove(out)
    if os.path.exists(fpf):
        os.remove(fpf)
    return name, status, text, cmd


def run_sweep(cli, work, count, seed, jobs):
    os.makedirs(work, exist_ok=True)
    w, h, n = 320, 240, 60
    sources = make_sources(work, w, h, n)
    rnd = random.Random(seed)
    tasks = []
    for i in range(count):
        src_key = SOURCES[i % len(SOURCES)]
        tasks.append((sources[src_key], rnd.choice([n, n, 30, 45]), random_settings(rnd),
                      "s%d_%05d_%s%d" % (seed, i, *src_key)))
    counts = {"ok": 0, "diff": 0, "skip": 0}
    frames = 0
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        futs = [pool.submit(encode_and_compare, cli, work, src, w, h, nf, s, name) for src, nf, s, name in tasks]
        for f in concurrent.futures.as_completed(futs):
            name, status, text, cmd = f.result()
            counts[status] += 1
            if status == "ok":
                frames += int(text.split()[0])
            print("%s %s %s :: %s" % (name, status, text, " ".join(cmd[14:-1]) if status != "ok" else ""), flush=True)
    print("streams %d, ok %d, diff %d, skipped %d, frames compared in ok streams %d" % (
        count, counts["ok"], counts["diff"], counts["skip"], frames))
    return counts["diff"]


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    cli = os.path.abspath(sys.argv[2])
    if sys.argv[1] == "vectors":
        return 1 if run_vectors(cli, sys.argv[3:]) else 0
    if sys.argv[1] == "sweep":
        count = int(sys.argv[4]) if len(sys.argv) > 4 else 100
        seed = int(sys.argv[5]) if len(sys.argv) > 5 else 1
        return 1 if run_sweep(cli, sys.argv[3], count, seed, int(os.environ.get("JOBS", "2"))) else 0
    print(__doc__)
    return 2


sys.exit(main())
