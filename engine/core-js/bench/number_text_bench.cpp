// Number text against the standard conversions alone on the same inputs:
// 10^6 doubles formatted and 10^6 number texts parsed per iteration.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "js/number_text.h"
#include "js/value.h"

namespace number_text_bench {

// Compares the engine's number formatting and parsing with std::to_chars and std::from_chars. One
// list of doubles is built on first use and kept; the list of texts is derived from it, so both
// directions work on the same values. The kept lists make setup a one-time cost per process,
// shared by the benchmarks.
constexpr size_t kCount = 1000000;

const std::vector<double>& doubles() {
  static const std::vector<double> v = [] {
    std::mt19937_64 rng(74);
    std::uniform_real_distribution<double> exp(-6, 21);
    std::vector<double> out(kCount);
    // Drawing the exponent, not the value, spreads the magnitudes evenly over the decades from
    // 1e-6 to 1e21, the range JavaScript writes without an exponent. A draw of 3.5 gives about
    // 3162.28, and a low bit of 0 in the next random number leaves it positive.
    for (double& d : out) d = std::pow(10.0, exp(rng)) * ((rng() & 1) ? -1 : 1);
    return out;
  }();
  return v;
}

const std::vector<std::string>& texts() {
  static const std::vector<std::string> v = [] {
    std::vector<std::string> out;
    out.reserve(kCount);
    char buf[64];
    // to_chars writes no terminator, so each string is built from the start of buf up to the
    // returned end pointer. The characters are copied, which lets buf be reused.
    for (double d : doubles()) out.emplace_back(buf, std::to_chars(buf, buf + sizeof buf, d).ptr);
    return out;
  }();
  return v;
}

void BM_ToCharsOnly(benchmark::State& state) {
  char buf[64];
  // Builds the list before the clock starts.
  doubles();
  for (auto _ : state)
    for (double d : doubles()) benchmark::DoNotOptimize(std::to_chars(buf, buf + sizeof buf, d).ptr);
}
BENCHMARK(BM_ToCharsOnly)->Unit(benchmark::kMillisecond);

void BM_NumberToChars(benchmark::State& state) {
  char buf[js::kNumberTextMax];
  for (auto _ : state)
    for (double d : doubles()) benchmark::DoNotOptimize(js::number_to_chars(d, buf));
}
BENCHMARK(BM_NumberToChars)->Unit(benchmark::kMillisecond);

void BM_NumberToString(benchmark::State& state) {
  for (auto _ : state)
    for (double d : doubles()) benchmark::DoNotOptimize(js::number_to_string(d));
}
BENCHMARK(BM_NumberToString)->Unit(benchmark::kMillisecond);

void BM_FromCharsOnly(benchmark::State& state) {
  double out = 0;
  texts();  // built outside the timed loop
  for (auto _ : state)
    for (const std::string& t : texts()) {
      // The result code can be ignored: each text came from to_chars, so it parses whole.
      std::from_chars(t.data(), t.data() + t.size(), out);
      benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_FromCharsOnly)->Unit(benchmark::kMillisecond);

void BM_ParseNumberText(benchmark::State& state) {
  double out = 0;
  texts();  // built outside the timed loop
  for (auto _ : state)
    for (const std::string& t : texts()) {
      js::parse_number_text(t, out);
      benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ParseNumberText)->Unit(benchmark::kMillisecond);

}  // namespace number_text_bench
