// Text estimate word by word over a 1 MB mixed-script text, and the length
// and calc() evaluators over a table of value texts.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "layout/length.h"
#include "layout/text_measure.h"

namespace {

// About 1 MB of words in Latin, Cyrillic, Greek, CJK, Arabic and digits.
const std::string& mixed_text() {
  static const std::string text = [] {
    const char* words[] = {"layout",   "Mountain", "W\xC3\xA9ll",       "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
                           "\xCE\xB1\xCE\xB2\xCE\xB3", "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", "12345",
                           "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", "(quoted)", "i.e.,"};
    std::string s;
    s.reserve(1 << 20);
    for (size_t i = 0; s.size() < (1u << 20); ++i) {
      s += words[(i * 7) % 10];
      s += ' ';
    }
    return s;
  }();
  return text;
}

std::vector<std::string_view> split_words(const std::string& text) {
  std::vector<std::string_view> words;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || text[i] == ' ') {
      if (i > start) words.emplace_back(text.data() + start, i - start);
      start = i + 1;
    }
  return words;
}

void BM_ApproxMeasureWords(benchmark::State& state) {
  const std::vector<std::string_view> words = split_words(mixed_text());
  const layout::ApproxTextMeasure m;
  for (auto _ : state) {
    float total = 0;
    for (std::string_view w : words) total += m.measure(w, 16, false, layout::FontFamily::sans_serif());
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(words.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(mixed_text().size()));
  state.SetLabel("items are words");
}
BENCHMARK(BM_ApproxMeasureWords);

const char* const kLengthTexts[] = {
    "12px", "1.5em", "2rem", "50%", " 33.3% ", "10vw", "1in", "auto", "0", "calc(100% - 20px)",
    "calc(2 * (3px + 1px))", "min(4px, 2px, 3px)", "clamp(10px, 5vw, 40px)", "calc(1px+2px)", "max(1em, 10%)",
    "calc(100% / 3 - 2 * 1em)", "5", "thin",
};

void BM_EvalLengthTable(benchmark::State& state) {
  for (auto _ : state)
    for (const char* t : kLengthTexts) benchmark::DoNotOptimize(layout::eval_length(t, 16, 640));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kLengthTexts)));
  state.SetLabel("items are values");
}
BENCHMARK(BM_EvalLengthTable);

void BM_EvalCalcOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(layout::eval_calc("calc(100% / 3 - 2 * (1em + 4px))", 16, 640));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvalCalcOnly);

}  // namespace
