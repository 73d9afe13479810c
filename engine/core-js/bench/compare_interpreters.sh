#!/bin/sh
# Times a loop of 10^7 additions, fib(30), a loop of 3*10^6 property reads
# and 10^6 rounds of instanceof and two in tests through ombrix-cli js (no step limit), duk, mujs and node --jitless (the
# interpreter ceiling), best of three runs each.
#   engine/core-js/bench/compare_interpreters.sh [build/bin/ombrix-cli]
set -eu
cli=${1:-build/bin/ombrix-cli}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'for (var i = 0, s = 0; i < 1e7; i++) s += i;\n' > "$work/loop.js"
printf 'var o = {a: 1, b: 2, c: 3}, s = 0;\nfor (var i = 0; i < 3e6; i++) s += o.a + o.b + o.c;\n' > "$work/props.js"
printf 'function F() { this.a = 1; }\nF.prototype.m = 2;\nvar o = new F(), n = 0;\nfor (var i = 0; i < 1e6; i++) { if (o instanceof F) n++; if ("a" in o) n++; if ("m" in o) n++; }\n' > "$work/relational.js"
printf 'function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }\nfib(30);\n' > "$work/fib.js"
best_of_three() {
  best=""
  for _ in 1 2 3; do
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || { echo "failed"; return; }
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then best=$t; fi
  done
  printf '%.3f s\n' "$best"
}
for script in loop fib props relational; do
  echo "== $script"
  printf '  ombrix   '; best_of_three "$cli" js --step-limit 0 "$work/$script.js"
  if command -v duk >/dev/null; then printf '  duk      '; best_of_three duk "$work/$script.js"; fi
  if command -v mujs >/dev/null; then printf '  mujs     '; best_of_three mujs "$work/$script.js"; fi
  if command -v node >/dev/null; then printf '  node --jitless '; best_of_three node --jitless "$work/$script.js"; fi
done
