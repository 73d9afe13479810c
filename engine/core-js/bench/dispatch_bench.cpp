// The dispatch loop on fixed instruction mixes, compiled once and run again
// and again in one realm: tracks the per-instruction cost of the interpreter.
// bench/compare_interpreters.sh times the same kind of loop against other
// interpreters.
#include <benchmark/benchmark.h>

#include "base/thread.h"
#include "js/parser.h"
#include "js/vm.h"

namespace {

void run_compiled(benchmark::State& state, const char* source, int64_t instructions_per_run) {
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::Vm vm;
    js::install_globals(vm);
    vm.step_limit = 0;
    auto program = js::parse_program(source);
    if (!program) {
      state.SkipWithError(program.error().c_str());
      return;
    }
    (void)vm.compiler.compile_program(*program, true, false);
    for (auto _ : state) {
      js::Completion c = js::enter_interpreter(vm, vm.compiler.code, 0, {}, js::Env::new_root());
      if (c.thrown) state.SkipWithError(c.value.to_string().c_str());
      benchmark::DoNotOptimize(c.value.bits());
    }
  });
  state.SetItemsProcessed(state.iterations() * instructions_per_run);
}

// Global loads and stores, number arithmetic, compares and jumps: about 18
// instructions per iteration.
void BM_GlobalAdditionLoop(benchmark::State& state) {
  run_compiled(state, "for (var i = 0, s = 0; i < 100000; i++) s += i; s", 18 * 100000);
}
BENCHMARK(BM_GlobalAdditionLoop)->Unit(benchmark::kMillisecond);

// Locals of a function (slot hops), a closure variable, a property read and
// write, a conditional and a call per iteration.
void BM_InstructionMix(benchmark::State& state) {
  run_compiled(state,
               "function run(n) { var o = {v: 0}; var k = 3; function step(x) { return x & 7; }"
               " for (var i = 0; i < n; i++) { o.v = o.v + (i % k === 0 ? step(i) : -1); } return o.v; }"
               " run(50000)",
               30 * 50000);
}
BENCHMARK(BM_InstructionMix)->Unit(benchmark::kMillisecond);

}  // namespace
