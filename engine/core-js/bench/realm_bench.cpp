// Building a realm's globals, paid once per page, worker and realm: the
// bindings alone, and a whole realm brought up and torn down around an
// empty script.
#include <benchmark/benchmark.h>

#include "js/realm.h"
#include "js/vm.h"

namespace realm_bench {

void BM_InstallGlobals(benchmark::State& state) {
  for (auto _ : state) {
    js::GlobalBindings g = js::install_globals(js::RealmOptions{});
    benchmark::DoNotOptimize(g.size());
  }
}
BENCHMARK(BM_InstallGlobals);

void BM_EmptyScriptInFreshRealm(benchmark::State& state) {
  for (auto _ : state) {
    js::EvalResult r = js::eval_in_fresh_realm("");
    benchmark::DoNotOptimize(r.ok);
  }
}
BENCHMARK(BM_EmptyScriptInFreshRealm);

}  // namespace realm_bench
