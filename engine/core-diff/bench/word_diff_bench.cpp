// The word diff of 10,000-word pages with 1 % and 10 % of the words changed,
// against `diff --minimal` over the same words one per line (its process
// start included), and a pair that reaches the edit bound.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include "diff/word_diff.h"

namespace {

struct Pair {
  std::string old_text, new_text;
};

// Each word of the page replaced with probability `changed`.
Pair page_pair(double changed) {
  std::mt19937 rng(10000);
  std::uniform_real_distribution<double> u(0, 1);
  Pair p;
  for (int i = 0; i < 10000; ++i) {
    const std::string w = "w" + std::to_string(rng() % 2000);
    p.old_text += w + " ";
    p.new_text += (u(rng) < changed ? "changed" + std::to_string(i) : w) + " ";
  }
  return p;
}

void BM_WordDiff(benchmark::State& state) {
  const Pair p = page_pair(static_cast<double>(state.range(0)) / 100);
  for (auto _ : state) benchmark::DoNotOptimize(diff::word_diff(p.old_text, p.new_text, 6));
}

void write_lines(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  for (std::string_view w : diff::split_words(text)) out << w << '\n';
}

void BM_DiffMinimal(benchmark::State& state) {
  const Pair p = page_pair(static_cast<double>(state.range(0)) / 100);
  char dir[] = "/tmp/ombrix-diff-bench-XXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string a = std::string(dir) + "/a", b = std::string(dir) + "/b";
  write_lines(a, p.old_text);
  write_lines(b, p.new_text);
  const std::string command = "diff --minimal " + a + " " + b + " > /dev/null";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
  std::remove(a.c_str());
  std::remove(b.c_str());
  rmdir(dir);
}

// Two 3,000-word texts with nothing in common: the forward pass runs to the
// bound. Run it alone to read its peak memory.
void BM_WordDiffAtTheBound(benchmark::State& state) {
  std::string a, b;
  for (int i = 0; i < 3000; ++i) a += "a" + std::to_string(i) + " ", b += "b" + std::to_string(i) + " ";
  for (auto _ : state) benchmark::DoNotOptimize(diff::word_diff(a, b, 6));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(BM_WordDiff)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiffMinimal)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WordDiffAtTheBound)->Unit(benchmark::kMillisecond);

}  // namespace
