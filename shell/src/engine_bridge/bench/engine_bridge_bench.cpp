// The engine bridge's two hot roads: a painted band turned into the frame the
// chrome receives (PNG, base64, JSON), and one request that changes nothing
// (sent, answered with the bare frame, written as JSON).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine_bridge/engine_frame.h"
#include "engine_bridge/engine_thread.h"
#include "engine_bridge/session_commands.h"
#include "layout/driver.h"
#include "paint/png.h"
#include "shot/font_set.h"
#include "shot/render_shot.h"
#include "shot/session.h"

namespace {

// A text article about 2600 px tall at 1280 px, so the band compresses as
// real pages do.
std::string article_html() {
  std::string html = "<body style='margin:24px;font:16px sans-serif'>";
  for (int i = 0; i < 30; ++i)
    html += "<h2>Section " + std::to_string(i) +
            "</h2><p>The quick brown fox jumps over the lazy dog, and <a href='#a'>a link</a> goes somewhere "
            "else; numbers 0123456789 and <b>bold words</b> fill the line.</p>";
  return html + "</body>";
}

paint::Canvas article_band() {
  paint::Canvas band;
  layout::run_on_layout_thread([&] {
    auto session = shot::Session::open_html(article_html(), "", 1280, shot::load_font_set());
    if (session) band = session->render_band(0, 2400).canvas;
  });
  return band;
}

void BM_FramePath1280x2400(benchmark::State& state) {
  const paint::Canvas band = article_band();
  if (band.width != 1280 || band.height != 2400) {
    state.SkipWithError("band not painted at 1280x2400");
    return;
  }
  for (auto _ : state) {
    auto frame = engine_bridge::EngineFrame::make(band.pixels, band.width, band.height, engine_bridge::kEngineName);
    std::string json = std::move(*frame).into_json();
    benchmark::DoNotOptimize(json);
  }
}
BENCHMARK(BM_FramePath1280x2400)->Unit(benchmark::kMillisecond);

void BM_NoOpRequestRoundTrip(benchmark::State& state) {
  setenv("OMBRIX_NO_GPU", "1", 1);
  auto bridge = engine_bridge::spawn_engine_thread(std::nullopt);
  auto load = engine_bridge::decode_batch_line(
      R"({"cmd":"engine_session_load","args":{"html":"<p>still</p>","css":"","width":400}})");
  auto hover = engine_bridge::decode_batch_line(R"({"cmd":"engine_session_hover","args":{"x":390,"y":300}})");
  if (!load || !hover || !engine_bridge::run_engine_command(*bridge, *load)) {
    state.SkipWithError("page not loaded");
    return;
  }
  for (auto _ : state) {
    auto answer = engine_bridge::run_engine_command(*bridge, *hover);
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_NoOpRequestRoundTrip)->Unit(benchmark::kMicrosecond);

// A page rendered once from its URL: the engine_paint_url command (render,
// PNG, base64, JSON, on the blocking pool) against what `ombrix-cli render`
// does with the same URL (render, the same compressed PNG) and the bare render.
std::string article_url() {
  static const std::string url = [] {
    const std::string path = "/tmp/ombrix-bridge-bench-article-" + std::to_string(getpid()) + ".html";
    std::ofstream(path) << article_html();
    return "file://" + path;
  }();
  return url;
}

void BM_PaintUrlCommand(benchmark::State& state) {
  auto command = engine_bridge::decode_batch_line(R"({"cmd":"engine_paint_url","args":{"url":")" + article_url() +
                                                  R"(","width":1280}})");
  auto [tx, rx] = engine_bridge::make_channel<engine_bridge::EngineRequest>();
  engine_bridge::EngineBridge unused(std::move(tx));
  for (auto _ : state) {
    auto answer = engine_bridge::run_engine_command(unused, *command);
    if (!answer) state.SkipWithError(answer.error().c_str());
    benchmark::DoNotOptimize(answer);
  }
}
BENCHMARK(BM_PaintUrlCommand)->Unit(benchmark::kMillisecond);

void BM_RenderShotOnly(benchmark::State& state) {
  const std::string url = article_url();
  for (auto _ : state) {
    layout::run_on_layout_thread([&] {
      auto shot = shot::render_shot(url, 1280, shot::load_font_set());
      benchmark::DoNotOptimize(shot);
    });
  }
}
BENCHMARK(BM_RenderShotOnly)->Unit(benchmark::kMillisecond);

void BM_RenderCommandWork(benchmark::State& state) {
  const std::string url = article_url();
  for (auto _ : state) {
    layout::run_on_layout_thread([&] {
      auto shot = shot::render_shot(url, 1280, shot::load_font_set());
      if (!shot) return state.SkipWithError(shot.error().c_str());
      auto png = paint::encode_png_compressed(shot->canvas.width, shot->canvas.height, shot->canvas.pixels);
      benchmark::DoNotOptimize(png);
    });
  }
}
BENCHMARK(BM_RenderCommandWork)->Unit(benchmark::kMillisecond);

}  // namespace
