// Compiling large real libraries from syntax tree to bytecode, beside the
// parse of the same text (BM_Parse): the compile step should cost no more.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/thread.h"
#include "bench_sources.h"
#include "js/bytecode.h"
#include "js/parser.h"

namespace {

void BM_CompileToBytecode(benchmark::State& state) {
  if (js_bench::sources().empty()) state.SkipWithError("no sources: run fetch_bench_sources.sh");
  std::vector<std::vector<js::Stmt>> trees;
  for (const auto& s : js_bench::sources()) {
    auto r = js::parse_program(s.text);
    if (!r) {
      state.SkipWithError((s.name + ": " + r.error()).c_str());
      return;
    }
    trees.push_back(std::move(*r));
  }
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) {
      for (const auto& tree : trees) {
        js::Compiler c;
        (void)c.compile_program(tree, false, false);
        benchmark::DoNotOptimize(c.code->ops.data());
      }
    }
  });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * js_bench::total_bytes()));
}
BENCHMARK(BM_CompileToBytecode)->Unit(benchmark::kMillisecond);

}  // namespace
