// Building the content blocker from a generated EasyList-sized list of
// 60,000 rules (host rules, path rules with options, exceptions, generic and
// host-bound element hiding, in roughly EasyList's proportions), read from a
// cache directory like the cached subscriptions; the aim is at most 100 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "shot/filter_lists.h"

namespace {

std::string generated_list(int rules) {
  std::string out = "[Adblock Plus 2.0]\n! Generated for the benchmark\n";
  const char* options[] = {"", "$third-party", "$script,third-party", "$image", "$domain=news.test|blog.test"};
  for (int i = 0; i < rules; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 10) {
      case 0: case 1: case 2: case 3:
        out += "||ads" + n + ".example" + std::to_string(i % 97) + ".com^" + options[i % 5] + "\n";
        break;
      case 4: case 5:
        out += "/banner/" + n + "/*/ad_" + std::to_string(i % 31) + ".js" + options[(i / 10) % 5] + "\n";
        break;
      case 6:
        out += "@@||cdn" + n + ".example.org/ads/allowed^$script\n";
        break;
      case 7:
        out += "##.ad-box-" + n + "\n";
        break;
      case 8:
        out += "site" + std::to_string(i % 500) + ".test###sponsor-" + n + "\n";
        break;
      default:
        out += "-ad-" + n + "-300x250.\n";
    }
  }
  return out;
}

void BM_BuildShieldsFrom60kRules(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ombrix-filter-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "10-generated.txt") << generated_list(60000);
  uint64_t rules = 0;
  for (auto _ : state) {
    const shot::FilterRuleCounts counts = shot::build_filter_lists(dir);
    rules = counts.network_rules + counts.hiding_rules;
    benchmark::DoNotOptimize(rules);
  }
  state.counters["rules"] = static_cast<double>(rules);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BuildShieldsFrom60kRules)->Unit(benchmark::kMillisecond);

}  // namespace
