// The canvas store and kernels against pixman and cairo doing the same work
// at 1920 × 1080.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pixman.h>

#include <cmath>
#include <cstring>

#include "paint/raster_kernels.h"
#include "../tests/cairo_paths.h"

namespace {

constexpr int kW = 1920, kH = 1080;

// A canvas reset to `fill` bytes before each timed run, outside the timing.
struct CanvasFixture {
  paint::Canvas canvas = paint::Canvas::new_transparent(kW, kH);
  std::vector<uint8_t> start;
  CanvasFixture(uint8_t rgb, uint8_t alpha) {
    for (size_t i = 0; i < canvas.pixels.size(); i += 4) {
      canvas.pixels[i] = canvas.pixels[i + 1] = canvas.pixels[i + 2] = rgb;
      canvas.pixels[i + 3] = alpha;
    }
    // The snapshot is taken once, so reset() is a single copy. It relies on the canvas keeping its
    // size.
    start = canvas.pixels;
  }
  void reset() { std::memcpy(canvas.pixels.data(), start.data(), start.size()); }
};

struct PixmanFixture {
  std::vector<uint32_t> bits = std::vector<uint32_t>(size_t{kW} * kH);
  std::vector<uint32_t> start;
  pixman_image_t* image;
  explicit PixmanFixture(uint32_t premultiplied) {
    std::fill(bits.begin(), bits.end(), premultiplied);
    start = bits;
    // The image draws straight into `bits` and does not own it, so the vector must never
    // reallocate; reset() therefore copies in place. The stride is in bytes, 1920 × 4 = 7680.
    image = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, bits.data(), kW * 4);
  }
  // Runs before the vectors are destroyed, so the image is released while its pixels still exist.
  ~PixmanFixture() { pixman_image_unref(image); }
  void reset() { std::memcpy(bits.data(), start.data(), start.size() * 4); }
};

void BM_OpaqueFill(benchmark::State& state) {
  CanvasFixture f(255, 255);
  for (auto _ : state) {
    // An opaque fill leaves the same pixels whatever was there, so no reset is needed between
    // runs.
    f.canvas.fill_rect(0, 0, kW, kH, paint::pack_color({10, 20, 30, 255}));
    benchmark::ClobberMemory();
  }
}

void BM_PixmanOpaqueFill(benchmark::State& state) {
  PixmanFixture f(0xFFFFFFFF);
  // Multiplying by 257 widens 8 bits to 16: 30 becomes 0x1E1E. The fields are red, green, blue,
  // alpha; in a little-endian a8r8g8b8 word this colour lies in memory as 10, 20, 30, 255, the
  // same bytes the canvas fill uses.
  const pixman_color_t color = {30 * 257, 20 * 257, 10 * 257, 0xFFFF};
  const pixman_rectangle16_t rect = {0, 0, kW, kH};
  for (auto _ : state) {
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, f.image, &color, 1, &rect);
    benchmark::ClobberMemory();
  }
}

// Translucent source-over: arg 0 over an opaque destination, 1 over a half-transparent one.
void BM_TranslucentFill(benchmark::State& state) {
  CanvasFixture f(200, state.range(0) ? 128 : 255);
  for (auto _ : state) {
    state.PauseTiming();
    // Each translucent fill moves the destination towards the source. Without the reset a
    // half-transparent canvas would go from alpha 128 to about 192 after one run and soon be
    // opaque, which is a different case.
    f.reset();
    state.ResumeTiming();
    f.canvas.fill_rect(0, 0, kW, kH, paint::pack_color({10, 20, 30, 128}));
    benchmark::ClobberMemory();
  }
}

void BM_PixmanTranslucentFill(benchmark::State& state) {
  // The same grey 200 as the canvas, premultiplied: 200 × 128 / 255 is 100, or 0x64, at alpha
  // 0x80, and 0xC8 when opaque. The fill colour is scaled likewise: 30 × 128 / 255 gives 15, then
  // 15 × 257 = 3855.
  PixmanFixture f(state.range(0) ? 0x80646464u : 0xFFC8C8C8u);
  // pixman colours are premultiplied, 16 bits a channel.
  const pixman_color_t color = {uint16_t(30 * 128 / 255 * 257), uint16_t(20 * 128 / 255 * 257),
                                uint16_t(10 * 128 / 255 * 257), uint16_t(128 * 257)};
  const pixman_rectangle16_t rect = {0, 0, kW, kH};
  for (auto _ : state) {
    state.PauseTiming();
    f.reset();
    state.ResumeTiming();
    pixman_image_fill_rectangles(PIXMAN_OP_OVER, f.image, &color, 1, &rect);
    benchmark::ClobberMemory();
  }
}

