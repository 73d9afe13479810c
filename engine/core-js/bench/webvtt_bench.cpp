// The WebVTT scanner on a 10 MB cue file (webvtt_text.h: the same text the
// node peer in webvtt_reference.js parses), the cue objects made from it, and
// a text track filled one addCue at a time.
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

// addCue 3,000 times on one track: every call refreshes the cue list's
// length and index members, so this stays quadratic in members visited but
// must not pay a member lookup per index on top.
void BM_TextTrackAddCue3000(benchmark::State& state) {
  for (auto _ : state) {
    js::Value track = js::make_text_track("subtitles", "", "");
    for (int i = 0; i < 3000; ++i) {
      js::Value cue = js::make_vtt_cue("", i, i + 1, "x", "");
      (void)js::text_track_add_cue(track, &cue, 1);
    }
    benchmark::DoNotOptimize(track.bits());
  }
}
BENCHMARK(BM_TextTrackAddCue3000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
