// The box painter's context, the perspective it publishes and the state it
// puts back; its own outline and the children in stacking order.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "paint/box_context.h"
#include "paint/painter_chain.h"
#include "paint/depth_projection.h"
#include "paint_boxes.h"
#include "painter/walk_state.h"

namespace box_painter_test {

using paint::BoxContext;
using paint::Color;
using paint_boxes::expect_rect;
using paint_boxes::make_box;
using paint_boxes::ring_tags;
using paint_boxes::style;
using paint_boxes::tag_outline;

// No colour named in these tests has these channel values, so finding them in a result shows that
// the caller's colour came through and not a default or a parsed one.
constexpr Color kInherited{1, 2, 3, 255};

// Paints from the root with kInherited as the inherited colour and 16 as the em, which the
// expected numbers below build on: a root with font-size 2em gets an em of 32. The items are moved
// out because the sink ends with the call.
paint::DisplayList paint_tree(const layout::LayoutBox& root, const css::StyleTable& styles) {
  paint::PaintSink sink;
  paint::paint_subtree(root, styles, kInherited, 16, false, false, sink);
  return std::move(sink.items);
}

// The rings' rectangles, without the runs' Text items.
paint::DisplayList paint_rings(const layout::LayoutBox& root, const css::StyleTable& styles) {
  paint::DisplayList list = paint_tree(root, styles);
  std::erase_if(list, [](const paint::DisplayItem& item) { return std::holds_alternative<paint::Text>(item); });
  return list;
}

// The caller passes an em of 10 and an underline flag, and each row shows what overrides them. 2em
// gives 2 × 10 = 20, but a used font size of 13 on the box wins over the property. An unreadable
// colour keeps the inherited one. The underline flag survives an unset text-decoration, is
// switched on by an underline token among others, and is cleared by none.
TEST(BoxContext, ColourFontSizeAndUnderline) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> props;
    float used_font_size;
    bool underline;
    Color color;
    float em;
    bool underline_here;
  };
  const Case cases[] = {
      {"nothing set", {}, 0, true, kInherited, 10, true},
      {"colour word", {{"color", "notacolour"}}, 0, false, kInherited, 10, false},
      {"colour", {{"color", "red"}}, 0, false, {255, 0, 0, 255}, 10, false},
      {"font-size 2em", {{"font-size", "2em"}}, 0, false, kInherited, 20, false},
      {"used size wins", {{"font-size", "2em"}}, 13, false, kInherited, 13, false},
      {"underline", {{"text-decoration", "underline dotted"}}, 0, false, kInherited, 10, true},
      {"decoration none", {{"text-decoration", "none"}}, 0, true, kInherited, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    css::StyleTable styles;
    for (const auto& [name, value] : c.props) styles[1].props[name] = value;
    styles[1].props["x"] = "y";
    layout::LayoutBox box = make_box(1);
    // Zero means that layout recorded no used size, in which case the font-size property or the
    // passed em decides.
    box.font_size = c.used_font_size;
    paint::PaintSink sink;
    const BoxContext ctx = paint::make_box_context(box, styles, &styles[1], kInherited, 10, c.underline, sink);
    EXPECT_EQ(ctx.current_color, c.color);
    EXPECT_EQ(ctx.em, c.em);
    EXPECT_EQ(ctx.underline_here, c.underline_here);
  }
}

TEST(BoxContext, ChildrenInheritTheBoxValues) {
  // The child's outline takes its colour and em from the parent's context.
  css::StyleTable styles;
  style(styles, 1, {{"color", "notacolour"}, {"font-size", "2em"}});
  style(styles, 2, {{"outline-style", "solid"}, {"outline-width", "0.5em"}});
  layout::LayoutBox parent = make_box(1);
  parent.children.push_back(make_box(2, 10, 10, 20, 20));
  const paint::DisplayList list = paint_tree(parent, styles);
  // The parent has no outline of its own, so all four rectangles are the sides of the child's
  // ring, top side first.
  ASSERT_EQ(list.size(), 4u);
  const auto& top = std::get<paint::SolidRect>(list[0].variant());
  EXPECT_EQ(top.color, kInherited);
  EXPECT_EQ(top.rect.height, 16);  // 0.5 × 32
}

