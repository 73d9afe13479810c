#!/bin/sh
# Times 1,000 querySelectorAll calls and a loop over getElementsByTagName's
# members on a page of 10,000 elements in ombrix (the Google Benchmarks
# BM_QuerySelectorAll1k and BM_TagNameCollectionLoop) and under
# node --jitless against jsdom and linkedom (query_reference.js, in-process
# time of the script alone), and prints the milliseconds and ombrix's ratio
# to each. The goal: at most 2 times jsdom.
#   engine/core-js/bench/compare_queries.sh [build/bench/ombrix_js_bench]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-build/bench/ombrix_js_bench}
if [ ! -x "$bench" ]; then
  echo "compare_queries.sh: no benchmark binary at $bench (build with -DOMBRIX_BENCHMARKS=ON)" >&2
  exit 1
fi
median() {
  "$bench" --benchmark_filter="^$1\$" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null | awk -F, -v n="$1_median" '$1 ~ n { printf "%.3f\n", $3 }'
}
qsa=$(median BM_QuerySelectorAll1k)
loop=$(median BM_TagNameCollectionLoop)
printf '%-10s %-16s %10s %8s\n' engine kernel ms ratio
printf '%-10s %-16s %10s %8s\n' ombrix dom_queries.js "$qsa" 1.00
printf '%-10s %-16s %10s %8s\n' ombrix dom_tag_loop.js "$loop" 1.00
node --jitless "$here/query_reference.js" | while read -r name kernel ms; do
  ours=$qsa
  [ "$kernel" = dom_tag_loop.js ] && ours=$loop
  ratio=$(awk -v a="$ours" -v b="$ms" 'BEGIN { if (b + 0 > 0) printf "%.2f\n", a / b; else print "-" }')
  printf '%-10s %-16s %10s %8s\n' "$name" "$kernel" "$ms" "$ratio"
done
