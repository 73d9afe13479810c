#!/bin/sh
# Times the canvas kernels (bench/scripts/canvas_fill_rects.js: 100,000
# fillRects and one read-back of a 512 x 512 canvas; canvas_readbacks.js:
# 1,000 read-backs of it) in ombrix's page entry (the Google Benchmarks
# BM_CanvasFillRectsThenReadBack and BM_CanvasReadBacks512, which also parse
# the page) and under node against @napi-rs/canvas, and prints the
# milliseconds and ombrix's ratio. The goal: at most 3 times @napi-rs/canvas.
#   engine/core-js/bench/compare_canvas.sh [build/bench/ombrix_js_bench]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-build/bench/ombrix_js_bench}
if [ ! -x "$bench" ]; then
  echo "compare_canvas.sh: no benchmark binary at $bench (build with -DOMBRIX_BENCHMARKS=ON)" >&2
  exit 1
fi
median() {
  "$bench" --benchmark_filter="^$1\$" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, -v n="$1_median" '$1 ~ n { printf "%.3f\n", $3 }'
}
fill=$(median BM_CanvasFillRectsThenReadBack)
reads=$(median BM_CanvasReadBacks512)
printf '%-18s %12s %12s %8s\n' kernel ombrix-ms napi-ms ratio
node "$here/canvas_reference.js" | while read -r name ms; do
  case "$name" in
    canvas_fill_rects) ours=$fill ;;
    *) ours=$reads ;;
  esac
  ratio=$(awk -v a="$ours" -v b="$ms" 'BEGIN { if (b + 0 > 0) printf "%.2f\n", a / b; else print "-" }')
  printf '%-18s %12s %12s %8s\n' "$name" "$ours" "$ms" "$ratio"
done
