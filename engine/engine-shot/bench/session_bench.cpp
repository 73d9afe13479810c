// Live sessions at width 1280 with an 800-px band (a window's viewport):
// the first render of a 20000-px article (open, refresh, first band) against
// a scroll step over it (a band from warm tiles, and a scroll through the
// page that draws each new tile row as it comes), the pointer moving between
// elements of a page with 50 :hover rules (hover, restyle, band), and 30
// video ticks with a band after each.
#include <benchmark/benchmark.h>

#include <string>

#include "../../core-demux/tests/clip_fixtures.h"
#include "layout/driver.h"
#include "shot/font_set.h"
#include "shot/local_file_url.h"
#include "shot/session.h"

namespace {

constexpr uint32_t kBenchWidth = 1280;
constexpr uint32_t kBenchBand = 800;
constexpr float kScrollStep = 100;

// Headings, paragraphs, a list now and then: about 20000 px at 1280.
std::string long_article() {
  std::string html =
      "<style>body{font:16px/1.5 sans-serif;margin:40px auto;max-width:760px} h2{margin-top:1.5em}"
      " .note{background:#eef;padding:8px;border-left:4px solid #88c}</style><h1>A long article</h1>";
  const std::string sentence = "The quick brown fox jumps over the lazy dog while the band of the page scrolls by. ";
  for (int section = 0; section < 38; ++section) {
    html += "<h2>Section " + std::to_string(section + 1) + "</h2>";
    for (int p = 0; p < 3; ++p) {
      html += "<p>";
      for (int s = 0; s < 6; ++s) html += sentence;
      html += "</p>";
    }
    if (section % 3 == 0) html += "<ul><li>first point</li><li>second point</li><li>third point</li></ul>";
    if (section % 4 == 1) html += "<p class=note>A note with a coloured rule on its left.</p>";
  }
  return html;
}

shot::Session open_bench_page(const std::string& html, const shot::FontSet& fonts) {
  base::Result<shot::Session> s = shot::Session::open_html(html, "", kBenchWidth, fonts);
  base::check(s.has_value(), "the render font set parses");
  return std::move(*s);
}

void BM_SessionFirstRender(benchmark::State& state) {
  const std::string html = long_article();
  const shot::FontSet fonts = shot::load_render_font_set();
  uint32_t page_height = 0;
  layout::run_on_layout_thread([&] {
    for (auto _ : state) {
      shot::Session s = open_bench_page(html, fonts);
      shot::BandImage band = s.render_band(0, kBenchBand);
      page_height = band.page_height;
      benchmark::DoNotOptimize(band.canvas.pixels.data());
    }
  });
  state.counters["page_height"] = page_height;
}
BENCHMARK(BM_SessionFirstRender)->Unit(benchmark::kMillisecond)->UseRealTime();

// Scroll steps back and forth over rows already drawn: one refresh test,
// the fingerprint kept with the paint state, the band composed from tiles.
void BM_SessionScrollStepWarmTiles(benchmark::State& state) {
  const std::string html = long_article();
  const shot::FontSet fonts = shot::load_render_font_set();
  uint64_t rows_drawn = 0;
  layout::run_on_layout_thread([&] {
    shot::Session s = open_bench_page(html, fonts);
    const float base_top = 8000;
    for (int k = 0; k < 5; ++k) s.render_band(base_top + k * kScrollStep, kBenchBand);
    const uint64_t warm_rows = s.counters().tile_rows;
    int k = 0;
    for (auto _ : state) {
      shot::BandImage band = s.render_band(base_top + static_cast<float>(k) * kScrollStep, kBenchBand);
      k = (k + 1) % 5;
      benchmark::DoNotOptimize(band.canvas.pixels.data());
    }
    rows_drawn = s.counters().tile_rows - warm_rows;
  });
  state.counters["rows_drawn"] = static_cast<double>(rows_drawn);
}
BENCHMARK(BM_SessionScrollStepWarmTiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// Scrolling down the whole page 100 px at a time: each new 512-px row is
// drawn once, about every fifth step.
void BM_SessionScrollThrough(benchmark::State& state) {
  const std::string html = long_article();
  const shot::FontSet fonts = shot::load_render_font_set();
  layout::run_on_layout_thread([&] {
    shot::Session s = open_bench_page(html, fonts);
    s.render_band(0, kBenchBand);
    float top = 0;
    for (auto _ : state) {
      top += kScrollStep;
      if (top + kBenchBand > static_cast<float>(s.page_height())) top = 0;
      shot::BandImage band = s.render_band(top, kBenchBand);
      benchmark::DoNotOptimize(band.canvas.pixels.data());
    }
  });
}
BENCHMARK(BM_SessionScrollThrough)->Unit(benchmark::kMillisecond)->UseRealTime();

// 50 rules .rN:hover, 200 cards; the pointer goes from card to card (arg 1:
// cards that rules match, each move restyles and draws the band again; arg
// 0: cards no rule matches, each move only updates the hovered chain).
void BM_SessionHover50Rules(benchmark::State& state) {
  std::string css;
  for (int r = 0; r < 50; ++r)
    css += ".r" + std::to_string(r) + ":hover{background:#" + std::to_string(100 + r) + "}";
  std::string html = "<style>body{margin:0} div{height:20px;font:14px sans-serif}" + css + "</style>";
  const bool matching = state.range(0) == 1;
  for (int c = 0; c < 200; ++c)
    html += "<div class='card" + (matching ? " r" + std::to_string(c % 50) : std::string()) + "'>card " +
            std::to_string(c) + "</div>";
  const shot::FontSet fonts = shot::load_render_font_set();
  layout::run_on_layout_thread([&] {
    shot::Session s = open_bench_page(html, fonts);
    s.render_band(0, kBenchBand);
    int card = 0;
    for (auto _ : state) {
      card = (card + 1) % 30;
      const bool repaint = s.hover(10, static_cast<float>(card * 20 + 10));
      shot::BandImage band = s.render_band(0, kBenchBand);
      benchmark::DoNotOptimize(repaint);
      benchmark::DoNotOptimize(band.canvas.pixels.data());
    }
  });
}
BENCHMARK(BM_SessionHover50Rules)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// A page with a 320×240 video and some text: 30 ticks a frame apart, a band
// after each (each tick shows a new frame).
void BM_SessionVideo30Ticks(benchmark::State& state) {
  const std::string clip = clip_fixtures::vp8_webm(320, 240, 2.0, 30, 30);
  const std::string page = clip_fixtures::scratch_dir() + "/session-video.html";
  {
    const std::string html = "<body style=margin:0><video src='" + clip +
                             "' width=320 height=240></video><p>Some text under the video.</p>";
    std::FILE* f = std::fopen(page.c_str(), "wb");
    std::fwrite(html.data(), 1, html.size(), f);
    std::fclose(f);
  }
  const std::string url = *shot::file_url_of_path(page);
  layout::run_on_layout_thread([&] {
    base::Result<shot::Session> opened = shot::Session::open_url(url, kBenchWidth, shot::load_render_font_set());
    if (!opened) {
      state.SkipWithError(opened.error().c_str());
      return;
    }
    shot::Session& s = *opened;
    s.render_band(0, kBenchBand);
    for (auto _ : state) {
      for (int t = 0; t < 30; ++t) {
        s.tick(t * (1000.0 / 30));
        shot::BandImage band = s.render_band(0, kBenchBand);
        benchmark::DoNotOptimize(band.canvas.pixels.data());
      }
    }
  });
}
BENCHMARK(BM_SessionVideo30Ticks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
