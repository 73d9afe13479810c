#!/bin/bash
# The Intl benchmarks (10^6 number texts, ListFormat over growing lists) and
# the sort of 10^5 search parameters beside the same work timed inside node
# --jitless by intl_reference.js.
#   engine/core-js/bench/compare_intl.sh [build/bench/ombrix_js_bench]
set -eu
bench=${1:-build/bench/ombrix_js_bench}
"$bench" --benchmark_filter='BM_FormatNumberLocale1M|BM_IntlListFormat|BM_SearchParamsSort100k'
if command -v node >/dev/null; then node --jitless "$(dirname "$0")/intl_reference.js"; fi
