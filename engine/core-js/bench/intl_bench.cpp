// en-US number text and list text: 10^6 Number toLocaleString calls over
// numbers of every size and sign, and ListFormat over lists of growing length
// (the time per item stays flat). compare_intl.sh sets them beside node's
// toLocaleString and Intl.ListFormat.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/thread.h"
#include "js/intl.h"
#include "js/vm.h"

namespace {

std::vector<double> sample_numbers() {
  std::vector<double> out;
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 1024; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;
    static constexpr double kScales[] = {1, 1000, 1e6, 1e-3};
    out.push_back((unit - 0.5) * kScales[i % 4]);
  }
  return out;
}

void BM_FormatNumberLocale1M(benchmark::State& state) {
  const std::vector<double> numbers = sample_numbers();
  for (auto _ : state) {
    size_t bytes = 0;
    for (int i = 0; i < 1000000; ++i)
      bytes += js::number_to_locale_string(js::Value::number(numbers[i & 1023]), nullptr, 0).value.to_string().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_FormatNumberLocale1M)->Unit(benchmark::kMillisecond);

void BM_IntlListFormat(benchmark::State& state) {
  base::run_with_stack(base::kEngineThreadStack, [&] {
    std::vector<js::Value> items;
    for (int64_t i = 0; i < state.range(0); ++i) items.push_back(js::Value::from_string("item" + std::to_string(i)));
    const js::Value list = js::Value::new_array(std::move(items));
    const js::Value format = js::intl_construct("ListFormat", nullptr, 0).value;
    for (auto _ : state) benchmark::DoNotOptimize(js::intl_list_format(format, &list, 1));
  });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IntlListFormat)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
