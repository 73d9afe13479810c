#!/bin/sh
# Times the range kernel (bench/scripts/range_text.js: a 10,000-node
# document, then 10,000 range set/toString pairs) in ombrix's page entry (the
# Google Benchmark BM_RangeSetAndText, which also parses the page) and under
# node against jsdom (in-process time of the script alone; linkedom has no
# boundary setters), and prints the milliseconds and ombrix's ratio. The
# goal: at most 2 times jsdom.
#   engine/core-js/bench/compare_ranges.sh [build/bench/ombrix_js_bench]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-build/bench/ombrix_js_bench}
if [ ! -x "$bench" ]; then
  echo "compare_ranges.sh: no benchmark binary at $bench (build with -DOMBRIX_BENCHMARKS=ON)" >&2
  exit 1
fi
ombrix=$("$bench" --benchmark_filter='^BM_RangeSetAndText$' --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '$1 ~ /BM_RangeSetAndText_median/ { printf "%.3f\n", $3 }')
printf '%-10s %10s %8s\n' engine ms ratio
printf '%-10s %10s %8s\n' ombrix "$ombrix" 1.00
node "$here/range_reference.js" | while read -r name ms; do
  ratio=$(awk -v a="$ombrix" -v b="$ms" 'BEGIN { if (b + 0 > 0) printf "%.2f\n", a / b; else print "-" }')
  printf '%-10s %10s %8s\n' "$name" "$ms" "$ratio"
done
