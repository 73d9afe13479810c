// One get of the largest embedded module against libbrotli's one-shot decoder
// on the same stream. Goal: the get takes at most 1.5 times libbrotli's time.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <vector>

#include "ui_assets/chrome_assets.h"

namespace {

const ui_assets::AssetEntry& largest_module() {
  static const ui_assets::AssetEntry* largest = [] {
    const ui_assets::AssetEntry* best = nullptr;
    static const ui_assets::ChromeAssets assets = ui_assets::ChromeAssets::embedded();
    for (const auto& e : assets.entries())
      if (e.path.ends_with(".js") && (!best || e.size > best->size)) best = &e;
    return best;
  }();
  return *largest;
}

void BM_ChromeAssetsGetLargestModule(benchmark::State& state) {
  const ui_assets::ChromeAssets assets = ui_assets::ChromeAssets::embedded();
  const auto& entry = largest_module();
  size_t size = 0;
  for (auto _ : state) {
    auto bytes = assets.get(entry.path);
    size = bytes->size();
    benchmark::DoNotOptimize(bytes->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
  state.SetLabel(std::string(entry.path));
}
BENCHMARK(BM_ChromeAssetsGetLargestModule);

void BM_LibbrotliDecompressLargestModule(benchmark::State& state) {
  const auto& entry = largest_module();
  const ui_assets::ChromeAssets assets = ui_assets::ChromeAssets::embedded();
  const size_t decoded_size = assets.get(entry.path)->size();
  for (auto _ : state) {
    // A fresh buffer per decode, as every get makes one.
    std::vector<uint8_t> out(decoded_size);
    size_t out_size = out.size();
    if (BrotliDecoderDecompress(entry.size, entry.data, &out_size, out.data()) != BROTLI_DECODER_RESULT_SUCCESS)
      state.SkipWithError("libbrotli refused the stream");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * decoded_size));
}
BENCHMARK(BM_LibbrotliDecompressLargestModule);

}  // namespace
