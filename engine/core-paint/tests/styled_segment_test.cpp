/*
 * Runs the segment painter, its dark shade and the small push helpers on hand-worked inputs and
 * compares the display items they append. Nothing is rasterized: a test starts from an empty list,
 * calls the code under test, then unpacks the items and checks rectangles, colours and order.
 * Order counts, because expected pieces are matched by index. The outline tests lean on the
 * segment results, since styled rings are built from the same pieces.
 */
#include "paint/styled_segment.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "css/computed_style.h"
#include "paint/push_helpers.h"

namespace styled_segment_test {

using paint::Color;
using paint::DisplayList;
using paint::Rect;
using paint::SolidRect;

constexpr Color kWhite{255, 255, 255, 255};
// What dark_shade gives for kWhite: each colour channel drops by 84 and alpha stays. The groove,
// ridge, inset and outset expectations reuse it.
constexpr Color kShade{171, 171, 171, 255};

// std::get throws when an item is not a SolidRect, so a piece of another type fails the test
// instead of being skipped.
std::vector<std::pair<Rect, Color>> rects(const DisplayList& list) {
  std::vector<std::pair<Rect, Color>> out;
  for (const auto& item : list) {
    const auto& r = std::get<SolidRect>(item.variant());
    out.push_back({r.rect, r.color});
  }
  return out;
}

// The tolerance is absolute, to absorb rounding in values such as 6.5 or 78.65. From 1024 up,
// neighbouring floats lie more than 1e-4 apart, so there it amounts to exact equality. A NaN on
// either side compares as different.
bool same(const Rect& a, const Rect& b) {
  return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f && std::abs(a.width - b.width) < 1e-4f &&
         std::abs(a.height - b.height) < 1e-4f;
}

TEST(StyledSegment, PiecesPerStyle) {
  // cross is the position across the line and start the position along it. A horizontal segment
  // becomes {start, cross, length, thickness}, a vertical one {cross, start, thickness, length}.
  struct Case {
    const char* name;
    bool horizontal;
    float cross, thickness, start, length;
    const char* style;
    bool top_or_left;
    std::vector<std::pair<Rect, Color>> want;
  };
  // Dashes are twice the thickness long, and the gaps stretch so that the last dash ends on the
  // segment's end: for length 30 and thickness 2, five dashes of 4 leave 10 for four gaps, 2.5
  // each, giving starts at 0, 6.5, 13, 19.5 and 26. Style names match in lower case only, so
  // "Dashed" falls back to solid. A double line of thickness 1 still gives two lines, one on top
  // of the other.
  const Case cases[] = {
      {"solid", true, 5, 2, 10, 30, "solid", true, {{{10, 5, 30, 2}, kWhite}}},
      {"dashed", true, 0, 2, 0, 30, "dashed", true,
       {{{0, 0, 4, 2}, kWhite}, {{6.5f, 0, 4, 2}, kWhite}, {{13, 0, 4, 2}, kWhite}, {{19.5f, 0, 4, 2}, kWhite},
        {{26, 0, 4, 2}, kWhite}}},
      {"Dashed is solid", true, 0, 2, 0, 30, "Dashed", true, {{{0, 0, 30, 2}, kWhite}}},
      {"dotted shorter than thick", false, 0, 5, 0, 3, "dotted", true, {{{0, 0, 5, 3}, kWhite}}},
      {"double 3", false, 10, 3, 0, 20, "double", true, {{{10, 0, 1, 20}, kWhite}, {{12, 0, 1, 20}, kWhite}}},
      {"double 1", false, 10, 1, 0, 20, "double", true, {{{10, 0, 1, 20}, kWhite}, {{10, 0, 1, 20}, kWhite}}},
      {"groove", true, 0, 4, 0, 10, "groove", true, {{{0, 0, 10, 2}, kShade}, {{0, 2, 10, 2}, kWhite}}},
      {"ridge", true, 0, 4, 0, 10, "ridge", false, {{{0, 0, 10, 2}, kWhite}, {{0, 2, 10, 2}, kShade}}},
      {"ridge 1", true, 0, 1, 0, 10, "ridge", true, {{{0, 0, 10, 1}, kWhite}}},
      {"inset top", true, 0, 4, 0, 10, "inset", true, {{{0, 0, 10, 2}, kShade}, {{0, 2, 10, 2}, kShade}}},
      {"inset bottom", true, 0, 4, 0, 10, "inset", false, {{{0, 0, 10, 2}, kWhite}, {{0, 2, 10, 2}, kWhite}}},
      {"outset left", false, 0, 4, 0, 10, "outset", true, {{{0, 0, 2, 10}, kWhite}, {{2, 0, 2, 10}, kWhite}}},
      {"outset right", false, 0, 4, 0, 10, "outset", false, {{{0, 0, 2, 10}, kShade}, {{2, 0, 2, 10}, kShade}}},
      {"zero thickness", true, 0, 0, 0, 10, "dashed", true, {}},
      {"negative length", true, 0, 2, 0, -1, "groove", true, {}},
      {"not finite", true, 0, 2, 0, std::numeric_limits<float>::infinity(), "solid", true, {}},
  };
  for (const Case& c : cases) {
    DisplayList out;
    paint::paint_styled_segment(out, c.horizontal, c.cross, c.thickness, c.start, c.length, kWhite, c.style,
                                c.top_or_left);
    const auto got = rects(out);
    // Must be fatal: the loop below indexes want by the size of got.
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(same(got[i].first, c.want[i].first)) << c.name << " piece " << i << " at " << got[i].first.x;
      EXPECT_EQ(got[i].second, c.want[i].second) << c.name << " piece " << i;
    }
  }
}

