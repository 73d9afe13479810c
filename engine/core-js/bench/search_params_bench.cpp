// URLSearchParams parsing over query texts of growing size: the time per
// byte stays flat (one pass, each piece decoded once), also for texts made
// of separators or of one long escaped value.
#include <benchmark/benchmark.h>

#include <string>

#include "base/thread.h"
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

}  // namespace
