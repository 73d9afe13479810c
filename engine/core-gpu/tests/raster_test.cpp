// The raster family and the display-list driver against the CPU rasteriser,
// under the validation layer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "compositor/compositor_state.h"
#include "gpu/display_list_raster.h"
#include "canvas_compare.h"
#include "gpu_test_device.h"
#include "paint/rasterize.h"
#include "raster/raster_passes.h"

namespace gpu {
namespace {

using paint::Color;
using paint::DisplayItem;
using paint::DisplayList;
using paint::Point;
using paint::Radii;
using paint::Rect;

// Gives the four corners equal x and y radii, so the corners are quarter circles.
Radii circular(float r) {
  Radii radii;
  for (Point& p : radii.c) p = {r, r};
  return radii;
}

// Reads a record as plain floats, so a test can check its memory layout field by field. The memcpy
// avoids aliasing the struct through a float pointer. The byte count must be a multiple of four,
// since the vector holds bytes / 4 floats while the copy writes the full count.
std::vector<float> floats_of(const void* p, size_t bytes) {
  std::vector<float> out(bytes / 4);
  std::memcpy(out.data(), p, bytes);
  return out;
}

// ---- instance records ----------------------------------------------------

TEST(RasterInstances, BoxRecordsLayOutRectRadiiColourAndRing) {
  // The y radii are all 9 and appear in none of the expected records: a box record keeps just the
  // x radius of each corner, here 3, 4, 5 and 6.
  Radii radii;
  radii.c = {Point{3, 9}, Point{4, 9}, Point{5, 9}, Point{6, 9}};
  // The expected 16 floats are the rect, the corner radii, the colour, then a ring flag with the
  // band width and two zeros. Filled shapes have flag 0; the ring and the border have flag 1 and
  // their widths, 2.5 and 3.
  struct Case {
    DisplayItem item;
    std::vector<float> want;
  };
  // Colour channels are scaled to 0..1, so 51 becomes 0.2. The records are compared exactly, so
  // the expected values use the same kind of float division.
  auto k = [](int c) { return static_cast<float>(c) / 255.0f; };
  const Case cases[] = {
      {paint::SolidRect{{1, 2, 30, 40}, {255, 0, 51, 255}}, {1, 2, 30, 40, 0, 0, 0, 0, 1, 0, k(51), 1, 0, 0, 0, 0}},
      {paint::RoundRect{{1.5f, 2, 3, 4}, {0, 255, 0, 128}, radii},
       {1.5f, 2, 3, 4, 3, 4, 5, 6, 0, 1, 0, k(128), 0, 0, 0, 0}},
      {paint::RoundRing{{0, 0, 10, 20}, radii, 2.5f, {0, 0, 255, 255}},
       {0, 0, 10, 20, 3, 4, 5, 6, 0, 0, 1, 1, 1, 2.5f, 0, 0}},
      {paint::Border{{5, 6, 7, 8}, {10, 20, 30, 40}, 3},
       {5, 6, 7, 8, 0, 0, 0, 0, k(10), k(20), k(30), k(40), 1, 3, 0, 0}},
  };
  for (const Case& c : cases) {
    const std::optional<BoxInstance> r = box_instance(c.item);
    ASSERT_TRUE(r) << paint::item_name(c.item);
    EXPECT_EQ(floats_of(&*r, sizeof *r), c.want) << paint::item_name(c.item);
  }
  // Items of other kinds give no box record.
  EXPECT_FALSE(box_instance(paint::Polygon{}));
  EXPECT_FALSE(box_instance(paint::BoxShadow{}));
}

// The 24 floats are the rect, its radii, the colour, a group with the blur and the knockout flag,
// then the knockout's rect and radii. A shadow without a knockout leaves the flag and the last
// eight floats at zero.
TEST(RasterInstances, ShadowRecordsClampTheBlurAndCarryTheKnockout) {
  paint::BoxShadow plain{{10, 20, 30, 40}, {0, 0, 0, 255}, circular(4), 0, false, std::nullopt};
  const std::optional<ShadowInstance> a = shadow_instance(plain);
  ASSERT_TRUE(a);
  EXPECT_EQ(floats_of(&*a, sizeof *a),
            (std::vector<float>{10, 20, 30, 40, 4, 4, 4, 4, 0, 0, 0, 1, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  paint::BoxShadow knocked = plain;
  // NaN ends up at the same lower bound as a blur of 0, namely 0.5, while the blur of 6 below
  // passes through unchanged.
  knocked.blur = NAN;
  knocked.knockout = paint::Knockout{{1, 2, 3, 4}, circular(2)};
  const std::optional<ShadowInstance> b = shadow_instance(knocked);
  ASSERT_TRUE(b);
  EXPECT_EQ(floats_of(&b->s0, 16), (std::vector<float>{0.5f, 1, 0, 0}));
  // Reads 32 bytes from krect, so this also checks that the knockout's radii follow its rect
  // directly in memory.
  EXPECT_EQ(floats_of(&b->krect, 32), (std::vector<float>{1, 2, 3, 4, 2, 2, 2, 2}));
  knocked.blur = 6;
  EXPECT_EQ(shadow_instance(knocked)->s0[0], 6);
  // An inset shadow gives no record at all, even with a valid blur and knockout.
  knocked.inset = true;
  EXPECT_FALSE(shadow_instance(knocked));
}

TEST(RasterInstances, GradientRecordsIndexTheirStopsInOneBuffer) {
  const std::vector<paint::GradientStop> two = {{0, {255, 0, 0, 255}}, {1, {0, 0, 255, 255}}};
  const DisplayItem items[] = {
      paint::LinearGradient{{0, 0, 100, 50}, 90, two, {}},
      paint::RadialGradient{{1, 2, 3, 4}, {{0.5f, {0, 255, 0, 255}}}, circular(1), {0.25f, 0.75f}, {0.5f, 0.4f}},
      paint::ConicGradient{{5, 6, 7, 8}, 45, two, {}, {0.5f, 0.5f}},
  };
  // The three gradients append to one vector, and each record stores its first stop's index and
  // its stop count. The linear one takes stops 0 and 1, the radial one stop 2, the conic one stops
  // 3 and 4, hence five in total.
  std::vector<GradientStopRecord> stops;
  std::vector<std::vector<float>> got;
  for (const DisplayItem& item : items) {
    const std::optional<GradientInstance> r = gradient_instance(item, stops);
    ASSERT_TRUE(r);
    // The 32 bytes from g0 hold the kind (0 linear, 1 radial, 2 conic), the angle, the first stop
    // and the count, then the centre and the radii. Values that a kind does not use are zero, such
    // as the radial angle.
    got.push_back(floats_of(&r->g0, 32));
  }
  EXPECT_EQ(got[0], (std::vector<float>{0, 90, 0, 2, 0, 0, 0, 0}));
  EXPECT_EQ(got[1], (std::vector<float>{1, 0, 2, 1, 0.25f, 0.75f, 0.5f, 0.4f}));
  EXPECT_EQ(got[2], (std::vector<float>{2, 45, 3, 2, 0.5f, 0.5f, 0, 0}));
  ASSERT_EQ(stops.size(), 5u);
  // Stop 2 belongs to the radial gradient: its position 0.5 padded to four floats, then opaque
  // green.
  EXPECT_EQ(floats_of(&stops[2], 32), (std::vector<float>{0.5f, 0, 0, 0, 0, 1, 0, 1}));
  EXPECT_EQ(stops[4].pos[0], 1);
}

TEST(RasterInstances, ImagePolygonAndViewportRecords) {
  paint::Image image;
  image.rect = {2.5f, -3.5f, 10.75f, 4};
  image.width = 3;
  image.height = 2;
  // 24 bytes are the 3 by 2 texels at four bytes each.
  image.rgba = paint::PixelBuffer(std::vector<uint8_t>(24, 9));
  const std::optional<ImageInstance> r = image_instance(image);
  ASSERT_TRUE(r);
  // After the texel size 3 by 2 comes the rect cut to whole numbers toward zero: 2.5 becomes 2,
  // -3.5 becomes -3 (not -4) and 10.75 becomes 10.
  EXPECT_EQ(floats_of(&r->dims, 32), (std::vector<float>{3, 2, 2, -3, 10, 4, 0, 0}));
  // A width of 0.5 is cut to 0, which leaves nothing to draw, so there is no record.
  image.rect.width = 0.5f;
  EXPECT_FALSE(image_instance(image));

  // The vector starts with one foreign point to show that the polygon appends: its record then
  // says first point 1, count 3, and the vector ends with four points.
  std::vector<PointRecord> points{{{9, 9, 0, 0}}};
  const PolygonInstance p = polygon_instance(paint::Polygon{{{1, 5}, {7, 2}, {3, 8}}, {0, 0, 0, 255}}, points);
  // The last four floats are the bounds of the three points, smallest x and y and then largest: 1,
  // 2, 7, 8.
  EXPECT_EQ(floats_of(&p, sizeof p), (std::vector<float>{1, 3, 0, 0, 0, 0, 0, 1, 1, 2, 7, 8}));
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[3].xy[0], 3);

  // Two zeros pad the viewport size to 16 bytes.
  const ViewportUniform vp = viewport_uniform(1280, 720);
  EXPECT_EQ(floats_of(&vp, sizeof vp), (std::vector<float>{1280, 720, 0, 0}));
}

// ---- pixels ----------------------------------------------------------------

class RasterGpuTest : public GpuTest {
 protected:
  // The GPU frame of the list, checked against the CPU's: within `tolerance`
  // everywhere and exactly equal at the interior probes.
  void expect_matches_cpu(const DisplayList& list, uint32_t w, uint32_t h, std::vector<Point> interior,
                          const std::string& name, int tolerance = 2) {
    // The CPU rasteriser is the reference here: the GPU frame is judged by its distance from this
    // one, not by fixed bytes.
    const paint::Canvas cpu = paint::rasterize(list, w, h, {});
    const std::optional<paint::Canvas> gpu = rasterize_display_list(compositor(), list, {}, w, h);
    ASSERT_TRUE(gpu) << name;
    // The tolerance applies to the largest difference over the whole frame; the position it was
    // found at goes into the failure message.
    const Difference d = compare(*gpu, cpu);
    EXPECT_LE(d.max, tolerance) << name << " at " << d.where;
    // The coordinates are cut to whole pixels. Callers choose points well inside a shape, away
    // from edges where partial coverage may differ slightly.
    for (Point p : interior) {
      const auto x = static_cast<uint32_t>(p.x), y = static_cast<uint32_t>(p.y);
      EXPECT_EQ(pixel(*gpu, x, y), pixel(cpu, x, y)) << name << " interior (" << x << ", " << y << ")";
    }
  }
};

TEST_F(RasterGpuTest, EmptyListIsOpaqueWhite) {
  const std::optional<paint::Canvas> frame = rasterize_display_list(compositor(), {}, {}, 33, 17);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->pixels, std::vector<uint8_t>(33 * 17 * 4, 0xFF));
}

TEST_F(RasterGpuTest, BoxesMatchTheCpu) {
  Radii mixed;
  // Each corner gets a different radius, one of them zero, so corners taken in the wrong order
  // would show.
  mixed.c = {Point{12, 12}, Point{4, 4}, Point{0, 0}, Point{20, 20}};
  struct Case {
    const char* name;
    DisplayItem item;
    std::vector<Point> interior;
  };
  // Probes are placed where the colour is solid. The ring, for example, starts at x 6 and is 6
  // wide, so x 9 is in the middle of its left band. The translucent cases have no probe and rely
  // on the tolerance alone, since blending may round differently.
  const Case cases[] = {
      {"solid", paint::SolidRect{{10, 12, 50, 30}, {200, 30, 60, 255}}, {{30, 25}}},
      {"solid fractional", paint::SolidRect{{10.4f, 12.7f, 50.2f, 30.5f}, {20, 130, 60, 255}}, {{30, 25}}},
      {"solid translucent", paint::SolidRect{{5, 5, 60, 60}, {0, 0, 255, 100}}, {}},
      {"round", paint::RoundRect{{8, 9, 70, 50}, {10, 90, 200, 255}, circular(14)}, {{40, 30}, {20, 12}}},
      {"round fractional",
       paint::RoundRect{{8.3f, 9.6f, 70.5f, 50.25f}, {10, 90, 200, 255}, circular(9.5f)},
       {{40, 30}}},
      {"round mixed radii", paint::RoundRect{{4, 4, 80, 60}, {250, 200, 0, 255}, mixed}, {{40, 30}}},
      {"round huge radius", paint::RoundRect{{4, 4, 80, 30}, {0, 0, 0, 255}, circular(400)}, {{40, 18}}},
      {"ring", paint::RoundRing{{6, 7, 80, 60}, circular(18), 6, {120, 0, 120, 255}}, {{9, 40}}},
      {"ring square", paint::RoundRing{{6, 7, 80, 60}, {}, 4, {120, 0, 120, 255}}, {{8, 40}}},
      {"border", paint::Border{{3, 4, 70, 50}, {0, 80, 0, 255}, 5}, {{5, 30}}},
      {"border translucent", paint::Border{{3, 4, 70, 50}, {0, 80, 0, 120}, 5}, {}},
      // Bands wider than the rect reach past it on the far sides.
      {"border wider than its rect", paint::Border{{20, 10, 6, 30}, {0, 0, 90, 255}, 9}, {{14, 12}}},
  };
  // Each item is drawn alone on its own page, so a difference points to one case.
  for (const Case& c : cases) expect_matches_cpu({c.item}, 96, 80, c.interior, c.name);
}

TEST_F(RasterGpuTest, GradientsMatchTheCpu) {
  const std::vector<paint::GradientStop> stops = {
      {0, {255, 0, 0, 255}}, {0.4f, {0, 200, 0, 255}}, {1, {0, 0, 255, 255}}};
  const std::vector<paint::GradientStop> translucent = {{0, {255, 0, 0, 255}}, {1, {0, 0, 255, 60}}};
  struct Case {
    const char* name;
    DisplayItem item;
  };
  // The cases cover rounded corners, translucent stops, a single stop, and centres and radii away
  // from the middle.
  const Case cases[] = {
      {"linear 90", paint::LinearGradient{{10, 10, 100, 50}, 90, stops, {}}},
      {"linear 30 rounded", paint::LinearGradient{{10, 10, 100, 60}, 30, stops, circular(12)}},
      {"linear translucent", paint::LinearGradient{{10, 10, 100, 60}, 180, translucent, {}}},
      {"linear one stop", paint::LinearGradient{{10, 10, 50, 40}, 0, {{0.3f, {9, 99, 199, 255}}}, {}}},
      {"radial", paint::RadialGradient{{5, 5, 110, 70}, stops, {}, {0.5f, 0.5f}, {0.5f, 0.5f}}},
      {"radial offset", paint::RadialGradient{{5, 5, 110, 70}, stops, circular(8), {0.3f, 0.6f}, {0.8f, 0.4f}}},
      {"conic", paint::ConicGradient{{5, 5, 110, 70}, 90, stops, {}, {0.5f, 0.5f}}},
  };
  // Stop colours are interpolated in f32 on both sides and truncated: the
  // GPU's sin, cos and atan2 may land a channel one step to either side.
  for (const Case& c : cases) expect_matches_cpu({c.item}, 128, 90, {}, c.name);
  // A gradient with no stop draws nothing.
  expect_matches_cpu({paint::LinearGradient{{10, 10, 50, 40}, 0, {}, {}}}, 64, 64, {{20, 20}}, "no stops", 0);
}

TEST_F(RasterGpuTest, OuterShadowsMatchTheCpu) {
  struct Case {
    const char* name;
    paint::BoxShadow item;
    std::vector<Point> interior;
  };
  // In the hard case the blur of 0 is raised to 0.5 in the GPU record, and the result must still
  // stay within the tolerance of the CPU's. In the knockout case the probe (50, 40) lies inside
  // the cut-out rect, where the bytes must be equal.
  const Case cases[] = {
      {"square", {{20, 20, 60, 40}, {0, 0, 0, 255}, {}, 8, false, std::nullopt}, {{50, 40}}},
      {"rounded", {{20, 20, 60, 40}, {30, 0, 90, 200}, circular(10), 12, false, std::nullopt}, {}},
      {"hard", {{20.5f, 20, 60, 40.5f}, {0, 0, 0, 255}, circular(6), 0, false, std::nullopt}, {{50, 40}}},
      {"knockout",
       {{20, 20, 60, 40}, {0, 0, 0, 180}, circular(5), 10, false, paint::Knockout{{24, 24, 52, 32}, circular(5)}},
       {{50, 40}}},
  };
  for (const Case& c : cases) expect_matches_cpu({c.item}, 110, 90, c.interior, c.name);
}

TEST_F(RasterGpuTest, ImagesMatchTheCpu) {
  std::vector<uint8_t> texels;
  for (int i = 0; i < 5 * 4; ++i) {
    // Mixes alphas: every third texel is opaque, the others follow 40 * (i % 5), so texel 1 has
    // 40, texel 4 has 160 and texel 5 is fully transparent.
    const uint8_t a = i % 3 == 0 ? 255 : static_cast<uint8_t>(40 * (i % 5));
    texels.insert(texels.end(), {static_cast<uint8_t>(i * 12), static_cast<uint8_t>(255 - i * 9), 77, a});
  }
  paint::Image image;
  image.width = 5;
  image.height = 4;
  image.rgba = paint::PixelBuffer(texels);
  image.rect = {7.6f, 3.2f, 41.5f, 30};
  expect_matches_cpu({image}, 64, 48, {{10, 10}}, "scaled");
  image.radius = circular(9);
  expect_matches_cpu({image}, 64, 48, {{27, 18}}, "rounded");
  // The corner lies off the page, so sampling must start partway into the image and not at its
  // first texel.
  image.rect = {-10, -6, 30, 20};
  expect_matches_cpu({image}, 64, 48, {{5, 5}}, "cut by the target");
  // Left of and above the page the corner truncates toward zero.
  image.rect = {-10.5f, -6.7f, 30.2f, 20.9f};
  expect_matches_cpu({image}, 64, 48, {{5, 5}}, "fractional corner off the page");
}

// Checks the route of each item through the statistics as well as the pixels, because a shape that
// silently moved to the CPU fallback would still look right.
TEST_F(RasterGpuTest, OneItemOfEveryKindTakesItsRouteAndMatchesTheCpu) {
  DisplayList inner = {paint::SolidRect{{20, 20, 30, 30}, {0, 120, 240, 255}}};
  paint::Image image;
  image.width = 2;
  image.height = 2;
  image.rgba = paint::PixelBuffer(std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 128});
  image.rect = {100, 10, 20, 20};
  paint::BgImage bg;
  bg.rect = {120, 60, 20, 20};
  bg.width = 2;
  bg.height = 2;
  bg.rgba = image.rgba;
  bg.tile_w = bg.tile_h = 10;
  bg.rep_x = bg.rep_y = true;
  const std::vector<paint::GradientStop> stops = {{0, {255, 255, 0, 255}}, {1, {0, 0, 0, 255}}};
  paint::Text text;
  text.rect = {5, 100, 50, 12};
  text.text = "x";
  text.size = 12;
  text.color = {0, 0, 0, 255};
  const DisplayList list = {
      paint::SolidRect{{0, 0, 30, 30}, {255, 0, 0, 255}},
      paint::RoundRect{{30, 0, 30, 30}, {0, 255, 0, 255}, circular(8)},
      paint::RoundRing{{60, 0, 30, 30}, circular(8), 4, {0, 0, 255, 255}},
      paint::BoxShadow{{10, 40, 30, 30}, {0, 0, 0, 200}, circular(4), 6, false, std::nullopt},
      paint::BoxShadow{{50, 40, 30, 30}, {0, 0, 0, 200}, circular(4), 6, true, std::nullopt},
      paint::LinearGradient{{90, 40, 30, 30}, 45, stops, {}},
      paint::RadialGradient{{130, 40, 30, 30}, stops, {}, {0.5f, 0.5f}, {0.5f, 0.5f}},
      bg,
      paint::ConicGradient{{130, 0, 30, 30}, 0, stops, {}, {0.5f, 0.5f}},
      paint::Transformed{inner, {1, 0, 0, 1, 60, 60}},
      paint::Filtered{inner, {paint::FilterOp::make(paint::FilterKind::Grayscale, 1)}},
      paint::BackdropFilter{{0, 120, 40, 20}, {paint::FilterOp::make(paint::FilterKind::Invert, 1)}, {}, 1},
      paint::Blended{inner, paint::BlendMode::Multiply},
      paint::Clipped{inner, {25, 25, 10, 10}, {}, std::nullopt},
      paint::Polygon{{{140, 100}, {170, 110}, {150, 140}}, {200, 0, 200, 255}},
      paint::Border{{100, 100, 30, 30}, {60, 60, 60, 255}, 3},
      text,
      image,
      paint::Transformed3D{inner, {1, 0, 5, 0, 1, 5, 0, 0, 1}},
      paint::Masked{inner, {20, 20, 30, 30}, {paint::MaskKind::Linear, 0, stops}},
  };
  // One item per alternative of the variant, plus one because box shadows appear twice, outer and
  // inset, and take different routes. A new item kind makes this fail until an item for it joins
  // the list and the route counts.
  ASSERT_EQ(list.size(), std::variant_size_v<paint::DisplayItemVariant> + 1);
  RasterStats stats;
  const std::optional<paint::Canvas> gpu = rasterize_display_list(compositor(), list, {}, 180, 150, &stats);
  ASSERT_TRUE(gpu);
  const auto count = [&](RasterRoute r) { return stats.items[static_cast<size_t>(r)]; };
  // The solid rect, round rect, ring and border share the box route.
  EXPECT_EQ(count(RasterRoute::Box), 4u);
  EXPECT_EQ(count(RasterRoute::Gradient), 3u);
  EXPECT_EQ(count(RasterRoute::Shadow), 1u);
  EXPECT_EQ(count(RasterRoute::Image), 1u);
  EXPECT_EQ(count(RasterRoute::Text), 1u);
  EXPECT_EQ(count(RasterRoute::Clip), 1u);
  EXPECT_EQ(count(RasterRoute::Transform), 1u);
  EXPECT_EQ(count(RasterRoute::Transform3D), 1u);
  EXPECT_EQ(count(RasterRoute::Filter), 1u);
  // Inset shadow, background image, backdrop filter, blend, polygon, mask.
  EXPECT_EQ(count(RasterRoute::Fallback), 6u);
  // The routes above add up to 14 items and the fallback takes 6, which makes the 20 of the list:
  // no item is lost or counted twice.
  EXPECT_EQ(stats.gpu_items() + stats.cpu_items(), list.size());
  EXPECT_GT(stats.submissions, 0u);
  const Difference d = compare(*gpu, paint::rasterize(list, 180, 150, {}));
  EXPECT_LE(d.max, 2) << d.where;
  // The maximum alone would accept a frame that is off by two everywhere; the mean keeps
  // differences rare.
  EXPECT_LE(d.mean, 0.05);
}

// Feeds NaN, infinity and extreme sizes through the renderer. The CPU's result decides what such
// an item should look like, be it nothing, a clipped shape or a full cover.
TEST_F(RasterGpuTest, HostileGeometryDrawsWhatTheCpuDraws) {
  // 3e38 is just below the largest float, about 3.4e38, so adding two such values overflows to
  // infinity.
  const float nan = NAN, inf = INFINITY, huge = 3e38f;
  const std::vector<paint::GradientStop> stops = {{0, {255, 0, 0, 255}}, {1, {0, 0, 255, 255}}};
  const DisplayList list = {
      paint::SolidRect{{-huge, 10, inf, 5}, {0, 200, 0, 255}},
      paint::SolidRect{{nan, 0, 10, 10}, {255, 0, 0, 255}},
      paint::RoundRect{{-1e9f, -1e9f, 2e9f, 1e9f + 20}, {0, 0, 200, 255}, circular(30)},
      paint::RoundRect{{5, 30, 20, 20}, {200, 0, 0, 255}, circular(nan)},
      paint::RoundRing{{5, 30, 40, 20}, circular(4), nan, {0, 0, 0, 255}},
      paint::Border{{40, 30, huge, huge}, {90, 90, 0, 255}, 2},
      paint::BoxShadow{{50, 5, 20, 20}, {0, 0, 0, 255}, circular(2), inf, false, std::nullopt},
      paint::BoxShadow{{50, 40, nan, 20}, {0, 0, 0, 255}, {}, 3, false, std::nullopt},
      paint::LinearGradient{{0, 50, 64, 14}, nan, stops, {}},
      paint::RadialGradient{{0, 50, 64, 14}, stops, {}, {nan, 0.5f}, {inf, 0}},
      paint::ConicGradient{{-huge, -huge, huge, huge}, 10, stops, {}, {0.5f, 0.5f}},
  };
  // Each item is first drawn alone, so a failure names the item. The full list follows, to catch
  // an item that upsets the ones after it.
  for (size_t i = 0; i < list.size(); ++i) {
    const std::optional<paint::Canvas> g = rasterize_display_list(compositor(), {&list[i], 1}, {}, 64, 64);
    const Difference e = compare(*g, paint::rasterize({&list[i], 1}, 64, 64, {}));
    EXPECT_LE(e.max, 2) << "item " << i << " at " << e.where;
  }
  const std::optional<paint::Canvas> gpu = rasterize_display_list(compositor(), list, {}, 64, 64);
  ASSERT_TRUE(gpu);
  const Difference d = compare(*gpu, paint::rasterize(list, 64, 64, {}));
  EXPECT_LE(d.max, 2) << d.where;
}

// The limit is inclusive: a list of exactly kMaxGpuGradientStops stops stays on the GPU and one
// more stop sends it to the fallback. Routing needs no device, so this is a plain TEST.
TEST(RasterRoutes, LongStopListsAreTheCpus) {
  std::vector<paint::GradientStop> stops(kMaxGpuGradientStops, {0.5f, {1, 2, 3, 255}});
  EXPECT_EQ(raster_route(paint::LinearGradient{{0, 0, 9, 9}, 0, stops, {}}), RasterRoute::Gradient);
  stops.push_back({1, {0, 0, 0, 255}});
  EXPECT_EQ(raster_route(paint::ConicGradient{{0, 0, 9, 9}, 0, stops, {}, {}}), RasterRoute::Fallback);
}

// Boxes, gradients and shadows alternate item by item, so a driver that started a new batch
// whenever the kind changed would need about forty submissions.
TEST_F(RasterGpuTest, ConsecutiveShapesShareOneSubmission) {
  DisplayList list;
  for (int i = 0; i < 40; ++i) {
    // Eight columns and five rows at a step of 12 pixels: item 39 lands at (84, 48), inside the
    // 100 by 64 page.
    const float x = static_cast<float>(i % 8) * 12, y = static_cast<float>(i / 8) * 12;
    if (i % 3 == 0) list.push_back(paint::SolidRect{{x, y, 10, 10}, {uint8_t(i * 6), 0, 0, 255}});
    if (i % 3 == 1)
      list.push_back(paint::LinearGradient{{x, y, 10, 10}, 90, {{0, {0, 0, 0, 255}}, {1, {255, 255, 255, 255}}}, {}});
    if (i % 3 == 2) list.push_back(paint::BoxShadow{{x, y, 10, 10}, {0, 0, 0, 90}, {}, 3, false, std::nullopt});
  }
  RasterStats stats;
  const std::optional<paint::Canvas> gpu = rasterize_display_list(compositor(), list, {}, 100, 64, &stats);
  ASSERT_TRUE(gpu);
  // The white clear, one batch and the readback.
  EXPECT_EQ(stats.submissions, 3u);
  EXPECT_LE(compare(*gpu, paint::rasterize(list, 100, 64, {})).max, 2);
}

TEST_F(RasterGpuTest, CpuItemsOverThePageGetTheCpuBytes) {
  // Translucent CPU-only items stacked over GPU ones: blended one by one on
  // the page, as the CPU blends them, not composited from a layer.
  const paint::Polygon tri{{{2, 2}, {60, 8}, {20, 44}}, {200, 0, 90, 130}};
  // The triangle repeats with an alpha of 130, so each further blend changes the pixels below it
  // and the order and number of blends show in the result.
  const DisplayList list = {paint::SolidRect{{0, 0, 30, 30}, {0, 90, 200, 255}},
                            tri,
                            tri,
                            tri,
                            paint::RoundRect{{10, 10, 30, 20}, {0, 0, 0, 100}, circular(5)},
                            tri};
  // Up to the last GPU item: whole-pixel opaque box, then the CPU's own stores.
  const std::span<const DisplayItem> head(list.data(), 4);
  const std::optional<paint::Canvas> exact = rasterize_display_list(compositor(), head, {}, 64, 48);
  ASSERT_TRUE(exact);
  // The first four items, the box and three triangles, must match byte for byte. The full list
  // adds a translucent rounded rect drawn by the GPU, so it is held to the usual tolerance of 2.
  EXPECT_EQ(exact->pixels, paint::rasterize(head, 64, 48, {}).pixels);
  const std::optional<paint::Canvas> gpu = rasterize_display_list(compositor(), list, {}, 64, 48);
  ASSERT_TRUE(gpu);
  EXPECT_LE(compare(*gpu, paint::rasterize(list, 64, 48, {})).max, 2);
}

TEST_F(RasterGpuTest, SizesBeyondTheDeviceAreDeclined) {
  // 2049 is one pixel past the largest texture side, and a zero side has no pixels. Layers follow
  // the same limit as whole frames.
  EXPECT_FALSE(rasterize_display_list(compositor(), {}, {}, 2049, 10));
  EXPECT_FALSE(rasterize_display_list(compositor(), {}, {}, 10, 0));
  EXPECT_FALSE(render_layer(compositor(), {}, {}, 10, 4096));
}

TEST_F(RasterGpuTest, LayersHoldStraightAlphaOverTransparency) {
  // An empty layer starts as transparent black, whereas an empty display list starts as a white
  // page.
  const std::optional<paint::Canvas> empty = render_layer(compositor(), {}, {}, 20, 10);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->pixels, std::vector<uint8_t>(20 * 10 * 4, 0));
  // Wrapper items inside a layer go through the fallback and nest as on the CPU.
  const DisplayList inner = {paint::RoundRect{{4, 4, 30, 20}, {200, 40, 0, 255}, circular(6)},
                             paint::SolidRect{{10, 8, 12, 6}, {0, 0, 255, 128}}};
  const DisplayList list = {
      paint::Clipped{{paint::Transformed{inner, {1, 0, 0, 1, 3, 2}}}, {6, 6, 28, 16}, circular(3), std::nullopt},
      paint::Filtered{inner, {paint::FilterOp::make(paint::FilterKind::Sepia, 1)}},
      paint::SolidRect{{30, 20, 8, 8}, {0, 0, 0, 255}},
  };
  const std::optional<paint::Canvas> layer = render_layer(compositor(), list, {}, 48, 32);
  ASSERT_TRUE(layer);
  const paint::Canvas cpu = paint::rasterize_transparent(list, 48, 32, {});
  // Straight alpha of faint pixels is coarse on both sides: compare premultiplied.
  int worst = 0;
  // Multiplying by alpha weighs a colour difference by how visible it is. At alpha 3, straight
  // values of 200 and 100 become 2 and 1, a difference of 1 instead of 100. The alpha channel is
  // compared as it is.
  for (size_t i = 0; i < cpu.pixels.size(); i += 4) {
    for (int c = 0; c < 4; ++c) {
      const int ga = layer->pixels[i + 3], ca = cpu.pixels[i + 3];
      const int g = c == 3 ? ga : layer->pixels[i + c] * ga / 255, k = c == 3 ? ca : cpu.pixels[i + c] * ca / 255;
      worst = std::max(worst, std::abs(g - k));
    }
  }
  EXPECT_LE(worst, 2);
  // The point lies inside the opaque black box drawn last, so it must come back exactly.
  EXPECT_EQ(pixel(*layer, 33, 23), (std::vector<uint8_t>{0, 0, 0, 255}));
}

// ---- the pass protocol ------------------------------------------------------

TEST_F(RasterGpuTest, TheCompositorKeepsTenPipelineSets) {
  // Walks the sets kept in the compositor's state: each raster kind needs a pipeline for both
  // target byte orders, and each pipeline must report the format it was made for.
  const CompositorState& s = compositor_state(compositor());
  for (size_t kind = 0; kind < kRasterKinds; ++kind) {
    const RasterPipelineSet& set = s.raster[kind];
    ASSERT_TRUE(set.rgba_pipeline && set.bgra_pipeline && set.bind_layout) << "kind " << kind;
    EXPECT_EQ(set.rgba_pipeline->target(), TextureFormat::Rgba8Unorm);
    EXPECT_EQ(set.bgra_pipeline->target(), TextureFormat::Bgra8Unorm);
    // The lookup returns a pointer to the set's own pipeline, valid as long as the set, and null
    // for a format that has none.
    EXPECT_EQ(set.pipeline_for(TextureFormat::Bgra8Unorm), &set.bgra_pipeline);
    EXPECT_EQ(set.pipeline_for(TextureFormat::R8Uint), nullptr);
  }
}

// Calls the passes directly on one small texture. The last argument chooses whether the pass
// clears the target to white or keeps its contents, and the return value says whether something
// was drawn.
TEST_F(RasterGpuTest, PassesFollowTheProtocol) {
  CompositorState& s = compositor_state(compositor());
  Device& d = device();
  const std::shared_ptr<Texture> texture = d.create_texture("pass-target", 8, 8, TextureFormat::Rgba8Unorm,
                                                            texture_usage::RenderAttachment | texture_usage::CopySrc);
  ASSERT_TRUE(texture);
  const RasterTarget target{&d, d.create_view(texture), TextureFormat::Rgba8Unorm, 8, 8};
  const RasterPipelineSet& box = s.raster[static_cast<size_t>(RasterKind::Box)];
  const RasterPipelineSet& shadow = s.raster[static_cast<size_t>(RasterKind::Shadow)];
  const RasterPipelineSet& gradient = s.raster[static_cast<size_t>(RasterKind::Gradient)];
  const RasterPipelineSet& image = s.raster[static_cast<size_t>(RasterKind::Image)];

  // The device is shared by the whole test process, so its submission count is compared with a
  // baseline and not with a fixed number.
  uint64_t before = d.submissions();
  // Nothing is drawn, so the answer is false, yet the clear itself is still submitted.
  EXPECT_FALSE(draw_boxes(box, target, {}, true));
  EXPECT_EQ(d.submissions(), before + 1);
  const DisplayItem red = paint::SolidRect{{2, 2, 3, 3}, {255, 0, 0, 255}};
  // This pass does not clear, so the red box lands on the white left by the pass before.
  EXPECT_TRUE(draw_boxes(box, target, {&red, 1}, false));
  // An empty box pass still loads and stores the target.
  before = d.submissions();
  EXPECT_FALSE(draw_boxes(box, target, {}, false));
  EXPECT_EQ(d.submissions(), before + 1);
  const std::optional<paint::Canvas> frame = read_back_texture(d, texture, 8, 8);
  ASSERT_TRUE(frame);
  // The box covers 2 to 4 on both axes. Red at (3, 3) shows that the empty pass kept the contents,
  // and white at (6, 6) comes from the first pass's clear.
  EXPECT_EQ(pixel(*frame, 3, 3), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(*frame, 6, 6), (std::vector<uint8_t>{255, 255, 255, 255}));

  // Shadow and gradient passes with nothing of theirs submit nothing.
  before = d.submissions();
  // The list holds a solid rect, which belongs to none of these three passes. Unlike the box pass,
  // they then make no submission when no clear is asked for.
  EXPECT_FALSE(draw_box_shadows(shadow, target, {&red, 1}, false));
  EXPECT_FALSE(draw_gradients(gradient, target, {&red, 1}, false));
  EXPECT_FALSE(draw_images(image, target, {&red, 1}, false));
  EXPECT_EQ(d.submissions(), before);

  // Other target formats are refused before anything is made.
  const RasterTarget wrong{&d, target.view, TextureFormat::Rgba8Uint, 8, 8};
  // The refusal comes before the clear: both calls ask for one, and the submission count still
  // does not move.
  EXPECT_FALSE(draw_boxes(box, wrong, {&red, 1}, true));
  EXPECT_FALSE(draw_gradients(gradient, wrong, {}, true));
  EXPECT_EQ(d.submissions(), before);
}

}  // namespace
}  // namespace gpu
