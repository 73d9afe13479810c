// The effect wrappers around the box painter (filter, mask, clip) and the
// box painter's shadow and backdrop groups.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "paint/display_list_text.h"
#include "paint/box_shadow.h"
#include "paint/clip_readers.h"
#include "paint/color_parse.h"
#include "paint/mask_gradient.h"
#include "paint/painter_chain.h"
#include "paint_boxes.h"

namespace paint_effects_test {

using paint::Color;
using paint::DisplayItem;
using paint::DisplayList;
using paint_boxes::expect_rect;
using paint_boxes::make_box;
using paint_boxes::style;

using Props = std::vector<std::pair<const char*, const char*>>;

// Paints with a default colour of rgb(17, 17, 17) and 16 as the em size, which is why 1em comes
// out as 16 pixels in the tables below.
DisplayList paint_tree(const layout::LayoutBox& root, const css::StyleTable& styles) {
  paint::PaintSink sink;
  paint::paint_subtree(root, styles, {17, 17, 17, 255}, 16, false, false, sink);
  // A member of a local object is not moved implicitly on return, so without std::move the whole
  // list would be copied.
  return std::move(sink.items);
}

// The properties are stored under node 1, so a box passed in must carry node 1 for them to apply.
// If a name occurs twice in props, the later value wins.
DisplayList paint_one(const Props& props, layout::LayoutBox box = make_box(1, 10, 20, 200, 100)) {
  css::StyleTable styles;
  for (const auto& [name, value] : props) styles[1].props[name] = value;
  return paint_tree(box, styles);
}

// A copy, so that it outlives the list it came from.
template <class T>
T only(const DisplayList& list) {
  // This check does not stop the test. An empty list then makes at(0) throw, and an item of
  // another type makes std::get throw, so a wrong shape ends the test instead of reading bad data.
  EXPECT_EQ(list.size(), 1u);
  return std::get<T>(list.at(0).variant());
}

// ---- clips --------------------------------------------------------------


// What the clip stage made of a box that paints `inside` items: a four-rect
// outline and whatever else the box has.
struct ClipSeen {
  // Unclipped means the items lie directly in the list, Clipped that one wrapper holds them, and
  // Nothing that the list came back empty.
  enum Kind { Unclipped, Clipped, Nothing } kind;
  paint::Rect rect;
  // Stays 0 when the clip is a plain rectangle without a contour.
  std::size_t contour = 0;  // points
};

// The added outline makes sure that the box has something to paint, so an empty list can only mean
// that the clip removed it. The result is told from the list's length, so `inside` must not be 0
// or 1: one item would look the same as one wrapper.
ClipSeen clip_seen(const Props& props, layout::LayoutBox box, std::size_t inside = 4) {
  Props all = props;
  all.push_back({"outline", "1px solid red"});
  const DisplayList list = paint_one(all, std::move(box));
  if (list.empty()) return {ClipSeen::Nothing, {}};
  if (list.size() == inside) return {ClipSeen::Unclipped, {}};
  // The copy returned by only() is bound to a const reference, which keeps it alive to the end of
  // the function.
  const auto& clipped = only<paint::Clipped>(list);
  EXPECT_EQ(clipped.list.size(), inside) << paint::display_list_text(clipped.list);
  return {ClipSeen::Clipped, clipped.rect, clipped.contour ? clipped.contour->size() : 0};
}

TEST(ClipStage, ClipPathShapes) {
  struct Case {
    const char* value;
    ClipSeen::Kind kind;
    paint::Rect rect;  // for Clipped
    std::size_t contour;
  };
  // Border box (10, 20, 200, 100).
  const paint::Rect bb{10, 20, 200, 100};
  // Insets go top, right, bottom, left, and a missing left repeats the right. For inset(1px 2px
  // 3px), x = 10 + 2, y = 20 + 1, width = 200 - 2 - 2 = 196 and height = 100 - 1 - 3 = 96. A fifth
  // value is ignored. inset(50px) takes the full height of 100 and leaves nothing, while text that
  // yields no shape leaves the box unclipped. Contour shapes keep the full border box as their
  // rectangle.
  const Case cases[] = {
      {"polygon(0 0, 100% 0, 0 100%)", ClipSeen::Clipped, bb, 3},
      {" polygon(0 0, 100% 0, 0 100%, 5em 1px) ", ClipSeen::Clipped, bb, 4},
      {"polygon(0 0, 100% 0)", ClipSeen::Unclipped, {}, 0},
      {"polygon(0 0, 100% 0, 0 100%,)", ClipSeen::Unclipped, {}, 0},
      {"polygon(evenodd, 0 0, 100% 0, 0 100%)", ClipSeen::Unclipped, {}, 0},
      {"polygon(0 0, 100% x, 0 100%)", ClipSeen::Unclipped, {}, 0},
      {"circle(50%)", ClipSeen::Clipped, bb, 64},
      {"circle()", ClipSeen::Clipped, bb, 64},
      {"circle(at 10px 10px)", ClipSeen::Unclipped, {}, 0},
      {"circle(closest-side at left top)", ClipSeen::Unclipped, {}, 0},
      {"ellipse(farthest-side closest-side at left top)", ClipSeen::Unclipped, {}, 0},
      {"ellipse(20px 10px at right 5px)", ClipSeen::Clipped, bb, 64},
      {"ellipse(top-left)", ClipSeen::Unclipped, {}, 0},
      {"inset(10px)", ClipSeen::Clipped, {20, 30, 180, 80}, 0},
      {"inset(1px 2px 3px)", ClipSeen::Clipped, {12, 21, 196, 96}, 0},
      {"inset(1px 2px 3px 4px 99px)", ClipSeen::Clipped, {14, 21, 194, 96}, 0},
      {"inset(5px round 4px)", ClipSeen::Clipped, {15, 25, 190, 90}, 0},
      {"inset(10% 1em)", ClipSeen::Clipped, {26, 30, 168, 80}, 0},
      {"inset(50px)", ClipSeen::Nothing, {}, 0},
      {"inset()", ClipSeen::Unclipped, {}, 0},
      {"inset(1px auto)", ClipSeen::Unclipped, {}, 0},
      {"url(#clip)", ClipSeen::Unclipped, {}, 0},
      {"border-box", ClipSeen::Unclipped, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const ClipSeen seen = clip_seen({{"clip-path", c.value}}, make_box(1, 10, 20, 200, 100));
    // A wrong kind ends the whole test, because the rectangle and contour compared below mean
    // nothing for it.
    ASSERT_EQ(seen.kind, c.kind);
    if (c.kind != ClipSeen::Clipped) continue;
    expect_rect(seen.rect, c.rect);
    EXPECT_EQ(seen.contour, c.contour);
  }
}

TEST(ClipStage, ContourPoints) {
  const paint::Rect bb{10, 20, 200, 100};
  // Points come back in page coordinates, not relative to the box: "100% 0" is 200 across, plus
  // the box's origin (10, 20), which makes (210, 20).
  auto polygon = paint::read_clip_path("polygon(0 0, 100% 0, 0 100%)", bb, 16);
  ASSERT_EQ(polygon.outcome, paint::ClipOutcome::Clip);
  // Must be fatal, as the loop below indexes three points.
  ASSERT_EQ(polygon.contour->size(), 3u);
  const std::vector<std::pair<float, float>> want = {{10, 20}, {210, 20}, {10, 120}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*polygon.contour)[i].x, want[i].first);
    EXPECT_EQ((*polygon.contour)[i].y, want[i].second);
  }
  // r = sqrt(200² + 100²) / sqrt(2) × 50% ≈ 79.06 about the centre (100, 50).
  auto circle = paint::read_clip_path("circle(50%)", bb, 16);
  ASSERT_EQ(circle.contour->size(), 64u);
  const float r = std::sqrt(200.0f * 200.0f + 100.0f * 100.0f) / 1.4142135f * 0.5f;
  EXPECT_NEAR(r, 79.06f, 0.01f);
  // The contour starts at angle zero, to the right of the centre: 10 + 100 + 79.06 = 189.06.
  EXPECT_FLOAT_EQ(circle.contour->front().x, 10 + 100 + r);
  EXPECT_FLOAT_EQ(circle.contour->front().y, 20 + 50);
  // Index 16 of 64 is a quarter of the way round. y grows downwards, so the points run clockwise
  // on screen. The cosine there is not exactly zero in floating point, hence the tolerance.
  EXPECT_NEAR((*circle.contour)[16].x, 110, 1e-3);  // a quarter turn: straight down
  EXPECT_NEAR((*circle.contour)[16].y, 70 + r, 1e-3);
  auto ellipse = paint::read_clip_path("ellipse(20px 10px at right 5px)", bb, 16);
  // "right" puts the centre at 100% of the width, so the first point is one horizontal radius
  // beyond the box's right edge, at 230.
  EXPECT_FLOAT_EQ(ellipse.contour->front().x, 10 + 200 + 20);
  EXPECT_FLOAT_EQ(ellipse.contour->front().y, 20 + 5);
  // An inset on a 30 × 30 box.
  auto inset = paint::read_clip_path("inset(10px)", {0, 0, 30, 30}, 16);
  EXPECT_EQ(inset.rect.x, 10);
  EXPECT_EQ(inset.rect.width, 10);
  // 15 from both sides uses up all 30 pixels. That is reported as Nothing, which callers must tell
  // apart from a Clip with a rectangle.
  EXPECT_EQ(paint::read_clip_path("inset(15px)", {0, 0, 30, 30}, 16).outcome, paint::ClipOutcome::Nothing);
}

