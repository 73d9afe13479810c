. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# random_png NAME W H: a PNG of random bytes (alpha included)
random_png() {
  head -c $(( $2 * $3 * 4 )) /dev/urandom > "$dir/$1.rgba"
  "$CLI" png-encode --width "$2" --height "$3" "$dir/$1.rgba" > "$dir/$1.png"
}
# expect_error NAME TEXT COMMAND...   status 1 and exactly TEXT on standard error
expect_error() {
  local name=$1 want=$2; shift 2
  local err
  err=$("$@" 2>&1 >/dev/null); local rc=$?
  if [ $rc -ne 1 ] || [ "$err" != "$want" ]; then
    echo "FAIL $name: status $rc, stderr: $err (expected: $want)"; fails=$((fails+1))
  fi
}
# same_as_cpu NAME ARGS...   `$CLI ARGS --gpu` prints what `$CLI ARGS` prints, under the
# validation layer (which would print its findings on standard output), and writes the same PNG
same_as_cpu() {
  local name=$1; shift
  local cpu gpu
  cpu=$("$CLI" "$@" -o "$dir/cpu.png" 2>&1)
  gpu=$(VK_INSTANCE_LAYERS=VK_LAYER_KHRONOS_validation "$CLI" "$@" -o "$dir/gpu.png" --gpu 2>&1)
  if [ -z "$cpu" ] || [ "$cpu" != "$gpu" ] || ! cmp -s "$dir/cpu.png" "$dir/gpu.png"; then
    echo "FAIL $name: cpu: $cpu"; echo "  gpu: $gpu"; fails=$((fails+1))
  fi
}

random_png big 120 90
random_png small 37 23
random_png dot 1 1
random_png wide 300 5
cat > "$dir/stack.json" <<JSON
{"width": 160, "height": 100, "layers": [
  {"png": "big.png", "x": -10, "y": 5, "dx": 0.5, "dy": -0.5, "opacity": 1},
  {"png": "small.png", "x": 140, "y": -7, "dx": 2.5, "dy": 0, "opacity": 0.5},
  {"png": "dot.png", "x": 3, "y": 3, "opacity": 0.73},
  {"png": "wide.png", "x": -150, "y": 97, "dx": -1.7, "dy": 0.2, "opacity": 0},
  {"png": "small.png", "x": 500, "y": 500, "opacity": 1},
  {"png": "big.png", "x": 30, "y": 20, "dx": 0.49, "dy": 1.5, "opacity": 1.5}
]}
JSON
# The white page under one half-opaque layer of (200, 100, 50, 255).
printf '\xc8\x64\x32\xff' > "$dir/brown.rgba"
"$CLI" png-encode --width 1 --height 1 "$dir/brown.rgba" > "$dir/brown.png"
echo '{"width": 1, "height": 1, "layers": [{"png": "brown.png", "x": 0, "y": 0, "opacity": 0.5}]}' > "$dir/half.json"
printf '\xe4\xb2\x99\xff' > "$dir/half.rgba"
half_md5=$(md5sum < "$dir/half.rgba" | cut -d' ' -f1)
expect_out "half opacity over white" "1x1 $half_md5" "$CLI" composite "$dir/half.json" -o "$dir/half.png"

if info=$("$CLI" gpu-info 2>/dev/null); then
  case "$info" in
    *" (Vulkan)") ;;
    *) echo "FAIL gpu-info: $info"; fails=$((fails+1)) ;;
  esac
  same_as_cpu "composite stack" composite "$dir/stack.json"
  same_as_cpu "composite half" composite "$dir/half.json"
  for r in 0.4 1 2.5 7 16 64; do
    same_as_cpu "blur radius $r" blur "$dir/big.png" --radius "$r"
    same_as_cpu "blur wide radius $r" blur "$dir/wide.png" --radius "$r"
  done
  expect_error "blur radius 65 declined" "blur: gpu declined" "$CLI" blur "$dir/big.png" --radius 65 -o "$dir/o.png" --gpu
  expect_out "blur radius 65 on the CPU" "120x90 $("$CLI" blur "$dir/big.png" --radius 65 -o "$dir/o.png" | cut -d' ' -f2)" \
    "$CLI" blur "$dir/big.png" --radius 65 -o "$dir/o.png"
  echo '{"width": 3000, "height": 2, "layers": [{"png": "dot.png"}]}' > "$dir/page3000.json"
  expect_error "page wider than a texture declined" "composite: gpu declined" \
    "$CLI" composite "$dir/page3000.json" -o "$dir/o.png" --gpu
  # A page whose blur passes the GPU threshold renders the same bytes with the GPU and without.
  cat > "$dir/blurred.html" <<'HTML'
<!doctype html><html><body style="margin:0">
<div style="width:1000px;height:600px;background:linear-gradient(90deg,red,blue);filter:blur(6px)">
<p style="font-size:40px;color:white">blurred text</p></div></body></html>
HTML
  "$CLI" render "$dir/blurred.html" --width 1000 --height 650 -o "$dir/render-gpu.png" > /dev/null 2>&1
  OMBRIX_NO_GPU=1 "$CLI" render "$dir/blurred.html" --width 1000 --height 650 -o "$dir/render-cpu.png" > /dev/null 2>&1
  if [ ! -s "$dir/render-cpu.png" ] || ! cmp -s "$dir/render-gpu.png" "$dir/render-cpu.png"; then
    echo "FAIL render with a GPU blur differs from the CPU render"; fails=$((fails+1))
  fi
fi

# Without a driver, --gpu never falls back to the CPU.
mkdir -p "$dir/no-icd"
expect_error "gpu-info without a driver" "gpu-info: no GPU" env VK_ICD_FILENAMES="$dir/no-icd" "$CLI" gpu-info
expect_error "composite without a driver" "composite: no GPU" \
  env VK_ICD_FILENAMES="$dir/no-icd" "$CLI" composite "$dir/stack.json" -o "$dir/o.png" --gpu
expect_error "blur without a driver" "blur: no GPU" \
  env VK_ICD_FILENAMES="$dir/no-icd" "$CLI" blur "$dir/big.png" --radius 3 -o "$dir/o.png" --gpu
expect_error "OMBRIX_NO_GPU turns the GPU off" "gpu-info: no GPU" env OMBRIX_NO_GPU=1 "$CLI" gpu-info

# Sides above 16384 are refused before anything is drawn.
random_png tall 1 16385
expect_fail "image side above 16384" "$CLI" blur "$dir/tall.png" --radius 2 -o "$dir/o.png"
echo '{"width": 16385, "height": 1, "layers": []}' > "$dir/huge.json"
expect_fail "page side above 16384" "$CLI" composite "$dir/huge.json" -o "$dir/o.png"
echo '{"width": 4, "height": 4, "layers": [{"png": "tall.png"}]}' > "$dir/tall.json"
expect_fail "layer side above 16384" "$CLI" composite "$dir/tall.json" -o "$dir/o.png"
echo '{"width": 4, "height": 4, "layers": [{"png": "missing.png"}]}' > "$dir/missing.json"
expect_fail "missing layer file" "$CLI" composite "$dir/missing.json" -o "$dir/o.png"
expect_fail "bad radius" "$CLI" blur "$dir/big.png" --radius wide -o "$dir/o.png"
expect_fail "composite needs -o" "$CLI" composite "$dir/stack.json"
finish
