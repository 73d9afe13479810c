#!/bin/bash
# URLSearchParams parse and toString of 1e5 pairs, 1e4 Headers appends and
# 1e5 Headers append/get pairs,
# timed in script by fetch_objects/timing.js under ombrix-cli js and node
# --jitless (best of five runs each); fetch_objects_bench.cpp runs the same
# loops in a fresh realm.
#   engine/core-js/bench/compare_fetch_objects.sh [build/bin/ombrix-cli]
set -eu
cli=${1:-build/bin/ombrix-cli}
here=$(dirname "$0")
echo "ombrix-cli js:"; "$cli" js "$here/fetch_objects/timing.js"
# node's Headers loads undici, whose WebAssembly part fails without a JIT
# once the timings are printed; that late error is not part of the figures.
if command -v node >/dev/null; then echo "node --jitless:"; node --jitless "$here/fetch_objects/timing.js" 2>/dev/null || true; fi
