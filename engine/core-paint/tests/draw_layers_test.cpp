#include <gtest/gtest.h>

#include <cmath>

#include "paint/rasterize.h"

namespace paint {
namespace {

constexpr Color kRed{255, 0, 0, 255};
const DisplayList kSquare{SolidRect{Rect{4, 4, 8, 8}, kRed}};

std::array<uint8_t, 4> px(const Canvas& c, uint32_t x, uint32_t y) {
  const size_t at = c.byte_offset(x, y);
  return {c.pixels[at], c.pixels[at + 1], c.pixels[at + 2], c.pixels[at + 3]};
}
bool clear(const Canvas& c, uint32_t x, uint32_t y) { return px(c, x, y)[3] == 0; }
bool all_clear(const Canvas& c) { return c.pixels == std::vector<uint8_t>(c.pixels.size(), 0); }

Radii uniform(float r) { return Radii{{Point{r, r}, Point{r, r}, Point{r, r}, Point{r, r}}}; }

TEST(Layers, IdentityTransformEqualsTheDirectItemAndSingularOnesDrawNothing) {
  const Canvas direct = rasterize_transparent(kSquare, 16, 16, {});
  EXPECT_EQ(rasterize_transparent(DisplayList{Transformed{kSquare, {1, 0, 0, 1, 0, 0}}}, 16, 16, {}).pixels, direct.pixels);
  EXPECT_EQ(rasterize_transparent(DisplayList{Transformed3D{kSquare, {1, 0, 0, 0, 1, 0, 0, 0, 1}}}, 16, 16, {}).pixels,
            direct.pixels);
  for (std::array<float, 6> m : {std::array<float, 6>{0, 0, 0, 0, 0, 0}, {1, 2, 2, 4, 0, 0}, {NAN, 0, 0, 1, 0, 0}})
    EXPECT_TRUE(all_clear(rasterize_transparent(DisplayList{Transformed{kSquare, m}}, 16, 16, {})));
  // A translation by whole pixels moves the square.
  const Canvas moved = rasterize_transparent(DisplayList{Transformed{kSquare, {1, 0, 0, 1, 3, -2}}}, 16, 16, {});
  EXPECT_EQ(px(moved, 7, 2), px(direct, 4, 4));
  EXPECT_TRUE(clear(moved, 6, 2));
}

TEST(Layers, ProjectiveCornerBehindTheEyeStillDrawsOnlyTheLayer) {
  // Wc = 1 − x / 12 falls to 0 at x = 12: the layer's right corners lie behind the eye.
  const Canvas c = rasterize_transparent(DisplayList{Transformed3D{kSquare, {1, 0, 0, 0, 1, 0, -1.0f / 12, 0, 1}}}, 64, 64, {});
  // Page (8.5, 8.5) maps back to (4.97, 4.97), inside the square; (5.5, 5.5) to 3.77, outside.
  EXPECT_FALSE(clear(c, 8, 8));
  EXPECT_TRUE(clear(c, 5, 5));
  EXPECT_TRUE(clear(c, 0, 0));
  EXPECT_TRUE(clear(c, 5, 40));
}

TEST(Layers, FilteredAppliesItsOpsAndDropsEmptyLists) {
  const Canvas gray = rasterize_transparent(
      DisplayList{Filtered{kSquare, {FilterOp::make(FilterKind::Grayscale, 1)}}}, 16, 16, {});
  EXPECT_EQ(px(gray, 6, 6), (std::array<uint8_t, 4>{54, 54, 54, 255}));
  const Canvas blurred = rasterize_transparent(DisplayList{Filtered{kSquare, {FilterOp::make(FilterKind::Blur, 3)}}}, 24, 24, {});
  EXPECT_GT(px(blurred, 1, 8)[3], 0);  // spread left of the square (three passes of r = 3 reach 9 px)
  EXPECT_LT(px(blurred, 8, 8)[3], 255);
  EXPECT_TRUE(all_clear(rasterize_transparent(
      DisplayList{Filtered{{}, {FilterOp::drop_shadow(2, 2, 0, kRed)}}}, 16, 16, {})));
}

TEST(Layers, FilteredLayerReachesItsPadAndNoFurther) {
  // Blur 3 pads the layer by ceil(3) + 2 = 5 px: three passes of r = 3 would
  // spread 9 px, but nothing lands outside the layer.
  const DisplayList square{SolidRect{Rect{20, 20, 8, 8}, kRed}};
  const Canvas c = rasterize_transparent(DisplayList{Filtered{square, {FilterOp::make(FilterKind::Blur, 3)}}}, 48, 48, {});
  EXPECT_GT(px(c, 15, 24)[3], 0);
  EXPECT_TRUE(clear(c, 14, 24));
  EXPECT_GT(px(c, 32, 24)[3], 0);
  EXPECT_TRUE(clear(c, 33, 24));
  EXPECT_GT(px(c, 24, 15)[3], 0);
  EXPECT_TRUE(clear(c, 24, 14));
}

TEST(Layers, BlendedFarOffTheCanvasShowsItsVisiblePart) {
  const DisplayList wide{SolidRect{Rect{-1e6f, 2, 3e6f, 4}, Color{0, 0, 255, 255}}};
  Canvas c = Canvas::new_white(16, 16);
  c.draw_items(DisplayList{Blended{wide, BlendMode::Multiply}}, {});
  EXPECT_EQ(px(c, 0, 3), (std::array<uint8_t, 4>{0, 0, 255, 255}));
  EXPECT_EQ(px(c, 15, 5), (std::array<uint8_t, 4>{0, 0, 255, 255}));
  EXPECT_EQ(px(c, 8, 8), (std::array<uint8_t, 4>{255, 255, 255, 255}));
}

TEST(Layers, ClippedBoxesContoursAndCorners) {
  auto clip = [](Rect r, Radii radius, std::optional<std::vector<Point>> contour) {
    DisplayList full{SolidRect{Rect{0, 0, 32, 32}, kRed}};
    return rasterize_transparent(DisplayList{Clipped{full, r, radius, std::move(contour)}}, 32, 32, {});
  };
  EXPECT_TRUE(all_clear(clip(Rect{40, 40, 10, 10}, {}, std::nullopt)));
  const Canvas square = clip(Rect{4, 4, 10, 10}, uniform(0.4f), std::nullopt);
  EXPECT_FALSE(clear(square, 4, 4));
  EXPECT_TRUE(clear(square, 3, 4));
  EXPECT_TRUE(clear(square, 14, 4));
  const Canvas two_points = clip(Rect{4, 4, 10, 10}, uniform(0.4f), std::vector<Point>{{0, 0}, {1, 1}});
  EXPECT_EQ(two_points.pixels, square.pixels);
  const Canvas round = clip(Rect{4, 4, 10, 10}, uniform(5), std::nullopt);
  EXPECT_TRUE(clear(round, 4, 4));
  EXPECT_FALSE(clear(round, 9, 9));
  // A triangle contour keeps only the pixels whose centres lie inside it.
  const Canvas tri = clip(Rect{0, 0, 32, 32}, {}, std::vector<Point>{{0, 0}, {32, 0}, {0, 32}});
  EXPECT_FALSE(clear(tri, 2, 2));
  EXPECT_TRUE(clear(tri, 30, 30));
}

TEST(Layers, RadialMaskFadesToNothingAtTheCorners) {
  MaskGradient mask{MaskKind::Radial, 0, {{0, Color{0, 0, 0, 255}}, {1, Color{0, 0, 0, 0}}}};
  const DisplayList full{SolidRect{Rect{0, 0, 20, 20}, kRed}};
  const Canvas c = rasterize_transparent(DisplayList{Masked{full, Rect{0, 0, 20, 20}, mask}}, 20, 20, {});
  EXPECT_LT(px(c, 0, 0)[3], 16);  // t = 0.95 at the corner pixel's centre
  EXPECT_GT(px(c, 10, 10)[3], 240);
  EXPECT_LT(px(c, 3, 10)[3], px(c, 8, 10)[3]);
}

TEST(Layers, BackdropFilterOverATransparentAreaIsOpaque) {
  Canvas c = Canvas::new_transparent(16, 16);
  c.draw_items(DisplayList{BackdropFilter{Rect{2, 2, 8, 8}, {FilterOp::make(FilterKind::Invert, 1)}, {}, 1}}, {});
  EXPECT_EQ(px(c, 5, 5), (std::array<uint8_t, 4>{255, 255, 255, 255}));
  EXPECT_TRUE(clear(c, 12, 12));
  // At opacity 0.5 the filtered backdrop is mixed with the one under it.
  Canvas half = Canvas::new_white(16, 16);
  half.draw_items(DisplayList{BackdropFilter{Rect{2, 2, 8, 8}, {FilterOp::make(FilterKind::Invert, 1)}, {}, 0.5f}}, {});
  EXPECT_EQ(px(half, 5, 5)[0], 128);
}

TEST(Layers, TallPagesKeepFullHeightFilteredAndClippedItems) {
  const uint32_t h = 30000;
  const DisplayList column{SolidRect{Rect{0, 0, 8, float(h)}, kRed}};
  for (const DisplayItem& item : {DisplayItem{Filtered{column, {FilterOp::make(FilterKind::Grayscale, 1)}}},
                                  DisplayItem{Clipped{column, Rect{0, 0, 8, float(h)}, {}, std::nullopt}}}) {
    const Canvas c = rasterize_transparent(DisplayList{item}, 8, h, {});
    EXPECT_FALSE(clear(c, 4, 10)) << item_name(item);
    EXPECT_FALSE(clear(c, 4, h - 10)) << item_name(item);
  }
}

}  // namespace
}  // namespace paint
