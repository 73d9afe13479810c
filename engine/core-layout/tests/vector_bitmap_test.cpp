#include "layout/vector_bitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace vector_bitmap_test {

using layout::FillPath;
using layout::PointF;
using layout::StrokeParams;
using layout::VectorBitmap;

constexpr layout::PackedRgba kRed = layout::pack_rgba(255, 0, 0, 255);

uint8_t alpha_at(const VectorBitmap& b, uint32_t x, uint32_t y) { return b.pixels[(x + y * b.width) * 4 + 3]; }

// One row of the bitmap as '#' (painted) and '.' (untouched).
std::string row_text(const VectorBitmap& b, uint32_t y) {
  std::string s;
  for (uint32_t x = 0; x < b.width; ++x) s += alpha_at(b, x, y) ? '#' : '.';
  return s;
}

std::vector<PointF> square(float x0, float y0, float x1, float y1, bool clockwise = true) {
  if (clockwise) return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

TEST(VectorBitmapFill, CoversPixelsWhoseCentresLieInside) {
  auto b = VectorBitmap::blank(6, 6, 1);
  // Top edge on the centres of row 0, bottom edge on those of row 3.
  b.fill_path(FillPath{square(1, 0.5f, 4, 3.5f)}, kRed, false);
  EXPECT_EQ(row_text(b, 0), ".###..");
  EXPECT_EQ(row_text(b, 2), ".###..");
  EXPECT_EQ(row_text(b, 3), "......");
  // Scale and offset map user units to device pixels.
  auto s = VectorBitmap::blank(8, 8, 2);
  s.offset_x = 2;
  s.fill_path(FillPath{square(0, 0, 1, 1)}, kRed, false);
  EXPECT_EQ(row_text(s, 1), "..##....");
  EXPECT_EQ(row_text(s, 2), "........");
}

TEST(VectorBitmapFill, WindingRulesOnNestedSquares) {
  struct Case {
    bool inner_clockwise, even_odd;
    const char* middle_row;
  };
  const Case cases[] = {
      {true, false, "########"},
      {true, true, "##....##"},
      {false, false, "##....##"},
      {false, true, "##....##"},
  };
  for (const Case& c : cases) {
    auto b = VectorBitmap::blank(8, 8, 1);
    b.fill_path(FillPath{square(0, 0, 8, 8), square(2, 2, 6, 6, c.inner_clockwise)}, kRed, c.even_odd);
    EXPECT_EQ(row_text(b, 4), c.middle_row) << c.inner_clockwise << c.even_odd;
    EXPECT_EQ(row_text(b, 0), "########");
  }
}

TEST(VectorBitmapFill, ManySubpathsMatchOneByOne) {
  // The active edge list must give what filling each rectangle alone gives.
  auto together = VectorBitmap::blank(64, 64, 1), apart = VectorBitmap::blank(64, 64, 1);
  FillPath rects;
  for (int i = 0; i < 40; ++i) {
    const float x = static_cast<float>((i * 13) % 50) + 0.3f, y = static_cast<float>((i * 7) % 55) + 0.7f;
    rects.push_back(square(x, y, x + 3.4f + static_cast<float>(i % 5), y + 2.2f + static_cast<float>(i % 3)));
    apart.fill_path(FillPath{rects.back()}, kRed, false);
  }
  together.fill_path(rects, kRed, false);
  EXPECT_EQ(together.pixels, apart.pixels);
}

TEST(VectorBitmapFill, HostileCoordinatesStayInside) {
  auto b = VectorBitmap::blank(8, 8, 1);
  const float nan = std::nanf(""), inf = INFINITY;
  b.fill_path(FillPath{{{nan, 0}, {4, nan}, {2, 6}}, {{-inf, -1e30f}, {1e30f, 2}, {inf, inf}}, {{0, 0}}}, kRed, false);
  b.fill_polygon(std::vector<PointF>{{nan, nan}, {1e30f, -1e30f}, {-inf, 3}}, kRed);
  SUCCEED();
}

TEST(VectorBitmapBlend, SourceOverStraightAlpha) {
  auto b = VectorBitmap::blank(2, 1, 1);
  b.pixels = {0, 0, 0, 0, 255, 255, 255, 255};
  const auto half_red = layout::pack_rgba(255, 0, 0, 128);
  b.blend_pixel(0, 0, half_red);
  b.blend_pixel(1, 0, half_red);
  EXPECT_EQ(std::vector<uint8_t>(b.pixels.begin(), b.pixels.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 128}));
  EXPECT_EQ(std::vector<uint8_t>(b.pixels.begin() + 4, b.pixels.end()), (std::vector<uint8_t>{255, 127, 127, 255}));
  // A clip keeps pixels whose centre lies inside, bounds included.
  auto c = VectorBitmap::blank(4, 1, 1);
  c.clip = layout::ClipRect{1.5f, 0, 2.4f, 1};
  c.fill_path(FillPath{square(0, 0, 4, 1)}, kRed, false);
  EXPECT_EQ(row_text(c, 0), ".#..");
}

