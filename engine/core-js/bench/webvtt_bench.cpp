// The WebVTT scanner on a 10 MB cue file (webvtt_text.h: the same text the
// node peer in webvtt_reference.js parses), and the cue objects made from it.
#include <benchmark/benchmark.h>

#include "base/thread.h"
#include "js/webvtt.h"
#include "webvtt_text.h"

namespace {

void BM_WebVttScan10MB(benchmark::State& state) {
  const std::string& text = webvtt_bench::cue_file();
  std::size_t cues = 0;
  for (auto _ : state) {
    auto records = js::webvtt_scan(text);
    cues = records.size();
    benchmark::DoNotOptimize(records.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
  state.counters["cues"] = static_cast<double>(cues);
}
BENCHMARK(BM_WebVttScan10MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// WebVTT.parse as a script calls it: the scan and one cue object a cue.
void BM_WebVttParse10MB(benchmark::State& state) {
  const js::Value text = js::Value::from_string(webvtt_bench::cue_file());
  for (auto _ : state) {
    base::run_with_stack(base::kEngineThreadStack, [&] {
      js::Completion c = js::webvtt_parse(js::Value(), &text, 1);
      benchmark::DoNotOptimize(c.value.bits());
    });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(webvtt_bench::cue_file().size()) * state.iterations());
}
BENCHMARK(BM_WebVttParse10MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
