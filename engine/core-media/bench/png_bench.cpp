// PNG decoding against libpng on the same file: a large RGBA photo-like image
// written by libpng with every filter type in use.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <random>

#include "../tests/libpng_reference.h"
#include "media/png.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes make_png(uint32_t w, uint32_t h, int color_type, int channels) {
  Bytes pixels(size_t{w} * h * channels);
  std::mt19937 rng(5);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c)
        pixels[(size_t{y} * w + x) * channels + c] =
            static_cast<uint8_t>(128 + 60 * std::sin(x * 0.01 * (c + 1)) + 40 * std::cos(y * 0.013) + rng() % 8);
  Bytes file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &file,
      [](png_structp p, png_bytep d, size_t n) {
        auto* out = static_cast<Bytes*>(png_get_io_ptr(p));
        out->insert(out->end(), d, d + n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, 8, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, 0, PNG_ALL_FILTERS);
  png_write_info(png, info);
  for (uint32_t y = 0; y < h; ++y) png_write_row(png, pixels.data() + size_t{y} * w * channels);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file;
}

const Bytes& rgba_file() {
  static const Bytes f = make_png(2048, 2048, PNG_COLOR_TYPE_RGBA, 4);
  return f;
}
const Bytes& rgb_file() {
  static const Bytes f = make_png(2048, 2048, PNG_COLOR_TYPE_RGB, 3);
  return f;
}

void BM_OmbrixPng(benchmark::State& state, const Bytes& (*file)()) {
  file();
  for (auto _ : state) {
    auto image = media::decode_png(file());
    if (!image) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image);
  }
}

void BM_Libpng(benchmark::State& state, const Bytes& (*file)()) {
  file();
  for (auto _ : state) {
    Bytes rgba;
    if (!media_test::libpng_decode(file(), rgba)) state.SkipWithError("libpng failed");
    benchmark::DoNotOptimize(rgba);
  }
}

BENCHMARK_CAPTURE(BM_OmbrixPng, rgba, rgba_file)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libpng, rgba, rgba_file)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OmbrixPng, rgb, rgb_file)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Libpng, rgb, rgb_file)->Unit(benchmark::kMillisecond);

}  // namespace
