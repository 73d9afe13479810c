#!/bin/bash
# 10,000 localStorage.setItem calls in ombrix (the origin map written through
# an in-memory host at the end of the pass) beside happy-dom's localStorage under
# node --jitless (storage_reference.js).
#   engine/core-js/bench/compare_storage.sh [build/bench/ombrix_js_bench]
set -eu
bench=${1:-build/bench/ombrix_js_bench}
"$bench" --benchmark_filter='BM_LocalStorageSetItem10k'
if command -v node >/dev/null; then node --jitless "$(dirname "$0")/storage_reference.js"; fi
