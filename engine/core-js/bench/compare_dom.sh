#!/bin/sh
# Times the DOM kernels of bench/scripts in ombrix's page entry (the Google
# Benchmarks, which also parse the page) and under node against linkedom and
# jsdom (in-process time of the script alone), and prints the milliseconds
# and ombrix's ratio to each:
#   dom_list.js       10,000 list items with text (BM_BuildListItems; goal: at
#                     most 2 times linkedom)
#   dom_append.js     10,000 createElement + appendChild (BM_AppendElements)
#   dom_attributes.js 100,000 attribute assignments across 1,000 elements
#                     (BM_AttributeAssignments; goal: at most 2 times linkedom)
#   dom_listeners.js  10,000 listeners on one node, 1,000 dispatches
#                     (BM_ListenerDispatch)
#   dom_deep_dispatch.js  100,000 dispatches through a 20-deep tree with a
#                     capture and a bubble listener per level
#                     (BM_DeepTreeDispatch)
#   dom_inline_style.js  100,000 inline-style writes and reads on one element
#                     (BM_InlineStyleWritesReads)
#   dom_computed_style.js  1,000 getComputedStyle reads on a 5,000-element
#                     page (BM_ComputedStyleReads)
#   dom_class_toggles.js  100,000 classList toggles (BM_ClassListToggles)
#   dom_mutation_records.js  100,000 attribute changes delivered as
#                     MutationObserver records (BM_MutationRecordsDelivered)
# The goal of dom_append.js, the two dispatch kernels, the inline-style,
# computed-style, class-list and mutation-record kernels: within 2 times jsdom. Pass `--jitless` in NODE_FLAGS to time node's
# interpreter.
#   engine/core-js/bench/compare_dom.sh [build/bench/ombrix_js_bench]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-build/bench/ombrix_js_bench}
if [ ! -x "$bench" ]; then
  echo "compare_dom.sh: no benchmark binary at $bench (build with -DOMBRIX_BENCHMARKS=ON)" >&2
  exit 1
fi
for pair in BM_BuildListItems:dom_list.js:20 BM_AppendElements:dom_append.js:20 BM_AttributeAssignments:dom_attributes.js:20 BM_ListenerDispatch:dom_listeners.js:3 BM_DeepTreeDispatch:dom_deep_dispatch.js:3 BM_InlineStyleWritesReads:dom_inline_style.js:3 BM_ComputedStyleReads:dom_computed_style.js:3 BM_ClassListToggles:dom_class_toggles.js:3 BM_MutationRecordsDelivered:dom_mutation_records.js:3; do
  name=${pair%%:*}
  rest=${pair#*:}
  kernel=${rest%%:*}
  runs=${rest#*:}
  # A benchmark with a fixed iteration count is named NAME/iterations:N.
  ombrix=$("$bench" --benchmark_filter="^$name(/|\$)" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, -v n="$name" '$1 ~ n"(/[a-z]+:[0-9]+)?_median" { printf "%.3f\n", $3 }')
  printf '%s\n' "$kernel"
  printf '  %-10s %10s %8s\n' engine ms ratio
  printf '  %-10s %10s %8s\n' ombrix "$ombrix" 1.00
  # shellcheck disable=SC2086
  node ${NODE_FLAGS:-} "$here/dom_reference.js" "$runs" "$kernel" | while read -r engine ms; do
    ratio=$(awk -v a="$ombrix" -v b="$ms" 'BEGIN { if (b + 0 > 0) printf "%.2f\n", a / b; else print "-" }')
    printf '  %-10s %10s %8s\n' "$engine" "$ms" "$ratio"
  done
done
