#!/bin/bash
# Sets the suspension benchmarks of generator_bench.cpp (10^6 generator
# resumptions, a for-of loop over a generator, 10^5 async resumptions) beside
# the same scripts under node --jitless, timed inside node (best of five), so
# neither side counts its start-up. Neither Debian interpreter peer, duk or
# mujs, has generators.
#   engine/core-js/bench/compare_suspension.sh [build/bench/ombrix_js_bench]
set -eu
bench=${1:-build/bench/ombrix_js_bench}
"$bench" --benchmark_filter='BM_Generator|BM_Async' --benchmark_repetitions=3 --benchmark_report_aggregates_only=true |
  grep -E '_(min|median) ' || "$bench" --benchmark_filter='BM_Generator|BM_Async'
command -v node >/dev/null || exit 0
node --jitless - <<'JS' 2>/dev/null
function best(run) { let b = Infinity; for (let k = 0; k < 5; k++) { const t = process.hrtime.bigint(); run(); b = Math.min(b, Number(process.hrtime.bigint() - t) / 1e6); } return b.toFixed(1) + " ms"; }
console.log("node --jitless BM_GeneratorResumptions", best(() => {
  function* count() { let i = 0; while (true) yield i++; }
  const it = count(); let s = 0; for (let i = 0; i < 1e6; i++) s += it.next().value; }));
console.log("node --jitless BM_GeneratorForOf", best(() => {
  function* upTo(n) { for (let i = 0; i < n; i++) yield i; }
  let s = 0; for (const v of upTo(1e6)) s += v; }));
(async () => {
  let b = Infinity;
  for (let k = 0; k < 5; k++) {
    const t = process.hrtime.bigint();
    async function sum() { let s = 0; for (let i = 0; i < 1e5; i++) s += await Promise.resolve(i); return s; }
    await sum();
    b = Math.min(b, Number(process.hrtime.bigint() - t) / 1e6);
  }
  console.log("node --jitless BM_AsyncResumptions", b.toFixed(1) + " ms");
})();
JS
