// The event loop's hot paths, each script in a fresh realm run until its
// loop settles: 10^6 promise reactions that each queue the next (ping-pong
// between script and the job queue, in rounds of one drain's share handed on
// by a timer), a 10^5-iteration await loop, and 10^5 timers with random
// delays of which 10^4 are cleared, a 10^5-link then chain and 10^4 timeouts.
// bench/compare_event_loop.sh times the
// same work under node --jitless and a callback-only variant under duk.
#include <benchmark/benchmark.h>

#include <string>

#include "base/thread.h"
#include "js/vm.h"

namespace {

// Runs the script and checks the last console line it printed.
void run_settling_script(benchmark::State& state, const char* source, const char* want) {
  js::EvalOptions options;
  options.step_limit = 0;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) {
      js::ConsoleEvalResult r = js::eval_with_console(source, options);
      if (!r.result.ok) state.SkipWithError(r.result.error.c_str());
      else if (r.lines.empty() || r.lines.back() != want)
        state.SkipWithError(("wrong output " + (r.lines.empty() ? std::string("(none)") : r.lines.back())).c_str());
    }
  });
}

void BM_ThenPingPong(benchmark::State& state) {
  run_settling_script(state,
                      "let n = 0;"
                      "function step(v) { n++; if (n === 1e6) console.log(n);"
                      " else if (n % 50000 === 0) setTimeout(() => Promise.resolve(n).then(step), 0);"
                      " else Promise.resolve(v).then(step); }"
                      "Promise.resolve(0).then(step);",
                      "1000000");
}
BENCHMARK(BM_ThenPingPong)->Unit(benchmark::kMillisecond);

void BM_AwaitLoop(benchmark::State& state) {
  run_settling_script(state,
                      "async function sum() { let s = 0; for (let i = 0; i < 1e5; i++) s += await i; return s; }"
                      "sum().then(v => console.log(v));",
                      "4999950000");
}
BENCHMARK(BM_AwaitLoop)->Unit(benchmark::kMillisecond);

void BM_TimersWithClears(benchmark::State& state) {
  run_settling_script(state,
                      "let fired = 0; const ids = [];"
                      "for (let i = 0; i < 1e5; i++) ids.push(setTimeout(() => fired++, Math.random() * 1000));"
                      "for (let j = 0; j < 1e4; j++) clearTimeout(ids[j * 10]);"
                      "setTimeout(() => console.log(fired), 2000);",
                      "90000");
}
BENCHMARK(BM_TimersWithClears)->Unit(benchmark::kMillisecond);

// A chain of 10^5 then reactions built before the head settles, so each
// link's settlement runs the next one's reaction.
void BM_ChainedThen(benchmark::State& state) {
  run_settling_script(state,
                      "let head; let p = new Promise(r => { head = r; });"
                      "for (let i = 0; i < 1e5; i++) p = p.then(v => v + 1);"
                      "p.then(v => console.log(v)); head(0);",
                      "100000");
}
BENCHMARK(BM_ChainedThen)->Unit(benchmark::kMillisecond);

// 10^4 timeouts with delays in reverse order of scheduling.
void BM_TenThousandTimers(benchmark::State& state) {
  run_settling_script(state,
                      "let fired = 0;"
                      "for (let i = 0; i < 1e4; i++) setTimeout(() => { if (++fired === 1e4) console.log(fired); }, 1e4 - i);",
                      "10000");
}
BENCHMARK(BM_TenThousandTimers)->Unit(benchmark::kMillisecond);

}  // namespace
