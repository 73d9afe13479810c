# dl2png --gpu: the GPU raster driver against the CPU rasteriser on the same lists.
. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# within_tolerance A.png B.png: "ok" when no channel of the two PNGs differs by more
# than 2 and the mean difference is at most 0.05, else the two figures
within_tolerance() {
  python3 - "$1" "$2" <<'PY'
import struct, sys, zlib
def pixels(path):
    data = open(path, 'rb').read(); at = 8; idat = b''
    while at < len(data):
        n = struct.unpack('>I', data[at:at + 4])[0]; kind = data[at + 4:at + 8]; body = data[at + 8:at + 8 + n]
        at += 12 + n
        if kind == b'IHDR': w, h = struct.unpack('>II', body[:8]); bpp = 4 if body[9] == 6 else 3
        elif kind == b'IDAT': idat += body
    raw = zlib.decompress(idat); stride = w * bpp; prev = bytearray(stride); out = bytearray(); pos = 0
    for _ in range(h):
        f = raw[pos]; line = bytearray(raw[pos + 1:pos + 1 + stride]); pos += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0; b = prev[x]; c = prev[x - bpp] if x >= bpp else 0
            if f == 1: line[x] = (line[x] + a) & 255
            elif f == 2: line[x] = (line[x] + b) & 255
            elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += line; prev = line
    return bytes(out)
a, b = pixels(sys.argv[1]), pixels(sys.argv[2])
d = [abs(x - y) for x, y in zip(a, b)] if len(a) == len(b) else [255]
worst, mean = max(d), sum(d) / len(d)
print('ok' if worst <= 2 and mean <= 0.05 else 'max %d mean %.4f' % (worst, mean))
PY
}
rect() { printf 'Rect { x: %s, y: %s, width: %s, height: %s }' "$@"; }
color() { printf 'Color { r: %s, g: %s, b: %s, a: %s }' "$@"; }
radii() { printf 'Radii { c: [(%s, %s), (%s, %s), (%s, %s), (%s, %s)] }' "$1" "$1" "$1" "$1" "$1" "$1" "$1" "$1"; }
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
{
  echo "SolidRect { rect: $(rect 0 0 40 30), color: $(color 200 30 60 255) }"
  echo "RoundRect { rect: $(rect 45.5 3.25 50 40), color: $(color 10 90 200 255), radius: $(radii 12) }"
  echo "BoxShadow { rect: $(rect 110 10 40 30), color: $(color 0 0 0 160), radius: $(radii 6), blur: 8.0, inset: false, knockout: None }"
  echo "LinearGradient { rect: $(rect 10 60 120 40), angle: 90.0, stops: [(0.0, $(color 255 0 0 255)), (1.0, $(color 0 0 255 255))], radius: $(radii 0) }"
  echo "RoundRing { rect: $(rect 140 60 50 40), radius: $(radii 10), inset: 4.0, color: $(color 0 120 0 255) }"
  echo "Border { rect: $(rect 5 110 80 30), color: $(color 60 60 60 255), width: 3.0 }"
  echo "Text { rect: $(rect 10 112 60 16), text: \"Hi there\", color: $(color 0 0 0 255), size: 14.0, underline: true, family: Sans, letter_spacing: 0.0, strike: false, bold: false, italic: false, deco_color: None, fill: None, overline: false, deco_thickness: None, deco_offset: 0.0, deco_style: 0 }"
  echo "Polygon { points: [(100.0, 110.0), (190.0, 120.0), (140.0, 148.0)], color: $(color 200 0 200 180) }"
} > "$dir/mixed.dl"
printf 'SolidRect { rect: %s, color: %s }\n' "$(rect 2 3 20 10)" "$(color 0 128 255 255)" > "$dir/solid.dl"

if "$CLI" gpu-info > /dev/null 2>&1; then
  # Whole-pixel opaque boxes: the same bytes.
  cpu=$("$CLI" dl2png "$dir/solid.dl" --width 32 --height 24 -o "$dir/solid-cpu.png")
  expect_out "opaque boxes are exact" "$cpu" "$CLI" dl2png "$dir/solid.dl" --width 32 --height 24 -o "$dir/solid-gpu.png" --gpu
  # Every kind at once, under the validation layer (which would print its findings).
  "$CLI" dl2png "$dir/mixed.dl" --width 200 --height 150 -o "$dir/cpu.png" --font "$font" > /dev/null
  out=$(VK_INSTANCE_LAYERS=VK_LAYER_KHRONOS_validation "$CLI" dl2png "$dir/mixed.dl" --width 200 --height 150 \
        -o "$dir/gpu.png" --font "$font" --gpu --gpu-stats 2>&1)
  case "$out" in
    "200x150 "*$'\n'"gpu 6 cpu 2 submissions "*) ;;
    *) echo "FAIL mixed list: $out"; fails=$((fails+1)) ;;
  esac
  diff=$(within_tolerance "$dir/cpu.png" "$dir/gpu.png")
  [ "$diff" = ok ] || { echo "FAIL mixed list differs from the CPU: $diff"; fails=$((fails+1)); }
  expect_error() {
    local name=$1 want=$2; shift 2
    local err; err=$("$@" 2>&1 >/dev/null); local rc=$?
    if [ $rc -ne 1 ] || [ "$err" != "$want" ]; then echo "FAIL $name: $rc $err"; fails=$((fails+1)); fi
  }
  expect_error "target above the texture side" "dl2png: gpu declined" \
    "$CLI" dl2png "$dir/solid.dl" --width 2049 --height 4 -o "$dir/o.png" --gpu
  expect_error "bands are the CPU's" "dl2png: gpu declined" \
    "$CLI" dl2png "$dir/solid.dl" --width 20 --height 4 --band 2 -o "$dir/o.png" --gpu
fi
err=$(env VK_ICD_FILENAMES="$dir/none" "$CLI" dl2png "$dir/solid.dl" --width 32 --height 24 -o "$dir/o.png" --gpu 2>&1 >/dev/null)
[ $? -eq 1 ] && [ "$err" = "dl2png: no GPU" ] || { echo "FAIL without a driver: $err"; fails=$((fails+1)); }
err=$(OMBRIX_NO_GPU=1 "$CLI" dl2png "$dir/solid.dl" --width 32 --height 24 -o "$dir/o.png" --gpu 2>&1 >/dev/null)
[ $? -eq 1 ] && [ "$err" = "dl2png: no GPU" ] || { echo "FAIL with the GPU off: $err"; fails=$((fails+1)); }
expect_fail "stats need --gpu" "$CLI" dl2png "$dir/solid.dl" --width 32 --height 24 -o "$dir/o.png" --gpu-stats
finish
