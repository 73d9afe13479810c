// Calls across the script boundary of WebAssembly: 10^6 calls of an
// exported add(i32, i32) from script, and a module calling its imported
// script function 10^6 times (bench/wasm_api/*.js, which
// bench/compare_wasm_api.sh also times under node). Each iteration runs the
// script in a fresh realm that has evaluated the WebAssembly prelude.
#include <benchmark/benchmark.h>

#include <string>

#include "base/file.h"
#include "base/thread.h"
#include "js/vm.h"
#include "js/wasm_api.h"

namespace wasm_api_bench {

void run_crossing(benchmark::State& state, const char* name) {
  auto text = base::read_file(std::string(OMBRIX_JS_WASM_API_BENCH_DIR) + "/" + name + ".js");
  if (!text) {
    state.SkipWithError("benchmark script not found");
    return;
  }
  js::EvalOptions options;
  options.step_limit = 0;
  options.extra_globals = [](js::Vm& vm) { (void)js::run_wasm_prelude(vm); };
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) {
      js::EvalResult r = js::eval_in_fresh_realm(*text, options);
      benchmark::DoNotOptimize(r.ok);
      if (!r.ok) state.SkipWithError(r.error.c_str());
    }
  });
}

void BM_WasmExportCalls(benchmark::State& state) { run_crossing(state, "export_calls"); }
BENCHMARK(BM_WasmExportCalls)->Unit(benchmark::kMillisecond);

void BM_WasmImportCalls(benchmark::State& state) { run_crossing(state, "import_calls"); }
BENCHMARK(BM_WasmImportCalls)->Unit(benchmark::kMillisecond);

}  // namespace wasm_api_bench
