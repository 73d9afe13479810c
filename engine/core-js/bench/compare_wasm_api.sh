#!/bin/bash
# Sets the crossing benchmarks of wasm_api_bench.cpp (10^6 calls of an
# exported add from script; 10^6 calls of an imported script function from a
# module) beside node running the same scripts, timed inside node (best of
# five). node --jitless has no WebAssembly at all, so node runs its script
# side interpreted (Ignition only: --no-opt --no-sparkplug --no-maglev) with
# its baseline WebAssembly compiler alone (--liftoff --no-wasm-tier-up); the
# same loops over plain script functions under node --jitless are printed as
# the script side's share.
#   engine/core-js/bench/compare_wasm_api.sh [build/bench/ombrix_js_bench]
set -eu
bench=${1:-build/bench/ombrix_js_bench}
dir=$(dirname "$0")/wasm_api
"$bench" --benchmark_filter='BM_Wasm(Export|Import)Calls' --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true | grep -E '_median ' ||
  "$bench" --benchmark_filter='BM_Wasm(Export|Import)Calls'
command -v node >/dev/null || exit 0
best='function best(name, src) {
  let b = Infinity;
  for (let k = 0; k < 5; k++) {
    const t = process.hrtime.bigint();
    (0, eval)(src);
    b = Math.min(b, Number(process.hrtime.bigint() - t) / 1e6);
  }
  console.log(name, b.toFixed(1) + " ms");
}'
for name in export_calls import_calls; do
  node --no-opt --no-sparkplug --no-maglev --liftoff --no-wasm-tier-up -e "$best
best('node (interpreted script, Liftoff) $name', require('fs').readFileSync('$dir/$name.js', 'utf8'));"
done
node --jitless -e "$best
best('node --jitless script-only add', 'function add(a, b) { return a + b; } var s = 0; for (var i = 0; i < 1e6; i++) s = add(s, 1);');
best('node --jitless script-only tick', 'var tick = function (x) { return x + 1; }; var a = 0; for (var j = 0; j < 1e6; j++) a = tick(a);');" 2>/dev/null
