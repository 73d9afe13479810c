/*
 * Checks the two edits that change a display item in place: scale_translate_item, which maps x to
 * sx * x + tx and y to sy * y + ty, and multiply_opacity, which fades whatever an item draws. Each
 * test builds an item, edits it and reads the result back through the as helper. For wrappers the
 * point is that an edit lands exactly once, either on the wrapper itself or on its children. For
 * opacity it is also which colours must stay untouched.
 */
#include "paint/item_edits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "paint/display_list_text.h"

namespace item_edits_test {

using namespace paint;

// Gives all corners the same circular radius, so a test can read whichever corner and axis it
// likes.
Radii all_radii(float r) {
  Radii radii;
  for (Point& c : radii.c) c = {r, r};
  return radii;
}

// Returns a reference into the item, valid while the item lives and keeps that alternative;
// std::get throws if the item holds another type.
template <class T>
const T& as(const DisplayItem& item) {
  return std::get<T>(item.variant());
}

TEST(ScaleTranslateItem, MovesRectsAndScalesLengths) {
  DisplayItem solid = SolidRect{{1, 1, 4, 5}, {}};
  scale_translate_item(solid, 2, 3, 10, 20);
  // Positions scale and then shift, 1 * 2 + 10 = 12 and 1 * 3 + 20 = 23, while sizes just scale: 4
  // * 2 = 8 and 5 * 3 = 15.
  const Rect r = as<SolidRect>(solid).rect;
  EXPECT_EQ(r.x, 12);
  EXPECT_EQ(r.y, 23);
  EXPECT_EQ(r.width, 8);
  EXPECT_EQ(r.height, 15);

  DisplayItem round = RoundRect{{0, 0, 1, 1}, {}, all_radii(4)};
  scale_translate_item(round, 2, 3, 10, 20);
  // A radius scales by the mean of the two factors on both axes: 4 * (2 + 3) / 2 = 10.
  EXPECT_EQ(as<RoundRect>(round).radius.c[2].y, 10);

  DisplayItem mirrored = RoundRect{{5, 0, 10, 10}, {}, all_radii(4)};
  // Mirroring keeps a negative width, but radii use the mean of the absolute factors: (1 + 1) / 2
  // = 1 keeps 4, where a signed mean would give 0.
  scale_translate_item(mirrored, -1, 1, 0, 0);
  EXPECT_EQ(as<RoundRect>(mirrored).rect.x, -5);
  EXPECT_EQ(as<RoundRect>(mirrored).rect.width, -10);
  EXPECT_EQ(as<RoundRect>(mirrored).radius.c[0].x, 4);

  DisplayItem ring = RoundRing{{0, 0, 10, 10}, all_radii(2), 3, {}};
  scale_translate_item(ring, 2, 2, 0, 0);
  EXPECT_EQ(as<RoundRing>(ring).inset, 6);
  EXPECT_EQ(as<RoundRing>(ring).radius.c[1].x, 4);

  BoxShadow shadow{{0, 0, 10, 10}, {}, all_radii(1), 4, false, Knockout{{1, 2, 3, 4}, all_radii(1)}};
  DisplayItem shadow_item = shadow;
  scale_translate_item(shadow_item, 2, 2, 1, 1);
  const BoxShadow& s = as<BoxShadow>(shadow_item);
  EXPECT_EQ(s.blur, 8);
  EXPECT_EQ(s.knockout->rect.x, 3);
  EXPECT_EQ(s.knockout->rect.height, 8);
  EXPECT_EQ(s.knockout->radius.c[3].y, 2);

  Text text;
  text.rect = {0, 0, 10, 10};
  text.size = 10;
  text.letter_spacing = 1;
  text.deco_thickness = 2;
  text.deco_offset = 3;
  DisplayItem text_item = text;
  // Unequal factors show which axis each length follows: letter spacing takes sx, while size,
  // decoration thickness and decoration offset take sy with its sign.
  scale_translate_item(text_item, 2, -3, 0, 0);
  const Text& t = as<Text>(text_item);
  EXPECT_EQ(t.size, -30);  // signed sy, as the rect's height
  EXPECT_EQ(t.letter_spacing, 2);
  EXPECT_EQ(*t.deco_thickness, -6);
  EXPECT_EQ(t.deco_offset, -9);

  DisplayItem border = Border{{0, 0, 10, 10}, {}, 2};
  scale_translate_item(border, 2, 4, 0, 0);
  // A border has one width for all sides, so it too takes the mean factor: 2 * (2 + 4) / 2 = 6.
  EXPECT_EQ(as<Border>(border).width, 6);

  DisplayItem backdrop = BackdropFilter{{0, 0, 10, 10}, {}, all_radii(2), 1};
  scale_translate_item(backdrop, 3, 1, 0, 0);
  EXPECT_EQ(as<BackdropFilter>(backdrop).radius.c[0].x, 4);
}

TEST(ScaleTranslateItem, ScalesBackgroundTilesWithTheirRect) {
  DisplayItem bg = BgImage{{10, 10, 20, 20}, 2, 2, PixelBuffer(std::vector<uint8_t>(16, 1)), all_radii(0), 5, 6, 1, 2,
                           true, true};
  // Tile size and tile position scale per axis. The position would get no translation, as it
  // counts from the rect, which has already moved.
  scale_translate_item(bg, 2, 3, 0, 0);
  const BgImage& b = as<BgImage>(bg);
  EXPECT_EQ(b.tile_w, 10);
  EXPECT_EQ(b.tile_h, 18);
  EXPECT_EQ(b.pos_x, 2);
  EXPECT_EQ(b.pos_y, 6);
}

TEST(ScaleTranslateItem, WrappersTakeTheScale) {
  Transformed transformed;
  transformed.list.push_back(SolidRect{{1, 1, 1, 1}, {}});
  DisplayItem item = transformed;
  scale_translate_item(item, 2, 1, 5, 0);
  const Transformed& t = as<Transformed>(item);
  // The scale is applied after the item's own matrix, which starts as the identity, so the factors
  // and the shift of 5 appear unchanged.
  EXPECT_EQ(t.m, (std::array<float, 6>{2, 0, 0, 1, 5, 0}));
  EXPECT_EQ(as<SolidRect>(t.list[0]).rect.x, 1);  // the matrix covers the list

  Transformed3D projected;
  projected.h = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  projected.list.push_back(SolidRect{{1, 1, 1, 1}, {}});
  DisplayItem p = projected;
  scale_translate_item(p, 2, 3, 10, 20);
  // The new first row is 2 * (1, 2, 3) + 10 * (7, 8, 9) = (72, 84, 96) and the second is 3 * (4,
  // 5, 6) + 20 * (7, 8, 9) = (152, 175, 198). The last row stays.
  EXPECT_EQ(as<Transformed3D>(p).h, (std::array<float, 9>{72, 84, 96, 152, 175, 198, 7, 8, 9}));
  EXPECT_EQ(as<SolidRect>(as<Transformed3D>(p).list[0]).rect.x, 1);

  Clipped clipped;
  clipped.rect = {0, 0, 10, 10};
  clipped.contour = std::vector<Point>{{1, 2}, {3, 4}};
  clipped.list.push_back(SolidRect{{1, 1, 1, 1}, {}});
  DisplayItem c = clipped;
  // A clip has no matrix to absorb the scale, so its rect, contour and children are all edited:
  // the point (3, 4) becomes (7, 9).
  scale_translate_item(c, 2, 2, 1, 1);
  const Clipped& cl = as<Clipped>(c);
  EXPECT_EQ((*cl.contour)[1].x, 7);
  EXPECT_EQ((*cl.contour)[1].y, 9);
  EXPECT_EQ(as<SolidRect>(cl.list[0]).rect.x, 3);

  Masked masked;
  masked.rect = {1, 1, 1, 1};
  masked.list.push_back(Polygon{{{1, 1}, {2, 2}}, {}});
  DisplayItem m = masked;
  scale_translate_item(m, 2, 2, 0, 0);
  EXPECT_EQ(as<Masked>(m).rect.width, 2);
  EXPECT_EQ(as<Polygon>(as<Masked>(m).list[0]).points[1].x, 4);
}

TEST(MultiplyOpacity, TruncatesAlpha) {
  struct Case {
    std::uint8_t alpha;
    float factor;
    std::uint8_t want;
  };
  // The product is cut, not rounded: 255 * 0.5 = 127.5 gives 127. The product is what gets
  // clamped, not the factor, so 200 * 1.5 = 300 ends at 255. A NaN factor leaves the alpha as it
  // was.
  const Case cases[] = {{255, 0.5f, 127}, {1, 0.5f, 0}, {200, 1.5f, 255}, {200, -1, 0}, {200, NAN, 200}};
  for (const Case& c : cases) {
    DisplayItem item = SolidRect{{}, {9, 8, 7, c.alpha}};
    multiply_opacity(item, c.factor);
    const Color color = as<SolidRect>(item).color;
    // The cast makes the alpha print as a number; a uint8_t would stream as a character.
    EXPECT_EQ(color.a, c.want) << int(c.alpha) << " x " << c.factor;
    EXPECT_EQ(color.r, 9);
  }
}

TEST(MultiplyOpacity, FadesNestedItemsButNotFiltersOrMasks) {
  Masked masked;
  masked.mask.stops = {{0, {0, 0, 0, 255}}, {1, {0, 0, 0, 255}}};
  masked.list.push_back(LinearGradient{{}, 0, {{0, {1, 1, 1, 200}}}, {}});
  Filtered filtered;
  filtered.ops = {FilterOp::drop_shadow(1, 1, 1, {0, 0, 0, 255}), FilterOp::make(FilterKind::Blur, 2)};
  filtered.list.push_back(masked);
  Blended blended;
  blended.list.push_back(filtered);
  DisplayItem item = blended;
  // The fade must reach the gradient through three wrappers and be applied once: 200 becomes 100.
  // Fading the mask's stops as well would dim the same content a second time.
  multiply_opacity(item, 0.5f);
  const Filtered& f = as<Filtered>(as<Blended>(item).list[0]);
  EXPECT_EQ(f.ops[0].color.a, 255);
  const Masked& m = as<Masked>(f.list[0]);
  EXPECT_EQ(m.mask.stops[0].color.a, 255);
  EXPECT_EQ(as<LinearGradient>(m.list[0]).stops[0].color.a, 100);
}

TEST(MultiplyOpacity, FadesImagesBackdropsAndTextDecorations) {
  DisplayItem image = Image{{0, 0, 1, 1}, 1, 1, PixelBuffer({1, 2, 3, 4}), {}};
  // An image has no colour whose alpha could be scaled, so the item is replaced by a Filtered
  // wrapper that holds it and an opacity filter.
  multiply_opacity(image, 0.5f);
  const Filtered& once = as<Filtered>(image);
  ASSERT_EQ(once.ops.size(), 1u);
  EXPECT_EQ(once.ops[0].kind, FilterKind::Opacity);
  EXPECT_EQ(once.ops[0].amount, 0.5f);
  EXPECT_TRUE(std::holds_alternative<Image>(once.list[0].variant()));
  // A second fade multiplies the same filter instead of wrapping again.
  multiply_opacity(image, 0.5f);
  // The item is read again here instead of through once, since the second edit may have changed
  // what that reference points to.
  EXPECT_EQ(as<Filtered>(image).ops[0].amount, 0.25f);
  EXPECT_TRUE(std::holds_alternative<Image>(as<Filtered>(image).list[0].variant()));

  DisplayItem bg = BgImage{};
  multiply_opacity(bg, 0);
  // A factor of 0 still wraps the item; it is not dropped from the list.
  EXPECT_EQ(as<Filtered>(bg).ops[0].amount, 0);

  DisplayItem backdrop = BackdropFilter{};
  multiply_opacity(backdrop, 0.25f);
  // A backdrop has an opacity field of its own, so it stays a BackdropFilter and needs no wrapper.
  EXPECT_EQ(as<BackdropFilter>(backdrop).opacity, 0.25f);
  EXPECT_NE(item_text(backdrop).find("opacity: 0.25"), std::string::npos);

  Text text;
  text.color = {0, 0, 0, 255};
  text.deco_color = Color{255, 0, 0, 255};
  text.fill = Gradient{GradientKind::Linear, {}, 0, {{0, {0, 0, 255, 255}}}};
  DisplayItem t = text;
  multiply_opacity(t, 0.5f);
  EXPECT_EQ(as<Text>(t).color.a, 127);
  EXPECT_EQ(as<Text>(t).deco_color->a, 127);
  EXPECT_EQ(as<Text>(t).fill->stops[0].color.a, 127);
}

}  // namespace item_edits_test
