// PNG decoding against libpng and libspng on the same files, timed in one
// run: large photo-like and noisy RGB and RGBA images, written by libpng at
// benchmark time with each filter setting.
#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>

#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <tuple>

#include "../tests/libpng_reference.h"
#include "heap_peak.h"
#include "media/png.h"
#include "peer_clock.h"

namespace {

using Bytes = std::vector<uint8_t>;

enum Picture { kPhoto, kNoise };

// A photo stand-in (smooth shading, edges, fine grain) or the same under
// heavy noise, which leaves the inflater mostly literals.
Bytes make_pixels(Picture picture, uint32_t w, uint32_t h, int channels) {
  Bytes pixels(size_t{w} * h * channels);
  std::mt19937 rng(5);
  const unsigned grain = picture == kPhoto ? 8 : 96;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const bool edge = ((x / 181) + (y / 137)) % 3 == 0;
      for (int c = 0; c < channels; ++c) {
        double v = 128 + 60 * std::sin(x * 0.004 * (c + 1)) + 40 * std::cos(y * 0.0051) + (edge ? 30 : -10);
        v += rng() % grain;
        pixels[(size_t{y} * w + x) * channels + c] = static_cast<uint8_t>(std::fmin(255, std::fmax(0, v)));
      }
    }
  return pixels;
}

Bytes make_png(Picture picture, uint32_t w, uint32_t h, int color_type, int channels, int filters) {
  return media_test::libpng_encode(make_pixels(picture, w, h, channels), w, h, color_type, channels, filters);
}

// Arguments: picture, channels (3 or 4), libpng filter flags.
const Bytes& file_for(int picture, int channels, int filters) {
  static std::map<std::tuple<int, int, int>, Bytes> cache;
  auto& slot = cache[{picture, channels, filters}];
  if (slot.empty()) {
    const uint32_t w = picture == kPhoto ? 4096 : 2560, h = picture == kPhoto ? 3072 : 2048;
    slot = make_png(static_cast<Picture>(picture), w, h, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                    channels, filters);
  }
  return slot;
}

bool spng_decode_rgba(const Bytes& file, Bytes& rgba) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_IGNORE_ADLER32);
  if (!ctx) return false;
  // The same work as ours: CRCs and Adler-32 are not checked.
  spng_set_crc_action(ctx, SPNG_CRC_USE, SPNG_CRC_USE);
  spng_set_image_limits(ctx, 1u << 20, 1u << 20);
  spng_set_chunk_limits(ctx, 1u << 30, 1u << 30);
  size_t size = 0;
  bool ok = spng_set_png_buffer(ctx, file.data(), file.size()) == 0 &&
            spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0;
  if (ok) {
    rgba.resize(size);
    ok = spng_decode_image(ctx, rgba.data(), size, SPNG_FMT_RGBA8, 0) == 0;
  }
  spng_ctx_free(ctx);
  return ok;
}

void BM_PngDecode(benchmark::State& state) {
  const Bytes& file = file_for(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                               static_cast<int>(state.range(2)));
  auto first = media::decode_png(file);
  Bytes reference;
  if (!first || !media_test::libpng_decode(file, reference) || first->rgba != reference) {
    state.SkipWithError("decode differs from libpng's");
    return;
  }
  media_bench::time_against_peers(
      state, [&] { return static_cast<bool>(media::decode_png(file)); },
      {{"libpng",
        [&] {
          Bytes rgba;
          return media_test::libpng_decode(file, rgba);
        }},
       {"libspng", [&] {
          Bytes rgba;
          return spng_decode_rgba(file, rgba);
        }}});
  state.counters["file_MB"] = file.size() / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * first->rgba.size()));
}

void png_cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"noise", "channels", "filters"});
  for (int channels : {3, 4}) {
    for (int filters : {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH,
                        PNG_ALL_FILTERS})
      b->Args({kPhoto, channels, filters});
    for (int filters : {PNG_FILTER_PAETH, PNG_ALL_FILTERS}) b->Args({kNoise, channels, filters});
  }
}

BENCHMARK(BM_PngDecode)->Apply(png_cases)->UseManualTime()->Unit(benchmark::kMillisecond);

// Heap held at once while decoding a 4096x4096 RGB file whose image data
// libpng wrote in many IDAT chunks, as it does by default: the output, and
// beyond it ("extra_MB") what the decoder needs besides. libpng's figure
// counts its own allocations and the caller's output buffer.
void BM_PngDecodeMemory(benchmark::State& state) {
  static std::map<int64_t, Bytes> files;
  Bytes& file = files[state.range(0)];
  if (file.empty())
    file = make_png(static_cast<Picture>(state.range(0)), 4096, 4096, PNG_COLOR_TYPE_RGB, 3, PNG_ALL_FILTERS);
  const double output = 4096.0 * 4096 * 4;
  size_t ours = 0, theirs = 0;
  for (auto _ : state) {
    {
      media_bench::HeapPeak peak;
      if (!media::decode_png(file)) {
        state.SkipWithError("decode failed");
        return;
      }
      ours = peak.peak();
    }
    {
      media_bench::HeapPeak peak;
      Bytes rgba;
      auto counted_malloc = [](png_structp, png_alloc_size_t n) -> png_voidp {
        void* p = std::malloc(n);
        if (p) media_bench::HeapPeak::note_alloc(malloc_usable_size(p));
        return p;
      };
      auto counted_free = [](png_structp, png_voidp p) {
        if (p) media_bench::HeapPeak::note_free(malloc_usable_size(p));
        std::free(p);
      };
      if (!media_test::libpng_decode(file, rgba, counted_malloc, counted_free)) {
        state.SkipWithError("libpng failed");
        return;
      }
      theirs = peak.peak();
    }
  }
  state.counters["file_MB"] = file.size() / 1e6;
  state.counters["output_MB"] = output / 1e6;
  state.counters["extra_MB"] = (ours - output) / 1e6;
  state.counters["libpng_extra_MB"] = (theirs - output) / 1e6;
}

BENCHMARK(BM_PngDecodeMemory)->ArgName("noise")->Arg(kPhoto)->Arg(kNoise)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