// Points run clockwise from the top, alternating between radius 520 and 300, so `n` should be even
// for the outline to close evenly. With 64 points, i = 0 is (960, 20) and i = 16 is (1480, 540).
std::vector<paint::Point> star_points(int n) {
  std::vector<paint::Point> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    const double r = (i % 2) ? 300 : 520;
    pts.push_back({static_cast<float>(960 + r * std::sin(a)), static_cast<float>(540 - r * std::cos(a))});
  }
  return pts;
}

struct CairoFixture {
  // Must stay declared before `cr`, whose initializer uses it: members are initialized in
  // declaration order.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* cr = cairo_create(surface);
  CairoFixture() { cairo_set_source_rgba(cr, 0.1, 0.2, 0.3, 1); }
  // The context holds its own reference to the surface, so the surface is freed once both calls
  // have been made.
  ~CairoFixture() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

void BM_Polygon64(benchmark::State& state) {
  CanvasFixture f(255, 255);
  auto pts = star_points(64);
  for (auto _ : state) {
    paint::fill_polygon(f.canvas, pts, {10, 20, 30, 255});
    benchmark::ClobberMemory();
  }
}

void BM_CairoPolygon64(benchmark::State& state) {
  CairoFixture f;
  auto pts = star_points(64);
  // The star's outline never crosses itself, so even-odd and winding rules cover the same area.
  cairo_set_fill_rule(f.cr, CAIRO_FILL_RULE_EVEN_ODD);
  for (auto _ : state) {
    // cairo_fill clears the current path, so the outline has to be rebuilt in every iteration.
    cairo_move_to(f.cr, pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(f.cr, pts[i].x, pts[i].y);
    cairo_close_path(f.cr);
    cairo_fill(f.cr);
    cairo_surface_flush(f.surface);
  }
}

// The half-pixel origin puts all four edges through the middle of pixels (x from 100.5 to 1800.5,
// y from 60.5 to 1010.5), so edge pixels are only partly covered.
const paint::Rect kBox{100.5f, 60.5f, 1700, 950};

void BM_RoundRect(benchmark::State& state) {
  CanvasFixture f(255, 255);
  // Circular corners of 40, the radius BM_CairoRoundRect passes.
  const paint::Radii radii{{paint::Point{40, 40}, paint::Point{40, 40}, paint::Point{40, 40}, paint::Point{40, 40}}};
  for (auto _ : state) {
    paint::fill_round_rect(f.canvas, kBox, radii, {10, 20, 30, 255});
    benchmark::ClobberMemory();
  }
}

void BM_CairoRoundRect(benchmark::State& state) {
  CairoFixture f;
  for (auto _ : state) {
    paint::cairo_paths::rounded_rect(f.cr, kBox.x, kBox.y, kBox.width, kBox.height, 40);
    cairo_fill(f.cr);
    cairo_surface_flush(f.surface);
  }
}

void BM_LinearGradient(benchmark::State& state) {
  CanvasFixture f(255, 255);
  const std::vector<paint::GradientStop> stops = {{0, {255, 0, 0, 255}}, {0.5f, {0, 255, 0, 255}},
                                                  {1, {0, 0, 255, 255}}};
  for (auto _ : state) {
    paint::fill_linear_gradient(f.canvas, paint::Rect{0, 0, kW, kH}, paint::Radii{}, 135, stops);
    benchmark::ClobberMemory();
  }
}

void BM_CairoLinearGradient(benchmark::State& state) {
  CairoFixture f;
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, kW, kH);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(p, 0.5, 0, 1, 0, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 1);
  // Replaces the fixture's solid colour. The context takes its own reference to the pattern, so
  // the destroy at the end drops only the one held here.
  cairo_set_source(f.cr, p);
  for (auto _ : state) {
    cairo_rectangle(f.cr, 0, 0, kW, kH);
    cairo_fill(f.cr);
    cairo_surface_flush(f.surface);
  }
  cairo_pattern_destroy(p);
}

BENCHMARK(BM_OpaqueFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanOpaqueFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TranslucentFill)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanTranslucentFill)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Polygon64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoPolygon64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundRect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoRoundRect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearGradient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoLinearGradient)->Unit(benchmark::kMillisecond);

}  // namespace
