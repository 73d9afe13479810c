// Offline rendering speed: 60 s of an oscillator through a gain whose gain
// carries 1000 automation events, at 48 kHz in stereo, built through the
// natives as a page script would build it; 60 s of an oscillator through a
// biquad, a convolver with a 2 s impulse and a compressor; and FLAC decoding
// of the file named by OMBRIX_FLAC_BENCH. bench/compare_web_audio.sh times
// the same graphs in node-web-audio-api's OfflineAudioContext and the file
// in `flac -d`.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "base/file.h"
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

// oscillator (440 Hz) -> lowpass biquad (2 kHz) -> convolver (a decaying
// noise impulse of 2 s, mono, not normalized) -> compressor (defaults).
js::Value dsp_chain_context(uint64_t seconds, double rate) {
  js::Value ctx = js::make_audio_context(2, static_cast<uint64_t>(seconds * rate), rate);
  js::Value osc = call(js::audio_create_oscillator, ctx);
  js::Value biquad = call(js::audio_create_biquad_filter, ctx);
  js::set_audio_param_value(biquad, "frequency", 2000);
  js::Value convolver = call(js::audio_create_convolver, ctx);
  auto taps = static_cast<uint64_t>(2 * rate);
  js::Value impulse = js::make_audio_buffer(1, taps, rate);
  js::Value pcm = js::get_own_property_value(impulse, "__pcm");
  auto& items = pcm.array_data()->items[0].array_data()->items;
  uint32_t noise = 12345;
  for (uint64_t i = 0; i < taps; ++i) {
    noise = noise * 1664525u + 1013904223u;
    double white = static_cast<double>(noise >> 8) / 8388608.0 - 1;
    items[i] = js::Value::number(white * std::exp(-static_cast<double>(i) / (0.3 * rate)) * 0.05);
  }
  js::set_property_str(convolver, "buffer", impulse);
  js::set_property_str(convolver, "normalize", js::Value::boolean(false));
  js::Value compressor = call(js::audio_create_dynamics_compressor, ctx);
  call(js::audio_node_connect, osc, {biquad});
  call(js::audio_node_connect, biquad, {convolver});
  call(js::audio_node_connect, convolver, {compressor});
  call(js::audio_node_connect, compressor, {js::get_own_property_value(ctx, "destination")});
  return ctx;
}

void BM_WebAudioDspChain60s(benchmark::State& state) {
  uint64_t frames = 0;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::Value ctx = dsp_chain_context(60, 44100);
    for (auto _ : state) {
      js::RenderedAudio out = js::audio_render_context(ctx);
      frames = out.frames;
      benchmark::DoNotOptimize(out.channels[0].data());
    }
  });
  state.SetItemsProcessed(static_cast<int64_t>(frames) * state.iterations());
}
BENCHMARK(BM_WebAudioDspChain60s)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Bytes per second of the FLAC file (compressed size), decoded to floats.
void BM_FlacDecode(benchmark::State& state) {
  const char* path = std::getenv("OMBRIX_FLAC_BENCH");
  base::Result<std::string> bytes = path ? base::read_file(path) : base::fail("unset");
  if (!bytes) {
    state.SkipWithError("set OMBRIX_FLAC_BENCH to a .flac file (bench/compare_web_audio.sh makes one)");
    return;
  }
  auto data = reinterpret_cast<const uint8_t*>(bytes->data());
  for (auto _ : state) {
    auto pcm = js::flac_decode(data, bytes->size());
    if (!pcm) state.SkipWithError("the file does not decode");
    benchmark::DoNotOptimize(pcm);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes->size()) * state.iterations());
}
BENCHMARK(BM_FlacDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
