// Regular expressions over a large text: common patterns, global iteration,
// and a catastrophic pattern that must end within the step budget. PCRE2's
// interpreter (no JIT) runs the same patterns over the same code points as the
// reference.
#define PCRE2_CODE_UNIT_WIDTH 32
#include <benchmark/benchmark.h>
#include <pcre2.h>

#include <string>

#include "js/regex.h"

namespace {

// About 1 MiB of prose-like text with numbers, mail addresses and markup.
const std::u32string& corpus() {
  static const std::u32string text = [] {
    const char32_t* words[] = {U"the",  U"quick", U"brown", U"fox",   U"jumps", U"over",  U"lazy",
                               U"dog",  U"and",   U"runs",  U"to",    U"a",     U"garden", U"café",
                               U"while", U"it",   U"rains", U"price", U"is",    U"high"};
    std::u32string t;
    uint32_t seed = 12345;
    while (t.size() < (1u << 20)) {
      // A fixed seed and wrapping 32-bit arithmetic give the same text in each run. The first step
      // yields 3554416254, whose upper half 54236 leaves r = 36, so the text starts with
      // words[16], "rains".
      seed = seed * 1103515245 + 12345;
      uint32_t r = (seed >> 16) % 100;
      // Of the 100 values of r, three make a mail address, three a span, four a number such as
      // "62345" for r = 6, and the other 90 a word. Multiples of 17 end the sentence and the line.
      if (r < 3) t += U"mail someone" + std::u32string(1, U'0' + r) + U"@example.org ";
      else if (r < 6) t += U"<span class=\"x\">" + std::u32string(1, U'0' + r) + U"</span> ";
      else if (r < 10) t += std::u32string(1, U'0' + r) + U"2345 ";
      else t += std::u32string(words[r % 20]) + (r % 17 == 0 ? U".\n" : U" ");
    }
    return t;
  }();
  return text;
}

// Runs a global search over the corpus, as String.prototype.matchAll does.
void search_all(benchmark::State& state, const char* pattern, const char* flags) {
  auto re = js::Regex::compile(pattern, flags);
  if (!re) {
    state.SkipWithError(re.error().c_str());
    return;
  }
  const std::u32string& text = corpus();
  size_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    size_t at = 0;
    while (at <= text.size()) {
      auto m = re->exec_at(text, at);
      if (!m || !*m) break;
      ++matches;
      // An empty match would be found again at the same place for ever, so the search steps one
      // code point past it. An empty match at the very end puts at beyond the size and ends the
      // loop.
      at = (*m)->end > (*m)->start ? (*m)->end : (*m)->end + 1;
    }
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = static_cast<double>(matches);
  // Counts four bytes per code point, so one pass over the text is about 4 MiB.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * sizeof(char32_t)));
}

// The same global search with PCRE2's interpreter.
void search_all_pcre2(benchmark::State& state, const char* pattern, const char* flags) {
  uint32_t options = PCRE2_UTF;
  for (const char* f = flags; *f; ++f) options |= *f == 'i' ? PCRE2_CASELESS : *f == 'm' ? PCRE2_MULTILINE : 0;
  int error = 0;
  PCRE2_SIZE offset = 0;
  // Each char is widened to one code unit, which is right for ASCII patterns only. The temporary
  // string lives until the call returns, long enough for the compile.
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(std::u32string(pattern, pattern + std::char_traits<char>::length(pattern)).c_str()),
                                   PCRE2_ZERO_TERMINATED, options, &error, &offset, nullptr);
  if (!code) {
    state.SkipWithError("pcre2_compile failed");
    return;
  }
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  const std::u32string& text = corpus();
  const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  size_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    size_t at = 0;
    while (at <= text.size()) {
      // Without PCRE2_NO_UTF_CHECK the subject would be validated again for each match found, and
      // that scan would swamp the matching time. A negative result covers both no match and an
      // error.
      if (pcre2_match(code, subject, text.size(), at, PCRE2_NO_UTF_CHECK, data, nullptr) < 0) break;
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
      ++matches;
      at = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
    }
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = static_cast<double>(matches);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * sizeof(char32_t)));
  pcre2_match_data_free(data);
  pcre2_code_free(code);
}

// Registers both engines under one case name and with the same pattern and flags, so their match
// counters can be compared as well as their times. The use supplies the final semicolon.
#define OMBRIX_REGEX_CASE(name, pattern, flags)                                            \
  BENCHMARK_CAPTURE(search_all, name, pattern, flags)->Unit(benchmark::kMillisecond);      \
  BENCHMARK_CAPTURE(search_all_pcre2, name, pattern, flags)->Unit(benchmark::kMillisecond)

OMBRIX_REGEX_CASE(literal, "garden", "");
OMBRIX_REGEX_CASE(literal_i, "GARDEN", "i");
OMBRIX_REGEX_CASE(digits, "\\d+", "");
OMBRIX_REGEX_CASE(words, "\\b\\w+\\b", "");
OMBRIX_REGEX_CASE(email, "[\\w.]+@\\w+\\.(?:org|com)", "");
// In <span class="x">3</span> the first group takes "span", the lazy second group "3", and \1 must
// then find "span" again.
OMBRIX_REGEX_CASE(tag, "<(\\w+)[^>]*>(.*?)</\\1>", "");
OMBRIX_REGEX_CASE(letters, "\\p{L}+", "");
OMBRIX_REGEX_CASE(line_end, "\\.$", "m");
OMBRIX_REGEX_CASE(alternation, "(?:fox|dog|cat)s?", "");
// Needs "price " with its space, which r = 37, 57, 77 or 97 writes; r = 17 writes "price." and a
// line break instead.
OMBRIX_REGEX_CASE(lookbehind, "(?<=price )is", "");

// (a+)+b over a run of "a": gives up once the budget is spent.
void catastrophic(benchmark::State& state) {
  auto re = js::Regex::compile("(a+)+b", "");
  // With no "b" in the subject no match exists, yet a run of 30 can be split among the repeats in
  // 2^29 ways from the first position alone.
  std::u32string subject(static_cast<size_t>(state.range(0)), U'a');
  for (auto _ : state) {
    auto m = re->exec_at(subject, 0);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(catastrophic)->Arg(30)->Arg(10000)->Unit(benchmark::kMillisecond);

void compile_pattern(benchmark::State& state) {
  for (auto _ : state) {
    // The anchors belong to the first alternative only; the digits after the bar may match
    // anywhere.
    auto re = js::Regex::compile("^(?<user>[\\w.+-]+)@(?<host>[\\w-]+(?:\\.[\\w-]+)+)$|\\d{3}-\\d{4}", "i");
    benchmark::DoNotOptimize(re);
  }
}
BENCHMARK(compile_pattern);

}  // namespace
