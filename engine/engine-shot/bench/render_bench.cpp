// The HTML render entry on the article page of scripts/bench-render.sh
// (about 100 KB: headings, lists, a table and data: images) at width 1280,
// warm, in process: the render font set loaded once (the CJK face joins only
// for text that needs it), the system families
// resolved per render as ombrix-cli render asks. The cold-process comparison
// with chromium is the script's.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "layout/driver.h"
#include "paint/png.h"
#include "shot/font_set.h"
#include "shot/render_html.h"

namespace {

std::string read_article() {
  std::ifstream in(std::string(OMBRIX_SOURCE_DIR) + "/engine/engine-shot/bench/pages/article.html", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_RenderArticle(benchmark::State& state) {
  const std::string page = read_article();
  if (page.empty()) {
    state.SkipWithError("bench/pages/article.html is missing");
    return;
  }
  const shot::FontSet fonts = shot::load_render_font_set();
  shot::TextMeasurer::Counters counters;
  shot::RenderHtmlOptions options;
  options.system_fonts = true;
  options.counters = &counters;
  uint32_t height = 0;
  // The whole loop on one layout thread: its per-thread state stays warm
  // between renders, as on the shell's worker threads.
  layout::run_on_layout_thread([&] {
    for (auto _ : state) {
      paint::Canvas canvas = shot::render_html(page, "", 1280, fonts, options);
      height = canvas.height;
      benchmark::DoNotOptimize(canvas.pixels.data());
    }
  });
  state.counters["height"] = height;
  state.counters["width_hit_ratio"] =
      counters.measure_calls ? static_cast<double>(counters.width_hits) / static_cast<double>(counters.measure_calls) : 0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_RenderArticle)->Unit(benchmark::kMillisecond)->UseRealTime();

// The file `ombrix-cli render -o` keeps for the same page, against the render
// above: the compressed writer's time and size on the rendered pixels, and
// the stored form's for comparison (arg 1 compressed, 0 stored); the second
// argument 1 renders samples/default.html at width 800 instead, a page the
// size of a window.
std::string read_page(bool sample) {
  if (!sample) return read_article();
  std::ifstream in(std::string(OMBRIX_SOURCE_DIR) + "/samples/default.html", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_EncodeArticlePng(benchmark::State& state) {
  const bool sample = state.range(1) != 0;
  const std::string page = read_page(sample);
  if (page.empty()) {
    state.SkipWithError("the page is missing");
    return;
  }
  const shot::FontSet fonts = shot::load_render_font_set();
  shot::RenderHtmlOptions options;
  options.system_fonts = true;
  paint::Canvas canvas;
  layout::run_on_layout_thread([&] { canvas = shot::render_html(page, "", sample ? 800 : 1280, fonts, options); });
  size_t bytes = 0;
  for (auto _ : state) {
    auto png = state.range(0) ? paint::encode_png_compressed(canvas.width, canvas.height, canvas.pixels)
                              : paint::encode_png(canvas.width, canvas.height, canvas.pixels);
    bytes = png ? png->size() : 0;
    benchmark::DoNotOptimize(png);
  }
  state.counters["height"] = canvas.height;
  state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeArticlePng)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A render's fixed cost: an empty page as the loader, the app and the
// DevTools server render it again and again, with the same options.
void BM_RenderEmptyPage(benchmark::State& state) {
  const shot::FontSet fonts = shot::load_render_font_set();
  shot::RenderHtmlOptions options;
  options.system_fonts = true;
  layout::run_on_layout_thread([&] {
    for (auto _ : state) {
      paint::Canvas canvas = shot::render_html("<!doctype html><body></body>", "", 800, fonts, options);
      benchmark::DoNotOptimize(canvas.pixels.data());
    }
  });
}
BENCHMARK(BM_RenderEmptyPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
