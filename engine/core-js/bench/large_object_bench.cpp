// Objects of many properties, a run in a fresh realm each: 20,000 accessors
// defined on one object and read back, 40,000 distinct keys assigned and
// read, the same keys deleted again; and own reads of a list of 4 to
// 4,096 entries, where the hashed index takes over from the scan.
#include <string>
#include <vector>

#include "js/object.h"
#include "script_bench.h"

namespace {

void BM_DefineManyAccessors(benchmark::State& state) {
  js_bench::run_in_fresh_realm(state,
                               "var o = {}, s = 0; function g() { return 1; }"
                               "for (var i = 0; i < 20000; i++) Object.defineProperty(o, 'k' + i, {get: g, configurable: true});"
                               "for (var i = 0; i < 20000; i++) s += o['k' + i]; s");
}
BENCHMARK(BM_DefineManyAccessors)->Unit(benchmark::kMillisecond);

void BM_AssignManyKeys(benchmark::State& state) {
  js_bench::run_in_fresh_realm(state,
                               "var o = {}, s = 0; for (var i = 0; i < 40000; i++) o['q' + i] = i;"
                               "for (var i = 0; i < 40000; i++) s += o['q' + i]; s");
}
BENCHMARK(BM_AssignManyKeys)->Unit(benchmark::kMillisecond);

void BM_DeleteManyKeys(benchmark::State& state) {
  js_bench::run_in_fresh_realm(state,
                               "var o = {}; for (var i = 0; i < 10000; i++) o['d' + i] = i;"
                               "for (var i = 9999; i >= 0; i--) delete o['d' + i]; Object.keys(o).length");
}
BENCHMARK(BM_DeleteManyKeys)->Unit(benchmark::kMillisecond);

void BM_OwnReadBySize(benchmark::State& state) {
  std::vector<std::string> keys;
  for (int64_t i = 0; i < state.range(0); ++i) keys.push_back("key" + std::to_string(i));
  js::Value o = js::Value::new_object();
  for (const std::string& k : keys) js::set_property(o, k, js::Value::number(1));
  size_t i = 0;
  for (auto _ : state) {
    auto v = js::get_own(o, keys[i++ % keys.size()]);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_OwnReadBySize)->RangeMultiplier(8)->Range(4, 4096);

}  // namespace