// A style class other than Other needs three things at once: rounded corners, equal widths that
// are not zero, and the same style on all four sides. Each row after the first breaks one of them.
// Zero widths on every side are equal but still do not count as uniform.
TEST(BoxContext, GeometryAndBorderStyleClass) {
  struct Case {
    const char* name;
    const char* radius;
    float borders[4];
    std::vector<std::pair<const char*, const char*>> sides;
    bool rounded, uniform;
    paint::BorderStyleClass cls;
  };
  using paint::BorderStyleClass;
  // The right side has a leading space and capitals on purpose: the style word must be trimmed and
  // compared without regard to case, or the ring would fall out of the dashed class.
  const std::vector<std::pair<const char*, const char*>> dashed = {{"border-top-style", "dashed"},
                                                                   {"border-right-style", " DASHED"},
                                                                   {"border-bottom-style", "dashed"},
                                                                   {"border-left-style", "dashed"}};
  const Case cases[] = {
      {"dashed ring", "4px", {2, 2, 2, 2}, dashed, true, true, BorderStyleClass::Dashed},
      {"dotted needs all four", "4px", {2, 2, 2, 2}, {{"border-top-style", "dotted"}}, true, true,
       BorderStyleClass::Other},
      {"absent sides are solid", "4px", {2, 2, 2, 2}, {}, true, true, BorderStyleClass::Other},
      {"square corners", "0", {2, 2, 2, 2}, dashed, false, true, BorderStyleClass::Other},
      {"uneven widths", "4px", {2, 2, 3, 2}, dashed, true, false, BorderStyleClass::Other},
      {"no borders", "50%", {0, 0, 0, 0}, dashed, true, false, BorderStyleClass::Other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    css::StyleTable styles;
    style(styles, 1, {{"border-radius", c.radius}});
    for (const auto& [name, value] : c.sides) styles[1].props[name] = value;
    layout::LayoutBox box = make_box(1, 20, 30, 100, 50);
    // Sides run top, right, bottom, left, as in the CSS shorthands, so index 3 is the left side
    // and index 1 the right.
    for (int s = 0; s < 4; ++s) {
      box.border[s] = c.borders[s];
      box.padding[s] = 1;
    }
    paint::PaintSink sink;
    const BoxContext ctx = paint::make_box_context(box, styles, &styles[1], kInherited, 16, false, sink);
    EXPECT_EQ(ctx.rounded, c.rounded);
    EXPECT_EQ(ctx.uniform, c.uniform);
    EXPECT_EQ(ctx.style_class, c.cls);
    // The box position is that of the content, and padding and border grow outwards from it. With
    // 2-pixel borders the border box starts at 20 - 1 - 2 = 17 and is 100 + 2 + 2 + 2 = 106 wide.
    EXPECT_EQ(ctx.border_box.x, 20 - 1 - c.borders[3]);
    EXPECT_EQ(ctx.border_box.width, 100 + 2 + c.borders[1] + c.borders[3]);
    EXPECT_EQ(ctx.padding_box.y, 30 - 1);
    EXPECT_EQ(ctx.padding_box.height, 50 + 2);
  }
  // Percentages of the border box; no style, no radii.
  css::StyleTable styles;
  style(styles, 1, {{"border-radius", "50%"}});
  layout::LayoutBox box = make_box(1, 0, 0, 100, 50);
  paint::PaintSink sink;
  const BoxContext ctx = paint::make_box_context(box, styles, &styles[1], kInherited, 16, false, sink);
  // The two radii of a corner resolve against different sides: 50% of the width 100 is 50, and 50%
  // of the height 50 is 25. The corner is elliptical, not circular.
  EXPECT_EQ(ctx.radii.c[0].x, 50);
  EXPECT_EQ(ctx.radii.c[0].y, 25);
  EXPECT_FALSE(paint::make_box_context(box, styles, nullptr, kInherited, 16, false, sink).rounded);
}

TEST(BoxContext, KnowsWhenTheBoxContinuesThePaintedElement) {
  css::StyleTable styles;
  layout::LayoutBox box = make_box(7);
  paint::PaintSink sink;
  // The painted element is state outside the sink, and replacing it hands back the previous value.
  // The test keeps that value and restores it at the end so that tests run later on the same
  // thread start from what they expect.
  const auto saved = paint::replace_painted_element(7);
  EXPECT_TRUE(paint::make_box_context(box, styles, nullptr, kInherited, 16, false, sink).continues_element);
  paint::replace_painted_element(8);
  EXPECT_FALSE(paint::make_box_context(box, styles, nullptr, kInherited, 16, false, sink).continues_element);
  // An anonymous box with no painted element compares two empty values. That must not count as a
  // match, or a box without a node would be taken for the continuation of an element.
  box.node.reset();
  paint::replace_painted_element(std::nullopt);
  EXPECT_FALSE(paint::make_box_context(box, styles, nullptr, kInherited, 16, false, sink).continues_element);
  paint::replace_painted_element(saved);
}

// Distances resolve to pixels, with em against the passed size of 10 and rem against 16, so 2em is
// 20 and 2rem is 32. Zero, negative, infinite and unreadable distances all mean no perspective.
TEST(Perspective, ReadsDistanceAndOrigin) {
  struct Case {
    const char* perspective;
    const char* origin;
    std::optional<paint::Perspective> want;
  };
  // Border box (10, 20, 100, 50); font size 10.
  const Case cases[] = {
      {"500px", nullptr, paint::Perspective{500, 60, 45}},
      {"2em", nullptr, paint::Perspective{20, 60, 45}},
      {"2rem", nullptr, paint::Perspective{32, 60, 45}},
      {" 300 ", nullptr, paint::Perspective{300, 60, 45}},
      {"0", nullptr, std::nullopt},
      {"-5px", nullptr, std::nullopt},
      {"none", nullptr, std::nullopt},
      {"far", nullptr, std::nullopt},
      {"inf", nullptr, std::nullopt},
      {"500px", "right bottom", paint::Perspective{500, 110, 70}},
      {"500px", "10px 20%", paint::Perspective{500, 20, 30}},
      {"500px", "top 10px", paint::Perspective{500, 20, 20}},
      {"500px", "left 20%", paint::Perspective{500, 30, 45}},
      {"500px", "LEFT TOP", paint::Perspective{500, 10, 20}},
      {"500px", "bogus 1em", paint::Perspective{500, 60, 30}},
  };
  // Origins come out in page coordinates, not relative to the box. The default is the centre, (10
  // + 50, 20 + 25) = (60, 45), and "10px 20%" is (10 + 10, 20 + 0.2 × 50) = (20, 30). An unknown
  // word leaves its axis at the centre while the other value still counts: "bogus 1em" gives y =
  // 20 + 10 = 30.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.perspective) + " / " + (c.origin ? c.origin : "-"));
    css::ComputedStyle style;
    style.props["perspective"] = c.perspective;
    if (c.origin) style.props["perspective-origin"] = c.origin;
    const auto got = paint::read_perspective(&style, {10, 20, 100, 50}, 10);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    // Past the assertion both sides agree on being empty, and an empty result has no fields to
    // compare.
    if (!got) continue;
    EXPECT_FLOAT_EQ(got->distance, c.want->distance);
    EXPECT_FLOAT_EQ(got->origin_x, c.want->origin_x);
    EXPECT_FLOAT_EQ(got->origin_y, c.want->origin_y);
  }
  EXPECT_FALSE(paint::read_perspective(nullptr, {}, 16));
}