TEST(StyledSegment, DarkShade) {
  EXPECT_EQ(paint::dark_shade(kWhite), kShade);
  EXPECT_EQ(paint::dark_shade({0, 0, 0, 200}), (Color{0, 0, 0, 200}));
  // 80 is less than the 84 that white loses, so the channel stops at 0 and does not wrap round.
  EXPECT_EQ(paint::dark_shade({80, 0, 0, 255}), (Color{0, 0, 0, 255}));
}

// The shades browsers give the two halves of an inset or outset side: a
// grey's and a navy's, black's own pair, and the fixed greys of a side whose
// colour is the current colour, whatever that is.
TEST(StyledSegment, InsetSidesTakeTheDarkAndLightShades) {
  struct Case {
    Color color;
    bool current;
    Color top, bottom;
  };
  const Color grey{128, 128, 128, 255}, navy{0, 0, 128, 255}, black{0, 0, 0, 255}, red{255, 0, 0, 255};
  // Grey shows the step in both directions: 128 − 84 = 44 and 128 + 84 = 212. Navy's zero channels
  // stay zero in the light shade too, which keeps the hue. White cannot get lighter, so its light
  // shade is white itself.
  const Case cases[] = {
      {grey, false, {44, 44, 44, 255}, {212, 212, 212, 255}},
      {navy, false, {0, 0, 44, 255}, {0, 0, 212, 255}},
      {black, false, {84, 84, 84, 255}, {168, 168, 168, 255}},
      {kWhite, false, kShade, kWhite},
      {grey, true, {154, 154, 154, 255}, {238, 238, 238, 255}},
      {red, true, {154, 154, 154, 255}, {238, 238, 238, 255}},
  };
  for (const Case& c : cases) {
    for (const char* style : {"inset", "outset"}) {
      const bool inset = std::string(style) == "inset";
      // Thickness 1 gives a single piece rather than two halves, so one colour per side can be
      // compared. Outset expects the same pair as inset with the sides swapped.
      DisplayList top, bottom;
      paint::paint_styled_segment(top, true, 0, 1, 0, 10, c.color, style, true, c.current);
      paint::paint_styled_segment(bottom, true, 9, 1, 0, 10, c.color, style, false, c.current);
      ASSERT_EQ(rects(top).size(), 1u);
      ASSERT_EQ(rects(bottom).size(), 1u);
      EXPECT_EQ(rects(top)[0].second, inset ? c.top : c.bottom) << style << " " << int(c.color.r) << c.current;
      EXPECT_EQ(rects(bottom)[0].second, inset ? c.bottom : c.top) << style << " " << int(c.color.r) << c.current;
    }
  }
}

TEST(StyledSegment, LongDashedSideIsCappedAndSpansTheSegment) {
  DisplayList out;
  // At a dash of 4 and a gap of 2, a length of 1e8 would need over 16 million pieces without the
  // cap.
  paint::paint_styled_segment(out, false, 0, 2, 5, 1e8f, kWhite, "dashed", true);
  ASSERT_LE(out.size(), static_cast<std::size_t>(paint::kMaxSegmentPieces));
  ASSERT_GT(out.size(), 1u);
  const Rect first = std::get<SolidRect>(out.front().variant()).rect;
  const Rect last = std::get<SolidRect>(out.back().variant()).rect;
  EXPECT_FLOAT_EQ(first.y, 5);
  // Floats near 1e8 are 8 apart, so the far end is checked to within about 100 rather than
  // exactly.
  EXPECT_NEAR(last.y + last.height, 5 + 1e8f, 1e8f * 1e-6f);
  // The look is kept: dash and gap stay in the proportion of the uncapped line.
  const Rect second = std::get<SolidRect>(out[1].variant()).rect;
  EXPECT_NEAR(first.height / (second.y - first.y - first.height), 4.0 / 2.0, 0.01);
}

