#!/bin/sh
# Times the interpreter kernels of bench/scripts (fib, loop, props, define_props: Object.defineProperty
# of read-only, hidden and accessor properties and reads of them, strings,
# relational: instanceof and in, coerce: `s += o` calling o's valueOf, typed_arrays: filling and
# summing 10^7 Float64Array and Uint8Array elements by index, map_set: Map set/get over 10^5 keys and a
# Set membership loop, over an object-backed stand-in in shells without Map, string_replace: ten regular
# expressions replaced over 1 MiB, string_pad_uri: 10^6 padStart and encodeURIComponent calls, math_kernel:
# Math.sqrt, floor and sin in 10^7 steps, string_char_codes: charCodeAt over 1 MB with split and replace,
# date_format: 100,000 dates formatted, date_parse: 10^6 Date.parse of ISO texts, numeric_helper: a loop
# calling a small numeric function 10^6 times, class_fields and private_fields: a class method's loop over
# three public fields, then the same over three private #fields), then fib with the native tier on and off against node
# --jitless, with the speed-up ratios, the hot-loop kernels loop, float_dot and nested_loops with the
# native tier on, off and the JIT off against node --jitless, and the Octane kernels richards, deltablue, crypto, raytrace,
# earley-boyer, regexp, splay and navier-stokes through ombrix-cli js (no step limit), duk, mujs,
# node --jitless (the interpreter ceiling) and plain node, whole-process
# wall time, best of five runs each, and prints one table; last, five Octane kernels with the JIT on
# and off. A shell that is not installed shows "-";
# one that fails or prints another result than ombrix shows "failed"; on the
# Octane rows each shell, ombrix too, must print the suite's "NAME ok" line.
# Each Octane kernel runs as one file: the harness octane/harness.js, the
# kernel, octane/driver.js. The kernels are fetched by fetch_octane.sh into
# the build tree's js-octane folder (or $OMBRIX_OCTANE_DIR) on first use;
# without npm the Octane rows are left out.
#   engine/core-js/bench/compare_interpreters.sh [build/bin/ombrix-cli]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cli=${1:-build/bin/ombrix-cli}
runs=${OMBRIX_BENCH_RUNS:-5}
if [ ! -x "$cli" ]; then
  echo "compare_interpreters.sh: no ombrix-cli at $cli (build it, or pass its path)" >&2
  exit 1
fi
octane=${OMBRIX_OCTANE_DIR:-$(dirname "$cli")/../js-octane}
work=$(mktemp -d)
out=$work/out
trap 'rm -rf "$work"' EXIT

# best_of EXPECTED COMMAND...: the best wall time in seconds, "failed" or "-".
best_of() {
  expected=$1
  shift
  command -v "$1" >/dev/null 2>&1 || { echo "-"; return; }
  best=""
  i=0
  while [ "$i" -lt "$runs" ]; do
    i=$((i + 1))
    start=$(date +%s%N)
    "$@" >"$out" 2>/dev/null || { echo "failed"; return; }
    end=$(date +%s%N)
    if [ -n "$expected" ] && [ "$(head -n 1 "$out")" != "$expected" ]; then echo "failed"; return; fi
    t=$((end - start))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}

ratio() {
  case "$1$2" in
    *[!0-9.]*) echo "-" ;;
    *) awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f\n", a / b; else print "-" }' ;;
  esac
}

# row NAME FILE OMBRIX_EXPECTED OTHERS_EXPECTED: times FILE in every shell and prints its line.
row() {
  ombrix=$(best_of "$3" "$cli" js --step-limit 0 "$2")
  duk=$(best_of "$4" duk "$2")
  mujs=$(best_of "$4" mujs "$2")
  jitless=$(best_of "$4" node --jitless "$2")
  node=$(best_of "$4" node "$2")
  printf '%-14s %10s %10s %10s %10s %10s %8s %8s\n' "$1" "$ombrix" "$duk" "$mujs" "$jitless" "$node" \
    "$(ratio "$ombrix" "$duk")" "$(ratio "$ombrix" "$mujs")"
}

printf '%-14s %10s %10s %10s %10s %10s %8s %8s\n' kernel ombrix duk mujs jitless node "/duk" "/mujs"
for script in fib loop props define_props array_sum strings relational coerce typed_arrays map_set string_replace \
  string_pad_uri math_kernel string_char_codes date_format date_parse numeric_helper class_fields private_fields; do
  file=$here/scripts/$script.js
  expected=$("$cli" js --step-limit 0 "$file" 2>/dev/null | head -n 1) || expected=""
  row "$script" "$file" "" "$expected"
