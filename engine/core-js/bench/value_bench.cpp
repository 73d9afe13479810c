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
  for (auto _ : state) {
    js::set_property(o, keys[i % keys.size()], Value::number(static_cast<double>(i)));
    ++i;
  }
}
BENCHMARK(BM_PropertySet)->Arg(4)->Arg(8)->Arg(16);

// A live heap of 10^6 cells in 10^4 groups (an object holding an array of 98
// objects, each cell with its property or element list) that has outlived a
// collection, and 10^4 roots buffered per collection.
std::vector<Value> make_live_heap() {
  std::vector<Value> groups;
  for (int g = 0; g < 10'000; ++g) {
    std::vector<Value> members;
    for (int m = 0; m < 98; ++m) members.push_back(Value::object_from_pairs({{"m", Value::number(m)}}));
    groups.push_back(Value::object_from_pairs({{"members", Value::new_array(std::move(members))}}));
  }
  for (const Value& head : groups) Value copy = head;  // buffered: the collection walks the whole heap
  js::collect_cycles();
  return groups;
}

// Buffers the groups' heads (roots that reach the whole live heap) or fresh
// two-object garbage cycles beside it.
void buffer_roots(const std::vector<Value>& groups, bool heads) {
  for (int r = 0; r < 10'000; ++r) {
    if (heads) {
      Value copy = groups[static_cast<size_t>(r)];
    } else {
      Value a = Value::new_object(), b = Value::new_object();
      js::set_property(a, "b", b);
      js::set_property(b, "a", a);
    }
  }
}

// The collection the threshold brings about: young, so its pause follows the
// garbage cycles and not the live heap its old roots reach. Arg: 1 buffers
// the heads as well.
void BM_CyclePauseYoung(benchmark::State& state) {
  std::vector<Value> groups = make_live_heap();
  for (auto _ : state) {
    state.PauseTiming();
    buffer_roots(groups, false);
    if (state.range(0)) buffer_roots(groups, true);
    state.ResumeTiming();
    js::collect_cycles(js::Collection::Young);
  }
  state.counters["live_cells"] = static_cast<double>(js::live_heap_cells());
}
BENCHMARK(BM_CyclePauseYoung)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A full collection (a realm's end, or old roots past a quarter of the old
// population): the heads' roots walk the whole live heap.
void BM_CyclePauseFull(benchmark::State& state) {
  std::vector<Value> groups = make_live_heap();
  for (auto _ : state) {
    state.PauseTiming();
    buffer_roots(groups, state.range(0) != 0);
    state.ResumeTiming();
    js::collect_cycles(js::Collection::Full);
  }
  state.counters["live_cells"] = static_cast<double>(js::live_heap_cells());
}
BENCHMARK(BM_CyclePauseFull)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace value_bench
