/*
 * Times full document parses of one synthetic page of at least 8 MiB, built once outside the timed
 * loop, and reports throughput in input bytes.
 */
#include <benchmark/benchmark.h>

#include "html/parser.h"
#include "page_corpus.h"

namespace {

void BM_ParseDocument(benchmark::State& state) {
  html_bench::keep_heap_warm();
  static const std::string page = html_bench::make_page(8 << 20);
  for (auto _ : state) {
    dom::Document doc = html::parse_document(page);
    benchmark::DoNotOptimize(doc.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

}  // namespace
