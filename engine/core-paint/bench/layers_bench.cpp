// The fingerprint of a list holding a 4096 × 4096 image against XXH3 over the
// same bytes, again over the unchanged list, and a band composed from cached
// tiles against a plain copy of its bytes.
#include <benchmark/benchmark.h>
#include <xxhash.h>

#include <cstring>
#include <optional>

#include "paint/layers.h"

namespace {

// At four bytes a pixel the image holds 4096 × 4096 × 4 = 64 MiB.
constexpr uint32_t kSide = 4096;

paint::DisplayList image_list() {
  std::vector<uint8_t> bytes(size_t{kSide} * kSide * 4);
  // The product is shifted, then cut to its low byte: i = 1 gives 131 >> 7 = 1 and i = 100 gives
  // 13100 >> 7 = 102. The content is varied yet the same on each run.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 131 >> 7);
  // BM_Xxh3SameBytes fetches the image as list[1], so the order of these two items matters.
  return {paint::SolidRect{paint::Rect{0, 0, 100, 100}, paint::Color{1, 2, 3, 255}},
          paint::Image{paint::Rect{0, 0, kSide, kSide}, kSide, kSide, paint::PixelBuffer(std::move(bytes)), {}}};
}

void BM_FirstFingerprint(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // A new buffer, so its digest is not yet known; the old one is freed
    // outside the timing.
    std::optional<paint::DisplayList> list(image_list());
    state.ResumeTiming();
    benchmark::DoNotOptimize(paint::display_list_fingerprint(*list));
    state.PauseTiming();
    list.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * size_t{kSide} * kSide * 4);
}

void BM_Xxh3SameBytes(benchmark::State& state) {
  auto list = image_list();
  auto bytes = std::get<paint::Image>(list[1]).rgba.bytes();
  for (auto _ : state) benchmark::DoNotOptimize(XXH3_64bits(bytes.data(), bytes.size()));
  state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_FingerprintUnchangedList(benchmark::State& state) {
  auto list = image_list();
  // This untimed call computes the image's digest, so the loop measures a list whose buffer has
  // been seen before.
  benchmark::DoNotOptimize(paint::display_list_fingerprint(list));
  for (auto _ : state) benchmark::DoNotOptimize(paint::display_list_fingerprint(list));
}

constexpr uint32_t kWidth = 1920, kBand = 1080;

void BM_BandOverCachedTiles(benchmark::State& state) {
  paint::LayerCache cache(kWidth, 20000, 512);
  // Stands in for real painting with a plain white canvas, so the benchmark is about composing and
  // not about drawing.
  paint::BandRasterizer fake = [](std::span<const paint::DisplayItem>, uint32_t w, float, uint32_t h) {
    return paint::Canvas::new_white(w, h);
  };
  paint::DisplayList list;
  // Fills the cache before timing starts. The timed calls must repeat these arguments exactly, or
  // they would measure tiles being rasterized.
  cache.compose_band(list, 1, 3000, kBand, fake);
  for (auto _ : state) {
    paint::Canvas band = cache.compose_band(list, 1, 3000, kBand, fake);
    benchmark::DoNotOptimize(band.pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * size_t{kWidth} * kBand * 4);
}

void BM_PlainCopyOfBand(benchmark::State& state) {
  std::vector<uint8_t> source(size_t{kWidth} * kBand * 4, 0xFF);
  for (auto _ : state) {
    // Allocating and zeroing the new vector is part of the timed work, as compose_band also hands
    // back a new canvas on each call.
    std::vector<uint8_t> copy(source.size());
    std::memcpy(copy.data(), source.data(), source.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(state.iterations() * source.size());
}

BENCHMARK(BM_FirstFingerprint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Xxh3SameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FingerprintUnchangedList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BandOverCachedTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopyOfBand)->Unit(benchmark::kMillisecond);

}  // namespace
