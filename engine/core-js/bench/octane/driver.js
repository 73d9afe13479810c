// After the kernel: runs its one benchmark 20 times between its setup and
// teardown (the kernels check their own results and throw on a wrong one;
// NavierStokes checks at the 15th run) and prints one result line.
(function() {
  var suite = BenchmarkSuite.suites[0], bench = suite.benchmarks[0];
  bench.Setup();
  for (var i = 0; i < 20; i++) bench.run();
  bench.TearDown();
  console.log(suite.name + " ok");
})();
