#!/usr/bin/env bash
# Times each kernel (fib(30), a sieve of 10^7, a 200x200 f64 matmul) through
# `ombrix-cli wasm-run` and wabt's `wasm-interp --run-all-exports` on the same
# module, best of RUNS, and prints the ratio ours / wasm-interp (goal: at most 1.5).
# Usage: compare_wasm_interp.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../../../build}
runs=${2:-3}
cli=$build/bin/ombrix-cli
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
best_time() {  # best wall time in seconds of "$@" over $runs runs; the output is checked once
  local best=
  for _ in $(seq "$runs"); do
    local s e t
    s=$(date +%s.%N); "$@" >"$tmp/out"; e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}
printf "%-8s %10s %12s %7s\n" kernel ours_s wasm-interp ratio
for pair in fib:fib30 sieve:sieve matmul:matmul; do
  kernel=${pair%%:*} export=${pair#*:}
  wat2wasm "$here/$kernel.wat" -o "$tmp/$kernel.wasm"
  ours_out=$("$cli" wasm-run "$tmp/$kernel.wasm" "$export")
  ref_out=$(wasm-interp "$tmp/$kernel.wasm" --run-all-exports)
  [ "$ours_out" = "$ref_out" ] || { echo "$kernel: outputs differ: '$ours_out' vs '$ref_out'" >&2; exit 1; }
  ours=$(best_time "$cli" wasm-run "$tmp/$kernel.wasm" "$export")
  ref=$(best_time wasm-interp "$tmp/$kernel.wasm" --run-all-exports)
  printf "%-8s %10.3f %12.3f %7.2f\n" "$kernel" "$ours" "$ref" "$(echo "$ours / $ref" | bc -l)"
done
