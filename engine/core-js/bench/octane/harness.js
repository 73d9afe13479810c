// Stands in for Octane's base.js ahead of one Octane kernel: the suite and
// benchmark records the kernel registers, Octane's own deterministic
// Math.random (so every shell runs the same data and the kernels' checks
// hold) and a performance.now that Splay reads for its latency samples.
if (typeof console === "undefined") console = {log: print};
var performance = {now: function() { return 0; }};
function Benchmark(name, doWarmup, doDeterministic, deterministicIterations, run, setup, tearDown, rmsResult,
                   minIterations) {
  this.name = name;
  this.run = run;
  this.Setup = setup ? setup : function() {};
  this.TearDown = tearDown ? tearDown : function() {};
}
function BenchmarkSuite(name, reference, benchmarks) {
  BenchmarkSuite.suites.push(this);
  this.name = name;
  this.benchmarks = benchmarks;
}
BenchmarkSuite.suites = [];
var seed = 49734321;
Math.random = function() {
  seed = ((seed + 0x7ed55d16) + (seed << 12))  & 0xffffffff;
  seed = ((seed ^ 0xc761c23c) ^ (seed >>> 19)) & 0xffffffff;
  seed = ((seed + 0x165667b1) + (seed << 5))   & 0xffffffff;
  seed = ((seed + 0xd3a2646c) ^ (seed << 9))   & 0xffffffff;
  seed = ((seed + 0xfd7046c5) + (seed << 3))   & 0xffffffff;
  seed = ((seed ^ 0xb55a4f09) ^ (seed >>> 16)) & 0xffffffff;
  return (seed & 0xfffffff) / 0x10000000;
};
