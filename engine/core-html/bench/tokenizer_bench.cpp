/*
 * Times the tokenizer alone, with no tree construction, over a synthetic page of at least 8 MiB;
 * each iteration builds a new tokenizer because run() consumes it.
 */
#include <benchmark/benchmark.h>

#include "html/tokenizer.h"
#include "page_corpus.h"

namespace {

void BM_TokenizePage(benchmark::State& state) {
  html_bench::keep_heap_warm();
  static const std::string page = html_bench::make_page(8 << 20);
  for (auto _ : state) {
    auto tokens = html::HtmlTokenizer(page, html::TokenizerState::Data, std::nullopt, true, true).run();
    benchmark::DoNotOptimize(tokens.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_TokenizePage)->Unit(benchmark::kMillisecond);

}  // namespace