done

# The machine-code tier for hot recursive functions: fib natively, with the
# native tier switched off (the function-body interpreter), and node
# --jitless; the ratios are how many times faster the native run is.
fib=$here/scripts/fib.js
fib_expected=$("$cli" js --step-limit 0 "$fib" 2>/dev/null | head -n 1) || fib_expected=""
native=$(best_of "$fib_expected" "$cli" js --step-limit 0 "$fib")
no_native=$(best_of "$fib_expected" env OMBRIX_NO_NATIVE_JIT=1 "$cli" js --step-limit 0 "$fib")
fib_jitless=$(best_of "$fib_expected" node --jitless "$fib")
printf '\n%-14s %10s %10s %10s %14s %14s\n' native-tier native no-native jitless "no-native/nat" "jitless/nat"
printf '%-14s %10s %10s %10s %14s %14s\n\n' fib "$native" "$no_native" "$fib_jitless" \
  "$(ratio "$no_native" "$native")" "$(ratio "$fib_jitless" "$native")"

# The machine-code tier for hot loops: 10^7 additions, a Float64Array dot
# product of 10^6 elements ten times and a nested 3000 x 3000 loop, with the
# native tier on, off (the baseline tier) and the JIT off, against node
# --jitless; the ratios are how many times faster the native run is.
printf '%-14s %10s %10s %10s %10s %14s %14s\n' native-loops native no-native no-jit jitless "no-native/nat" "jitless/nat"
for script in loop float_dot nested_loops; do
  file=$here/scripts/$script.js
  expected=$("$cli" js --step-limit 0 "$file" 2>/dev/null | head -n 1) || expected=""
  native=$(best_of "$expected" "$cli" js --step-limit 0 "$file")
  no_native=$(best_of "$expected" env OMBRIX_NO_NATIVE_JIT=1 "$cli" js --step-limit 0 "$file")
  no_jit=$(best_of "$expected" env OMBRIX_NO_JIT=1 "$cli" js --step-limit 0 "$file")
  jitless=$(best_of "$expected" node --jitless "$file")
  printf '%-14s %10s %10s %10s %10s %14s %14s\n' "$script" "$native" "$no_native" "$no_jit" "$jitless" \
    "$(ratio "$no_native" "$native")" "$(ratio "$jitless" "$native")"
done
echo

# Octane kernels, each with the name of the suite it registers; a kernel
# missing from an older fetch is fetched again.
if [ ! -f "$octane/regexp.js" ] && ! "$here/fetch_octane.sh" "$octane" >/dev/null 2>&1; then
  echo "compare_interpreters.sh: the Octane kernels could not be fetched (needs npm); their rows are left out" >&2
  exit 0
fi
for entry in richards:Richards deltablue:DeltaBlue crypto:Crypto raytrace:RayTrace earley-boyer:EarleyBoyer \
  regexp:RegExp splay:Splay navier-stokes:NavierStokes; do
  kernel=${entry%%:*}
  file=$work/$kernel.js
  cat "$here/octane/harness.js" "$octane/$kernel.js" "$here/octane/driver.js" >"$file"
  row "$kernel" "$file" "${entry#*:} ok" "${entry#*:} ok"
done
# The JIT must cost the Octane kernels nothing: each with the JIT on and with
# OMBRIX_NO_JIT=1, and on/off (at most 1.05 wanted).
printf '\n%-14s %10s %10s %8s\n' octane-jit jit no-jit "jit/off"
for kernel in richards deltablue crypto splay navier-stokes; do
  file=$work/$kernel.js
  suite=$(grep -o "new BenchmarkSuite('[A-Za-z]*'" "$octane/$kernel.js" | head -n 1 | sed "s/.*'\(.*\)'/\1/")
  on=$(best_of "$suite ok" "$cli" js --step-limit 0 "$file")
  off=$(best_of "$suite ok" env OMBRIX_NO_JIT=1 "$cli" js --step-limit 0 "$file")
  printf '%-14s %10s %10s %8s\n' "$kernel" "$on" "$off" "$(ratio "$on" "$off")"
done