TEST(VectorBitmapStroke, DotsPensAndCaps) {
  auto b = VectorBitmap::blank(9, 9, 1);
  layout::StrokePen pen{2, kRed, false};
  layout::stroke_segment(b, pen, {4.5f, 4.5f}, {4.5f, 4.5f});
  EXPECT_EQ(b.pixels, VectorBitmap::blank(9, 9, 1).pixels) << "a zero-length butt segment has no area";
  pen.round_caps = true;
  layout::stroke_segment(b, pen, {4.5f, 4.5f}, {4.5f, 4.5f});
  // Span ends round half away from zero: 2.5..6.5 covers columns 3..6.
  EXPECT_EQ(row_text(b, 4), "...####..");
  EXPECT_EQ(row_text(b, 3), "...###...");
  EXPECT_EQ(row_text(b, 2), ".........");
  // Width 0 still strokes 0.35 device pixels each side of the centre line.
  auto thin = VectorBitmap::blank(10, 3, 1);
  layout::stroke_polyline(thin, std::vector<PointF>{{0, 1.5f}, {10, 1.5f}}, false, StrokeParams{kRed, 0, {}, false});
  EXPECT_EQ(row_text(thin, 1), "##########");
  EXPECT_EQ(row_text(thin, 0), "..........");
  // A closed polyline strokes its closing side.
  auto box = VectorBitmap::blank(10, 10, 1);
  layout::stroke_polyline(box, square(1.5f, 1.5f, 8.5f, 8.5f), true, StrokeParams{kRed, 1, {}, false});
  EXPECT_EQ(row_text(box, 5), ".#......#.");
}

TEST(VectorBitmapStroke, RoundJointsPaintLikeSegmentBySegment) {
  // A polyline paints what its segments paint one by one, each with both
  // round ends: exactly for an opaque pen, and a translucent pen's joints
  // are blended twice as before.
  const std::vector<PointF> zigzag{{2, 2}, {20, 15}, {5, 28}, {28, 30}, {2, 2}};
  for (const layout::PackedRgba color : {kRed, layout::pack_rgba(0, 0, 255, 120)}) {
    for (const bool closed : {false, true}) {
      auto whole = VectorBitmap::blank(32, 32, 1), parts = VectorBitmap::blank(32, 32, 1);
      layout::stroke_polyline(whole, std::span(zigzag).first(4), closed, StrokeParams{color, 3, {}, true});
      const layout::StrokePen pen{1.5f, color, true};
      for (size_t i = 0; i < (closed ? 4u : 3u); ++i) layout::stroke_segment(parts, pen, zigzag[i], zigzag[(i + 1) % 4]);
      EXPECT_EQ(whole.pixels, parts.pixels) << "alpha " << int{layout::rgba_alpha(color)} << " closed " << closed;
    }
  }
}

TEST(VectorBitmapStroke, DashesRunOnAcrossSegments) {
  auto b = VectorBitmap::blank(10, 2, 1);
  // [4, 2] over segments of 3 and 5: 3 on, 1 on, 2 off, 2 on.
  layout::stroke_polyline(b, std::vector<PointF>{{0, 0.5f}, {3, 0.5f}, {8, 0.5f}}, false,
                          StrokeParams{kRed, 1, {4, 2}, false});
  EXPECT_EQ(row_text(b, 0), "####..##..");
}

TEST(VectorBitmapStroke, TinyAndEndlessDashPatternsFinish) {
  // A period far below the segment's length strokes it solid at once.
  auto b = VectorBitmap::blank(64, 4, 1);
  layout::stroke_polyline(b, std::vector<PointF>{{0, 1.5f}, {64, 1.5f}, {1e6f, 1.5f}}, false,
                          StrokeParams{kRed, 1, {0.000001f}, false});
  EXPECT_EQ(row_text(b, 1), std::string(64, '#'));
  // Past the dash cap the rest of the polyline is solid.
  std::vector<PointF> zigzag;
  for (int i = 0; i < 400; ++i) zigzag.push_back({static_cast<float>(i % 2) * 2000, 1.5f});
  auto c = VectorBitmap::blank(64, 4, 1);
  layout::stroke_polyline(c, zigzag, false, StrokeParams{kRed, 1, {0.1f, 0.1f}, false});
  EXPECT_EQ(row_text(c, 1), std::string(64, '#'));
  // NaN and negative lengths in a pattern neither hang nor draw backwards.
  auto d = VectorBitmap::blank(8, 2, 1);
  layout::stroke_polyline(d, std::vector<PointF>{{0, 0.5f}, {8, 0.5f}}, false,
                          StrokeParams{kRed, 1, {-3, std::nanf(""), 2}, false});
  SUCCEED();
}

