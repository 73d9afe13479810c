#!/bin/sh
# Times the innerHTML round trip on about 1 MB of markup (assigned to a
# body's innerHTML, then read back) in ombrix (the Google Benchmark
# BM_InnerHtmlRoundTrip) and under node against linkedom and jsdom
# (inner_html_reference.js, in-process time), and prints the milliseconds and
# ombrix's ratio to each. The goal: at most 2 times linkedom.
#   engine/core-js/bench/compare_inner_html.sh [build/bench/ombrix_js_bench]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-build/bench/ombrix_js_bench}
if [ ! -x "$bench" ]; then
  echo "compare_inner_html.sh: no benchmark binary at $bench (build with -DOMBRIX_BENCHMARKS=ON)" >&2
  exit 1
fi
ombrix=$("$bench" --benchmark_filter='^BM_InnerHtmlRoundTrip$' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '$1 ~ /BM_InnerHtmlRoundTrip_median/ { printf "%.3f\n", $3 }')
printf '%-10s %10s %8s\n' engine ms ratio
printf '%-10s %10s %8s\n' ombrix "$ombrix" 1.00
node "$here/inner_html_reference.js" | while read -r name ms; do
  ratio=$(awk -v a="$ombrix" -v b="$ms" 'BEGIN { if (b + 0 > 0) printf "%.2f\n", a / b; else print "-" }')
  printf '%-10s %10s %8s\n' "$name" "$ms" "$ratio"
done