// The child has an outline of its own and no clip, so an empty list shows that the parent's empty
// clip drops descendants along with the box itself.
TEST(ClipStage, AnEmptyInsetPaintsNothingOfTheSubtree) {
  css::StyleTable styles;
  style(styles, 1, {{"clip-path", "inset(15px)"}, {"outline", "1px solid red"}});
  style(styles, 2, {{"outline", "1px solid blue"}});
  layout::LayoutBox box = make_box(1, 0, 0, 30, 30);
  box.children.push_back(make_box(2, 0, 0, 10, 10));
  EXPECT_TRUE(paint_tree(box, styles).empty());
}

// The rect() values are edges measured from the border box's top left corner, in the order top,
// right, bottom, left, and not insets. They take effect on absolute, fixed and relative boxes, and
// are ignored on static ones or without a position.
TEST(ClipStage, ClipRectangleOfPositionedBoxes) {
  struct Case {
    const char* position;
    const char* clip;
    ClipSeen::Kind kind;
    paint::Rect rect;
  };
  // rect(10px 20px 30px 5px) gives x = 10 + 5, y = 20 + 10, width = 20 - 5 = 15 and height = 30 -
  // 10 = 20. auto stands for the box's own edge, and so does an unreadable value: with top -10 and
  // a bogus bottom, the height is 100 + 10 = 110, reaching above the box. Any count of values
  // other than four drops the clip.
  const Case cases[] = {
      {"absolute", "rect(10px, auto, auto, 5px)", ClipSeen::Clipped, {15, 30, 195, 90}},
      {" relative", "rect(10px, auto, auto, 5px)", ClipSeen::Clipped, {15, 30, 195, 90}},
      {"fixed", "rect(10px 20px 30px 5px)", ClipSeen::Clipped, {15, 30, 15, 20}},
      {"absolute", "rect(-10px, 300px, bogus, auto)", ClipSeen::Clipped, {10, 10, 300, 110}},
      {"static", "rect(10px, auto, auto, 5px)", ClipSeen::Unclipped, {}},
      {nullptr, "rect(10px, auto, auto, 5px)", ClipSeen::Unclipped, {}},
      {"absolute", "rect(10px, auto, auto)", ClipSeen::Unclipped, {}},
      {"absolute", "rect(1px 2px 3px 4px 5px)", ClipSeen::Unclipped, {}},
      {"absolute", "auto", ClipSeen::Unclipped, {}},
      {"absolute", "rect(0 0 0 0)", ClipSeen::Nothing, {}},
  };
  for (const Case& c : cases) {
    // Building a std::string from a null pointer is undefined, so the row without a position is
    // shown as "-".
    SCOPED_TRACE(std::string(c.position ? c.position : "-") + " " + c.clip);
    Props props = {{"clip", c.clip}};
    if (c.position) props.push_back({"position", c.position});
    const ClipSeen seen = clip_seen(props, make_box(1, 10, 20, 200, 100));
    ASSERT_EQ(seen.kind, c.kind);
    if (c.kind != ClipSeen::Clipped) continue;
    expect_rect(seen.rect, c.rect);
  }
}

