/*
 * Checks which rectangles snap_to_device_pixels moves onto whole pixel lines and which it must
 * leave as they are. Each test builds a display list, snaps it in place and reads the rectangles
 * back out of the item variants. The first tests fix the rounding itself, on single fills and on a
 * stack of touching boxes. The later ones fix its reach: borders and images snap, text does not,
 * and a nested fill snaps only if no wrapper above it resamples or spreads its layer.
 */
#include "paint/pixel_snap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace pixel_snap_test {

using namespace paint;

constexpr Color kRed{255, 0, 0, 255};

// std::get throws if the item is no longer a SolidRect, so this also relies on snapping keeping an
// item's type.
Rect snapped_fill(Rect r) {
  DisplayList list{SolidRect{r, kRed}};
  snap_to_device_pixels(list);
  return std::get<SolidRect>(list.front().variant()).rect;
}

void expect_rect(const Rect& got, const Rect& want, const std::string& name) {
  EXPECT_FLOAT_EQ(got.x, want.x) << name;
  EXPECT_FLOAT_EQ(got.y, want.y) << name;
  EXPECT_FLOAT_EQ(got.width, want.width) << name;
  EXPECT_FLOAT_EQ(got.height, want.height) << name;
}

TEST(PixelSnap, EdgesRoundToTheNearestPixelLines) {
  struct Case {
    const char* name;
    Rect rect, want;
  };
  // Edges are rounded and the size follows from them. In the halves case -10.5 goes to -10 and the
  // right edge -9.5 to -9, so the width stays 1; rounding away from zero would give -11. In the
  // thin case 0.75 and 1.25 both round to 1, which would make the fill vanish, so that axis keeps
  // its numbers while x still snaps from 0.2 to 0.
  const Case cases[] = {
      // Rows 10 to 30: the bottom edge 30.7 rounds to 31, not 10 + round(20.3).
      {"fractional edges", {0.6f, 10.4f, 2.0f, 20.3f}, {1, 10, 2, 21}},
      {"just below the lines", {1.92f, 19.92f, 3, 2}, {2, 20, 3, 2}},
      {"halves round up left of the origin too", {-10.5f, 0.5f, 1, 1}, {-10, 1, 1, 1}},
      {"whole pixels", {1, 1, 2, 2}, {1, 1, 2, 2}},
      {"thinner than half a pixel keeps its span", {0.2f, 0.75f, 4, 0.5f}, {0, 0.75f, 4, 0.5f}},
  };
  for (const Case& c : cases) expect_rect(snapped_fill(c.rect), c.want, c.name);
  // The axes are handled apart: a NaN x leaves x and width untouched, while y still goes from 0.4
  // to 0.
  const Rect nan = snapped_fill({NAN, 0.4f, 3, 2});
  EXPECT_TRUE(std::isnan(nan.x));
  EXPECT_FLOAT_EQ(nan.width, 3);
  EXPECT_FLOAT_EQ(nan.y, 0);
}

// Boxes stacked at a fractional pitch meet: each snapped bottom is the next
// snapped top, so no row is left out or painted twice.
TEST(PixelSnap, AdjacentBoxesMeetWithoutGapOrOverlap) {
  constexpr float kPitch = 10.37f;
  DisplayList list;
  float y = 5.55f;
  // Adding the pitch to y repeats the sum y + height of the box before, so neighbours share an
  // edge before snapping. The edges 5.55, 15.92, 26.29 and 36.66 become 6, 16, 26 and 37, giving
  // heights 10, 10 and 11.
  for (int i = 0; i < 40; ++i, y += kPitch) list.push_back(SolidRect{{0.3f, y, 7, kPitch}, kRed});
  snap_to_device_pixels(list);
  for (size_t i = 1; i < list.size(); ++i) {
    const Rect& above = std::get<SolidRect>(list[i - 1].variant()).rect;
    const Rect& below = std::get<SolidRect>(list[i].variant()).rect;
    EXPECT_FLOAT_EQ(above.y + above.height, below.y) << i;
    EXPECT_GE(below.height, 10) << i;
    EXPECT_LE(below.height, 11) << i;
  }
}

TEST(PixelSnap, BordersAndImagesSnapTextStays) {
  Text text;
  text.rect = {0.4f, 10.6f, 20.3f, 16};
  // The border's x edges 0.6 and 10.4 round to 1 and 10, so its width shrinks from 9.8 to 9. The
  // image's y edges 3.4 and 7.6 round to 3 and 8, so its height grows from 4.2 to 5.
  DisplayList list{Border{{0.6f, 0.4f, 9.8f, 9.8f}, kRed, 1}, Image{{2.5f, 3.4f, 4.9f, 4.2f}, 2, 2, {}, {}}, text};
  snap_to_device_pixels(list);
  expect_rect(std::get<Border>(list[0].variant()).rect, {1, 0, 9, 10}, "border");
  expect_rect(std::get<Image>(list[1].variant()).rect, {3, 3, 4, 5}, "image");
  expect_rect(std::get<Text>(list[2].variant()).rect, text.rect, "text");
}

