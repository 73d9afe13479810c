// The vector bitmap's fills and the canvas replay against cairo doing the
// same work on an image surface of the same size.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

#include "layout/canvas.h"
#include "layout/vector_bitmap.h"

namespace {

// Times the layout library against cairo on two kinds of work: one large path filled again and
// again, and a list of small shapes replayed in order. Both sides take their geometry from the
// same maker function, called before the timed loop, so building it is not measured. The fill pair
// draws over one bitmap or surface in all passes, while cairo's replay makes a new surface in
// each.
constexpr uint32_t kSide = 2048;

// Even points lie at radius 1000 and odd ones at 300, giving one closed outline of 500 spikes.
// Around the centre 1024 the coordinates stay within 24 to 2024, inside kSide.
layout::FillPath star_path() {
  std::vector<layout::PointF> pts;
  for (int i = 0; i < 1000; ++i) {
    const double phi = i * 2 * M_PI / 1000;
    const double r = (i % 2) ? 300 : 1000;
    pts.push_back({static_cast<float>(1024 + r * std::cos(phi)), static_cast<float>(1024 + r * std::sin(phi))});
  }
  return {pts};
}

layout::FillPath small_rects() {
  layout::FillPath rects;
  for (int i = 0; i < 10000; ++i) {
    // 37 and 91 share no factor with 2000, so positions repeat after 2000 steps: the 10000
    // rectangles take 2000 places, five on each. The largest right edge is 1999.25 + 12 = 2011.25,
    // still inside kSide.
    const float x = static_cast<float>((i * 37) % 2000) + 0.25f, y = static_cast<float>((i * 91) % 2000) + 0.5f;
    rects.push_back({{x, y}, {x + 12, y}, {x + 12, y + 9}, {x, y + 9}});
  }
  return rects;
}

void cairo_add_path(cairo_t* cr, const layout::FillPath& path) {
  for (const auto& sub : path) {
    cairo_move_to(cr, sub[0].x, sub[0].y);
    for (size_t i = 1; i < sub.size(); ++i) cairo_line_to(cr, sub[i].x, sub[i].y);
    cairo_close_path(cr);
  }
}

void BM_FillPath(benchmark::State& state, layout::FillPath (*make)()) {
  const auto path = make();
  auto bitmap = layout::VectorBitmap::blank(kSide, kSide, 1);
  for (auto _ : state) {
    bitmap.fill_path(path, layout::pack_rgba(20, 40, 60, 255), false);
    benchmark::DoNotOptimize(bitmap.pixels.data());
  }
}

void BM_CairoFill(benchmark::State& state, layout::FillPath (*make)()) {
  const auto path = make();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgba(cr, 0.1, 0.2, 0.3, 1);
  for (auto _ : state) {
    // cairo_fill clears the current path, so it must be added again in each pass, and that cost is
    // timed too.
    cairo_add_path(cr, path);
    cairo_fill(cr);
    cairo_surface_flush(surface);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

BENCHMARK_CAPTURE(BM_FillPath, star_1000, star_path)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CairoFill, star_1000, star_path)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FillPath, rects_10000, small_rects)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CairoFill, rects_10000, small_rects)->Unit(benchmark::kMillisecond);

// 10,000 commands: rectangles, circles and stroked lines in changing colours.
constexpr uint32_t kReplaySide = 512;

struct ReplayShape {
  int kind;  // 0 rect, 1 circle, 2 line
  float x, y, s;
  const char* color;
};

// Shapes whose commands (a style and two to four calls each) add up to 10,000.
std::vector<ReplayShape> replay_shapes() {
  const char* colors[] = {"#336699", "rgba(200, 10, 10, 0.5)", "gold", "hsl(120, 50%, 40%)"};
  const size_t cost[] = {2, 4, 5};
  std::vector<ReplayShape> shapes;
  size_t commands = 0;
  // Stops before the shape that would pass 10000. Three kinds cost 11 together, so 909 rounds give
  // 2727 shapes and 9999 commands; another rectangle would make 10001. replay_commands fills the
  // last place with one Save.
  for (int i = 0; commands + cost[i % 3] <= 10000; ++i) {
    shapes.push_back({i % 3, static_cast<float>((i * 53) % 480), static_cast<float>((i * 29) % 480),
                      8 + static_cast<float>(i % 24), colors[i % 4]});
    commands += cost[i % 3];
  }
  return shapes;
}

std::vector<layout::CanvasCommand> replay_commands() {
  using K = layout::CanvasCommandKind;
  std::vector<layout::CanvasCommand> cmds;
  auto push = [&](K k, std::array<float, 6> a = {}, const char* text = "") {
    layout::CanvasCommand c;
    c.kind = k;
    c.args = a;
    c.text = text;
    cmds.push_back(c);
  };
  for (const ReplayShape& s : replay_shapes()) {
    push(s.kind == 2 ? K::SetStrokeStyle : K::SetFillStyle, {}, s.color);
    if (s.kind == 0) {
      push(K::FillRect, {s.x, s.y, s.s, s.s * 0.75f});
    } else if (s.kind == 1) {
      push(K::BeginPath);
      push(K::Arc, {s.x, s.y, s.s * 0.5f, 0, 6.2831855f});
      push(K::Fill);
    } else {
      push(K::BeginPath);
      push(K::MoveTo, {s.x, s.y});
      push(K::LineTo, {s.x + s.s, s.y + s.s * 0.5f});
      push(K::Stroke);
    }
  }
  while (cmds.size() < 10000) push(K::Save);
  return cmds;
}

void BM_CanvasReplay(benchmark::State& state) {
  const auto cmds = replay_commands();
  layout::NullTextPainter painter;
  for (auto _ : state) benchmark::DoNotOptimize(layout::render_canvas(cmds, kReplaySide, kReplaySide, painter, {}));
}

void BM_CairoReplay(benchmark::State& state) {
  const auto shapes = replay_shapes();
  // Keeps the order of the colour strings in replay_shapes, since both are picked by shape index
  // modulo 4; hsl(120, 50%, 40%) becomes (0.2, 0.6, 0.2).
  const double rgba[4][4] = {{0.2, 0.4, 0.6, 1}, {0.78, 0.04, 0.04, 0.5}, {1, 0.84, 0, 1}, {0.2, 0.6, 0.2, 1}};
  for (auto _ : state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kReplaySide, kReplaySide);
    cairo_t* cr = cairo_create(surface);
    int i = 0;
    for (const ReplayShape& s : shapes) {
      const double* c = rgba[i++ % 4];
      cairo_set_source_rgba(cr, c[0], c[1], c[2], c[3]);
      if (s.kind == 0) {
        cairo_rectangle(cr, s.x, s.y, s.s, s.s * 0.75);
        cairo_fill(cr);
      } else if (s.kind == 1) {
        // The fill or stroke before this cleared the path, so no line joins the arc to the
        // previous shape.
        cairo_arc(cr, s.x, s.y, s.s * 0.5, 0, 2 * M_PI);
        cairo_fill(cr);
      } else {
        cairo_move_to(cr, s.x, s.y);
        cairo_line_to(cr, s.x + s.s, s.y + s.s * 0.5);
        cairo_stroke(cr);
      }
    }
    // cairo requires a flush before the surface's pixels are read directly.
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
}

BENCHMARK(BM_CanvasReplay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoReplay)->Unit(benchmark::kMillisecond);

}  // namespace