TEST(PushHelpers, ClippedNeedsAPositiveSize) {
  const paint::DisplayItem item = SolidRect{{0, 0, 5, 5}, kWhite};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN is in the list because it fails every ordered comparison: a test for "size <= 0" alone
  // would let it through.
  for (Rect r : {Rect{0, 0, 0, 5}, Rect{0, 0, 5, -1}, Rect{0, 0, 5, nan}, Rect{0, 0, nan, 5}}) {
    DisplayList out;
    paint::push_clipped(out, item, r);
    EXPECT_TRUE(out.empty()) << r.width << " x " << r.height;
  }
  DisplayList out;
  paint::push_clipped(out, item, {1, 2, 3, 4});
  ASSERT_EQ(out.size(), 1u);
  const auto& clipped = std::get<paint::Clipped>(out[0].variant());
  EXPECT_TRUE(same(clipped.rect, {1, 2, 3, 4}));
  ASSERT_EQ(clipped.list.size(), 1u);
  EXPECT_FALSE(clipped.contour);
  // The wrapped item keeps its own coordinates; it is not shifted by the clip's origin.
  EXPECT_TRUE(same(std::get<SolidRect>(clipped.list[0].variant()).rect, {0, 0, 5, 5}));
}

TEST(PushHelpers, LabelTextIsCentredInItsBox) {
  DisplayList out;
  paint::push_label_text({out, 13, 100, 21, kWhite}, "Choose File", 7);
  ASSERT_EQ(out.size(), 1u);
  const auto& text = std::get<paint::Text>(out[0].variant());
  // The figures follow from size 13: y is 100 + (21 − 13) / 2 = 104, the height is 1.2 × 13 =
  // 15.6, and the width is an estimate of 0.55 × 13 for each of the 11 characters, 78.65.
  EXPECT_TRUE(same(text.rect, {7, 104, 78.65f, 15.6f}));
  EXPECT_EQ(text.text, "Choose File");
  EXPECT_EQ(text.size, 13);
  EXPECT_EQ(text.family, layout::FontFamily::sans_serif());
  DisplayList wide;
  // The string is five bytes long; counting bytes would give 27.5 instead of 3 × 5.5 = 16.5.
  paint::push_label_text({wide, 10, 0, 10, kWhite}, "\xC3\xA9t\xC3\xA9", 0);  // three scalar values
  EXPECT_NEAR(std::get<paint::Text>(wide[0].variant()).rect.width, 16.5f, 1e-4f);
}

TEST(PushHelpers, OutlineRing) {
  DisplayList out;
  paint::push_outline_ring(out, {10, 10, 100, 50}, 2, 3, kWhite, "solid");
  const auto got = rects(out);
  ASSERT_EQ(got.size(), 4u);
  // Top, bottom, left, right. Offset 3 plus width 2 moves the outer edge out by 5, to 110 × 60.
  // The left and right sides are shortened by 2 at both ends, 60 − 4 = 56, so no corner is painted
  // twice.
  const Rect want[] = {{5, 5, 110, 2}, {5, 63, 110, 2}, {5, 7, 2, 56}, {113, 7, 2, 56}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(same(got[i].first, want[i])) << i;

  // A ring of zero width still yields four rectangles, all without area, whereas a dashed segment
  // of zero thickness yields none.
  DisplayList empty;
  paint::push_outline_ring(empty, {10, 10, 100, 50}, 0, 0, kWhite, "groove");
  ASSERT_EQ(empty.size(), 4u);
  for (const auto& [r, c] : rects(empty)) EXPECT_TRUE(r.width == 0 || r.height == 0);

  // Styled rings go through the segment painter: a double ring of width 3
  // makes two 1-px lines per side.
  DisplayList dbl;
  paint::push_outline_ring(dbl, {10, 10, 100, 50}, 3, 0, kWhite, "double");
  const auto lines = rects(dbl);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_TRUE(same(lines[0].first, {7, 7, 106, 1}));
  EXPECT_TRUE(same(lines[1].first, {7, 9, 106, 1}));
  EXPECT_TRUE(same(lines[3].first, {7, 62, 106, 1}));
  // Unlike in the solid ring, the vertical sides here run the full outer height, 50 + 2 × 3 = 56,
  // and so overlap the top and bottom sides at the corners.
  EXPECT_TRUE(same(lines[7].first, {112, 7, 1, 56}));
}

TEST(PushHelpers, BorderSideReaders) {
  css::ComputedStyle style;
  style.props["border-top-style"] = "  DASHED ";
  style.props["border-left-color"] = "currentcolor";
  style.props["border-right-color"] = " Red ";
  constexpr Color kFallback{1, 2, 3, 4};
  // Lower-casing matters to the segment painter, which would draw "DASHED" as solid. The raw
  // reader trims the spaces but keeps the case.
  EXPECT_EQ(paint::border_side_style(&style, "top"), "dashed");
  EXPECT_EQ(paint::border_side_style_raw(&style, "top"), "DASHED");
  EXPECT_EQ(paint::border_side_style(&style, "left"), "solid");
  EXPECT_EQ(paint::border_side_style(nullptr, "top"), "solid");
  // "currentcolor", an unset property and a null style all resolve to the caller's fallback.
  EXPECT_EQ(paint::border_side_color(&style, "left", kFallback), kFallback);
  EXPECT_EQ(paint::border_side_color(&style, "right", kFallback), (Color{255, 0, 0, 255}));
  EXPECT_EQ(paint::border_side_color(&style, "bottom", kFallback), kFallback);
  EXPECT_EQ(paint::border_side_color(nullptr, "right", kFallback), kFallback);
}

}  // namespace styled_segment_test
