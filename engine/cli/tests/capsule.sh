# capture, replay, receipt and capsule-dump against a loopback python3 peer;
# a python3 reader recomputes the input and identifier digests with hashlib
# from the capsule's own bytes.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$tmp"' EXIT
PY=/usr/bin/python3
start_loader_peer
peer=${pids[-1]}
cat > "$tmp/www/page.html" <<'H'
<style>body{margin:0}</style><link rel=stylesheet href=s.css><p>captured page</p>
H
printf 'p{color:#036;font-size:24px}' > "$tmp/www/s.css"

# The capture line, with the figures the capsule file agrees with.
"$CLI" capture "$base/page.html" --width 320 -o "$tmp/c1.bin" > "$tmp/c1.json" || echo "FAIL capture"
expect_out "capture line" "ok" "$PY" - "$tmp/c1.json" "$tmp/c1.bin" <<'PY'
import json, os, re, sys
line = open(sys.argv[1]).read()
got = json.loads(line)
assert list(got) == ["fingerprint", "receipt", "resources", "bytes"], line
assert re.fullmatch(r"[0-9a-f]{16}", got["fingerprint"]) and re.fullmatch(r"[0-9a-f]{64}", got["receipt"]), line
assert got["resources"] == 2 and got["bytes"] == os.path.getsize(sys.argv[2]), line
print("ok")
PY
"$CLI" capture "$base/page.html" --width 320 --chain "$tmp/c1.bin" -o "$tmp/c2.bin" >/dev/null || echo "FAIL chained capture"

