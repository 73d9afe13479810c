// WebCodecs costs: VideoDecoder decode through the script binding (chunk
// object in, a VideoFrame delivered as a queued job, then the canvas's
// `video_frame_to_rgba`) per 640×360 VP8 frame, beside the engine's decoder
// and RGBA conversion alone (what `ombrix-cli vp8 --rgba` runs); and
// AudioData copyTo from f32-planar to interleaved s16, one second of 48 kHz
// stereo a copy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/file.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"
#include "js/webcodecs.h"
#include "media/vp8.h"
#include "media/vp8_ivf.h"

namespace {

// Loads and parses the clip on the first call only and keeps every frame as its own byte vector
// until the process ends, so file reading happens outside the timed loops. A failed read or parse
// gives an empty list, which both callers test before they start.
const std::vector<std::vector<uint8_t>>& clip_640x360() {
  static const std::vector<std::vector<uint8_t>> frames = [] {
    std::vector<std::vector<uint8_t>> out;
    auto file = base::read_file(std::string(OMBRIX_SOURCE_DIR) + "/engine/core-js/tests/data/webcodecs/clip-640x360.ivf");
    if (!file) return out;
    auto stream = media::parse_ivf({reinterpret_cast<const uint8_t*>(file->data()), file->size()});
    if (!stream) return out;
    // Copies each frame's bytes, because the file contents and the parsed stream are locals that
    // end with this lambda.
    for (const auto& f : stream->frames) out.emplace_back(f.begin(), f.end());
    return out;
  }();
  return frames;
}

void BM_Vp8DecodeToRgbaDirect(benchmark::State& state) {
  const auto& frames = clip_640x360();
  if (frames.empty()) return state.SkipWithError("clip-640x360.ivf missing");
  for (auto _ : state) {
    // A new decoder for each pass, so that replaying the clip from its first frame does not start
    // with reference pictures left by its last one.
    media::Vp8Decoder decoder;
    for (const auto& f : frames) {
      auto decoded = decoder.decode_frame(f);
      if (!decoded) return state.SkipWithError("decode failed");
      media::RgbaFrame rgba = media::vp8_frame_to_rgba(**decoded);
      benchmark::DoNotOptimize(rgba.rgba.data());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(frames.size()) * state.iterations());
}
BENCHMARK(BM_Vp8DecodeToRgbaDirect)->Unit(benchmark::kMillisecond);

// Hands a frame from the script callback back to the benchmark loop, since a plain native function
// has no captures to store it in.
thread_local js::Value t_delivered;

// Serves as both the output and the error callback, so an error value lands in the same slot as a
// frame; the loop tells them apart by whether `video_frame_to_rgba` gives a picture.
js::Completion keep_frame(const js::Value&, const js::Value* args, size_t argc) {
  t_delivered = js::arg_at(args, argc, 0);
  return js::Completion::normal(js::Value());
}

void BM_WebCodecsVideoDecoderFrame(benchmark::State& state) {
  const auto& frames = clip_640x360();
  if (frames.empty()) return state.SkipWithError("clip-640x360.ivf missing");
  js::Vm vm;
  js::install_globals(vm);
  // The script values below are made and used with this VM as the thread's current one; the
  // earlier one is kept to be put back at the end.
  js::Vm* previous = js::exchange_current_vm(&vm);
  js::Value init = js::Value::object_from_pairs(
      {{"output", js::Value::new_native(keep_frame)}, {"error", js::Value::new_native(keep_frame)}});
  std::vector<js::Value> chunks;
  for (size_t i = 0; i < frames.size(); ++i) {
    // The first chunk is marked as the key frame and the rest as deltas that build on it.
    // Timestamps are in microseconds, about 30 frames a second: chunk 3 gets 99999.
    js::Value chunk_init = js::Value::object_from_pairs({
        {"type", js::Value::from_str(i == 0 ? "key" : "delta")},
        {"timestamp", js::Value::number(double(i) * 33333)},
        {"data", js::array_buffer_from_bytes(frames[i])},
    });
    chunks.push_back(js::encoded_video_chunk_ctor(js::Value(), &chunk_init, 1).value);
  }
  js::Value codec = js::video_decoder_ctor(js::Value(), &init, 1).value;
  js::Value config = js::Value::object_from_pairs({{"codec", js::Value::from_str("vp8")}});
  uint64_t pixels = 0;
  // Configuring again on each pass lets the same codec object take the clip from its key chunk
  // once more.
  for (auto _ : state) {
    (void)js::video_decoder_configure(codec, &config, 1);
    for (const js::Value& chunk : chunks) {
      (void)js::video_decoder_decode(codec, &chunk, 1);
      // The output callback runs from the job queue, so `t_delivered` is filled only once the jobs
      // have run; doing so after each chunk pairs one frame with one decode.
      js::run_jobs(vm);
      auto rgba = js::video_frame_to_rgba(t_delivered);
      if (!rgba) return state.SkipWithError("no frame delivered");
      pixels += rgba->width * rgba->height;
      // Dropping the frame here keeps a later chunk that delivers nothing from passing the check
      // above with a stale picture.
      t_delivered = js::Value();
    }
  }
  benchmark::DoNotOptimize(pixels);
  state.SetItemsProcessed(static_cast<int64_t>(frames.size()) * state.iterations());
  (void)js::codec_close(codec, nullptr, 0);
  js::exchange_current_vm(previous);
}
BENCHMARK(BM_WebCodecsVideoDecoderFrame)->Unit(benchmark::kMillisecond);

void BM_WebCodecsAudioDataCopyF32PlanarToS16(benchmark::State& state) {
  constexpr uint64_t kFrames = 48000, kChannels = 2;
  // Four bytes a sample, 384,000 in all: the 48,000 floats of the first channel, then those of the
  // second.
  std::vector<uint8_t> samples(kFrames * kChannels * 4);
  for (uint64_t i = 0; i < kFrames * kChannels; ++i) {
    // A ramp from -1 up to 0.999 that repeats every 2000 samples: i = 500 gives -0.5. The cast to
    // signed comes before the subtraction, which would wrap in unsigned arithmetic for the first
    // half of the ramp.
    const float x = float(int64_t(i % 2000) - 1000) / 1000.0f;
    std::memcpy(samples.data() + i * 4, &x, 4);
  }
  js::Value data = js::make_audio_data("f32-planar", 48000, kFrames, kChannels, 0, samples);
  // The destination has two bytes a sample, 192,000 in all, and is reused by every copy.
  js::Value args[2] = {js::array_buffer_from_bytes(std::vector<uint8_t>(kFrames * kChannels * 2)),
                       js::Value::object_from_pairs({{"format", js::Value::from_str("s16")}})};
  for (auto _ : state) {
    js::Completion c = js::audio_data_copy_to(data, args, 2);
    if (c.thrown) return state.SkipWithError("copyTo threw");
  }
  // Throughput counts the float bytes read, twice the s16 bytes written.
  state.SetBytesProcessed(static_cast<int64_t>(samples.size()) * state.iterations());
}
BENCHMARK(BM_WebCodecsAudioDataCopyF32PlanarToS16)->Unit(benchmark::kMicrosecond);

}  // namespace
