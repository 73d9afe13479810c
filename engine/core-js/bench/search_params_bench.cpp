// URLSearchParams parsing over query texts of growing size: the time per
// byte stays flat (one pass, each piece decoded once), also for texts made
// of separators or of one long escaped value. And sort() over 10^5 pairs in
// shuffled order (compare_intl.sh sets it beside node's).
#include <benchmark/benchmark.h>

#include <string>

#include "base/thread.h"
#include "js/builtins.h"
#include "js/page_location.h"

namespace {

std::string query_text(int64_t kind, int64_t bytes) {
  std::string out;
  while (static_cast<int64_t>(out.size()) < bytes) {
    if (kind == 0) out += "name" + std::to_string(out.size() % 97) + "=v%20" + std::to_string(out.size()) + "&";
    else if (kind == 1) out += "&&&=";
    else out += "%C3%A9+";
  }
  return out;
}

void BM_SearchParamsParse(benchmark::State& state) {
  const std::string text = query_text(state.range(0), state.range(1));
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) benchmark::DoNotOptimize(js::parse_query_pairs(text));
  });
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SearchParamsParse)
    ->ArgsProduct({{0, 1, 2}, {1 << 12, 1 << 16, 1 << 20}})
    ->Unit(benchmark::kMicrosecond);

// 10^5 pairs of short names, some shared, in an order the sort must undo;
// a fresh object for each run (its building and release are not timed).
void BM_SearchParamsSort100k(benchmark::State& state) {
  std::string text;
  uint64_t seed = 12345;
  for (int i = 0; i < 100000; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    text += "k" + std::to_string((seed >> 33) % 50000) + "=" + std::to_string(i) + "&";
  }
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (auto _ : state) {
      state.PauseTiming();
      const js::Value init = js::Value::from_string(text);
      js::Value params = js::make_url_search_params(&init);
      const js::Value sort = js::get_member(params, "sort");
      state.ResumeTiming();
      benchmark::DoNotOptimize(sort.native_fn()(params, nullptr, 0));
      state.PauseTiming();
      params = js::Value();  // its release is no part of the sort
      state.ResumeTiming();
    }
  });
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_SearchParamsSort100k)->Unit(benchmark::kMillisecond);

}  // namespace
