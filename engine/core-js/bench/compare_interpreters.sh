#!/bin/sh
# Times the interpreter kernels of bench/scripts (fib, loop, props, strings,
# relational: instanceof and in) through ombrix-cli js (no step limit), duk,
# mujs, node --jitless (the interpreter ceiling) and plain node, whole-process
# wall time, best of five runs each, and prints one table. A shell that is not installed shows "-";
# one that fails or prints another result than ombrix shows "failed".
#   engine/core-js/bench/compare_interpreters.sh [build/bin/ombrix-cli]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cli=${1:-build/bin/ombrix-cli}
runs=${OMBRIX_BENCH_RUNS:-5}
if [ ! -x "$cli" ]; then
  echo "compare_interpreters.sh: no ombrix-cli at $cli (build it, or pass its path)" >&2
  exit 1
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT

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

printf '%-10s %10s %10s %10s %10s %10s %8s %8s\n' kernel ombrix duk mujs jitless node "/duk" "/mujs"
for script in fib loop props strings relational; do
  file=$here/scripts/$script.js
  expected=$("$cli" js --step-limit 0 "$file" 2>/dev/null | head -n 1) || expected=""
  ombrix=$(best_of "" "$cli" js --step-limit 0 "$file")
  duk=$(best_of "$expected" duk "$file")
  mujs=$(best_of "$expected" mujs "$file")
  jitless=$(best_of "$expected" node --jitless "$file")
  node=$(best_of "$expected" node "$file")
  ratio() {
    case "$1$2" in
      *[!0-9.]*) echo "-" ;;
      *) awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f\n", a / b; else print "-" }' ;;
    esac
  }
  printf '%-10s %10s %10s %10s %10s %10s %8s %8s\n' "$script" "$ombrix" "$duk" "$mujs" "$jitless" "$node" \
    "$(ratio "$ombrix" "$duk")" "$(ratio "$ombrix" "$mujs")"
done
