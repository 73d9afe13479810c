// Values and property lists: cell allocation, clone and release, property
// reads and writes on small lists, and the cycle collector's pause.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "js/cycles.h"
#include "js/object.h"
#include "js/value.h"

namespace value_bench {

using js::Value;

void BM_AllocateCloneRelease(benchmark::State& state) {
  for (auto _ : state) {
    Value o = Value::new_object();
    Value copy = o;
    benchmark::DoNotOptimize(copy.bits());
  }
}
BENCHMARK(BM_AllocateCloneRelease);

std::vector<std::string> key_names(int n) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) keys.push_back("key" + std::to_string(i));
  return keys;
}

void BM_PropertyGet(benchmark::State& state) {
  auto keys = key_names(static_cast<int>(state.range(0)));
  Value o = Value::new_object();
  for (const auto& k : keys) js::set_property(o, k, Value::number(1));
  size_t i = 0;
  for (auto _ : state) {
    auto v = js::get_own(o, keys[i++ % keys.size()]);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_PropertyGet)->Arg(4)->Arg(8)->Arg(16);

void BM_PropertySet(benchmark::State& state) {
  auto keys = key_names(static_cast<int>(state.range(0)));
  Value o = Value::new_object();
  for (const auto& k : keys) js::set_property(o, k, Value::number(1));
  size_t i = 0;
  for (auto _ : state) js::set_property(o, keys[i++ % keys.size()], Value::number(static_cast<double>(i)));
}
BENCHMARK(BM_PropertySet)->Arg(4)->Arg(8)->Arg(16);

// A live heap of 10^6 cells in 10^4 groups (an object holding an array of 98
// objects, each cell with its property or element list) and 10^4 buffered
// roots per collection. `reach_heap`: the roots are the
// groups' heads, so the collection walks the whole live heap; otherwise the
// roots are fresh two-object garbage cycles beside it.
void BM_CyclePause(benchmark::State& state) {
  bool reach_heap = state.range(0) != 0;
  js::collect_cycles();
  std::vector<Value> groups;
  for (int g = 0; g < 10'000; ++g) {
    std::vector<Value> members;
    for (int m = 0; m < 98; ++m) members.push_back(Value::object_from_pairs({{"m", Value::number(m)}}));
    groups.push_back(Value::object_from_pairs({{"members", Value::new_array(std::move(members))}}));
  }
  for (auto _ : state) {
    state.PauseTiming();
    for (int r = 0; r < 10'000; ++r) {
      if (reach_heap) {
        Value copy = groups[static_cast<size_t>(r)];  // dropping the copy buffers the head
      } else {
        Value a = Value::new_object(), b = Value::new_object();
        js::set_property(a, "b", b);
        js::set_property(b, "a", a);
      }
    }
    state.ResumeTiming();
    js::collect_cycles();
  }
  state.counters["live_cells"] = static_cast<double>(js::live_heap_cells());
}
BENCHMARK(BM_CyclePause)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace value_bench