// A fill nested in a wrapper snaps where the wrapper keeps the page's pixel
// grid, and keeps its exact geometry where the layer is resampled or spread.
TEST(PixelSnap, WrappersThatResampleKeepTheirChildrenExact) {
  // The edges 0.4 and 5.6 go to 0 and 6, and 10.6 and 13.9 go to 11 and 14.
  const Rect exact{0.4f, 10.6f, 5.2f, 3.3f}, snapped{0, 11, 6, 3};
  using Wrap = std::function<DisplayItem(DisplayList)>;
  struct Case {
    const char* name;
    Wrap wrap;
    bool snaps;
  };
  // One resampling step anywhere above the fill is enough to keep it exact: a drop shadow after an
  // opacity in the same filter list, or a blur inside a clip. A translation counts as keeping the
  // grid only when both offsets are whole.
  const Case cases[] = {
      {"clip", [](DisplayList l) { return Clipped{std::move(l), {0.5f, 0.5f, 50, 50}, {}, {}}; }, true},
      {"opacity", [](DisplayList l) { return Filtered{std::move(l), {FilterOp::make(FilterKind::Opacity, 0.5f)}}; },
       true},
      {"blend", [](DisplayList l) { return Blended{std::move(l), BlendMode::Multiply}; }, true},
      {"mask", [](DisplayList l) { return Masked{std::move(l), {0, 0, 50, 50}, {}}; }, true},
      {"whole-pixel translation",
       [](DisplayList l) { return Transformed{std::move(l), {1, 0, 0, 1, 3, -7}}; }, true},
      {"clip in opacity in clip",
       [](DisplayList l) {
         DisplayList inner{Clipped{std::move(l), {0, 0, 50, 50}, {}, {}}};
         DisplayList middle{Filtered{std::move(inner), {FilterOp::make(FilterKind::Grayscale, 1)}}};
         return Clipped{std::move(middle), {0, 0, 50, 50}, {}, {}};
       },
       true},
      {"blur", [](DisplayList l) { return Filtered{std::move(l), {FilterOp::make(FilterKind::Blur, 2)}}; }, false},
      {"opacity then drop shadow",
       [](DisplayList l) {
         return Filtered{std::move(l),
                         {FilterOp::make(FilterKind::Opacity, 0.5f), FilterOp::drop_shadow(1.5f, 1.5f, 2, kRed)}};
       },
       false},
      {"fractional translation",
       [](DisplayList l) { return Transformed{std::move(l), {1, 0, 0, 1, 0.5f, 0}}; }, false},
      {"scale", [](DisplayList l) { return Transformed{std::move(l), {2, 0, 0, 2, 0, 0}}; }, false},
      {"rotation", [](DisplayList l) { return Transformed{std::move(l), {0, 1, -1, 0, 0, 0}}; }, false},
      {"homography", [](DisplayList l) { return Transformed3D{std::move(l), {1, 0, 0, 0, 0.7f, 0, 0, 0.001f, 1}}; },
       false},
      {"blur in clip",
       [](DisplayList l) {
         DisplayList blurred{Filtered{std::move(l), {FilterOp::make(FilterKind::Blur, 1)}}};
         return Clipped{std::move(blurred), {0, 0, 50, 50}, {}, {}};
       },
       false},
  };
  for (const Case& c : cases) {
    DisplayList list{c.wrap(DisplayList{SolidRect{exact, kRed}})};
    snap_to_device_pixels(list);
    // The one fill, however deep it lies.
    const DisplayItem* item = &list.front();
    // An item matches at most one of these wrapper types. When none matches, children stays null
    // and the item is the leaf; the size check comes before front(), which needs a non-empty list.
    for (;;) {
      const DisplayItemVariant& v = item->variant();
      const DisplayList* children = nullptr;
      if (const auto* w = std::get_if<Clipped>(&v)) children = &w->list;
      if (const auto* w = std::get_if<Filtered>(&v)) children = &w->list;
      if (const auto* w = std::get_if<Blended>(&v)) children = &w->list;
      if (const auto* w = std::get_if<Masked>(&v)) children = &w->list;
      if (const auto* w = std::get_if<Transformed>(&v)) children = &w->list;
      if (const auto* w = std::get_if<Transformed3D>(&v)) children = &w->list;
      if (!children) break;
      ASSERT_EQ(children->size(), 1u) << c.name;
      item = &children->front();
    }
    const auto* fill = std::get_if<SolidRect>(&item->variant());
    ASSERT_NE(fill, nullptr) << c.name;
    expect_rect(fill->rect, c.snaps ? snapped : exact, c.name);
  }
}

}  // namespace pixel_snap_test
