// Offline rendering speed: 60 s of an oscillator through a gain whose gain
// carries 1000 automation events, at 48 kHz in stereo, built through the
// natives as a page script would build it. bench/compare_web_audio.sh times
// the same graph in node-web-audio-api's OfflineAudioContext.
#include <benchmark/benchmark.h>

#include "base/thread.h"
#include "js/object.h"
#include "js/web_audio.h"

namespace {

js::Value call(js::NativeFn fn, const js::Value& self, std::vector<js::Value> args = {}) {
  return fn(self, args.data(), args.size()).value;
}

// The graph: oscillator (440 Hz sine) -> gain -> destination; the gain's
// events alternate linear and exponential ramps between 0.2 and 0.8, one
// every 60 ms.
js::Value oscillator_gain_context(uint64_t seconds, double rate, int events) {
  js::Value ctx = js::make_audio_context(2, static_cast<uint64_t>(seconds * rate), rate);
  js::Value osc = call(js::audio_create_oscillator, ctx);
  js::Value gain = call(js::audio_create_gain, ctx);
  js::Value param = js::get_own_property_value(gain, "gain");
  double step = static_cast<double>(seconds) / events;
  for (int i = 0; i < events; ++i) {
    double v = i % 2 ? 0.8 : 0.2;
    js::audio_param_schedule(param, i % 4 == 3 ? 2 : 1, v, (i + 1) * step, 0);
  }
  call(js::audio_node_connect, osc, {gain});
  call(js::audio_node_connect, gain, {js::get_own_property_value(ctx, "destination")});
  return ctx;
}

void BM_WebAudioOscillatorGain60s(benchmark::State& state) {
  uint64_t frames = 0;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::Value ctx = oscillator_gain_context(60, 48000, 1000);
    for (auto _ : state) {
      js::RenderedAudio out = js::audio_render_context(ctx);
      frames = out.frames;
      benchmark::DoNotOptimize(out.channels[0].data());
    }
  });
  state.counters["frames"] = static_cast<double>(frames);
  state.SetItemsProcessed(static_cast<int64_t>(frames) * state.iterations());
}
BENCHMARK(BM_WebAudioOscillatorGain60s)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