TEST(VectorBitmapImage, PlacementRotationAndSquash) {
  const std::vector<uint8_t> red_blue = {255, 0, 0, 255, 0, 0, 255, 255};
  auto b = VectorBitmap::blank(4, 4, 1);
  b.draw_image(layout::Matrix2D{1, 0, 0, 1, 0, 0}, 1, 2, 1, red_blue, 0, 0, {}, {}, 1, 1, std::nullopt, std::nullopt);
  EXPECT_EQ(row_text(b, 1), ".##.");
  EXPECT_EQ(b.pixels[(1 + 4) * 4 + 0], 255);
  EXPECT_EQ(b.pixels[(2 + 4) * 4 + 2], 255);
  // A quarter turn maps the image's row onto a device column.
  auto r = VectorBitmap::blank(3, 3, 1);
  r.draw_image(layout::Matrix2D{0, 1, -1, 0, 1.5f, 0}, 1, 2, 1, red_blue, 0, 0, {}, {}, 0, 0, std::nullopt, std::nullopt);
  EXPECT_EQ(row_text(r, 0), ".#.");
  EXPECT_EQ(row_text(r, 1), ".#.");
  EXPECT_EQ(r.pixels[(1 + 0) * 4 + 0], 255);
  EXPECT_EQ(r.pixels[(1 + 3) * 4 + 2], 255);
  // Half alpha; a destination squashed to a line draws nothing.
  auto h = VectorBitmap::blank(2, 1, 1);
  h.draw_image(layout::Matrix2D{}, 0.5f, 2, 1, red_blue, 0, 0, {}, {}, 0, 0, std::nullopt, std::nullopt);
  EXPECT_EQ(h.pixels[3], 127);
  auto z = VectorBitmap::blank(4, 4, 1);
  z.draw_image(layout::Matrix2D{}, 1, 2, 1, red_blue, 0, 0, {}, {}, 0, 0, 4.0f, 0.0f);
  EXPECT_EQ(z.pixels, VectorBitmap::blank(4, 4, 1).pixels);
  // A pixel list shorter than the size claims draws only the texels it has.
  z.draw_image(layout::Matrix2D{}, 1, 2, 2, red_blue, 0, 0, {}, {}, 0, 0, std::nullopt, std::nullopt);
  EXPECT_EQ(row_text(z, 0), "##..");
  EXPECT_EQ(row_text(z, 1), "....");
}

TEST(VectorBitmapDownsample, AveragesStraightChannels) {
  auto b = VectorBitmap::blank(2, 2, 2);
  b.blend_pixel(1, 1, kRed);
  EXPECT_EQ(layout::downsample_half(b, 1, 1), (std::vector<uint8_t>{63, 0, 0, 63}));
  // Every channel of every block is its own truncated mean.
  // Eleven columns: blocks of four and a remainder of three.
  auto noise = VectorBitmap::blank(22, 6, 1);
  uint32_t seed = 12345;
  for (uint8_t& byte : noise.pixels) byte = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  const auto half = layout::downsample_half(noise, 11, 3);
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 11; ++x)
      for (uint32_t c = 0; c < 4; ++c) {
        auto at = [&](uint32_t px, uint32_t py) { return noise.pixels[(px + py * 22) * 4 + c]; };
        const int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1);
        ASSERT_EQ(half[(x + y * 11) * 4 + c], sum >> 2) << x << "," << y << " channel " << c;
      }
  // A source too small for the asked size gives transparent pixels.
  EXPECT_EQ(layout::downsample_half(b, 2, 1), std::vector<uint8_t>(8, 0));
}

TEST(VectorBitmapDownsample, DrawnBoxOnlyThenBlankAgain) {
  // Spans, single pixels and translucent runs all widen the drawn box; the
  // box halves to the same pixels as the whole bitmap, and is zeroed.
  auto b = VectorBitmap::blank(40, 12, 1);
  EXPECT_GE(b.drawn.x0, b.drawn.x1) << "a blank bitmap has drawn nothing";
  b.blend_span(3, 9, 30, kRed);
  b.blend_span(4, 5, 12, layout::pack_rgba(0, 0, 255, 100));
  b.blend_pixel(33, 8, layout::pack_rgba(0, 255, 0, 255));
  EXPECT_EQ(b.drawn.x0, 5u);
  EXPECT_EQ(b.drawn.y0, 3u);
  EXPECT_EQ(b.drawn.x1, 34u);
  EXPECT_EQ(b.drawn.y1, 9u);
  const auto whole = layout::downsample_half(b, 20, 6);
  EXPECT_EQ(layout::downsample_half_drawn_and_clear(b, 20, 6), whole);
  EXPECT_EQ(b.pixels, VectorBitmap::blank(40, 12, 1).pixels);
  EXPECT_GE(b.drawn.x0, b.drawn.x1);
  // A source wider than twice the output: drawn pixels beyond the halved
  // area are cleared as well.
  auto wide = VectorBitmap::blank(10, 2, 1);
  wide.blend_span(0, 0, 10, kRed);
  EXPECT_EQ(layout::downsample_half_drawn_and_clear(wide, 2, 1), (std::vector<uint8_t>{127, 0, 0, 127, 127, 0, 0, 127}));
  EXPECT_EQ(wide.pixels, VectorBitmap::blank(10, 2, 1).pixels);
}

}  // namespace vector_bitmap_test
