// Peak heap of one document parse over a large page, beside gumbo's on the
// same text (both counted by the same meter, gumbo through its allocator
// hooks). Counters: peak MiB, peak bytes per input byte, and ours over gumbo's.
#include <benchmark/benchmark.h>
#include <gumbo.h>

#include "heap_meter.h"
#include "html/parser.h"
#include "page_corpus.h"

namespace {

const std::string& memory_page() {
  static const std::string page = html_bench::make_page(48 << 20);
  return page;
}

void* gumbo_counted_alloc(void*, size_t size) { return heap_meter::counted_malloc(size); }
void gumbo_counted_free(void*, void* p) { heap_meter::counted_free(p); }

long gumbo_peak(const std::string& page) {
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = gumbo_counted_alloc;
  options.deallocator = gumbo_counted_free;
  long base = heap_meter::start();
  GumboOutput* out = gumbo_parse_with_options(&options, page.data(), page.size());
  long peak = heap_meter::peak_above(base);
  gumbo_destroy_output(&options, out);
  return peak;
}

void BM_ParsePeakMemory(benchmark::State& state) {
  const std::string& page = memory_page();
  long ours = 0, kept = 0;
  size_t nodes = 0;
  for (auto _ : state) {
    long base = heap_meter::start();
    {
      dom::Document doc = html::parse_document(page);
      ours = heap_meter::peak_above(base);
      kept = heap_meter::live.load() - base;
      nodes = doc.size();
    }
  }
  static const long theirs = gumbo_peak(page);
  constexpr double kMiB = 1 << 20;
  state.counters["peak_MiB"] = static_cast<double>(ours) / kMiB;
  state.counters["bytes_per_input_byte"] = static_cast<double>(ours) / static_cast<double>(page.size());
  state.counters["document_MiB"] = static_cast<double>(kept) / kMiB;
  state.counters["gumbo_peak_MiB"] = static_cast<double>(theirs) / kMiB;
  state.counters["ratio_to_gumbo"] = static_cast<double>(ours) / static_cast<double>(theirs);
  state.counters["nodes"] = static_cast<double>(nodes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ParsePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
