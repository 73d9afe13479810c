// encode_png against libpng writing the same pixels with compression level 0
// and filter None.
#include <benchmark/benchmark.h>
#include <png.h>

#include <random>

#include "paint/png.h"

namespace {

std::vector<uint8_t> noise(size_t n) {
  // The fixed seed gives both encoders identical pixels on every run. Each byte is the low 8 bits
  // of a 32-bit draw, so there is next to nothing to compress.
  std::mt19937 rng(1);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

void BM_EncodePng(benchmark::State& state) {
  const uint32_t w = state.range(0), h = state.range(1);
  auto pixels = noise(size_t{w} * h * 4);
  for (auto _ : state) {
    auto png = paint::encode_png(w, h, pixels);
    benchmark::DoNotOptimize(png->data());
  }
  // Throughput counts input pixels, not PNG output, which keeps the two encoders comparable.
  state.SetBytesProcessed(state.iterations() * pixels.size());
}

// libpng calls this many times per image with successive pieces of output. The io pointer is the
// vector given to png_set_write_fn.
void write_to_vector(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

void BM_LibpngLevel0(benchmark::State& state) {
  const uint32_t w = state.range(0), h = state.range(1);
  auto pixels = noise(size_t{w} * h * 4);
  std::vector<png_bytep> rows(h);
  // The rows point into `pixels` without copying, so that vector must not be resized while they
  // are in use.
  for (uint32_t y = 0; y < h; ++y) rows[y] = pixels.data() + size_t{y} * w * 4;
  for (auto _ : state) {
    std::vector<uint8_t> out;
    // Room for the pixels plus 0.1 % and 1 KiB of overhead, 8,303,718 bytes at 1920 × 1080, so
    // that growing the vector does not weigh on the timing.
    out.reserve(pixels.size() + pixels.size() / 1000 + 1024);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, write_to_vector, nullptr);
    // Level and filter have to be set before the first row is written.
    png_set_compression_level(png, 0);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * pixels.size());
}

BENCHMARK(BM_EncodePng)->Args({1920, 1080})->Args({4096, 4096})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngLevel0)->Args({1920, 1080})->Args({4096, 4096})->Unit(benchmark::kMillisecond);

}  // namespace