// Painting publishes values that descendants read: the perspective, the text fill and the painted
// element. The parent here sets a perspective and the child declares none, so the walk has
// something to change at both levels. Whatever stood before the call must stand again afterwards,
// or one subtree would affect the next.
TEST(BoxPainter, PutsThePerThreadValuesBack) {
  css::StyleTable styles;
  style(styles, 1, {{"perspective", "100px"}});
  style(styles, 2, {{"perspective", "none"}});
  layout::LayoutBox parent = make_box(1);
  parent.children.push_back(make_box(2));
  const paint::Perspective before{7, 8, 9};
  paint::replace_perspective(before);
  const paint::Gradient fill{paint::GradientKind::Radial, {1, 2, 3, 4}, 0, {}};
  paint::set_text_fill(fill);
  paint_tree(parent, styles);
  ASSERT_TRUE(paint::current_perspective());
  EXPECT_EQ(paint::current_perspective()->distance, 7);
  ASSERT_TRUE(paint::current_text_fill());
  EXPECT_EQ(paint::current_text_fill()->rect.width, 3);
  // The replace call is used here for its return value, the element in place after the walk. None
  // was set before, so none may be left behind.
  const auto element = paint::replace_painted_element(std::nullopt);
  EXPECT_FALSE(element);
  // Clears the values this test put in place, since they would otherwise reach the tests that
  // follow on this thread.
  paint::replace_perspective(std::nullopt);
  paint::set_text_fill(std::nullopt);
}

