/*
 * Checks the raster kernels against pixel values worked out by hand and against slow per-pixel
 * definitions of the same shapes. Most tests draw on a small Canvas and read its RGBA bytes back.
 * Shape objects such as RoundedBox and the gradient shapes give the coverage or gradient position
 * at one point, and the tests probe them directly or use them to rebuild the picture a kernel must
 * produce. Those rebuilt pictures are compared byte for byte, so a shortcut in a kernel must also
 * round the same way. Random cases use fixed seeds, so a failing trial can be repeated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "paint/coverage.h"
#include "paint/raster_kernels.h"

namespace paint {
namespace {

// Pixels are four bytes in RGBA order, so alpha lies 3 past the pixel's offset. The index is not
// checked here; x and y must lie on the canvas.
uint8_t alpha_at(const Canvas& c, uint32_t x, uint32_t y) { return c.pixels[c.byte_offset(x, y) + 3]; }
Radii uniform_radii(float r) { return Radii{{Point{r, r}, Point{r, r}, Point{r, r}, Point{r, r}}}; }
const Color kBlack{0, 0, 0, 255};

TEST(FillPolygon, SampleCounts) {
  // The diagonal through pixel (1, 1) leaves 6 of its 16 samples strictly below it.
  const std::vector<Point> lower = {{0, 0}, {4, 4}, {0, 4}};
  EXPECT_EQ(polygon_samples(lower, 1, 1), 6);
  // The right edge at 1.5 cuts pixel column 1 in half, so 8 of its 16 samples are inside. The
  // stored alpha is 8 * 255 >> 4 = 127, rounded down from 127.5.
  const std::vector<Point> half = {{0, 0}, {1.5f, 0}, {1.5f, 4}, {0, 4}};
  EXPECT_EQ(polygon_samples(half, 1, 0), 8);
  EXPECT_EQ(polygon_samples(half, 0, 0), 16);
  Canvas c = Canvas::new_transparent(4, 4);
  fill_polygon(c, half, kBlack);
  EXPECT_EQ(alpha_at(c, 0, 2), 255);
  EXPECT_EQ(alpha_at(c, 1, 2), 127);
  EXPECT_EQ(alpha_at(c, 2, 2), 0);
  // Two points enclose no area, so all 4 * 4 * 4 bytes stay 0.
  Canvas two = Canvas::new_transparent(4, 4);
  fill_polygon(two, std::vector<Point>{{0, 0}, {4, 4}}, kBlack);
  EXPECT_EQ(two.pixels, std::vector<uint8_t>(64, 0));
}

// The kernel sorts crossings per sample row; it must store exactly what the
// per-pixel sample test gives.
TEST(FillPolygon, KernelAgreesWithPerPixelSamples) {
  std::mt19937 rng(4);
  // The range goes past the 32-pixel canvas on both sides, so clipping is tested too. The points
  // come in random order, so edges may cross each other.
  std::uniform_real_distribution<float> coord(-6, 40);
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<Point> pts(3 + rng() % 12);
    for (Point& p : pts) p = {coord(rng), coord(rng)};
    if (trial % 5 == 0) pts[1].y = pts[0].y;  // a horizontal edge
    Canvas c = Canvas::new_transparent(32, 32);
    fill_polygon(c, pts, kBlack);
    // Black on a transparent canvas leaves the coverage itself in the alpha byte: 0 samples store
    // 0 and 16 store 255.
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(alpha_at(c, x, y), (polygon_samples(pts, x, y) * 255) >> 4) << trial << " at " << x << "," << y;
  }
}

// A uniform radius of 0.5 still takes the plain fill_rect path, and so do radii of which none is
// above 0. At 0.6 the antialiased path takes over and the pixels differ.
TEST(FillRoundRect, SmallUniformRadiusIsASolidFill) {
  const Rect r{1.3f, 2.6f, 10.2f, 7.7f};
  Canvas solid = Canvas::new_transparent(16, 16), rounded = Canvas::new_transparent(16, 16);
  solid.fill_rect(r.x, r.y, r.width, r.height, pack_color(kBlack));
  fill_round_rect(rounded, r, uniform_radii(0.5f), kBlack);
  EXPECT_EQ(rounded.pixels, solid.pixels);
  Canvas zero = Canvas::new_transparent(16, 16);
  Radii mixed = uniform_radii(0);
  mixed.c[2] = {-1, 0};  // not uniform, but no radius above 0
  fill_round_rect(zero, r, mixed, kBlack);
  EXPECT_EQ(zero.pixels, solid.pixels);
  Canvas aa = Canvas::new_transparent(16, 16);
  fill_round_rect(aa, r, uniform_radii(0.6f), kBlack);
  EXPECT_NE(aa.pixels, solid.pixels);
  // This pixel's centre is at y 2.5, just above the top edge 2.6, and it must still get some
  // alpha.
  EXPECT_GT(alpha_at(aa, 1, 2), 0);  // the span reaches the ceiling of the far edges
}

TEST(FillRoundRect, StraightEdgesAreNotAntialiased) {
  Canvas c = Canvas::new_transparent(40, 20);
  fill_round_rect(c, Rect{10.5f, 2, 20, 16}, uniform_radii(3), kBlack);
  // The box runs from 10.5 to 30.5, so columns 10 and 30 are half inside, yet both store 255 and
  // not 127. Row 10 is clear of the corners, which end 3 pixels from the top and bottom.
  for (int x = 0; x < 40; ++x) EXPECT_EQ(alpha_at(c, x, 10), x >= 10 && x <= 30 ? 255 : 0) << x;
}

TEST(RoundedBox, FitFactor) {
  Radii one{{Point{30, 30}, Point{}, Point{}, Point{}}};
  RoundedBox kept = RoundedBox::make_general(0, 0, 40, 40, one);
  EXPECT_EQ(kept.radii.c[0].x, 30);
  // Two radii of 30 need 60 along a top edge of 40, so the radii shrink by 40 / 60 to 20. With a
  // single corner, 30 + 0 fits and nothing is scaled.
  Radii two{{Point{30, 30}, Point{30, 30}, Point{}, Point{}}};
  RoundedBox scaled = RoundedBox::make_general(0, 0, 40, 40, two);
  EXPECT_FLOAT_EQ(scaled.radii.c[0].x, 20);
  EXPECT_FLOAT_EQ(scaled.radii.c[1].y, 20);
  // The corner ellipse's centre is fully covered; far outside the arc is not.
  EXPECT_EQ(rounded_rect_coverage(20, 20, 0, 0, 40, 40, two), 1);
  // The scaled corner has its centre at (20, 20) and radius 20; this point is about 28 away from
  // the centre.
  EXPECT_EQ(rounded_rect_coverage(0.2f, 0.2f, 0, 0, 40, 40, two), 0);
  EXPECT_EQ(rounded_rect_coverage(20, 20, 0, 0, 40, 40, Radii{{Point{20, 20}, Point{}, Point{}, Point{}}}), 1);
}

TEST(FillRoundRing, InsetPastHalfTheBoxPaintsTheWholeBox) {
  Canvas ring = Canvas::new_transparent(20, 20), box = Canvas::new_transparent(20, 20);
  // Insets of 7 from the top and bottom add up to 14, more than the height 10, so no inner box
  // remains to be cut out.
  fill_round_ring(ring, Rect{2, 2, 12, 10}, Radii{}, 7, kBlack);
  box.fill_rect(2, 2, 12, 10, pack_color(kBlack));
  EXPECT_EQ(ring.pixels, box.pixels);
  Canvas band = Canvas::new_transparent(20, 20);
  // The inner box spans 4 to 12 across and 4 to 10 down, which puts (8, 7) in the hole and (8, 2)
  // on the band.
  fill_round_ring(band, Rect{2, 2, 12, 10}, uniform_radii(3), 2, kBlack);
  EXPECT_EQ(alpha_at(band, 8, 7), 0);    // inside the inner box
  EXPECT_EQ(alpha_at(band, 8, 2), 255);  // on the top band
  Canvas none = Canvas::new_transparent(20, 20);
  // An inset of 0 leaves a ring without width, and a NaN inset is treated the same: nothing is
  // painted.
  fill_round_ring(none, Rect{2, 2, 12, 10}, Radii{}, 0, kBlack);
  fill_round_ring(none, Rect{2, 2, 12, 10}, Radii{}, NAN, kBlack);
  EXPECT_EQ(none.pixels, std::vector<uint8_t>(1600, 0));
}

TEST(BoxShadow, BlurZeroStillRamps) {
  OuterShadowShape s = OuterShadowShape::make(Rect{10, 10, 20, 20}, Radii{}, 0, {});
  // A blur of 0 still gets a ramp half-width of 0.5, centred on the edge at x = 10. The point 9.4
  // is 0.6 outside, past the ramp, so its coverage is exactly 0.
  EXPECT_EQ(s.b, 0.5f);
  EXPECT_FLOAT_EQ(s.coverage(10, 20), 0.5f);     // on the edge
  EXPECT_GT(s.coverage(10.25f, 20), 0.5f);       // just inside
  EXPECT_LT(s.coverage(9.75f, 20), 0.5f);        // just outside
  EXPECT_GT(s.coverage(9.75f, 20), 0.0f);
  EXPECT_EQ(s.coverage(9.4f, 20), 0.0f);
}

// The colour's alpha is applied once: the coverage byte is a × 255 and the
// store multiplies by the alpha.
TEST(BoxShadow, AlphaAppliedOnce) {
  const Color half{0, 0, 0, 128};
  Canvas outer = Canvas::new_white(40, 40), inset = Canvas::new_white(40, 40);
  draw_box_shadow(outer, Rect{5, 5, 30, 30}, Radii{}, 2, half, {});
  // Full coverage with alpha 128 over white leaves 255 - 128 = 127. Applying the alpha twice would
  // leave about 191.
  EXPECT_EQ(outer.pixels[outer.byte_offset(20, 20)], 127);
  draw_inset_shadow(inset, Rect{5, 5, 30, 30}, Radii{}, 4, half);
  // Depth 0.5 of blur 4: a = 0.957, byte 244, sa = 122 over white.
  EXPECT_EQ(inset.pixels[inset.byte_offset(5, 20)], 133);
  EXPECT_EQ(inset.pixels[inset.byte_offset(20, 20)], 255);  // nothing past the blur depth
}

TEST(BoxShadow, KnockoutLeavesTheBox) {
  const Rect box{10, 10, 20, 20};
  // No radius, one shared radius and a single elliptical corner, so both uniform and mixed corners
  // are covered.
  for (const Radii& radii : {Radii{}, uniform_radii(2), Radii{{Point{2, 1}, Point{}, Point{}, Point{}}}}) {
    Canvas c = Canvas::new_transparent(48, 48);
    draw_box_shadow(c, Rect{20, 20, 20, 20}, radii, 3, kBlack, Knockout{box, radii});
    EXPECT_EQ(alpha_at(c, 15, 15), 0);    // inside the box
    EXPECT_EQ(alpha_at(c, 35, 35), 255);  // deeper than the blur inside the shadow
    // The shadow ends at 40. Pixel 41 has its centre 1.5 past that, within the blur of 3; pixel 44
    // has its centre 4.5 past it and stays empty.
    EXPECT_GT(alpha_at(c, 41, 30), 0);    // the blur reaches past the shadow's box
    EXPECT_EQ(alpha_at(c, 44, 30), 0);
  }
}

TEST(Gradients, Parameters) {
  ConicGradientShape conic = ConicGradientShape::make(Rect{0, 0, 20, 20}, Point{0.5f, 0.5f}, 0);
  // The centre is (10, 10). The conic parameter starts at 0 straight up and grows clockwise, so
  // the point to the right is a quarter turn; a start angle of 90 moves the zero there.
  EXPECT_EQ(conic.t(10, 5), 0.0f);
  EXPECT_FLOAT_EQ(conic.t(15, 10), 0.25f);
  EXPECT_FLOAT_EQ(ConicGradientShape::make(Rect{0, 0, 20, 20}, Point{0.5f, 0.5f}, 90).t(15, 10), 0);
  LinearGradientLine up = LinearGradientLine::make(Rect{0, 0, 10, 10}, 0);
  EXPECT_FLOAT_EQ(up.t(5, 10), 0);  // bottom edge
  EXPECT_FLOAT_EQ(up.t(5, 0), 1);   // top edge
  LinearGradientLine right = LinearGradientLine::make(Rect{0, 0, 10, 10}, 90);
  EXPECT_NEAR(right.t(2.5f, 3), 0.25f, 1e-6);
  // The extents are fractions of the box, here 10 across and 5 down. The point (15, 5) is 5 of 10
  // out, so t is 0.5, and the corner lies past the ellipse, where t stops at 1.
  RadialGradientShape radial = RadialGradientShape::make(Rect{0, 0, 20, 10}, Point{0.5f, 0.5f}, Point{0.5f, 0.5f});
  EXPECT_EQ(radial.t(10, 5), 0);
  EXPECT_FLOAT_EQ(radial.t(15, 5), 0.5f);
  EXPECT_EQ(radial.t(0, 0), 1);
}

TEST(Gradients, KernelsUseTheLookup) {
  const std::vector<GradientStop> stops = {{0, Color{255, 0, 0, 255}}, {1, Color{0, 0, 255, 255}}};
  Canvas c = Canvas::new_transparent(10, 1);
  // Colours are taken at pixel centres: the first is 0.5 / 10 = 0.05 along, leaving 255 * 0.95 =
  // 242.25 of red, stored as 242. The last pixel mirrors this in blue.
  fill_linear_gradient(c, Rect{0, 0, 10, 1}, Radii{}, 90, stops);
  EXPECT_EQ(c.pixels[c.byte_offset(0, 0)], 242);  // t = 0.05
  EXPECT_EQ(c.pixels[c.byte_offset(9, 0) + 2], 242);
  Canvas none = Canvas::new_transparent(10, 1);
  // With no stops there is no colour to look up, and each gradient kernel leaves the canvas alone.
  fill_linear_gradient(none, Rect{0, 0, 10, 1}, Radii{}, 90, {});
  fill_radial_gradient(none, Rect{0, 0, 10, 1}, Radii{}, {}, {}, {});
  fill_conic_gradient(none, Rect{0, 0, 10, 1}, Radii{}, 0, {}, {});
  EXPECT_EQ(none.pixels, std::vector<uint8_t>(40, 0));
}

// The kernels skip work in full rows and runs; every pixel must still be the
// store of the per-pixel coverage and colour (gradients and rounded rectangles).
TEST(Gradients, KernelsAgreeWithThePerPixelDefinition) {
  std::mt19937 rng(8);
  std::uniform_real_distribution<float> pos(-4, 30), len(0, 30), rad(0, 12);
  const std::vector<GradientStop> stops = {{0, Color{255, 0, 0, 255}}, {0.4f, Color{0, 255, 0, 128}},
                                           {1, Color{0, 0, 255, 255}}};
  for (int trial = 0; trial < 40; ++trial) {
    const Rect rect{pos(rng), pos(rng), len(rng), len(rng)};
    Radii radii = uniform_radii(rad(rng));
    // Odd trials give one corner its own two radii, so the box is usually no longer uniform.
    if (trial % 2) radii.c[1] = {rad(rng), rad(rng)};
    const float angle = len(rng) * 12;
    const Point center{0.3f, 0.6f}, extent{0.7f, 0.4f};
    const LinearGradientLine line = LinearGradientLine::make(rect, angle);
    const RadialGradientShape radial = RadialGradientShape::make(rect, center, extent);
    const ConicGradientShape conic = ConicGradientShape::make(rect, center, angle);
    const RoundedBox box = RoundedBox::make(rect, radii);
    const Color solid{10, 20, 30, 200};
    for (int kind = 0; kind < 4; ++kind) {
      if (kind == 3 && box.uniform && box.r <= 0.5f) continue;  // drawn as a solid rectangle
      // A white background makes the translucent stop and the solid's alpha of 200 go through real
      // blending, not just a store on empty pixels.
      Canvas got = Canvas::new_white(32, 32), want = Canvas::new_white(32, 32);
      if (kind == 3) fill_round_rect(got, rect, radii, solid);
      if (kind == 0) fill_linear_gradient(got, rect, radii, angle, stops);
      if (kind == 1) fill_radial_gradient(got, rect, radii, stops, center, extent);
      if (kind == 2) fill_conic_gradient(got, rect, radii, angle, stops, center);
      for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
          const float px = x + 0.5f, py = y + 0.5f;
          // The span: trunc(max(x0, 0)) up to ceil(min(x1, size)), exclusive.
          auto in_span = [](int v, float lo, float hi) {
            // With edges 2.7 and 10.2 the span is pixels 2 to 10: the low edge is cut down to 2
            // and the high edge rounded up to 11, which is excluded.
            return v >= static_cast<int>(std::max(lo, 0.0f)) && v < static_cast<int>(std::ceil(std::min(hi, 32.0f)));
          };
          if (!in_span(x, rect.x, rect.x + rect.width) || !in_span(y, rect.y, rect.y + rect.height)) continue;
          const float cov = box.coverage(px, py);
          // Written as a negated comparison so that a NaN coverage is skipped as well.
          if (!(cov > 0)) continue;
          const float t = kind == 0 ? line.t(px, py) : kind == 1 ? radial.t(px, py) : conic.t(px, py);
          const uint32_t color = kind == 3 ? pack_color(solid) : gradient_color_at(stops, t);
          // The coverage byte is cut off, not rounded: 0.5 gives 127. Rounding here would break
          // the exact match.
          want.blend_pixel(x, y, color, static_cast<uint8_t>(std::min(cov * 255, 255.0f)));
        }
      }
      ASSERT_EQ(got.pixels, want.pixels) << "trial " << trial << " kind " << kind;
    }
  }
}

TEST(FillBgImage, PlacementAndRepetition) {
  // A 2 × 1 image: red then green, drawn as 4 × 4 tiles.
  PixelBuffer pixels({255, 0, 0, 255, 0, 255, 0, 255});
  // The tile starts at x = 5 and each source pixel is drawn 2 wide, so columns 5 and 6 are red, 7
  // and 8 green, and without repetition the rest stays empty.
  BgImage item{Rect{0, 0, 16, 4}, 2, 1, pixels, Radii{}, 4, 4, 5, 0, false, false};
  Canvas once = Canvas::new_transparent(16, 4);
  fill_bg_image(once, item);
  for (int x = 0; x < 16; ++x) {
    const uint8_t* p = &once.pixels[once.byte_offset(x, 1)];
    if (x < 5 || x >= 9) {
      EXPECT_EQ(p[3], 0) << x;
    } else {
      EXPECT_EQ(p[0], x < 7 ? 255 : 0) << x;
      EXPECT_EQ(p[1], x < 7 ? 0 : 255) << x;
    }
  }
  item.rep_x = true;
  Canvas repeated = Canvas::new_transparent(16, 4);
  fill_bg_image(repeated, item);
  // (x + 3) % 4 is the place within a tile, since 3 equals -5 modulo 4. Column 5 gives 0 and is
  // red; column 0 gives 3 and is green, from a tile that starts left of the canvas.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(repeated.pixels[repeated.byte_offset(x, 1)], (x + 3) % 4 < 2 ? 255 : 0) << x;
  // A buffer shorter than its size says is read only where it has bytes.
  BgImage short_buffer{Rect{0, 0, 8, 8}, 4, 4, PixelBuffer({1, 2, 3, 255}), Radii{}, 8, 8, 0, 0, false, false};
  Canvas c = Canvas::new_transparent(8, 8);
  fill_bg_image(c, short_buffer);
  EXPECT_EQ(c.pixels[c.byte_offset(0, 0)], 1);
  EXPECT_EQ(c.pixels[c.byte_offset(4, 4) + 3], 0);
}

// Degenerate geometry draws nothing or clips to the canvas; no kernel hangs or faults.
TEST(Kernels, NonFiniteAndHugeGeometry) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::vector<GradientStop> stops = {{0, kBlack}, {1, Color{255, 255, 255, 255}}};
  // Some of these break down only once the edges are added up: -inf + inf is NaN, and 1e30 + 5 is
  // 1e30 again in float, which leaves no width.
  const Rect rects[] = {{nan, 0, 5, 5}, {0, 0, nan, 5}, {-inf, -inf, inf, inf}, {0, 0, inf, inf},
                        {-1e30f, -1e30f, 2e30f, 2e30f}, {1e30f, 1e30f, 5, 5}};
  const Radii radii[] = {Radii{}, uniform_radii(nan), uniform_radii(inf), uniform_radii(1e30f)};
  // Nothing is asserted inside these loops; the test is that each call returns for each mix of
  // rectangle and radii.
  for (const Rect& r : rects) {
    for (const Radii& rad : radii) {
      Canvas c = Canvas::new_transparent(16, 16);
      fill_round_rect(c, r, rad, kBlack);
      fill_round_ring(c, r, rad, 2, kBlack);
      draw_box_shadow(c, r, rad, 3, kBlack, Knockout{r, rad});
      draw_box_shadow(c, r, rad, nan, kBlack, {});
      draw_inset_shadow(c, r, rad, inf, kBlack);
      fill_linear_gradient(c, r, rad, nan, stops);
      fill_radial_gradient(c, r, rad, stops, {nan, 0.5f}, {inf, 1e30f});
      fill_conic_gradient(c, r, rad, inf, stops, {0.5f, 0.5f});
      fill_bg_image(c, BgImage{r, 1, 1, PixelBuffer({1, 2, 3, 4}), rad, 1, 1, nan, inf, true, true});
      fill_polygon(c, std::vector<Point>{{r.x, r.y}, {r.x + r.width, r.y}, {nan, r.height}, {inf, -inf}}, kBlack);
      c.fill_rect(r.x, r.y, r.width, r.height, pack_color(kBlack));
    }
  }
  Canvas c = Canvas::new_transparent(4, 4);
  // The box runs from -1e30 to 1e30 and covers the whole canvas, so oversized geometry may not
  // simply be dropped.
  fill_round_rect(c, Rect{-1e30f, -1e30f, 2e30f, 2e30f}, uniform_radii(2), kBlack);
  EXPECT_EQ(alpha_at(c, 1, 1), 255);  // clipped, still drawn
}

}  // namespace
}  // namespace paint
