// GIF decoding against giflib on the same large frame (2048 x 2048, 256
// colours, smooth gradients with noise so that LZW strings stay short).
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cmath>
#include <cstring>
#include <random>

#include "../tests/giflib_reference.h"
#include "media/gif.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kSize = 2048;

// Encodes the test image on the first call and keeps it for the process, so both decoders read
// identical bytes.
const Bytes& gif_file() {
  static const Bytes file = [] {
    Bytes out;
    int error = 0;
    // giflib hands over encoded bytes piece by piece; returning n reports the whole piece as
    // written, anything less counts as an error.
    GifFileType* gif = EGifOpen(&out, [](GifFileType* g, const GifByteType* d, int n) {
      auto* o = static_cast<Bytes*>(g->UserData);
      o->insert(o->end(), d, d + n);
      return n;
    }, &error);
    GifColorType colors[256];
    // The blue value wraps modulo 256: index 40 gives 280, stored as 24.
    for (int i = 0; i < 256; ++i) colors[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    ColorMapObject* map = GifMakeMapObject(256, colors);
    EGifPutScreenDesc(gif, kSize, kSize, 8, 0, map);
    // No local colour map, so the indices refer to the screen's map, which BM_Giflib reads back as
    // SColorMap.
    EGifPutImageDesc(gif, 0, 0, kSize, kSize, false, nullptr);
    std::mt19937 rng(9);
    std::vector<GifPixelType> row(kSize);
    // Indices run from 28 (128 - 100) to 231 (128 + 100 + 3), so they fit a byte without wrapping.
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x)
        row[x] = static_cast<GifPixelType>(int(128 + 100 * std::sin(x * 0.01) * std::cos(y * 0.007)) + rng() % 4);
      EGifPutLine(gif, row.data(), kSize);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
  }();
  return file;
}

void BM_OmbrixGif(benchmark::State& state) {
  // The first call encodes the file; making it here keeps that cost out of the timed loop.
  gif_file();
  for (auto _ : state) {
    auto image = media::decode_gif(gif_file());
    if (!image) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image);
  }
}

// giflib decodes the indices; the same RGBA conversion is added for a fair
// comparison.
void BM_Giflib(benchmark::State& state) {
  gif_file();
  for (auto _ : state) {
    media_test::GifMemorySource source{&gif_file()};
    GifFileType* gif = media_test::giflib_slurp(source);
    if (gif == nullptr) {
      state.SkipWithError("giflib failed");
      break;
    }
    const SavedImage& image = gif->SavedImages[0];
    const ColorMapObject* map = gif->SColorMap;
    Bytes rgba(size_t{kSize} * kSize * 4);
    for (size_t i = 0; i < size_t{kSize} * kSize; ++i) {
      const GifColorType& c = map->Colors[image.RasterBits[i]];
      rgba[4 * i] = c.Red, rgba[4 * i + 1] = c.Green, rgba[4 * i + 2] = c.Blue, rgba[4 * i + 3] = 255;
    }
    benchmark::DoNotOptimize(rgba);
    int error = 0;
    // Releases the image and colour map, so it has to come after the conversion.
    DGifCloseFile(gif, &error);
  }
}

BENCHMARK(BM_OmbrixGif)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Giflib)->Unit(benchmark::kMillisecond);

}  // namespace
