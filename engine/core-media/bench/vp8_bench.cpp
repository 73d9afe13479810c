// VP8 decoding speed against libvpx, single-threaded and timed in one run,
// on a 600-frame 720p stream that Debian's vpxenc encodes at benchmark time
// from a synthetic moving picture.
#include <benchmark/benchmark.h>
#if OMBRIX_HAVE_LIBVPX
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>
#endif
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file.h"
#include "media/vp8.h"
#include "media/vp8_ivf.h"
#include "corpora.h"
#include "peer_clock.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kFrames = 600;

// Textured blocks panning at different speeds plus a gradient, so the
// encoder uses intra and inter modes, sub-pixel vectors and residuals. The
// frames are piped to vpxenc rather than stored (600 frames are 830 MB).
void write_source(std::FILE* f) {
  // One frame is a full-size luma plane followed by two chroma planes halved in both directions:
  // 921600 + 2 x 230400 = 1382400 bytes.
  std::vector<unsigned char> y(kWidth * kHeight), uv((kWidth / 2) * (kHeight / 2));
  for (int n = 0; n < kFrames; ++n) {
    for (int r = 0; r < kHeight; ++r)
      for (int c = 0; c < kWidth; ++c) {
        // Four bands of 180 rows, each with its own motion per frame: band 0 shifts by 1.5 columns
        // and -0.75 rows, band 3 by 5.25 and 1.5. The fractions are what call for sub-pixel
        // vectors.
        const int band = r / 180;
        const double x = c + n * (1.5 + band * 1.25), yy = r + n * 0.75 * (band - 1);
        // The swings add up to at most 60 + 40 + 20, so v stays within 8 to 248 and the clamp
        // below is only a guard.
        const double v = 128 + 60 * std::sin(x * 0.045) * std::cos(yy * 0.03) + 40 * std::sin((x + yy) * 0.21) +
                         ((static_cast<int>(x) / 24 + static_cast<int>(yy) / 24) % 2 ? 20 : -20);
        y[r * kWidth + c] = static_cast<unsigned char>(std::fmax(0, std::fmin(255, v)));
      }
    std::fwrite(y.data(), 1, y.size(), f);
    for (int p = 0; p < 2; ++p) {
      for (int r = 0; r < kHeight / 2; ++r)
        for (int c = 0; c < kWidth / 2; ++c)
          uv[r * (kWidth / 2) + c] = static_cast<unsigned char>(128 + 40 * std::sin((c + n * (p + 1)) * 0.02 + r * 0.013));
      std::fwrite(uv.data(), 1, uv.size(), f);
    }
  }
}

const std::string& stream_bytes() {
  // The encoder runs once per process. A failure is kept too, as an empty string, so a later call
  // does not try again.
  static const std::string bytes = [] {
    const std::string ivf = (media_bench::scratch_dir() / "vp8-720p.ivf").string();
    const std::string cmd = "vpxenc --codec=vp8 --good --cpu-used=4 --target-bitrate=2500 --kf-max-dist=60 -w " +
                            std::to_string(kWidth) + " -h " + std::to_string(kHeight) + " --ivf -q -o " + ivf +
                            " - >/dev/null 2>&1";
    std::FILE* pipe = popen(cmd.c_str(), "w");
    if (!pipe) return std::string();
    write_source(pipe);
    // pclose waits for the encoder to exit, so the file is complete before it is read.
    if (pclose(pipe) != 0) return std::string();
    return base::read_file(ivf).value_or("");
  }();
  return bytes;
}

// The spans do not own their bytes: they stay usable after ivf is gone because stream_bytes keeps
// the stream for the whole process. An empty result means the benchmark is already marked as
// skipped and the caller must return.
std::vector<std::span<const std::uint8_t>> frames_or_skip(benchmark::State& state) {
  const std::string& bytes = stream_bytes();
  auto ivf = media::parse_ivf({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  if (!ivf || ivf->frames.empty()) {
    state.SkipWithError("vpxenc (package vpx-tools) could not make the 720p stream");
    return {};
  }
  return ivf->frames;
}

bool decode_all_ombrix(const std::vector<std::span<const std::uint8_t>>& frames) {
  // Inter frames build on earlier ones, so each pass starts a new decoder at the first frame.
  media::Vp8Decoder decoder;
  for (auto f : frames) {
    auto r = decoder.decode_frame(f);
    if (!r) return false;
    benchmark::DoNotOptimize((*r)->y.data());
  }
  return true;
}

#if OMBRIX_HAVE_LIBVPX
bool decode_all_libvpx(const std::vector<std::span<const std::uint8_t>>& frames) {
  vpx_codec_ctx_t codec;
  vpx_codec_dec_cfg_t cfg{};
  cfg.threads = 1;
  if (vpx_codec_dec_init(&codec, vpx_codec_vp8_dx(), &cfg, 0) != VPX_CODEC_OK) return false;
  bool ok = true;
  for (auto f : frames) {
    // After a failure no more frames are decoded, but the loop runs on to reach vpx_codec_destroy.
    ok = ok && vpx_codec_decode(&codec, f.data(), static_cast<unsigned>(f.size()), nullptr, 0) == VPX_CODEC_OK;
    vpx_codec_iter_t iter = nullptr;
    while (vpx_image_t* img = vpx_codec_get_frame(&codec, &iter)) benchmark::DoNotOptimize(img->planes[0]);
  }
  vpx_codec_destroy(&codec);
  return ok;
}
#endif

// The whole stream, one thread, against libvpx (as `vpxdec --threads=1`).
void BM_Vp8Decode720p(benchmark::State& state) {
  const auto frames = frames_or_skip(state);
  if (frames.empty()) return;
  std::vector<media_bench::Peer> peers;
#if OMBRIX_HAVE_LIBVPX
  peers.push_back({"libvpx", [&] { return decode_all_libvpx(frames); }});
#endif
  media_bench::time_against_peers(state, [&] { return decode_all_ombrix(frames); }, peers);
  // Scaled by iterations and divided by the measured time: 600 frames in 1.5 s per pass show as
  // 400.
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["frames"] = static_cast<double>(frames.size());
}
BENCHMARK(BM_Vp8Decode720p)->UseManualTime()->Unit(benchmark::kMillisecond);

// Times the colour conversion alone: the first frame is decoded once, before the loop, and
// converted again in each iteration.
void BM_Vp8FrameToRgba720p(benchmark::State& state) {
  const auto frames = frames_or_skip(state);
  if (frames.empty()) return;
  media::Vp8Decoder decoder;
  auto frame = decoder.decode_frame(frames[0]);
  if (!frame) return;
  for (auto _ : state) benchmark::DoNotOptimize(media::vp8_frame_to_rgba(**frame).rgba.data());
}
BENCHMARK(BM_Vp8FrameToRgba720p)->Unit(benchmark::kMillisecond);

}  // namespace
