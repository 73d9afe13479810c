#!/bin/bash
# JSON.parse and JSON.stringify of the benchmark-shaped documents of
# json/documents.js (twitter-, citm- and canada-like), timed in script by
# json/timing.js under ombrix-cli js, duk and node --jitless (best of five
# runs of ten passes); json_bench.cpp times the native entries alone.
#   engine/core-js/bench/compare_json.sh [build/bin/ombrix-cli]
set -eu
cli=${1:-build/bin/ombrix-cli}
here=$(dirname "$0")
script=$(mktemp --suffix=.js)
trap 'rm -f "$script"' EXIT
cat "$here/json/documents.js" "$here/json/timing.js" > "$script"
echo "ombrix-cli js:"; "$cli" js "$script"
if command -v duk >/dev/null; then echo "duk:"; duk "$script"; fi
if command -v node >/dev/null; then echo "node --jitless:"; node --jitless "$script" 2>/dev/null; fi
