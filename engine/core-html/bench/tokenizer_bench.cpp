#include <benchmark/benchmark.h>
#include <malloc.h>

#include "html/tokenizer.h"
#include "page_corpus.h"

namespace {

// Keeps freed memory in the heap between runs, as a long-lived browser process
// does, so the figures measure the tokenizer rather than the kernel mapping in
// fresh zero pages for every large buffer.
void keep_heap_warm() {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

void BM_TokenizePage(benchmark::State& state) {
  keep_heap_warm();
  static const std::string page = html_bench::make_page(8 << 20);
  for (auto _ : state) {
    auto tokens = html::HtmlTokenizer(page, html::TokenizerState::Data, std::nullopt, true, true).run();
    benchmark::DoNotOptimize(tokens.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_TokenizePage)->Unit(benchmark::kMillisecond);

}  // namespace
