#!/bin/bash
# Sets the event-loop benchmarks of event_loop_bench.cpp (10^6 promise
# reactions each queuing the next, a 10^5-iteration await loop, 10^5 timers
# with random delays of which 10^4 are cleared, a 10^5-link then chain, 10^4
# timeouts) beside the same work under
# node --jitless, timed inside node (best of five; node's timers wait on the
# wall clock, so their delays are kept within 10 ms there), and a
# callback-only variant (the same callbacks from a queue written in script)
# under duk, which has neither promises nor timers.
#   engine/core-js/bench/compare_event_loop.sh [build/bench/ombrix_js_bench]
set -eu
bench=${1:-build/bench/ombrix_js_bench}
"$bench" --benchmark_filter='BM_ThenPingPong|BM_AwaitLoop|BM_TimersWithClears|BM_ChainedThen|BM_TenThousandTimers' --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true | grep -E '_(min|median) ' ||
  "$bench" --benchmark_filter='BM_ThenPingPong|BM_AwaitLoop|BM_TimersWithClears|BM_ChainedThen|BM_TenThousandTimers'
if command -v node >/dev/null; then
  node --jitless - <<'JS' 2>/dev/null
async function best(name, run) {
  let b = Infinity;
  for (let k = 0; k < 5; k++) {
    const t = process.hrtime.bigint();
    await run();
    b = Math.min(b, Number(process.hrtime.bigint() - t) / 1e6);
  }
  console.log("node --jitless " + name, b.toFixed(1) + " ms");
}
(async () => {
  await best("BM_ThenPingPong", () => new Promise(done => {
    let n = 0;
    function step(v) { n++; if (n === 1e6) done(); else Promise.resolve(v).then(step); }
    Promise.resolve(0).then(step);
  }));
  await best("BM_AwaitLoop", async () => { let s = 0; for (let i = 0; i < 1e5; i++) s += await i; return s; });
  await best("BM_TimersWithClears", () => new Promise(done => {
    let fired = 0; const ids = [];
    for (let i = 0; i < 1e5; i++) ids.push(setTimeout(() => fired++, Math.random() * 10));
    for (let j = 0; j < 1e4; j++) clearTimeout(ids[j * 10]);
    setTimeout(done, 20);
  }));
  await best("BM_ChainedThen", () => {
    let head; let p = new Promise(r => { head = r; });
    for (let i = 0; i < 1e5; i++) p = p.then(v => v + 1);
    head(0);
    return p;
  });
  await best("BM_TenThousandTimers", () => new Promise(done => {
    let fired = 0;
    for (let i = 0; i < 1e4; i++) setTimeout(() => { if (++fired === 1e4) done(); }, (1e4 - i) / 1e3);
  }));
})();
JS
fi
if command -v duk >/dev/null; then
  script=$(mktemp)
  trap 'rm -f "$script"' EXIT
  cat > "$script" <<'JS'
function best(name, run) {
  var b = Infinity;
  for (var k = 0; k < 5; k++) { var t = Date.now(); run(); b = Math.min(b, Date.now() - t); }
  print("duk callback-only " + name + " " + b + " ms");
}
best("BM_ThenPingPong", function () {
  var queue = [], head = 0, n = 0;
  function step(v) { n++; if (n < 1e6) queue.push(step); }
  queue.push(step);
  while (head < queue.length) queue[head++](n);
});
best("BM_TimersWithClears", function () {
  var timers = [], cleared = {}, fired = 0;
  for (var i = 0; i < 1e5; i++) timers.push({ id: i, due: Math.random() * 1000, fn: function () { fired++; } });
  for (var j = 0; j < 1e4; j++) cleared[j * 10] = true;
  timers.sort(function (a, b) { return a.due - b.due || a.id - b.id; });
  for (var k = 0; k < timers.length; k++) if (!cleared[timers[k].id]) timers[k].fn();
});
best("BM_ChainedThen", function () {
  var links = [], queue = [], head = 0, last;
  for (var i = 0; i < 1e5; i++) links.push(function (v) { return v + 1; });
  queue.push([0, 0]);
  while (head < queue.length) {
    var job = queue[head++], v = links[job[0]](job[1]);
    if (job[0] + 1 < links.length) queue.push([job[0] + 1, v]); else last = v;
  }
});
best("BM_TenThousandTimers", function () {
  var timers = [], fired = 0;
  for (var i = 0; i < 1e4; i++) timers.push({ id: i, due: 1e4 - i, fn: function () { fired++; } });
  timers.sort(function (a, b) { return a.due - b.due || a.id - b.id; });
  for (var k = 0; k < timers.length; k++) timers[k].fn();
});
JS
  duk "$script"
fi
