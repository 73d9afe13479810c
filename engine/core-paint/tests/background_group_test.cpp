// The background group's text fill and its masked colour picture; the item
// sequences of whole boxes are in painted_boxes_test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "paint/box_context.h"
#include "paint/painter_chain.h"
#include "paint_boxes.h"
#include "painter/box_groups.h"

namespace background_group_test {

using paint::Color;
using paint_boxes::make_box;
using paint_boxes::style;

// Differs from the colours expected below, so a painter that wrongly fell back to it would fail
// the tests.
constexpr Color kInherited{1, 2, 3, 255};

// The buffer's length is not checked against the size; tests below pass short buffers on purpose.
layout::BoxBitmap bitmap(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> rgba) {
  return {std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba)), w, h};
}

// Paints into a fresh sink, so the list holds the items of this one call. The text fill lives
// outside the sink and is not reset here.
paint::DisplayList paint_box_alone(const layout::LayoutBox& box, const css::StyleTable& styles) {
  paint::PaintSink sink;
  paint::paint_box(box, styles, kInherited, 16, false, sink);
  return std::move(sink.items);
}

TEST(BackgroundClipText, TheFirstGradientBecomesTheTextFill) {
  css::StyleTable styles;
  // The capital in "Text" also checks that the keyword is matched without regard to case.
  style(styles, 1, {{"background-image", "url(a.png), radial-gradient(red, blue), linear-gradient(lime, lime)"},
                    {"-webkit-background-clip", "Text"}});
  const layout::LayoutBox box = make_box(1, 10, 20, 100, 50);
  paint::PaintSink sink;
  const paint::BoxContext ctx = paint::make_box_context(box, styles, &styles[1], kInherited, 16, false, sink);
  // The fill is shared state: it is emptied here so that only this call can set it, and the old
  // one is kept for later.
  const auto before = paint::replace_text_fill(std::nullopt);
  EXPECT_FALSE(paint::paint_background_group(ctx));
  EXPECT_TRUE(sink.items.empty());
  // Reads the new fill and restores the old one in one step, before any assertion can leave the
  // test early.
  const auto fill = paint::replace_text_fill(before);
  ASSERT_TRUE(fill);
  // Layers are walked from the last: the linear gradient comes first.
  EXPECT_EQ(fill->kind, paint::GradientKind::Linear);
  EXPECT_EQ(fill->rect.x, 10);
  EXPECT_EQ(fill->rect.width, 100);
  ASSERT_EQ(fill->stops.size(), 2u);
  EXPECT_EQ(fill->stops[0].color, (Color{0, 255, 0, 255}));
}

