// Interpreter throughput on small programs run in a fresh realm each time
// (parse, compile, run): calls, loops with property traffic, array callbacks,
// instanceof and in.
#include <benchmark/benchmark.h>

#include "script_bench.h"

namespace {

void run_script(benchmark::State& state, const char* source) { js_bench::run_in_fresh_realm(state, source); }

void BM_RecursiveCalls(benchmark::State& state) {
  run_script(state, "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } fib(20)");
}
BENCHMARK(BM_RecursiveCalls)->Unit(benchmark::kMillisecond);

void BM_LoopWithProperties(benchmark::State& state) {
  run_script(state, "var o = {x: 0}; for (var i = 0; i < 100000; i++) { o.x = o.x + i; } o.x");
}
BENCHMARK(BM_LoopWithProperties)->Unit(benchmark::kMillisecond);

// Three cached member reads per iteration (the comparison loop at a tenth).
void BM_PropertyReads(benchmark::State& state) {
  run_script(state, "var o = {a: 1, b: 2, c: 3}, s = 0; for (var i = 0; i < 300000; i++) s += o.a + o.b + o.c; s");
}
BENCHMARK(BM_PropertyReads)->Unit(benchmark::kMillisecond);

void BM_ArrayCallbacks(benchmark::State& state) {
  run_script(state,
             "var a = []; for (var i = 0; i < 10000; i++) a.push(i);"
             "a.map(x => x * 2).filter(x => x % 3).reduce((s, x) => s + x, 0)");
}
BENCHMARK(BM_ArrayCallbacks)->Unit(benchmark::kMillisecond);

// instanceof and in on an object made by `new` on a plain function, 10^6
// rounds of each (the loop alone alongside, to subtract).
void BM_InstanceOfAndIn(benchmark::State& state) {
  run_script(state,
             "function F() { this.a = 1; } F.prototype.m = 2; var o = new F(), n = 0;"
             "for (var i = 0; i < 1000000; i++) { if (o instanceof F) n++; if ('a' in o) n++; if ('m' in o) n++; } n");
}
BENCHMARK(BM_InstanceOfAndIn)->Unit(benchmark::kMillisecond);

void BM_InstanceOfAndInLoopAlone(benchmark::State& state) {
  run_script(state,
             "function F() { this.a = 1; } F.prototype.m = 2; var o = new F(), n = 0;"
             "for (var i = 0; i < 1000000; i++) { if (o) n++; if (o) n++; if (o) n++; } n");
}
BENCHMARK(BM_InstanceOfAndInLoopAlone)->Unit(benchmark::kMillisecond);

// Calls that read their arguments: a loop over the count and the elements,
// a wrapper passing them on through apply, the same loop in a function whose
// parameters are linked to them, and one that hands the object on (the full
// arguments object, made at each call).
void BM_ArgumentsLoop(benchmark::State& state) {
  run_script(state,
             "function sum() { var s = 0; for (var i = 0; i < arguments.length; i++) s += arguments[i]; return s; }"
             "var t = 0; for (var k = 0; k < 30000; k++) t += sum(1, 2, 3, 4, 5, 6, 7, 8); t");
}
BENCHMARK(BM_ArgumentsLoop)->Unit(benchmark::kMillisecond);

void BM_ArgumentsApply(benchmark::State& state) {
  run_script(state,
             "function add(a, b, c) { return a + b + c; } function wrap() { return add.apply(this, arguments); }"
             "var t = 0; for (var k = 0; k < 100000; k++) t += wrap(1, 2, 3); t");
}
BENCHMARK(BM_ArgumentsApply)->Unit(benchmark::kMillisecond);

void BM_ArgumentsLinkedLoop(benchmark::State& state) {
  run_script(state,
             "function sum(a, b, c) { var s = 0; for (var i = 0; i < arguments.length; i++) s += arguments[i];"
             " return s + a; } var t = 0; for (var k = 0; k < 30000; k++) t += sum(1, 2, 3, 4, 5); t");
}
BENCHMARK(BM_ArgumentsLinkedLoop)->Unit(benchmark::kMillisecond);

void BM_ArgumentsObjectHandedOn(benchmark::State& state) {
  run_script(state,
             "function count(o) { return o.length; } function f(a) { return count(arguments) + a; }"
             "var t = 0; for (var k = 0; k < 100000; k++) t += f(1, 2, 3); t");
}
BENCHMARK(BM_ArgumentsObjectHandedOn)->Unit(benchmark::kMillisecond);

}  // namespace
