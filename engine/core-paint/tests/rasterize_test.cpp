#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "paint/coverage.h"
#include "paint/layers.h"
#include "paint/rasterize.h"
#include "raster/draw_items.h"
#include "text_fonts.h"

namespace paint {
namespace {

constexpr Color kRed{255, 0, 0, 255};

std::array<uint8_t, 4> px(const Canvas& c, uint32_t x, uint32_t y) {
  const size_t at = c.byte_offset(x, y);
  return {c.pixels[at], c.pixels[at + 1], c.pixels[at + 2], c.pixels[at + 3]};
}
bool untouched(const Canvas& c, uint32_t x, uint32_t y) { return px(c, x, y) == std::array<uint8_t, 4>{0, 0, 0, 0}; }

TEST(Rasterize, EmptyListsAndEmptyCanvases) {
  const Canvas white = rasterize({}, 7, 5, {});
  EXPECT_EQ(white.pixels, std::vector<uint8_t>(7 * 5 * 4, 0xFF));
  const Canvas clear = rasterize_transparent({}, 7, 5, {});
  EXPECT_EQ(clear.pixels, std::vector<uint8_t>(7 * 5 * 4, 0));
  const DisplayList items{SolidRect{Rect{0, 0, 10, 10}, kRed}};
  for (auto [w, h] : {std::pair{0u, 5u}, {5u, 0u}}) {
    EXPECT_TRUE(rasterize(items, w, h, {}).empty());
    EXPECT_TRUE(rasterize_band(items, w, 0, h, {}).empty());
    EXPECT_TRUE(rasterize_subset(items, 1, 1, w, h, {}).empty());
  }
}

TEST(Rasterize, SubsetMovesTheItems) {
  const DisplayList items{SolidRect{Rect{10, 20, 2, 2}, kRed}};
  const Canvas c = rasterize_subset(items, -9, -19, 4, 4, {});
  EXPECT_TRUE(untouched(c, 0, 0));
  EXPECT_EQ(px(c, 1, 1), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(px(c, 2, 2), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_TRUE(untouched(c, 3, 3));
}

TEST(RasterizeBand, KeepsItemsThatMeetTheRowsAndMovesThemUp) {
  const DisplayList items{
      SolidRect{Rect{0, 500, 4, 12}, kRed},              // ends exactly at 512: dropped
      SolidRect{Rect{0, 1024, 4, 4}, kRed},              // starts exactly at 1024: dropped
      SolidRect{Rect{1, 511, 1, 2}, Color{0, 0, 255, 255}},  // rows 511, 512: row 0 of the band
      SolidRect{Rect{2, 1023, 1, 5}, Color{0, 255, 0, 255}},
  };
  const Canvas band = rasterize_band(items, 4, 512, 512, {});
  ASSERT_EQ(band.height, 512u);
  EXPECT_EQ(px(band, 0, 0), (std::array<uint8_t, 4>{255, 255, 255, 255}));
  EXPECT_EQ(px(band, 1, 0), (std::array<uint8_t, 4>{0, 0, 255, 255}));
  EXPECT_EQ(px(band, 1, 1), (std::array<uint8_t, 4>{255, 255, 255, 255}));
  EXPECT_EQ(px(band, 2, 511), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(px(band, 0, 511), (std::array<uint8_t, 4>{255, 255, 255, 255}));
}

TEST(RasterizeBand, ComposedTilesEqualTheBandEntry) {
  std::vector<FontFace> faces;
  faces.push_back(testing_fonts::dejavu("DejaVuSans"));
  DisplayList items;
  for (int i = 0; i < 12; ++i) {
    const float y = 37.0f * i + 3.5f;
    items.push_back(RoundRect{Rect{5, y, 60, 30}, Color{uint8_t(20 * i), 90, 200, 180}, Radii{{Point{8, 8}, Point{8, 8}, Point{8, 8}, Point{8, 8}}}});
    Text t;
    t.rect = Rect{8, y + 2, 50, 20};
    t.text = "tile " + std::to_string(i);
    t.color = Color{0, 0, 0, 255};
    t.size = 14;
    t.underline = i % 2 == 0;
    items.push_back(t);
    items.push_back(BoxShadow{Rect{70, y, 20, 20}, Color{0, 0, 0, 128}, {}, 6, false, std::nullopt});
  }
  const uint32_t width = 100, page = 460;
  LayerCache cache(width, page, 64);
  BandRasterizer band = [&](std::span<const DisplayItem> list, uint32_t w, float top, uint32_t h) {
    return rasterize_band(list, w, top, h, faces);
  };
  const uint64_t fp = display_list_fingerprint(items);
  for (auto [top, height] : {std::pair{0.0f, 100u}, {50.0f, 130u}, {128.0f, 64u}, {300.0f, 160u}}) {
    SCOPED_TRACE(top);
    const Canvas composed = cache.compose_band(items, fp, top, height, band);
    const Canvas direct = rasterize_band(items, width, top, height, faces);
    ASSERT_EQ(composed.height, direct.height);
    size_t diff = 0;
    while (diff < direct.pixels.size() && composed.pixels[diff] == direct.pixels[diff]) ++diff;
    EXPECT_EQ(diff, direct.pixels.size()) << "first difference at row " << diff / 4 / width << " column " << diff / 4 % width;
  }
}

TEST(Border, TranslucentCornersAreBlendedTwice) {
  const DisplayList items{Border{Rect{0, 0, 10, 10}, Color{0, 0, 0, 128}, 2}};
  const Canvas c = rasterize(items, 10, 10, {});
  const auto edge = px(c, 5, 0), corner = px(c, 0, 0), inside = px(c, 5, 5);
  EXPECT_EQ(edge[0], 127);
  EXPECT_EQ(corner[0], (127 * 127) / 255);
  EXPECT_EQ(inside[0], 255);
  EXPECT_EQ(px(c, 9, 9), corner);
}

Image image(Rect rect, uint32_t w, uint32_t h, std::vector<uint8_t> rgba, Radii radius = {}) {
  return Image{rect, w, h, PixelBuffer(std::move(rgba)), radius};
}

TEST(ImageItem, NearestNeighbourColumnsAndSkips) {
  // 2 × 2 texels: red, green / blue, white.
  const std::vector<uint8_t> texels{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const Canvas c = rasterize_transparent(DisplayList{image(Rect{0.9f, 0, 4.9f, 4}, 2, 2, texels)}, 6, 4, {});
  for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(px(c, x, 0)[0], x < 2 ? 255 : 0) << x;
  EXPECT_EQ(px(c, 2, 0)[1], 255);
  EXPECT_EQ(px(c, 0, 3)[2], 255);
  EXPECT_TRUE(untouched(c, 4, 0));
  for (const Image& skipped : {image(Rect{0, 0, 0.99f, 4}, 2, 2, texels), image(Rect{0, 0, 4, 4}, 0, 2, texels),
                               image(Rect{0, 0, 4, 4}, 2, 0, texels), image(Rect{0, 0, NAN, 4}, 2, 2, texels)}) {
    const Canvas s = rasterize_transparent(DisplayList{skipped}, 4, 4, {});
    EXPECT_EQ(s.pixels, std::vector<uint8_t>(64, 0));
  }
  // A bitmap shorter than its size is drawn as far as it goes.
  const Canvas partial = rasterize_transparent(DisplayList{image(Rect{0, 0, 2, 2}, 2, 2, {9, 9, 9, 255, 8, 8, 8, 255})}, 2, 2, {});
  EXPECT_EQ(px(partial, 1, 0)[0], 8);
  EXPECT_TRUE(untouched(partial, 0, 1));
}

TEST(ImageItem, TransparentTexelsUnderRoundedCornersNeverTouchTheCanvas) {
  std::vector<uint8_t> texels(16 * 16 * 4, 0);
  for (size_t i = 0; i < texels.size(); i += 4) texels[i] = 200;  // colour bytes, alpha 0
  const Radii r{{Point{6, 6}, Point{6, 6}, Point{6, 6}, Point{6, 6}}};
  Canvas c = Canvas::new_white(16, 16);
  const std::vector<uint8_t> before = c.pixels;
  c.draw_items(DisplayList{image(Rect{0, 0, 16, 16}, 16, 16, texels, r)}, {});
  EXPECT_EQ(c.pixels, before);
  // Opaque texels are shaped by the corner: the corner pixel clears, the middle stays whole.
  std::vector<uint8_t> opaque(16 * 16 * 4, 255);
  const Canvas o = rasterize_transparent(DisplayList{image(Rect{0, 0, 16, 16}, 16, 16, opaque, r)}, 16, 16, {});
  EXPECT_TRUE(untouched(o, 0, 0));
  EXPECT_EQ(px(o, 8, 8)[3], 255);
  EXPECT_GT(px(o, 2, 2)[3], 0);
}

template <typename F>
double seconds(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

TEST(ImageItem, HugeDestinationWalksOnlyTheVisiblePixels) {
  // A 3 × 1 image drawn 10^7 px wide from x = −5·10^6: the canvas shows the middle texel.
  const std::vector<uint8_t> texels{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
  const DisplayList items{image(Rect{-5e6f, 0, 1e7f, 1e7f}, 3, 1, texels)};
  Canvas c;
  // Not a speed goal: the unclipped loop would take hours, so finishing at all is the check.
  seconds([&] { c = rasterize_transparent(items, 8, 8, {}); });
  EXPECT_EQ(px(c, 0, 0), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(px(c, 7, 7), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  // Source indices in 64 bits: 70000 × 70000 texels drawn at their own size would
  // wrap j × height in 32 bits. A one-row image of 70000 columns drawn 70000 wide
  // must pick column i for pixel i.
  std::vector<uint8_t> wide(70000 * 4, 0);
  for (size_t i = 0; i < 70000; ++i) wide[i * 4] = static_cast<uint8_t>(i), wide[i * 4 + 3] = 255;
  const DisplayList far{image(Rect{-69990, 0, 70000, 70000}, 70000, 1, wide)};
  const Canvas f = rasterize_transparent(far, 10, 2, {});
  for (uint32_t x = 0; x < 10; ++x) EXPECT_EQ(px(f, x, 1)[0], static_cast<uint8_t>(69990 + x));
}

TEST(TextDecoration, Styles) {
  struct Case {
    uint8_t style;
    float x0, x1, thickness;
    std::string row;  // row y of a 16-px canvas, '#' where drawn
  };
  // Dashed at thickness 0.5: dash max(1.5, 3) = 3, every 6 px.
  for (const Case& c : {Case{3, 1, 16, 0.5f, ".###...###...###"}, Case{2, 0, 16, 2, "##..##..##..##.."},
                        Case{0, 2.5f, 9, 1, "..#######......."}, Case{3, 5, 5, 1, "................"},
                        Case{0, 9, 2, 1, "................"}, Case{2, NAN, 9, 1, "................"}}) {
    Canvas canvas = Canvas::new_transparent(16, 4);
    draw_text_decoration(canvas, c.x0, c.x1, 0.75f, 0xFF000000, c.style, 16, c.thickness);
    std::string row;
    for (uint32_t x = 0; x < 16; ++x) row += untouched(canvas, x, 0) ? '.' : '#';
    EXPECT_EQ(row, c.row) << "style " << int(c.style);
  }
}

TEST(TextDecoration, WavyStrikesTwoPixelsAtHalfPixelSteps) {
  Canvas canvas = Canvas::new_transparent(20, 20);
  canvas.ids.emplace(400, 0);
  // Count stores by tagging: every store of alpha ≥ 13 writes the current tag.
  int strikes = 0;
  for (uint32_t n = 1; n <= 1; ++n) {
    canvas.current_id = n;
    draw_text_decoration(canvas, 4, 14, 10, 0xFF0000FF, 4, 16, 1);
  }
  for (uint32_t t : *canvas.ids) strikes += t != 0;
  // Twenty positions h = 4, 4.5, … 13.5 over ten columns, each column struck twice
  // at one y and its neighbour below; distinct pixels are at most 2 per position.
  EXPECT_GE(strikes, 20);
  EXPECT_LE(strikes, 40);
  for (uint32_t x = 0; x < 20; ++x) {
    bool any = false;
    for (uint32_t y = 0; y < 20; ++y) any = any || !untouched(canvas, x, y);
    EXPECT_EQ(any, x >= 4 && x < 14) << x;
  }
}

TEST(TextDecoration, HugeRunsReturnAtOnceAndDrawTheVisiblePart) {
  for (uint8_t style : {2, 3, 4}) {
    Canvas canvas = Canvas::new_transparent(32, 8);
    // Past 2^24 a float x stops growing by small steps; the step count is an integer.
    draw_text_decoration(canvas, -1e9f, 1e9f, 3, 0xFF000000, style, 16, 1);
    draw_text_decoration(canvas, 3e7f, 3e9f, 3, 0xFF000000, style, 16, 1);
    draw_text_decoration(canvas, -INFINITY, INFINITY, 3, 0xFF000000, style, 16, 1);
    int drawn = 0;
    for (uint32_t x = 0; x < 32; ++x) drawn += !untouched(canvas, x, 3) || !untouched(canvas, x, 4);
    EXPECT_GT(drawn, 8) << int(style);
  }
  // The pattern keeps its phase: a dotted run from x0 = −10^6 puts dots on even columns.
  Canvas dots = Canvas::new_transparent(8, 2);
  draw_text_decoration(dots, -1e6f, 1e9f, 0, 0xFF000000, 2, 16, 1);
  for (uint32_t x = 0; x < 8; ++x) EXPECT_EQ(untouched(dots, x, 0), x % 2 == 1) << x;
}

TEST(OverflowClips, Keywords) {
  for (const char* w : {"clip", "auto", "hidden", "scroll"}) EXPECT_TRUE(overflow_clips(w)) << w;
  for (const char* w : {"Hidden", "visible", "", "overlay", "scroll-x", " hidden"}) EXPECT_FALSE(overflow_clips(w)) << w;
}

// Text items drawn with a fake-free registry (generic slots) and chosen switches.
struct TextCanvas : ::testing::Test {
  std::vector<FontFace> faces;
  raster::TextSettings settings;
  void SetUp() override {
    faces.push_back(testing_fonts::dejavu("DejaVuSans"));
    settings.registry = &thread_face_registry();
    settings.gain = 1.0f;
  }
  Canvas draw(const std::vector<Text>& items, uint32_t w, uint32_t h) {
    Canvas c = Canvas::new_transparent(w, h);
    DisplayList list(items.begin(), items.end());
    raster::draw_items_with(c, list, faces, settings);
    return c;
  }
  static Text text(std::string s, float x, float y, float size) {
    Text t;
    t.rect = Rect{x, y, 0, size};
    t.text = std::move(s);
    t.color = Color{0, 0, 0, 255};
    t.size = size;
    return t;
  }
};

TEST_F(TextCanvas, SharedLinearFillIsOneGradientAcrossRuns) {
  // U+2588 FULL BLOCK covers whole pixels, which then show the fill's exact colour.
  Gradient g{GradientKind::Linear, Rect{0, 0, 120, 40}, 90, {{0, Color{255, 0, 0, 255}}, {1, Color{0, 0, 255, 255}}}};
  Text a = text("\u2588\u2588", 4, 4, 24), b = text("\u2588\u2588", 64, 4, 24);
  a.fill = b.fill = g;
  const Canvas c = draw({a, b}, 120, 40);
  const LinearGradientLine line = LinearGradientLine::make(g.rect, 90);
  int checked = 0;
  for (uint32_t y = 0; y < 40; ++y) {
    for (uint32_t x = 0; x < 120; ++x) {
      if (px(c, x, y)[3] != 255) continue;
      const uint32_t want = gradient_color_at(g.stops, line.t(x + 0.5f, y + 0.5f));
      ASSERT_EQ(px(c, x, y)[0], want & 0xFF) << x << "," << y;
      ASSERT_EQ(px(c, x, y)[2], (want >> 16) & 0xFF) << x << "," << y;
      ++checked;
    }
  }
  EXPECT_GT(checked, 400);
  // The second run starts at x = 64: its colour follows the fill rect, not its own start.
  EXPECT_LT(px(c, 70, 15)[0], 160);
}

TEST_F(TextCanvas, ConicFillFrom90StartsAtThreeOClock) {
  Gradient g{GradientKind::Conic, Rect{0, 0, 40, 40}, 90, {{0, Color{255, 0, 0, 255}}, {1, Color{0, 0, 255, 255}}}};
  Text t = text("\u2588\u2588\u2588", 0, 0, 40);
  t.fill = g;
  const Canvas c = draw({t}, 40, 40);
  ASSERT_EQ(px(c, 30, 20)[3], 255);
  EXPECT_GT(px(c, 30, 20)[0], 240);  // t ≈ 0 just right of the centre
  EXPECT_GT(px(c, 20, 30)[0], 150);  // a quarter turn on
  EXPECT_LT(px(c, 20, 30)[0], 220);
  EXPECT_LT(px(c, 10, 19)[0], 140);  // half a turn on
}

TEST_F(TextCanvas, SyntheticBoldWidensTheStemByOnePixelAndClipsAtTheEdge) {
  Text plain = text("|", 4, 0, 16), bold = plain;
  bold.bold = true;
  const Canvas p = draw({plain}, 16, 24), b = draw({bold}, 16, 24);
  for (uint32_t y = 0; y < 24; ++y) {
    for (uint32_t x = 0; x < 16; ++x) {
      const bool here = !untouched(p, x, y), left = x > 0 && !untouched(p, x - 1, y);
      EXPECT_EQ(!untouched(b, x, y), here || left) << x << "," << y;
    }
  }
  // Stem in the last column: the second strike falls outside and is dropped.
  int stem = -1;
  for (uint32_t x = 0; x < 16 && stem < 0; ++x)
    if (!untouched(p, x, 12)) stem = static_cast<int>(x);
  ASSERT_GE(stem, 0);
  Text edge = bold;
  edge.rect.x = bold.rect.x + static_cast<float>(15 - stem);
  const Canvas e = draw({edge}, 16, 24);
  EXPECT_FALSE(untouched(e, 15, 12));
}

TEST_F(TextCanvas, DecorationsFollowTheMetricsFace) {
  Text t = text("ab", 2, 0, 20);
  t.underline = true;
  t.rect.width = 60;
  const Canvas c = draw({t}, 64, 40);
  const float ascent = std::round(20.0f / 2048 * 1901);  // whole pixels, as the baseline
  const auto row = static_cast<uint32_t>(ascent + 2);
  EXPECT_FALSE(untouched(c, 2, row));
  EXPECT_FALSE(untouched(c, 61, row));  // x1 = the rect's right edge, beyond the pen
  EXPECT_TRUE(untouched(c, 62, row));
  EXPECT_TRUE(untouched(c, 1, row));
  // No faces: nothing, decorations included.
  Canvas none = Canvas::new_transparent(64, 40);
  DisplayList list{t};
  raster::draw_items_with(none, list, {}, settings);
  EXPECT_EQ(none.pixels, std::vector<uint8_t>(64 * 40 * 4, 0));
}

TEST(RasterizeTellingRows, AnnouncedRowsAreNotDrawnAgainAndTheLastCallGivesAll) {
  // Down the page, then one item back up at row 500: rows it may paint must
  // not have been announced before it was drawn, and the rows above its
  // reach are announced then. Text may paint past its box, and so may a
  // layer that draws text where the text says; a clip draws within its box.
  const DisplayItem rect = SolidRect{Rect{2, 500, 4, 4}, Color{0, 0, 255, 255}};
  Text text;
  text.rect = Rect{2, 500, 4, 4};
  text.text = "g";
  text.size = 16;
  struct Case {
    const char* name;
    DisplayItem back_up;
    uint32_t announced_before_it;  // at most, and less than a step below
  };
  const Case cases[] = {
      {"box", rect, 499},
      {"text", text, 500 - kRowsDrawnMargin},
      {"text in a blend", Blended{DisplayList{rect, text}}, 500 - kRowsDrawnMargin},
      {"text in a transform", Transformed{DisplayList{Blended{DisplayList{text}}}}, 500 - kRowsDrawnMargin},
      {"text in a clip", Clipped{DisplayList{text}, Rect{2, 500, 4, 4}}, 499},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    DisplayList items;
    for (int i = 0; i < 30; ++i)
      items.push_back(SolidRect{Rect{0, float(i * 40), 8, 30}, Color{uint8_t(i * 8), 0, 0, 255}});
    items.push_back(k.back_up);
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> told;
    const Canvas c = rasterize_telling_rows(items, 8, 1200, {}, [&](const Canvas& canvas, uint32_t rows) {
      told.emplace_back(rows,
                        std::vector<uint8_t>(canvas.pixels.begin(), canvas.pixels.begin() + size_t{rows} * 8 * 4));
    });
    EXPECT_EQ(c.pixels, rasterize(items, 8, 1200, {}).pixels);
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(told.back().first, 1200u);
    // Announcements come in steps of up to 32 rows.
    EXPECT_LE(told[told.size() - 2].first, k.announced_before_it);
    EXPECT_GT(told[told.size() - 2].first + 32, k.announced_before_it);
    for (size_t i = 0; i < told.size(); ++i) {
      const auto& [rows, snapshot] = told[i];
      if (i > 0) EXPECT_GE(rows, told[i - 1].first);
      EXPECT_TRUE(std::equal(snapshot.begin(), snapshot.end(), c.pixels.begin())) << "call " << i;
    }
  }
  // No canvas: one call with no rows.
  DisplayList items{rect};
  std::vector<uint32_t> empty_calls;
  (void)rasterize_telling_rows(items, 0, 10, {}, [&](const Canvas&, uint32_t rows) { empty_calls.push_back(rows); });
  EXPECT_EQ(empty_calls, std::vector<uint32_t>{0});
}

}  // namespace
}  // namespace paint
