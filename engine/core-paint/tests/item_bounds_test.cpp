/*
 * Checks three operations on display items: item_bounds for the extent of the geometry,
 * item_paint_bounds for the extent that drawing can touch, and translate_item for a moved copy.
 * The bounds tests run both functions over one table, so each row shows where the two results
 * agree and where blur, filters or a matrix make them differ. The translation tests compare items
 * in their text form and then check that image pixels stay shared.
 */
#include <gtest/gtest.h>

#include "paint/display_list_text.h"
#include "paint/item_bounds.h"

namespace paint {
namespace {

void expect_bounds(const RectBounds& b, float x0, float y0, float x1, float y1, const char* name) {
  EXPECT_FLOAT_EQ(b.min_x, x0) << name;
  EXPECT_FLOAT_EQ(b.min_y, y0) << name;
  EXPECT_FLOAT_EQ(b.max_x, x1) << name;
  EXPECT_FLOAT_EQ(b.max_y, y1) << name;
}

SolidRect solid(float x, float y, float w, float h) { return SolidRect{Rect{x, y, w, h}, Color{0, 0, 0, 255}}; }

TEST(ItemBounds, GeometricAndPainted) {
  // The largest finite float. Subtracting 4 from it rounds back to the same value, so the inverted
  // row below expects the plain starting values of a union.
  const float big = 3.4028235e38f;
  struct Case {
    const char* name;
    DisplayItem item;
    // Geometry first, then the painted extent. For a Transformed item the first ignores the matrix
    // and the second applies it.
    RectBounds bounds, paint;
  };
  const DisplayList child = {solid(0, 0, 10, 20)};
  // A shadow grows by 3 * blur + 4 on every side, inset or not: blur 2 gives 10, blur 1 gives 7.
  // The rotation maps (x, y) to (-y, x), so 10 by 20 becomes x from -20 to 0 and y from 0 to 10.
  // Dividing by W = 2 halves the child to 5 by 10, while a W of 0.00001 is too small to divide by
  // and leaves the child's box as it was.
  const Case cases[] = {
      {"shadow blur 2", BoxShadow{Rect{10, 10, 20, 20}, {}, {}, 2, false, Knockout{}}, {10, 10, 30, 30},
       {0, 0, 40, 40}},
      {"inset shadow", BoxShadow{Rect{10, 10, 20, 20}, {}, {}, 1, true, {}}, {10, 10, 30, 30}, {3, 3, 37, 37}},
      {"rotation by 90 degrees", Transformed{child, {0, 1, -1, 0, 0, 0}}, {0, 0, 10, 20}, {-20, 0, 0, 10}},
      {"polygon", Polygon{{{3, 4}, {-1, 9}, {2, -2}}, {}}, {-1, -2, 3, 9}, {-1, -2, 3, 9}},
      {"empty polygon", Polygon{}, {}, {}},
      {"filtered blur 1 and shadow (2, -5, 1)",
       Filtered{child, {FilterOp::make(FilterKind::Blur, 1), FilterOp::drop_shadow(2, -5, 1, {})}},
       {0, 0, 10, 20}, {-22, -22, 32, 42}},
      {"empty filtered stays inverted", Filtered{}, {}, {big - 4, big - 4, -big + 4, -big + 4}},
      {"projective with W <= 0.0001 everywhere keeps the union",
       Transformed3D{child, {1, 0, 0, 0, 1, 0, 0, 0, 0.00001f}}, {0, 0, 10, 20}, {0, 0, 10, 20}},
      {"projective halving", Transformed3D{child, {1, 0, 0, 0, 1, 0, 0, 0, 2}}, {0, 0, 5, 10}, {0, 0, 5, 10}},
      {"clipped uses its rect", Clipped{child, Rect{1, 1, 2, 2}, {}, {}}, {1, 1, 3, 3}, {1, 1, 3, 3}},
      {"blended unions children", Blended{{solid(0, 0, 1, 1), solid(5, 6, 1, 1)}, BlendMode::Screen},
       {0, 0, 6, 7}, {0, 0, 6, 7}},
  };
  for (const Case& c : cases) {
    RectBounds b = item_bounds(c.item), p = item_paint_bounds(c.item);
    expect_bounds(b, c.bounds.min_x, c.bounds.min_y, c.bounds.max_x, c.bounds.max_y, c.name);
    expect_bounds(p, c.paint.min_x, c.paint.min_y, c.paint.max_x, c.paint.max_y, c.name);
  }
}

TEST(ItemBounds, UnionIgnoresNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A NaN drops out for its own axis alone: the 5 and the 3 beside the NaNs still set max_y and
  // max_x.
  RectBounds b = item_bounds(Polygon{{{1, 1}, {nan, 5}, {3, nan}}, {}});
  expect_bounds(b, 1, 1, 3, 5, "polygon with NaN");
}

TEST(TranslateItem, MovesWhatTheVariantOwns) {
  struct Case {
    const char* name;
    DisplayItem item;
    float dx, dy;
    DisplayItem expected;
  };
  const Color c{1, 2, 3, 4};
  Radii radii{{Point{1, 1}, Point{2, 2}, Point{3, 3}, Point{4, 4}}};
  // A wrapper with a matrix takes the move in the matrix and leaves its children alone; moving
  // both would shift them twice. In the projective row the last row, times dx or dy, is added to
  // the first two: 0 + 2 * 2 = 4 and 0 + 3 * 2 = 6. The background's 5 and 6 stay because they are
  // relative to its rect.
  const Case cases[] = {
      {"clipped with a contour moves rect, contour and children",
       Clipped{{solid(0, 0, 1, 1)}, Rect{1, 1, 2, 2}, radii, std::vector<Point>{{0, 0}, {4, 4}}}, 5, 0,
       Clipped{{solid(5, 0, 1, 1)}, Rect{6, 1, 2, 2}, radii, std::vector<Point>{{5, 0}, {9, 4}}}},
      {"transformed changes e and f only", Transformed{{solid(0, 0, 1, 1)}, {2, 0, 0, 2, 1, 1}}, 3, 4,
       Transformed{{solid(0, 0, 1, 1)}, {2, 0, 0, 2, 4, 5}}},
      {"projective rows gain the translation", Transformed3D{{solid(0, 0, 1, 1)}, {1, 0, 0, 0, 1, 0, 0.5f, 0, 2}},
       2, 3, Transformed3D{{solid(0, 0, 1, 1)}, {2, 0, 4, 1.5f, 1, 6, 0.5f, 0, 2}}},
      {"shadow knockout moves", BoxShadow{Rect{0, 0, 1, 1}, c, radii, 1, false, Knockout{Rect{2, 2, 1, 1}, radii}},
       1, 1, BoxShadow{Rect{1, 1, 1, 1}, c, radii, 1, false, Knockout{Rect{3, 3, 1, 1}, radii}}},
      {"text fill moves", Text{Rect{0, 0, 5, 5}, "a", c, 10, {}, {}, {}, {}, {}, {}, {}, Gradient{GradientKind::Radial, Rect{1, 1, 1, 1}, 0, {}}, {}, {}, {}, {}},
       -1, 2, Text{Rect{-1, 2, 5, 5}, "a", c, 10, {}, {}, {}, {}, {}, {}, {}, Gradient{GradientKind::Radial, Rect{0, 3, 1, 1}, 0, {}}, {}, {}, {}, {}}},
      {"masked moves rect and children", Masked{{solid(0, 0, 1, 1)}, Rect{0, 0, 2, 2}, {}}, 1, 0,
       Masked{{solid(1, 0, 1, 1)}, Rect{1, 0, 2, 2}, {}}},
      {"filtered moves children", Filtered{{Polygon{{{0, 0}}, c}}, {}}, 0, -1, Filtered{{Polygon{{{0, -1}}, c}}, {}}},
      {"background position stays", BgImage{Rect{0, 0, 2, 2}, 0, 0, {}, radii, 1, 1, 5, 6, true, true}, 1, 1,
       BgImage{Rect{1, 1, 2, 2}, 0, 0, {}, radii, 1, 1, 5, 6, true, true}},
  };
  // Comparing text makes a failure print both items in readable form.
  for (const Case& c : cases)
    EXPECT_EQ(item_text(translate_item(c.item, c.dx, c.dy)), item_text(c.expected)) << c.name;
}

TEST(TranslateItem, KeepsSharedPixels) {
  PixelBuffer pixels({1, 2, 3, 4});
  // The image sits inside a Blended item, so sharing has to survive the walk into the child list
  // as well.
  DisplayItem moved = translate_item(Blended{{Image{Rect{0, 0, 1, 1}, 1, 1, pixels, {}}}, BlendMode::Darken}, 2, 2);
  EXPECT_TRUE(std::get<Image>(std::get<Blended>(moved).list[0]).rgba.shares_with(pixels));
}

}  // namespace
}  // namespace paint
