// The kernels against cairo rendering the same shapes: equal wherever cairo's
// pixel and its eight neighbours agree (interiors and far outsides), within a
// tolerance on antialiased edges.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "paint/raster_kernels.h"
#include "cairo_paths.h"

namespace paint {
namespace {

// Side of both canvases. compare() walks this many rows and columns, so whatever it is given has
// to be this size.
constexpr int kSize = 64;

// Each pixel lands in just one of two results: a settled pixel beyond its tolerance adds to
// interior_mismatches, any other pixel feeds max_edge_difference.
struct Comparison {
  int interior_mismatches = 0;
  int interior_pixels = 0;
  int max_edge_difference = 0;
};

// Compares channel `channel` (0 red .. 3 alpha) of our canvas with cairo's
// surface (premultiplied native-endian ARGB; every shape here is opaque).
Comparison compare(const Canvas& ours, cairo_surface_t* surface, int channel) {
  // Cairo may still hold pending drawing, so the surface has to be flushed before its bytes are
  // read directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  auto theirs = [&](int x, int y) {
    uint32_t v;
    // Rows are stride bytes apart, which may be more than four bytes a pixel. Reading the pixel as
    // one native word makes the shifts below independent of byte order: red at 16, green at 8,
    // blue at 0, alpha at 24.
    std::memcpy(&v, data + y * stride + x * 4, 4);
    const int shift[4] = {16, 8, 0, 24};
    return static_cast<int>((v >> shift[channel]) & 0xFF);
  };
  Comparison c;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Our pixels are bytes in red, green, blue, alpha order, so the channel number is also the
      // byte offset.
      const int mine = ours.pixels[ours.byte_offset(x, y) + channel];
      bool settled = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          // Clamping makes a border pixel compare with itself where it has no neighbour.
          const int nx = std::clamp(x + dx, 0, kSize - 1), ny = std::clamp(y + dy, 0, kSize - 1);
          settled = settled && theirs(nx, ny) == theirs(x, y);
        }
      c.interior_pixels += settled;
      // Settled alpha must match exactly, while a settled colour channel may be off by 2, so 253
      // against 255 passes for red but not for alpha.
      if (settled && std::abs(mine - theirs(x, y)) > (channel == 3 ? 0 : 2))
        ++c.interior_mismatches;
      else
        c.max_edge_difference = std::max(c.max_edge_difference, std::abs(mine - theirs(x, y)));
    }
  }
  return c;
}