// An outline is four rectangles around the border box, and it needs a visible style: a colour
// alone paints nothing. Shorthand tokens may come in any order, and longhands win over them, even
// a hidden style over a solid shorthand. A missing or unreadable width falls back to 3 and a
// missing colour to the inherited one.
TEST(Outline, ReadsLonghandsAndShorthandTokens) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> props;
    std::size_t rects;  // 0: no outline
    float width;
    Color color;
  };
  constexpr Color kRed{255, 0, 0, 255};
  // The rgb(0, 128, 0) row has spaces inside the parentheses, so the shorthand cannot simply be
  // cut at each space. The transparent and zero-width rows have a visible style but still expect
  // no rectangles at all.
  const Case cases[] = {
      {"style only", {{"outline-style", "solid"}}, 4, 3, kInherited},
      {"shorthand", {{"outline", "2px solid red"}}, 4, 2, kRed},
      {"shorthand in another order", {{"outline", "red solid 2px"}}, 4, 2, kRed},
      {"dashed", {{"outline", "dashed red 2px"}}, 0, 2, kRed},  // counted below
      {"colour only", {{"outline", "red"}}, 0, 0, kRed},
      {"auto", {{"outline", "auto 2px red"}}, 4, 2, kRed},
      {"none", {{"outline", "none 2px red"}}, 0, 0, kRed},
      {"hidden longhand", {{"outline-style", "hidden"}, {"outline", "2px solid red"}}, 0, 0, kRed},
      {"longhands win", {{"outline", "2px solid red"}, {"outline-width", "5px"}, {"outline-color", "blue"}}, 4, 5,
       {0, 0, 255, 255}},
      {"unreadable width", {{"outline-style", "solid"}, {"outline-width", "thick"}}, 4, 3, kInherited},
      {"colour function token", {{"outline", "solid rgb(0, 128, 0) 1px"}}, 4, 1, {0, 128, 0, 255}},
      {"transparent", {{"outline", "solid transparent"}}, 0, 0, kInherited},
      {"zero width", {{"outline", "solid 0"}}, 0, 0, kInherited},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    css::StyleTable styles;
    for (const auto& [name, value] : c.props) styles[1].props[name] = value;
    const paint::DisplayList list = paint_tree(make_box(1, 10, 10, 100, 50), styles);
    // Dashes split the sides into many rectangles whose number depends on the dash pattern. The
    // test therefore asks for more than the four of a solid ring, all in the right colour, and
    // leaves the exact count open.
    if (std::string_view(c.name) == "dashed") {
      ASSERT_GT(list.size(), 4u);
      for (const paint::DisplayItem& item : list) EXPECT_EQ(std::get<paint::SolidRect>(item.variant()).color, kRed);
      continue;
    }
    ASSERT_EQ(list.size(), c.rects);
    if (!c.rects) continue;
    const auto& top = std::get<paint::SolidRect>(list[0].variant());
    EXPECT_EQ(top.color, c.color);
    // The top rectangle covers both corners: for a width of 2 it starts at 10 - 2 = 8 and is 100 +
    // 4 = 104 wide.
    EXPECT_EQ(top.rect.x, 10 - c.width);
    EXPECT_EQ(top.rect.y, 10 - c.width);
    EXPECT_EQ(top.rect.width, 100 + 2 * c.width);
    EXPECT_EQ(top.rect.height, c.width);
  }
}

TEST(Outline, OffsetsAndTextRuns) {
  css::StyleTable styles;
  style(styles, 1, {{"outline", "1px solid red"}, {"outline-offset", "-2px"}});
  paint::DisplayList list = paint_tree(make_box(1, 10, 10, 100, 50), styles);
  ASSERT_EQ(list.size(), 4u);
  // The edge is 10, moved in by the offset of -2 to 12 and out again by the width of 1.
  EXPECT_EQ(std::get<paint::SolidRect>(list[0].variant()).rect.x, 11);  // inside the border box
  layout::LayoutBox run = make_box(1, 10, 10, 100, 50);
  run.text = "run";
  // A text run painted as the root gets no ring even though its node has an outline. The rings of
  // runs are produced when their parent's children are painted, as the wrapped link tests below
  // show. Text items are filtered out first, so an empty list means no ring.
  EXPECT_TRUE(paint_rings(run, styles).empty());
  EXPECT_TRUE(paint_tree(make_box(std::nullopt), styles).empty());
}

