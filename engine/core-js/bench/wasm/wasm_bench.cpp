// WebAssembly interpreter speed on three kernels built from bench/wasm/*.wat
// with wat2wasm at build time: fib(30) (calls), a sieve of 10^7 (byte loads
// and stores in loops) and a 200x200 f64 matrix product. compare_wasm_interp.sh
// times the same modules through `ombrix-cli wasm-run` and wabt's wasm-interp.
#include <benchmark/benchmark.h>

#include <string>

#include "base/file.h"
#include "js/wasm.h"

namespace {

void run_wasm_kernel(benchmark::State& state, const char* file, const char* export_name) {
  auto bytes = base::read_file(std::string(OMBRIX_WASM_BENCH_DIR) + "/" + file);
  if (!bytes) {
    state.SkipWithError(bytes.error().c_str());
    return;
  }
  std::span<const uint8_t> span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
  for (auto _ : state) {
    auto module = js::wasm_decode_module(span);
    if (!module) return state.SkipWithError(module.error().c_str());
    js::WasmRefusingHost host("wasm: no imports");
    js::WasmRunLimits limits;
    auto inst = js::wasm_instantiate(std::move(*module), {}, host, limits);
    if (!inst) return state.SkipWithError(inst.error().c_str());
    const js::WasmExport* e = js::wasm_find_export((*inst)->module, export_name, js::kWasmExternFunc);
    if (!e) return state.SkipWithError("export missing");
    limits.steps_left = UINT64_MAX;
    auto result = js::wasm_run_function(**inst, e->index, {}, host, limits);
    if (!result) return state.SkipWithError(result.error().c_str());
    benchmark::DoNotOptimize(result->data());
  }
}

void BM_WasmFib30(benchmark::State& state) { run_wasm_kernel(state, "fib.wasm", "fib30"); }
void BM_WasmSieve1e7(benchmark::State& state) { run_wasm_kernel(state, "sieve.wasm", "sieve"); }
void BM_WasmMatmul200(benchmark::State& state) { run_wasm_kernel(state, "matmul.wasm", "matmul"); }

BENCHMARK(BM_WasmFib30)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WasmSieve1e7)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_WasmMatmul200)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