# The receipts' fields and digests, read from the capsule bytes with hashlib.
check_receipt() {
  "$PY" - "$@" <<'PY'
import hashlib, struct, sys
def u32(b, at): return struct.unpack_from("<I", b, at)[0]
def parse(path):
    b = open(path, "rb").read()
    assert b[:9] == b"OMBRIXCAP" and b[9] == 2
    width, = struct.unpack_from("<I", b, 10)
    at = 22
    def blob():
        nonlocal at
        n = u32(b, at); at += 4
        out = b[at:at + n]; at += n
        return out
    url = blob()
    res = {}
    count = u32(b, at); at += 4
    for _ in range(count):
        key = blob()
        status, nh = struct.unpack_from("<HH", b, at); at += 4
        headers = [(blob(), blob()) for _ in range(nh)]
        res[key] = (status, headers, blob())
    assert b[at] == 1
    return url, width, res, b[at + 1:at + 157]
def tag(t): return t.encode() + b"\0"
def s(x): return struct.pack("<I", len(x)) + x
url, width, res, sealed = parse(sys.argv[1])
content = tag("ombrix-receipt/content/1") + struct.pack("<I", len(res))
for k in sorted(res):
    st, hs, body = res[k]
    content += s(k) + struct.pack("<II", st, len(hs)) + b"".join(s(n) + s(v) for n, v in hs) + s(body)
inp = hashlib.sha256(tag("ombrix-receipt/input/1") + s(url) + struct.pack("<I", width) +
                     hashlib.sha256(content).digest()).digest()
version, rw, rh, sealed_at, seq = struct.unpack_from("<IIIQQ", sealed, 0)
assert sealed[60:92] == inp, "input digest"
assert hashlib.sha256(tag("ombrix-receipt/id/1") + sealed[:124]).digest() == sealed[124:], "identifier"
assert version == 2 and rw == width == 320
if len(sys.argv) > 2:
    prev = parse(sys.argv[2])[3]
    first_seq = struct.unpack_from("<Q", prev, 20)[0]
    assert seq == first_seq + 1 and sealed[28:60] == prev[124:], "chain"
else:
    assert seq == 0 and sealed[28:60] == bytes(32)
print("ok")
PY
}
expect_out "first receipt" "ok" check_receipt "$tmp/c1.bin"
expect_out "chained receipt" "ok" check_receipt "$tmp/c2.bin" "$tmp/c1.bin"
expect_out "receipt text" "ok" sh -c "\"$CLI\" receipt \"$tmp/c2.bin\" | \"$PY\" -c '
import re, sys
t = sys.stdin.read()
pattern = r\"ombrix-receipt/2\nsize 320x\d+\nsealed \d+\nseq 1\nprev [0-9a-f]{64}\ninput [0-9a-f]{64}\nraster [0-9a-f]{64}\nid [0-9a-f]{64}\n\"
print(\"ok\" if re.fullmatch(pattern, t) else repr(t))'"

# `render` at the same width gives the sealed pixels: the fingerprint (FNV-1a
# 64) and the raster digest of its PNG's RGBA bytes are the capsule's.
"$CLI" render "$base/page.html" --width 320 -o "$tmp/page.png" >/dev/null || echo "FAIL render"
expect_out "render's pixels are the sealed ones" "ok" "$PY" - "$tmp/c1.bin" "$tmp/page.png" <<'PY'
import hashlib, struct, sys, zlib
def png_rgba(path):
    # Colour types 2 (RGB), 3 (palette of 1-8 bits, with tRNS) and 6 (RGBA), as the writer picks them.
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, palette, alpha = 8, b"", b"", b""
    while at < len(data):
        n, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack_from(">IIBB", body)
            assert (colour, depth) in ((2, 8), (6, 8)) or (colour == 3 and depth in (1, 2, 4, 8)), (colour, depth)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            alpha = body
        elif kind == b"IDAT":
            idat += body
        at += 12 + n
    bpp = {2: 3, 3: 1, 6: 4}[colour]
    stride = (w * depth + 7) // 8 if colour == 3 else w * bpp
    raw, rows, prev = zlib.decompress(idat), [], bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if colour == 6:
            rows.append(bytes(line))
        elif colour == 2:
            rows.append(b"".join(bytes(line[3 * x:3 * x + 3]) + b"\xff" for x in range(w)))
        else:
            out = bytearray()
            for x in range(w):
                bit = x * depth
                k = (line[bit // 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)
                out += palette[3 * k:3 * k + 3] + bytes([alpha[k] if k < len(alpha) else 255])
            rows.append(bytes(out))
    return w, h, b"".join(rows)
w, h, pixels = png_rgba(sys.argv[2])
capsule = open(sys.argv[1], "rb").read()
fnv = 0xcbf29ce484222325
for byte in pixels:
    fnv = ((fnv ^ byte) * 0x100000001b3) & 0xffffffffffffffff
assert struct.unpack_from("<Q", capsule, 14)[0] == fnv, "fingerprint"
sealed = capsule[-156:]
assert struct.unpack_from("<II", sealed, 4) == (w, h), "size"
raster = hashlib.sha256(b"ombrix-receipt/raster/1\0" + struct.pack("<II", w, h) + pixels).digest()
assert sealed[92:124] == raster, "raster digest"
print("ok")
PY

# capsule-dump: the decoded fields, bodies as length and SHA-256.
expect_out "capsule-dump" "ok" sh -c "\"$CLI\" capsule-dump \"$tmp/c1.bin\" | \"$PY\" -c '
import hashlib, json, sys
d = json.load(sys.stdin)
css = open(sys.argv[1], \"rb\").read()
keys = [r[\"key\"] for r in d[\"resources\"]]
assert d[\"entry_url\"] == sys.argv[2] + \"/page.html\" and d[\"width\"] == 320, d
assert keys == sorted(keys) and d[\"receipt\"][\"seq\"] == 0, d
sheet = [r for r in d[\"resources\"] if r[\"key\"] == \"GET \" + sys.argv[2] + \"/s.css\"][0]
assert sheet[\"body_bytes\"] == len(css) and sheet[\"body_sha256\"] == hashlib.sha256(css).hexdigest(), sheet
print(\"ok\")' \"$tmp/www/s.css\" \"$base\""

# Replay answers from the capsule alone: the peer is gone.
kill "$peer" 2>/dev/null; wait "$peer" 2>/dev/null
expect_out "replay" '{"fingerprint_ok":true,"receipt_ok":true,"misses":[]}' "$CLI" replay "$tmp/c1.bin"
"$PY" - "$tmp/c1.bin" "$tmp/wide.bin" "$tmp/v1.bin" "$tmp/nosheet.bin" <<'PY'
import struct, sys
b = bytearray(open(sys.argv[1], "rb").read())
wide = bytearray(b); struct.pack_into("<I", wide, 10, 240)
open(sys.argv[2], "wb").write(wide)
v1 = bytearray(b[:-157]); v1[9] = 1
open(sys.argv[3], "wb").write(v1)
# The sheet's entry left out: the entry count drops and its bytes go.
at = 22 + 4 + struct.unpack_from("<I", b, 22)[0]
count = struct.unpack_from("<I", b, at)[0]
pos, entries = at + 4, []
def blob(p): return p + 4 + struct.unpack_from("<I", b, p)[0]
for _ in range(count):
    start, p = pos, blob(pos)
    key = bytes(b[start + 4:p])
    nh = struct.unpack_from("<H", b, p + 2)[0]; p += 4
    for _ in range(2 * nh): p = blob(p)
    pos = blob(p)
    entries.append((key, bytes(b[start:pos])))
kept = [e for k, e in entries if not k.endswith(b"/s.css")]
out = b[:at] + struct.pack("<I", len(kept)) + b"".join(kept) + b"\0"
open(sys.argv[4], "wb").write(out)
PY
expect_out "replay at another width" '{"fingerprint_ok":false,"receipt_ok":false,"misses":[]}' "$CLI" replay "$tmp/wide.bin"
expect_out "replay of a version-1 capsule" '{"fingerprint_ok":true,"receipt_ok":null,"misses":[]}' \
  "$CLI" replay "$tmp/v1.bin"
expect_out "replay without the sheet" "{\"fingerprint_ok\":false,\"receipt_ok\":null,\"misses\":[\"GET $base/s.css\"]}" \
  "$CLI" replay "$tmp/nosheet.bin"
expect_fail "receipt of a capsule without one" "$CLI" receipt "$tmp/v1.bin"
printf 'OMBRIXCAP\002' > "$tmp/short.bin"
expect_out "truncated capsule" "capsule truncated" sh -c "\"$CLI\" replay \"$tmp/short.bin\" 2>&1; true"
printf 'NOTACAPSULE' > "$tmp/other.bin"
expect_out "not a capsule" "not a Ombrix capsule" sh -c "\"$CLI\" capsule-dump \"$tmp/other.bin\" 2>&1; true"
expect_fail "missing capsule file" "$CLI" replay "$tmp/none.bin"
expect_fail "capture of a closed port" "$CLI" capture "http://127.0.0.1:$(free_port)/" --width 100 -o "$tmp/x.bin"
expect_out "no capsule written" "absent" sh -c "[ -e \"$tmp/x.bin\" ] || echo absent"
expect_fail "capture without a width" "$CLI" capture "$base/page.html" -o "$tmp/x.bin"
finish
