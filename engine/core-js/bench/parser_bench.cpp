// Lexing and parsing speed over large real libraries. The sources are fetched
// into the build folder by engine/core-js/bench/fetch_bench_sources.sh (they
// are not kept in the repository); OMBRIX_JS_BENCH_DIR names another folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file.h"
#include "js/parser.h"
#include "js/token.h"

namespace {

struct Source {
  std::string name, text;
};

const std::vector<Source>& sources() {
  static const std::vector<Source> all = [] {
    std::vector<Source> out;
    const char* env = std::getenv("OMBRIX_JS_BENCH_DIR");
    std::filesystem::path dir = env ? env : OMBRIX_JS_BENCH_DEFAULT_DIR;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      if (entry.path().extension() != ".js") continue;
      auto text = base::read_file(entry.path().string());
      if (text) out.push_back({entry.path().filename().string(), std::move(*text)});
    }
    return out;
  }();
  return all;
}

size_t total_bytes() {
  size_t n = 0;
  for (const auto& s : sources()) n += s.text.size();
  return n;
}

void BM_Tokenize(benchmark::State& state) {
  if (sources().empty()) state.SkipWithError("no sources: run fetch_bench_sources.sh");
  for (auto _ : state)
    for (const auto& s : sources()) benchmark::DoNotOptimize(js::tokenize(s.text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total_bytes()));
}

void BM_Parse(benchmark::State& state) {
  if (sources().empty()) state.SkipWithError("no sources: run fetch_bench_sources.sh");
  for (auto _ : state) {
    for (const auto& s : sources()) {
      auto r = js::parse_program(s.text);
      if (!r) state.SkipWithError((s.name + ": " + r.error()).c_str());
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total_bytes()));
}

}  // namespace

BENCHMARK(BM_Tokenize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);
