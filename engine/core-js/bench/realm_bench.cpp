// Building a realm's globals, paid once per page, worker and realm: the
// bindings alone, and a whole realm brought up and torn down around an
// empty script.
#include <benchmark/benchmark.h>

#include "js/realm.h"
#include "js/streams.h"
#include "js/vm.h"
#include "js/wasm_api.h"

namespace realm_bench {

void BM_InstallGlobals(benchmark::State& state) {
  for (auto _ : state) {
    js::GlobalBindings g = js::install_globals(js::RealmOptions{});
    benchmark::DoNotOptimize(g.size());
  }
}
BENCHMARK(BM_InstallGlobals);

// The same with every global read once, as a script that lists the window's
// keys does: what the values made on first read cost when all are wanted.
void BM_InstallGlobalsAndReadEvery(benchmark::State& state) {
  for (auto _ : state) {
    js::GlobalBindings g = js::install_globals(js::RealmOptions{});
    size_t objects = 0;
    for (const auto& entry : g) objects += entry.second.is_object();
    benchmark::DoNotOptimize(objects);
  }
}
BENCHMARK(BM_InstallGlobalsAndReadEvery);

void BM_EmptyScriptInFreshRealm(benchmark::State& state) {
  for (auto _ : state) {
    js::EvalResult r = js::eval_in_fresh_realm("");
    benchmark::DoNotOptimize(r.ok);
  }
}
BENCHMARK(BM_EmptyScriptInFreshRealm);

// The js command's realm around an empty script: its streams and
// WebAssembly preludes run at the start (0) or are deferred until script
// reaches for what they make (1), which an empty script never does.
void BM_EmptyScriptWithPreludes(benchmark::State& state) {
  const bool deferred = state.range(0) != 0;
  auto wasm = [](js::Vm& vm) { (void)js::run_wasm_prelude(vm); };
  auto streams = [](js::Vm& vm) { (void)js::compile_and_run(vm, js::streams_prelude_text(), js::Env::new_root()); };
  js::EvalOptions options;
  options.extra_globals = [&](js::Vm& vm) {
    if (deferred) {
      js::defer_prelude(vm, wasm, js::kWasmPreludeGlobals);
      js::defer_prelude(vm, streams, js::kStreamsPreludeGlobals);
    } else {
      wasm(vm);
      streams(vm);
    }
  };
  for (auto _ : state) {
    js::EvalResult r = js::eval_in_fresh_realm("", options);
    benchmark::DoNotOptimize(r.ok);
  }
}
BENCHMARK(BM_EmptyScriptWithPreludes)->Arg(0)->Arg(1);

}  // namespace realm_bench