// Each case sends the box down a different path through the painter. A fill set beforehand must
// still be there afterwards, although the box's own background is clipped to text.
TEST(BackgroundClipText, TheFillIsPutBackOnEveryWayOut) {
  struct Case {
    const char* name;
    void (*shape)(layout::LayoutBox&);
  };
  const Case cases[] = {
      {"plain box", [](layout::LayoutBox&) {}},
      {"widget face", [](layout::LayoutBox& b) {
         // The literal is split because a hex escape takes in as many hex digits as follow: the
         // "c" of "ctl" would become part of it.
         b.paint_hint = "\x01" "ctl checkbox 1";
         b.replaced = 1;
       }},
      {"decoded image", [](layout::LayoutBox& b) {
         b.image = bitmap(1, 1, {1, 2, 3, 255});
         b.replaced = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    css::StyleTable styles;
    style(styles, 1, {{"background", "linear-gradient(red, blue)"}, {"background-clip", "text"}});
    layout::LayoutBox box = make_box(1, 0, 0, 40, 20);
    c.shape(box);
    box.children.push_back(make_box(std::nullopt));
    // A conic gradient at 90 degrees cannot be mistaken for the box's own linear one.
    const paint::Gradient previous{paint::GradientKind::Conic, {1, 2, 3, 4}, 90, {}};
    paint::set_text_fill(previous);
    paint_box_alone(box, styles);
    // Also empties the fill, so that nothing is carried over to the next case.
    const auto after = paint::replace_text_fill(std::nullopt);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->kind, paint::GradientKind::Conic);
    EXPECT_EQ(after->angle, 90);
  }
}

TEST(MaskedBackground, TheMaskIsFittedAndCentred) {
  // A 10 × 10 mask whose left half is opaque and whose right half is
  // transparent, on a 100 × 50 box: scale 5, 25 px free on each side.
  std::vector<std::uint8_t> mask(10 * 10 * 4, 0);
  for (int y = 0; y < 10; ++y) {
    // Only the alpha byte is set: 128 in column 0, 255 in columns 1 to 4 and 0 in the rest. The
    // half-opaque column shows that alpha is carried over and not just switched on or off.
    for (int x = 0; x < 5; ++x) mask[(y * 10 + x) * 4 + 3] = x == 0 ? 128 : 255;
  }
  css::StyleTable styles;
  style(styles, 1, {{"background-color", "rgba(255, 0, 0, 1)"}});
  layout::LayoutBox box = make_box(1, 0, 0, 100, 50);
  box.mask_image = bitmap(10, 10, mask);
  const paint::DisplayList list = paint_box_alone(box, styles);
  ASSERT_EQ(list.size(), 1u);
  const auto& image = std::get<paint::Image>(list[0].variant());
  ASSERT_EQ(image.width, 100u);
  ASSERT_EQ(image.height, 50u);
  const auto pixel = [&](int x, int y) {
    const std::uint8_t* p = image.rgba.data() + (y * 100 + x) * 4;
    return Color{p[0], p[1], p[2], p[3]};
  };
  // The mask covers x 25 to 74, five pixels to a mask column. So x = 25 falls in column 0 (128), x
  // = 30 in column 1 and x = 49 in column 4 (255), x = 50 in the transparent column 5, and 24 and
  // 99 lie outside.
  EXPECT_EQ(pixel(24, 10), (Color{0, 0, 0, 0}));
  EXPECT_EQ(pixel(25, 10), (Color{255, 0, 0, 128}));
  EXPECT_EQ(pixel(30, 49), (Color{255, 0, 0, 255}));
  EXPECT_EQ(pixel(49, 0), (Color{255, 0, 0, 255}));
  EXPECT_EQ(pixel(50, 0), (Color{0, 0, 0, 0}));
  EXPECT_EQ(pixel(99, 49), (Color{0, 0, 0, 0}));

  // A word that is no colour is the current colour; a mask buffer shorter
  // than its size leaves the missing pixels out.
  styles[1].props["background-color"] = "nonsense";
  styles[1].props["color"] = "rgba(0, 0, 255, 0.6)";
  // Holds only the first 5 of 10 mask rows. Picture row 10 falls in mask row 2, which is there;
  // row 40 falls in row 8, which is missing and stays transparent.
  box.mask_image = bitmap(10, 10, std::vector<std::uint8_t>(4 * 10 * 5, 255));
  const paint::DisplayList faded = paint_box_alone(box, styles);
  ASSERT_EQ(faded.size(), 1u);
  const auto& half = std::get<paint::Image>(faded[0].variant());
  EXPECT_EQ(half.rgba.data()[(10 * 100 + 30) * 4 + 3], 153);  // 255 × 153 ÷ 255
  EXPECT_EQ(half.rgba.data()[(10 * 100 + 30) * 4 + 2], 255);
  EXPECT_EQ(half.rgba.data()[(40 * 100 + 30) * 4 + 3], 0);
}

// The picture's longer side is held to 4096 pixels and the other is scaled along with it, but
// never below 1. 8192 × 4096 is halved to 4096 × 2048; 100 × 1e8 would be far less than a pixel
// wide and gets 1. Sizes that are not finite, or less than a pixel, give no item.
TEST(MaskedBackground, HugeBoxesGetABoundedPicture) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float width, height;
    std::uint32_t want_w, want_h;  // 0: no item
  };
  const Case cases[] = {
      {"tall", 100, 1e8f, 1, 4096},
      {"wide", 8192, 4096, 4096, 2048},
      {"at the limit", 4096, 10, 4096, 10},
      {"infinite", 100, inf, 0, 0},
      {"nan", std::nanf(""), 50, 0, 0},
      {"under a pixel", 0.5f, 50, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    css::StyleTable styles;
    style(styles, 1, {{"background-color", "red"}});
    layout::LayoutBox box = make_box(1, 0, 0, c.width, c.height);
    // One pixel of data is enough here, as only the sizes are checked.
    box.mask_image = bitmap(10, 10, {0, 0, 0, 255});
    const paint::DisplayList list = paint_box_alone(box, styles);
    if (c.want_w == 0) {
      EXPECT_TRUE(list.empty());
      continue;
    }
    ASSERT_EQ(list.size(), 1u);
    const auto& image = std::get<paint::Image>(list[0].variant());
    EXPECT_EQ(image.width, c.want_w);
    EXPECT_EQ(image.height, c.want_h);
    EXPECT_EQ(image.rect.height, c.height);  // the picture still covers the border box
    EXPECT_EQ(image.rgba.size(), std::size_t{c.want_w} * c.want_h * 4);
  }
}

}  // namespace background_group_test
