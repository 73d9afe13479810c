#!/bin/bash
# The codec and structured-clone benchmarks of web_data_bench.cpp beside the
# same work timed inside node by web_data_reference.js.
#   engine/core-js/bench/compare_web_data.sh [build/bench/ombrix_js_bench]
set -eu
bench=${1:-build/bench/ombrix_js_bench}
"$bench" --benchmark_filter='BM_Base64|BM_TextDecodeUtf8|BM_StructuredClone100k'
if command -v node >/dev/null; then node "$(dirname "$0")/web_data_reference.js"; fi