// Gives child n the node n and an outline tagged with the same number, so the returned tags are
// the child numbers in paint order. A null position or z-index leaves the property unset. The
// parent's node 100 has no style, so it adds no tag of its own.
std::vector<int> stacking(const std::vector<std::pair<const char*, const char*>>& children) {
  css::StyleTable styles;
  layout::LayoutBox parent = make_box(100);
  layout::NodeId node = 1;
  for (const auto& [position, z] : children) {
    parent.children.push_back(make_box(node));
    tag_outline(styles, node, static_cast<int>(node));
    if (position) styles[node].props["position"] = position;
    if (z) styles[node].props["z-index"] = z;
    ++node;
  }
  parent.children.push_back(make_box(std::nullopt));  // anonymous: key 0
  return ring_tags(paint_tree(parent, styles));
}

// The sort key is the z-index, but only for a positioned child: "static" and an unset position
// count as 0 whatever the z-index says. Equal keys keep document order, so the sort must be
// stable. A sign is accepted, making "+3" equal to "3", while "3px", "auto" and a lone "+" count
// as 0. In the last row the keys 1, 0, -1, 1 give the order 3, 2, 1, 4.
TEST(Children, PaintInStackingOrder) {
  EXPECT_EQ(stacking({{nullptr, nullptr}, {"relative", "-1"}, {nullptr, nullptr}}), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(stacking({{"absolute", "2"}, {"relative", "1"}, {nullptr, nullptr}}), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(stacking({{"static", "5"}, {nullptr, "5"}, {nullptr, nullptr}}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(stacking({{nullptr, nullptr}, {"relative", "0"}, {nullptr, nullptr}}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(stacking({{"fixed", "+3"}, {"sticky", "3"}, {nullptr, nullptr}}), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(stacking({{"relative", "3px"}, {"relative", "auto"}, {"relative", "+"}}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(stacking({{"relative", "1"}, {nullptr, nullptr}, {"relative", "-1"}, {"relative", "1"}}),
            (std::vector<int>{3, 2, 1, 4}));
}

// A paragraph (node 1) holding its own run, then a link (node 2) whose text
// wraps: two runs on the first line, one on the second.
layout::LayoutBox wrapped_link(std::optional<layout::NodeId> paragraph) {
  // On the first line the link's runs span 50 to 90 and 95 to 155, with a gap between them. On the
  // second line its run spans 0 to 30. Passing no paragraph node makes the block anonymous, while
  // its own runs still belong to node 1.
  layout::LayoutBox p = make_box(paragraph, 0, 0, 200, 40);
  const auto run = [](layout::NodeId node, float x, float y, float w) {
    layout::LayoutBox r = make_box(node, x, y, w, 18);
    r.text = "word";
    return r;
  };
  p.children.push_back(run(1, 0, 0, 40));
  p.children.push_back(run(2, 50, 0, 40));
  p.children.push_back(run(2, 95, 0, 60));
  p.children.push_back(run(2, 0, 20, 30));
  p.children.push_back(run(1, 40, 20, 30));
  return p;
}

// The link's runs are joined per line before the ring is drawn, which gives two rings of four
// rectangles and not three rings. The first spans 50 to 155, gap included, plus one pixel on each
// side. Whether the block around the runs is an element or anonymous must make no difference.
TEST(Children, OutlineEachLineOfAWrappedLink) {
  for (bool anonymous : {false, true}) {
    SCOPED_TRACE(anonymous);
    css::StyleTable styles;
    style(styles, 2, {{"outline", "1px solid red"}});
    style(styles, 1, {{"color", "blue"}});
    const paint::DisplayList list = paint_rings(wrapped_link(anonymous ? std::nullopt : std::optional(1)), styles);
    ASSERT_EQ(list.size(), 8u);
    const auto& first = std::get<paint::SolidRect>(list[0].variant());
    EXPECT_EQ(first.rect.x, 49);
    EXPECT_EQ(first.rect.width, 155 - 50 + 2);
    const auto& second = std::get<paint::SolidRect>(list[4].variant());
    EXPECT_EQ(second.rect.y, 19);
    EXPECT_EQ(second.rect.width, 32);
  }
}

// A rounded inline background is one rounded rectangle per line of the
// element, drawn by the line's first fragment, with the left corners on the
// element's first line only and the right corners on its last line only.
TEST(Children, RoundedInlineBackgroundsFollowTheLinesOfTheElement) {
  css::StyleTable styles;
  style(styles, 2, {{"background-color", "red"}, {"border-radius", "6px"}});
  std::vector<paint::RoundRect> rects;
  // Asking for a RoundRect throws on any other kind of item, so this loop also proves that nothing
  // but rounded rectangles was painted.
  for (const paint::DisplayItem& item : paint_rings(wrapped_link(1), styles)) {
    rects.push_back(std::get<paint::RoundRect>(item.variant()));
  }
  ASSERT_EQ(rects.size(), 2u);
  const paint::Point round{6, 6}, square{0, 0};
  struct Line {
    paint::Rect rect;
    paint::Point left, right;
  };
  // The first line spans from the first fragment's left edge at 50 to the last one's right edge at
  // 155, hence a width of 105. The link starts here, so the left corners are round; it ends on the
  // second line, so the right corners are round there.
  const Line lines[] = {{{50, 0, 105, 18}, round, square}, {{0, 20, 30, 18}, square, round}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    expect_rect(rects[i].rect, lines[i].rect);
    const auto& c = rects[i].radius.c;  // top left, top right, bottom right, bottom left
    for (const paint::Point& p : {c[0], c[3]}) EXPECT_TRUE(p.x == lines[i].left.x && p.y == lines[i].left.y);
    for (const paint::Point& p : {c[1], c[2]}) EXPECT_TRUE(p.x == lines[i].right.x && p.y == lines[i].right.y);
  }
  // Percentages are taken against the line's run, not one fragment.
  style(styles, 2, {{"border-radius", "10%"}});
  // The background colour set above must still be in force here, as only the radius is given
  // again. The first line is 105 wide, so 10% is 10.5; the first fragment alone, 40 wide, would
  // give 4.
  const paint::DisplayList list = paint_rings(wrapped_link(1), styles);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_FLOAT_EQ(std::get<paint::RoundRect>(list[0].variant()).radius.c[0].x, 10.5f);
  // A square inline background keeps one rectangle per fragment.
  style(styles, 2, {{"border-radius", "0"}});
  EXPECT_EQ(paint_rings(wrapped_link(1), styles).size(), 3u);
}

// The run's direct parent is anonymous, but the nearest element above it is node 1, to which the
// run itself belongs. Comparing the run with its direct parent alone would draw the div's outline
// a second time around the text.
TEST(Children, AnElementsOwnRunsUnderAnAnonymousBlockGetNoRings) {
  css::StyleTable styles;
  style(styles, 1, {{"outline", "1px solid red"}});
  layout::LayoutBox div = make_box(1, 0, 0, 200, 40);
  layout::LayoutBox anonymous = make_box(std::nullopt, 0, 0, 200, 20);
  layout::LayoutBox run = make_box(1, 0, 0, 40, 18);
  run.text = "text";
  anonymous.children.push_back(run);
  div.children.push_back(anonymous);
  EXPECT_EQ(paint_rings(div, styles).size(), 4u);  // the div's own ring only
}

// The link sets no colour, so its outline must use the blue that the paragraph passes down and not
// the colour the walk started with. Both nodes have an outline style without a width, which gives
// the default of 3.
TEST(Children, RunOutlinesTakeTheParentColourAndSkipTheParentsOwnRuns) {
  css::StyleTable styles;
  style(styles, 1, {{"color", "blue"}, {"outline-style", "solid"}});
  style(styles, 2, {{"outline-style", "solid"}});
  const paint::DisplayList list = paint_rings(wrapped_link(1), styles);
  // The paragraph's own ring, then one per line of the link; none for the
  // paragraph's runs.
  ASSERT_EQ(list.size(), 12u);
  for (const paint::DisplayItem& item : list) {
    EXPECT_EQ(std::get<paint::SolidRect>(item.variant()).color, (Color{0, 0, 255, 255}));
  }
  // The paragraph's own ring comes before those of its children: 200 plus 3 on each side is 206.
  EXPECT_EQ(std::get<paint::SolidRect>(list[0].variant()).rect.width, 206);
}

}  // namespace box_painter_test