TEST(ClipStage, OverflowClipsToTheBorderBox) {
  struct Case {
    Props props;
    bool clips;
  };
  // One clipping word in any of the three properties is enough, whatever its case, even next to
  // "visible". Words must match in full: "hiddenx" and "overlay" do not clip.
  const Case cases[] = {
      {{{"overflow", "visible"}, {"overflow-y", "HIDDEN"}}, true},
      {{{"overflow-x", "scroll"}}, true},
      {{{"overflow", "visible auto"}}, true},
      {{{"overflow", "clip"}}, true},
      {{{"overflow", "visible"}}, false},
      {{{"overflow", "overlay"}, {"overflow-x", "visible"}}, false},
      {{{"overflow", "hiddenx"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.props[0].second);
    layout::LayoutBox box = make_box(1, 10, 20, 200, 100);
    // The layout box's own rectangle is the content area, and border and padding lie outside it.
    // The border box therefore starts at 10 - 2 = 8 and 20 - 3 = 17 and measures 202 by 103.
    box.border[layout::kLeft] = 2;
    box.padding[layout::kTop] = 3;
    Props props = c.props;
    props.push_back({"outline", "1px solid red"});
    props.push_back({"box-shadow", "4px 4px red"});
    // The outer shadow, the 2 px left border and the outline's four sides;
    // overflow clips only the border, with the shadow before the clip and
    // the outline after it.
    const DisplayList list = paint_one(props, box);
    if (!c.clips) {
      EXPECT_EQ(list.size(), 6u) << paint::display_list_text(list);
      continue;
    }
    ASSERT_EQ(list.size(), 6u) << paint::display_list_text(list);
    EXPECT_TRUE(std::holds_alternative<paint::BoxShadow>(list[0].variant()));
    const auto& clipped = std::get<paint::Clipped>(list[1].variant());
    EXPECT_EQ(clipped.list.size(), 1u) << paint::display_list_text(clipped.list);
    expect_rect(clipped.rect, {8, 17, 202, 103});
  }
  // A clip path or a clip rectangle clips the whole element, its shadow
  // and outline too.
  const DisplayList shaped_all =
      paint_one({{"clip-path", "inset(1px)"}, {"outline", "1px solid red"}, {"box-shadow", "4px 4px red"}});
  // One shadow and the four outline sides, all inside the single wrapper.
  EXPECT_EQ(only<paint::Clipped>(shaped_all).list.size(), 5u);
  // Rounded by the outer radii; a shape wins over overflow.
  const auto& rounded = only<paint::Clipped>(paint_one({{"overflow", "hidden"}, {"border-radius", "10px"}}));
  for (const paint::Point& corner : rounded.radius.c) {
    EXPECT_EQ(corner.x, 10);
    EXPECT_EQ(corner.y, 10);
  }
  // Rounding travels in the clip's radii. A contour is set for clip-path shapes such as the circle
  // below, whose radii stay 0.
  EXPECT_FALSE(rounded.contour);
  const auto& shaped = only<paint::Clipped>(paint_one({{"overflow", "hidden"}, {"clip-path", "circle(10px)"}}));
  EXPECT_TRUE(shaped.contour);
  EXPECT_EQ(shaped.radius.c[0].x, 0);
  // Unknown words are skipped and do not end the search, so "Auto" is still found after "x".
  EXPECT_TRUE(paint::overflow_words_clip(std::nullopt, std::nullopt, "x Auto"));
  EXPECT_FALSE(paint::overflow_words_clip(std::nullopt, std::nullopt, std::nullopt));
}

// The text runs carry the same node as the div and so look up the same filter, mask and overflow.
// Each effect must still be applied once, at the div, or the text would be filtered and masked
// twice.
TEST(ClipStage, TheElementsOwnRunsAreNotClippedAgain) {
  css::StyleTable styles;
  style(styles, 1, {{"overflow", "hidden"}, {"filter", "blur(1px)"}, {"mask-image", "linear-gradient(red, blue)"}});
  layout::LayoutBox div = make_box(1, 0, 0, 100, 20);
  layout::LayoutBox anonymous = make_box(std::nullopt, 0, 0, 100, 20);
  layout::LayoutBox run = make_box(1, 0, 0, 40, 18);
  run.text = "text";
  // push_back copies, so the same run can go in twice: here below a box without a node, and later
  // directly below the div.
  anonymous.children.push_back(run);
  div.children.push_back(anonymous);
  div.children.push_back(run);
  const DisplayList list = paint_tree(div, styles);
  const auto& filtered = only<paint::Filtered>(list);
  const auto& masked = only<paint::Masked>(filtered.list);
  const auto& clipped = only<paint::Clipped>(masked.list);
  // Both runs lie straight in the clip's list. A repeated effect would put a wrapper in place of
  // one of the texts.
  ASSERT_EQ(clipped.list.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<paint::Text>(clipped.list[0].variant()));
  EXPECT_TRUE(std::holds_alternative<paint::Text>(clipped.list[1].variant()));
}

TEST(ClipStage, OutOfFlowDescendantsLeaveClipsOutsideTheirContainingBlock) {
  // overflow (1) > wrapper (2) > a fixed or absolute box (3) with a red
  // background, beside a plain child (4) with a blue one; the outer box is
  // zero wide, the common hidden side-menu pattern.
  struct Case {
    const char* name;
    Props outer, wrapper;
    const char* position;
    // True when box 3 is painted after the outer clip instead of inside it.
    bool escapes;
  };
  // Both styles clip, but this one is also positioned, which makes the outer box the containing
  // block of an absolute descendant. The static one is not, so an absolute box can leave it.
  const Props fixed_clip{{"overflow-x", "hidden"}, {"position", "fixed"}};
  const Props static_clip{{"overflow", "hidden"}};
  // A box escapes the overflow clips between itself and its containing block, nested ones
  // included. A transform, filter, opacity or clip path on the wrapper holds it in, for fixed and
  // absolute boxes alike, while a relative position on the wrapper holds an absolute box.
  const Case cases[] = {
      {"fixed, plain wrapper", fixed_clip, {}, "fixed", true},
      {"fixed, nested overflow clip", fixed_clip, {{"overflow", "hidden"}}, "fixed", true},
      {"fixed, transformed wrapper", fixed_clip, {{"transform", "translateX(1px)"}}, "fixed", false},
      {"fixed, filtered wrapper", fixed_clip, {{"filter", "blur(1px)"}}, "fixed", false},
      {"fixed, faded wrapper", fixed_clip, {{"opacity", "0.5"}}, "fixed", false},
      {"fixed, clip path", fixed_clip, {{"clip-path", "inset(1px)"}}, "fixed", false},
      {"absolute, static clip", static_clip, {}, "absolute", true},
      {"absolute, nested static clip", static_clip, {{"overflow-y", "auto"}}, "absolute", true},
      {"absolute, the clip is its containing block", fixed_clip, {}, "absolute", false},
      {"absolute, a positioned wrapper", static_clip, {{"position", "relative"}}, "absolute", false},
      {"absolute, a transformed wrapper", static_clip, {{"transform", "translateX(1px)"}}, "absolute", false},
      {"absolute, a faded wrapper", static_clip, {{"opacity", "0.5"}}, "absolute", false},
      {"absolute, clip path", static_clip, {{"clip-path", "inset(1px)"}}, "absolute", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    css::StyleTable styles;
    for (const auto& [name, value] : c.outer) styles[1].props[name] = value;
    for (const auto& [name, value] : c.wrapper) styles[2].props[name] = value;
    style(styles, 3, {{"position", c.position}, {"background-color", "red"}});
    style(styles, 4, {{"background-color", "blue"}});
    // With a width of zero the clip area is empty, so whatever stays inside the clip cannot be
    // seen on screen. The escape decides whether box 3 shows at all.
    layout::LayoutBox outer = make_box(1, 0, 0, 0, 100);
    layout::LayoutBox wrapper = make_box(2, 0, 0, 200, 100);
    wrapper.children.push_back(make_box(3, 0, 0, 200, 100));
    wrapper.children.push_back(make_box(4, 0, 0, 200, 10));
    outer.children.push_back(std::move(wrapper));
    const DisplayList list = paint_tree(outer, styles);
    ASSERT_FALSE(list.empty());
    // The outer clip comes first in both outcomes, and an escaped box follows it.
    const auto& clipped = std::get<paint::Clipped>(list[0].variant());
    const std::string inside = paint::display_list_text(clipped.list);
    // The colours are looked up in the text dump because the fills may sit at different depths,
    // inside a nested clip or a group. Pure red and pure blue keep the two searches apart.
    EXPECT_NE(inside.find("b: 255"), std::string::npos) << inside;  // the plain child stays clipped
    if (c.escapes) {
      EXPECT_EQ(inside.find("r: 255"), std::string::npos) << inside;
      // The escaped fill lands at the top level even when the wrapper clips as well, so it has
      // left both clips and not just the inner one.
      ASSERT_EQ(list.size(), 2u) << paint::display_list_text(list);
      const auto& fill = std::get<paint::SolidRect>(list[1].variant());
      EXPECT_EQ(fill.color.r, 255);
      expect_rect(fill.rect, {0, 0, 200, 100});
    } else {
      EXPECT_EQ(list.size(), 1u) << paint::display_list_text(list);
      EXPECT_NE(inside.find("r: 255"), std::string::npos) << inside;
    }
  }
}

// ---- filters and masks --------------------------------------------------

TEST(FilterStage, WrapsTheChainInOneGroup) {
  // Values that yield no operation add no wrapper, and since the box has nothing else to paint the
  // list is empty.
  for (const char* value : {"none", "  ", "bogus(3)", ""}) {
    SCOPED_TRACE(value);
    EXPECT_TRUE(paint_one({{"filter", value}}).empty());
  }
  // An empty nested list is still wrapped.
  const auto& filtered = only<paint::Filtered>(paint_one({{"filter", " blur(2px) grayscale(1)"}}));
  EXPECT_TRUE(filtered.list.empty());
  ASSERT_EQ(filtered.ops.size(), 2u);
  EXPECT_EQ(filtered.ops[0].kind, paint::FilterKind::Blur);
  EXPECT_EQ(filtered.ops[0].amount, 2);
  // Filtered ⊃ Masked ⊃ Clipped ⊃ the box's items.
  const DisplayList all = paint_one({{"filter", "invert(1)"},
                                     {"mask", "linear-gradient(black, transparent)"},
                                     {"overflow", "hidden"},
                                     {"outline", "1px solid red"}});
  // The inner Filtered is a temporary that dies at the end of this statement. `masked` stays valid
  // because only() returns a copy of the nested item.
  const auto& masked = only<paint::Masked>(only<paint::Filtered>(all).list);
  EXPECT_EQ(masked.rect.width, 200);
  // The outline is the box's own and stays outside the overflow clip.
  ASSERT_EQ(masked.list.size(), 5u);
  // One clip and four outline sides make the five items. The clip is empty because the box has no
  // border or content, yet it is still emitted.
  EXPECT_TRUE(std::get<paint::Clipped>(masked.list[0].variant()).list.empty());
}

TEST(MaskStage, GradientMasks) {
  struct Case {
    Props props;
    // No value means that no mask is applied, so the box, having nothing to paint, leaves an empty
    // list.
    std::optional<paint::MaskKind> kind;
    float angle;
  };
  // A set mask-image wins even if it holds no usable gradient: with url(a.png) the prefixed
  // gradient is not tried. The prefixed image property likewise goes before the prefixed
  // shorthand. In a shorthand the gradient is found behind a url(). Without an angle a linear
  // gradient gets 180.
  const Case cases[] = {
      {{{"mask-image", "linear-gradient(90deg, black, transparent)"}}, paint::MaskKind::Linear, 90},
      {{{"mask-image", "url(a.png)"}, {"-webkit-mask-image", "linear-gradient(black, transparent)"}}, std::nullopt, 0},
      {{{"mask", "url(a.png) linear-gradient(45deg, black, transparent)"}}, paint::MaskKind::Linear, 45},
      {{{"-webkit-mask", "radial-gradient(circle at 10% 10%, black, transparent)"}}, paint::MaskKind::Radial, 0},
      {{{"-webkit-mask-image", "linear-gradient(black, white)"}, {"-webkit-mask", "none"}}, paint::MaskKind::Linear,
       180},
      {{{"mask-image", "repeating-linear-gradient(black, transparent 10px)"}}, std::nullopt, 0},
      {{{"mask-image", "repeating-radial-gradient(black, transparent 10px)"}}, std::nullopt, 0},
      {{{"mask-image", "conic-gradient(black, transparent)"}}, std::nullopt, 0},
      {{{"mask-image", "linear-gradient(black, transparent"}}, std::nullopt, 0},
      {{{"mask-image", "none"}}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.props[0].second);
    const DisplayList list = paint_one(c.props);
    if (!c.kind) {
      EXPECT_TRUE(list.empty());
      continue;
    }
    const auto& masked = only<paint::Masked>(list);
    EXPECT_EQ(masked.mask.kind, *c.kind);
    EXPECT_EQ(masked.mask.angle, c.angle);
    EXPECT_EQ(masked.mask.stops.size(), 2u);
    // The mask covers the border box, and it is emitted although there is nothing inside to mask.
    EXPECT_EQ(masked.rect.x, 10);
    EXPECT_EQ(masked.rect.height, 100);
  }
}

// ---- box shadows ----------------------------------------------------------

TEST(BoxShadow, Tokenizer) {
  // What a shadow gets when it names no colour: black at about half opacity.
  constexpr Color kDefault{0, 0, 0, 128};
  constexpr Color kRed{255, 0, 0, 255};
  constexpr Color kBlue{0, 0, 255, 255};
  constexpr Color kBlack{0, 0, 0, 255};
  struct Case {
    const char* value;
    std::vector<paint::ShadowValue> want;
  };
  // Expected fields run x, y, blur, spread, colour, inset, and lengths fill the first four in
  // order. With em 12, "10% 1em" gives 0 and 12, so the percentage uses a slot as zero. In "1px
  // 1pt 3vw 2em" the unknown units use none, and 2em = 24 becomes the y offset. Of two colours the
  // last wins, a fifth length is ignored, and an entry with neither length nor colour gives no
  // shadow.
  const Case cases[] = {
      {"none", {}},
      {"", {}},
      {" \t ", {}},
      {"2px 3px", {{2, 3, 0, 0, kDefault, false}}},
      {"inset 0 0 0 red", {{0, 0, 0, 0, kRed, true}}},
      {"1px 1px InSeT", {{1, 1, 0, 0, kDefault, true}}},
      {"-3px -3px 0 -5px blue", {{-3, -3, 0, -5, kBlue, false}}},
      {"5 5 black", {{0, 0, 0, 0, kBlack, false}}},
      {"10% 1em", {{0, 12, 0, 0, kDefault, false}}},
      {"red blue 1px", {{1, 0, 0, 0, kBlue, false}}},
      {"1px 2px 3px 4px 5px", {{1, 2, 3, 4, kDefault, false}}},
      {"1px 1px red,,2px 2px", {{1, 1, 0, 0, kRed, false}, {2, 2, 0, 0, kDefault, false}}},
      {"1px 1px red, ", {{1, 1, 0, 0, kRed, false}}},
      {"1px 1pt 3vw 2em", {{1, 24, 0, 0, kDefault, false}}},
      {"insets x%", {}},
      {"1px 1px rgba(0, 0, 0, 0.5), 2px 2px", {{1, 1, 0, 0, *paint::parse_css_color("rgba(0,0,0,0.5)"), false},
                                               {2, 2, 0, 0, kDefault, false}}},
      // A stray ")" keeps the depth below 0: nothing splits after it.
      {"1px) 2px, 3px 4px", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::vector<paint::ShadowValue> got = paint::parse_box_shadows(c.value, 12);
    // Must be fatal: the loop runs over the parsed shadows and would index past the expected ones.
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].off_x, c.want[i].off_x);
      EXPECT_EQ(got[i].off_y, c.want[i].off_y);
      EXPECT_EQ(got[i].blur, c.want[i].blur);
      EXPECT_EQ(got[i].spread, c.want[i].spread);
      EXPECT_EQ(got[i].color, c.want[i].color);
      EXPECT_EQ(got[i].inset, c.want[i].inset);
    }
  }
}

TEST(BoxShadow, OuterAndInsetItems) {
  // Border box (10, 20, 100, 50).
  const layout::LayoutBox box = make_box(1, 10, 20, 100, 50);
  // A spread of 2 grows the box on all sides: x = 10 - 2 = 8 and width = 100 + 2 × 2 = 104.
  const auto& spread = only<paint::BoxShadow>(paint_one({{"box-shadow", "0 0 4px 2px red"}}, box));
  EXPECT_EQ(spread.rect.x, 8);
  EXPECT_EQ(spread.rect.y, 18);
  EXPECT_EQ(spread.rect.width, 104);
  EXPECT_EQ(spread.rect.height, 54);
  EXPECT_EQ(spread.blur, 4);
  EXPECT_FALSE(spread.inset);
  EXPECT_EQ(spread.radius.c[2].x, 2);  // square boxes get the spread as their corners
  // The knockout is the box's own area, without offset or spread and with its own corners. The
  // check must be fatal because the optional is dereferenced next.
  ASSERT_TRUE(spread.knockout);
  EXPECT_EQ(spread.knockout->rect.x, 10);
  EXPECT_EQ(spread.knockout->rect.width, 100);
  EXPECT_EQ(spread.knockout->radius.c[2].x, 0);

  const auto& shrunk =
      only<paint::BoxShadow>(paint_one({{"box-shadow", "-3px -3px 0 -5px blue"}, {"border-radius", "3px"}}, box));
  // A negative spread shrinks: x = 10 - 3 + 5 = 12 and width = 100 - 2 × 5 = 90. The corner radius
  // 3 - 5 would be negative and is held at 0, while the knockout keeps the original 3.
  EXPECT_EQ(shrunk.rect.x, 12);
  EXPECT_EQ(shrunk.rect.width, 90);
  EXPECT_EQ(shrunk.radius.c[0].x, 0);
  EXPECT_EQ(shrunk.knockout->radius.c[0].x, 3);

  const auto& inset =
      only<paint::BoxShadow>(paint_one({{"box-shadow", "inset 2px 3px 0 9px red"}, {"border-radius", "4px"}}, box));
  EXPECT_TRUE(inset.inset);
  // An inset shadow with blur 0 is emitted with blur 1. Its rectangle is moved by the offset but
  // not resized by the 9px spread, so the width stays 100 and the corners stay 4.
  EXPECT_EQ(inset.blur, 1);
  EXPECT_EQ(inset.rect.x, 12);
  EXPECT_EQ(inset.rect.y, 23);
  EXPECT_EQ(inset.rect.width, 100);
  EXPECT_EQ(inset.radius.c[1].y, 4);
  EXPECT_FALSE(inset.knockout);
}

TEST(BoxShadow, EmissionOrder) {
  // Backdrop, outer shadows (last listed first), inset shadows, then the
  // outline (the groups between them paint nothing here).
  const DisplayList list = paint_one({{"box-shadow", "inset 1px 1px red, 2px 2px blue, inset 3px 3px lime, 4px 4px"},
                                      {"backdrop-filter", "blur(4px)"},
                                      {"outline", "1px solid red"}});
  ASSERT_EQ(list.size(), 1u + 4u + 4u);
  EXPECT_TRUE(std::holds_alternative<paint::BackdropFilter>(list[0].variant()));
  // The box starts at x = 10, so the offsets identify the shadows: 4 and 2 for the outer ones,
  // then 3 and 1 for the inset ones, each group in reverse of the listed order.
  const float want_x[] = {14, 12, 13, 11};
  const bool want_inset[] = {false, false, true, true};
  for (int i = 0; i < 4; ++i) {
    const auto& s = std::get<paint::BoxShadow>(list[1 + i].variant());
    EXPECT_EQ(s.rect.x, want_x[i]) << i;
    EXPECT_EQ(s.inset, want_inset[i]) << i;
  }
  EXPECT_TRUE(std::holds_alternative<paint::SolidRect>(list[5].variant()));
  // A text run's box reads neither property.
  layout::LayoutBox run = make_box(1, 10, 20, 100, 50);
  // The text is what makes this box a run; node and styles are the same kind as above.
  run.text = "run";
  for (const DisplayItem& item : paint_one({{"box-shadow", "2px 2px"}, {"backdrop-filter", "blur(1px)"}}, run)) {
    EXPECT_TRUE(std::holds_alternative<paint::Text>(item.variant()));
  }
}

TEST(BoxShadow, DebugLinePerOuterShadow) {
  layout::LayoutBox box = make_box(1, 10, 20, 100, 50);
  box.tag = "div";
  // The value is empty on purpose: being set is enough to turn the output on.
  setenv("OMBRIX_SHADOW_DEBUG", "", 1);
  testing::internal::CaptureStderr();
  // Three shadows give two lines, as the inset one is not reported, and the last listed comes
  // first. Its blur is 2.5 × 16 = 40, and its rectangle starts at 10 - 1.5 - 1 = 7.5 with a width
  // of 100 + 2 = 102.
  paint_one({{"box-shadow", "2px 3px, inset 1px 1px, -1.5px 0 2.5em 1px rgba(255, 0, 0, 0.5)"}}, box);
  // Without a tag the line prints None.
  box.tag.reset();
  paint_one({{"box-shadow", "0 0 red"}}, box);
  const std::string err = testing::internal::GetCapturedStderr();
  // The environment belongs to the whole process, so the variable has to go before later tests
  // paint shadows.
  unsetenv("OMBRIX_SHADOW_DEBUG");
  EXPECT_EQ(err,
            "[shadow] tag=Some(\"div\") off=(-1.5,0) blur=40 spread=1 rect=[7.5, 19.0, 102.0, 52.0] "
            "bb=[10.0, 20.0, 100.0, 50.0] col=[255, 0, 0, 127]\n"
            "[shadow] tag=Some(\"div\") off=(2,3) blur=0 spread=0 rect=[12.0, 23.0, 100.0, 50.0] "
            "bb=[10.0, 20.0, 100.0, 50.0] col=[0, 0, 0, 128]\n"
            "[shadow] tag=None off=(0,0) blur=0 spread=0 rect=[10.0, 20.0, 100.0, 50.0] "
            "bb=[10.0, 20.0, 100.0, 50.0] col=[255, 0, 0, 255]\n");
  testing::internal::CaptureStderr();
  paint_one({{"box-shadow", "2px 3px"}}, box);
  // Silence here shows that the variable is looked up again on later paints and not remembered
  // from the first.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// ---- backdrop filters -----------------------------------------------------

TEST(Backdrop, ReadsTheStandardPropertyThenThePrefixedOne) {
  struct Case {
    Props props;
    std::size_t ops;  // 0: no item
  };
  // The standard property settles the matter once it is set: its "none" is not replaced by the
  // prefixed grayscale(1).
  const Case cases[] = {
      {{{"backdrop-filter", "blur(4px)"}, {"border-radius", "8px"}}, 1},
      {{{"-webkit-backdrop-filter", "grayscale(1) invert(1)"}}, 2},
      {{{"backdrop-filter", "none"}, {"-webkit-backdrop-filter", "grayscale(1)"}}, 0},
      {{{"backdrop-filter", " "}}, 0},
      {{{"backdrop-filter", "nothing(3)"}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.props[0].second);
    const DisplayList list = paint_one(c.props, make_box(1, 10, 20, 100, 50));
    if (!c.ops) {
      EXPECT_TRUE(list.empty());
      continue;
    }
    const auto& backdrop = only<paint::BackdropFilter>(list);
    EXPECT_EQ(backdrop.ops.size(), c.ops);
    EXPECT_EQ(backdrop.rect.x, 10);
    EXPECT_EQ(backdrop.rect.width, 100);
    // Two properties with one operation picks out the first row, the one with a border radius. A
    // new row of that shape would also be expected to have corners of 8, so give the radius its
    // own field before adding one.
    EXPECT_EQ(backdrop.radius.c[3].y, c.props.size() == 2 && c.ops == 1 ? 8 : 0);
  }
}

}  // namespace paint_effects_test
