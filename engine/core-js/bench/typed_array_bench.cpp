// Typed-array elements read and written by index in the interpreter (the
// loop JIT off): filling and summing 10^7 elements of a Float64Array and of a
// Uint8Array, with the same loops over a plain number beside them to tell
// the element accesses from the loop.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "script_bench.h"

namespace {

void run_typed_array_script(benchmark::State& state, const char* source) {
  setenv("OMBRIX_NO_JIT", "1", 1);  // before the switch is first read
  js_bench::run_in_fresh_realm(state, source);
}

constexpr const char* kFillAndSum =
    "function run(a) { var n = a.length; for (var i = 0; i < n; i++) a[i] = i;"
    " var s = 0; for (var i = 0; i < n; i++) s += a[i]; return s; }";

void BM_Float64ArrayFillAndSum(benchmark::State& state) {
  run_typed_array_script(state, (std::string(kFillAndSum) + "run(new Float64Array(1e7))").c_str());
}
BENCHMARK(BM_Float64ArrayFillAndSum)->Unit(benchmark::kMillisecond);

void BM_Uint8ArrayFillAndSum(benchmark::State& state) {
  run_typed_array_script(state, (std::string(kFillAndSum) + "run(new Uint8Array(1e7))").c_str());
}
BENCHMARK(BM_Uint8ArrayFillAndSum)->Unit(benchmark::kMillisecond);

// The same two loops with a number in place of the elements.
void BM_FillAndSumLoopAlone(benchmark::State& state) {
  run_typed_array_script(state,
                         "function run(n) { var x = 0; for (var i = 0; i < n; i++) x = i;"
                         " var s = 0; for (var i = 0; i < n; i++) s += x; return s; } run(1e7)");
}
BENCHMARK(BM_FillAndSumLoopAlone)->Unit(benchmark::kMillisecond);

}  // namespace
