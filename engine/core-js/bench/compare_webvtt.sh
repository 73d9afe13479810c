#!/bin/bash
# The WebVTT scanner and WebVTT.parse on a 10 MB cue file beside npm's
# webvtt-parser on the same text in node; the ratio is ours over node's.
#   engine/core-js/bench/compare_webvtt.sh [build/bench/ombrix_js_bench]
set -eu
bench=${1:-build/bench/ombrix_js_bench}
here=$(cd "$(dirname "$0")" && pwd)
ours=$("$bench" --benchmark_filter='BM_WebVtt' --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null | grep '_median' | awk -F, '{ gsub(/"/, "", $1); print $1, $3 }')
echo "$ours" | awk '{ printf "%s: %.1f ms\n", $1, $2 }'
command -v node >/dev/null || { echo "node not found: no comparison"; exit 0; }
peer=$(NODE_PATH="$here/../../../node_modules" node "$here/webvtt_reference.js")
echo "$peer"
node_ms=$(echo "$peer" | sed -E 's/.*: ([0-9.]+) ms.*/\1/')
echo "$ours" | awk -v n="$node_ms" '{ printf "ratio %s / webvtt-parser: %.2f\n", $1, $2 / n }'