// Owns both handles, so it must not be copied: two owners would destroy them twice. The surface is
// declared before cr because members initialise in declaration order and cr is created from it.
struct CairoCanvas {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t* cr = cairo_create(surface);
  ~CairoCanvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

TEST(AgainstCairo, ShapesMatchInTheirInteriors) {
  const Color black{0, 0, 0, 255};
  const Radii twelve{{Point{12, 12}, Point{12, 12}, Point{12, 12}, Point{12, 12}}};
  // Corners run clockwise from the top left: (20, 10), 4, square, 16, the same shape the cairo
  // path below spells out.
  const Radii mixed{{Point{20, 10}, Point{4, 4}, Point{0, 0}, Point{16, 16}}};
  const std::vector<Point> triangle = {{4.3f, 60}, {32, 3.7f}, {59.5f, 50}};
  struct Case {
    const char* name;
    std::function<void(Canvas&)> ours;
    std::function<void(cairo_t*)> theirs;
    // Largest alpha difference allowed outside the interior check. The plain rectangle lies on
    // whole pixels, so it gets 0.
    int edge_tolerance;
  };
  const Case cases[] = {
      {"solid rectangle", [](Canvas& c) { c.fill_rect(5, 7, 40, 30, pack_color({0, 0, 0, 255})); },
       [](cairo_t* cr) { cairo_rectangle(cr, 5, 7, 40, 30); }, 0},
      {"uniform rounded rectangle", [&](Canvas& c) { fill_round_rect(c, Rect{4, 6, 50, 40}, twelve, black); },
       [](cairo_t* cr) { paint::cairo_paths::rounded_rect(cr, 4, 6, 50, 40, 12); }, 40},
      {"elliptic corners", [&](Canvas& c) { fill_round_rect(c, Rect{4, 6, 50, 40}, mixed, black); },
       [](cairo_t* cr) {
         cairo_save(cr);
         cairo_new_sub_path(cr);
         // top-left (20, 10), top-right 4, bottom-right square, bottom-left 16.
         cairo_save(cr);
         // The unit arc under this translate and scale becomes the 20 by 10 elliptic corner. The
         // restore keeps the points already on the path but undoes the scale, so the arcs after it
         // are circular again.
         cairo_translate(cr, 4 + 20, 6 + 10);
         cairo_scale(cr, 20, 10);
         cairo_arc(cr, 0, 0, 1, M_PI, 3 * M_PI / 2);
         cairo_restore(cr);
         cairo_arc(cr, 54 - 4, 6 + 4, 4, -M_PI / 2, 0);
         cairo_line_to(cr, 54, 46);
         cairo_arc(cr, 4 + 16, 46 - 16, 16, M_PI / 2, M_PI);
         cairo_close_path(cr);
         cairo_restore(cr);
       },
       40},
      {"ring", [&](Canvas& c) { fill_round_ring(c, Rect{4, 6, 50, 40}, twelve, 5, black); },
       [](cairo_t* cr) {
         // Both outlines run the same way round, so the default winding rule would fill the middle
         // too. The inner one is the outer inset by 5: 4 + 5 = 9, 6 + 5 = 11, 50 - 10 = 40, 40 -
         // 10 = 30, radius 12 - 5 = 7.
         cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
         paint::cairo_paths::rounded_rect(cr, 4, 6, 50, 40, 12);
         paint::cairo_paths::rounded_rect(cr, 9, 11, 40, 30, 7);
       },
       40},
      {"polygon", [&](Canvas& c) { fill_polygon(c, triangle, black); },
       [&](cairo_t* cr) {
         cairo_move_to(cr, triangle[0].x, triangle[0].y);
         for (const Point& p : triangle) cairo_line_to(cr, p.x, p.y);
         cairo_close_path(cr);
       },
       32},
  };
  for (const Case& c : cases) {
    Canvas mine = Canvas::new_transparent(kSize, kSize);
    c.ours(mine);
    CairoCanvas theirs;
    cairo_set_source_rgba(theirs.cr, 0, 0, 0, 1);
    c.theirs(theirs.cr);
    cairo_fill(theirs.cr);
    Comparison result = compare(mine, theirs.surface, 3);
    EXPECT_EQ(result.interior_mismatches, 0) << c.name;
    // More than 2048 of the 4096 pixels must be settled, or zero mismatches would prove little.
    EXPECT_GT(result.interior_pixels, kSize * kSize / 2) << c.name;
    EXPECT_LE(result.max_edge_difference, c.edge_tolerance) << c.name;
  }
}

TEST(AgainstCairo, GradientColours) {
  const std::vector<GradientStop> stops = {{0, {255, 0, 0, 255}}, {1, {0, 0, 255, 255}}};
  const Rect box{0, 0, kSize, kSize};
  struct Case {
    const char* name;
    std::function<void(Canvas&)> ours;
    cairo_pattern_t* pattern;
  };
  cairo_pattern_t* linear = cairo_pattern_create_linear(0, 0, kSize, 0);  // angle 90: left to right
  // Centre 32 and radius 32 are the fractions 0.5 of the 64-pixel box passed to our kernel. The
  // corners lie about 45 from the centre, where cairo goes on with the last stop's colour.
  cairo_pattern_t* radial = cairo_pattern_create_radial(32, 32, 0, 32, 32, 32);
  for (cairo_pattern_t* p : {linear, radial}) {
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 1, 1);
  }
  const Case cases[] = {
      {"linear", [&](Canvas& c) { fill_linear_gradient(c, box, Radii{}, 90, stops); }, linear},
      {"radial", [&](Canvas& c) { fill_radial_gradient(c, box, Radii{}, stops, {0.5f, 0.5f}, {0.5f, 0.5f}); },
       radial},
  };
  for (const Case& c : cases) {
    Canvas mine = Canvas::new_transparent(kSize, kSize);
    c.ours(mine);
    CairoCanvas theirs;
    cairo_set_source(theirs.cr, c.pattern);
    cairo_paint(theirs.cr);
    // Green is 0 in both stops, so only red and blue change along the gradient.
    for (int channel : {0, 2}) {
      Comparison result = compare(mine, theirs.surface, channel);
      EXPECT_LE(result.max_edge_difference, 3) << c.name << " channel " << channel;
    }
  }
  // The cases only borrow the patterns, so they are released after the last comparison.
  cairo_pattern_destroy(linear);
  cairo_pattern_destroy(radial);
}

}  // namespace
}  // namespace paint
