// Text runs with their decorations and shadows, list markers and column
// rules: groups 7, 8 and 11 of the box painter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "css/rule_index.h"
#include "paint/box_context.h"
#include "paint/display_list_text.h"
#include "paint/painter_chain.h"
#include "paint_boxes.h"

namespace text_run_test {

using paint::Color;
using paint_boxes::make_box;
using paint_boxes::style;

using Props = std::vector<std::pair<const char*, const char*>>;

// Paints one box tree into a fresh sink and moves the items out. The arguments stand for what a
// parent would pass down: text colour #111111 and a 16 px font size, which the unstyled case in
// LetterSpacingAndFace reads back, and `underline` as an underline inherited from an ancestor.
paint::DisplayList paint_one(const layout::LayoutBox& box, const css::StyleTable& styles, bool underline = false) {
  paint::PaintSink sink;
  paint::paint_subtree(box, styles, {0x11, 0x11, 0x11, 0xFF}, 16, underline, false, sink);
  return std::move(sink.items);
}

// The box carries node id 1, the key under which the tests store its style. Its corner (5, 6) is
// the base of the expected shadow positions: an x offset of 4 px lands at 9, a y offset of 2 px at
// 8.
layout::LayoutBox run_box(const char* text = "Hello") {
  layout::LayoutBox box = make_box(1, 5, 6, 50, 18);
  box.text = text;
  return box;
}

// A wrong index or an item of another kind throws here, which fails the test instead of reading
// garbage. The result refers into `list`, so a caller that keeps it must keep the list in a
// variable; on a temporary list it is good until the end of the statement.
const paint::Text& text_at(const paint::DisplayList& list, std::size_t i) {
  return std::get<paint::Text>(list.at(i).variant());
}

// The shadow is set so that a blank run has two items to leave out. With a letter between the
// spaces both come back: the shadow and the text.
TEST(TextRunGroup, WhiteSpaceOnlyTextPaintsNothing) {
  css::StyleTable styles;
  style(styles, 1, {{"text-shadow", "1px 1px red"}});
  EXPECT_TRUE(paint_one(run_box(" \t\n"), styles).empty());
  EXPECT_EQ(paint_one(run_box(" a "), styles).size(), 2u);
}

// Rows 2 and 3 set the inherited underline: a `none` shorthand cancels it, while a style that says
// nothing about decoration keeps it. In the last row both properties are present and the
// shorthand's overline is the one drawn, without the longhand's line-through.
TEST(TextRunGroup, DecorationFlagsAndInheritedUnderline) {
  struct Case {
    Props props;
    bool inherited;
    bool underline, strike, overline;
  };
  const Case cases[] = {
      {{{"text-decoration", "underline"}}, false, true, false, false},
      {{{"text-decoration", "none"}}, true, false, false, false},
      {{}, true, true, false, false},
      {{{"text-decoration-line", "underline"}}, false, false, false, false},
      {{{"text-decoration-line", "line-through overline"}}, false, false, true, true},
      {{{"text-decoration", "overline"}, {"text-decoration-line", "line-through"}}, false, false, false, true},
  };
  for (const Case& c : cases) {
    css::StyleTable styles;
    // Gives node 1 a style entry holding an unrelated property, so the row with no properties
    // tests a styled box that sets no decoration, not a box without a style.
    styles[1].props["x"] = "y";
    for (const auto& [name, value] : c.props) styles[1].props[name] = value;
    const paint::DisplayList list = paint_one(run_box(), styles, c.inherited);
    ASSERT_EQ(list.size(), 1u);
    const paint::Text& t = text_at(list, 0);
    EXPECT_EQ(t.underline, c.underline) << paint::item_text(list[0]);
    EXPECT_EQ(t.strike, c.strike);
    EXPECT_EQ(t.overline, c.overline);
  }
}

// Calls the decoration reader directly, without painting. A longhand overrides the matching part
// of the shorthand, but a colour that does not parse leaves the shorthand's in place: `green`
// survives `bogus`. Keywords are trimmed but matched by case, so ` double ` counts and `Dashed`
// falls back to solid.
TEST(TextRunGroup, DecorationStyleColourThicknessAndOffset) {
  struct Case {
    Props props;
    // The codes seen here are 0 solid, 1 double, 3 dashed and 4 wavy; 0 is also the result when no
    // style is given.
    std::uint8_t style;
    std::optional<Color> color;
    // Empty for `auto` and `from-font` as well as for a missing property, so whoever draws the
    // line has to choose the thickness then. An offset has no such state: `auto` and the unread
    // `3pt` both give 0.
    std::optional<float> thickness;
    float offset;
  };
  constexpr Color kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 128, 0, 255};
  const Case cases[] = {
      {{{"text-decoration", "underline wavy red"}}, 4, kRed, std::nullopt, 0},
      {{{"text-decoration", "underline wavy red"}, {"text-decoration-color", "blue"}}, 4, kBlue, std::nullopt, 0},
      {{{"text-decoration", "underline green"}, {"text-decoration-color", "bogus"}}, 0, kGreen, std::nullopt, 0},
      {{{"text-decoration", "dotted underline"}, {"text-decoration-style", "solid"}}, 0, std::nullopt, std::nullopt,
       0},
      {{{"text-decoration-style", " double "}}, 1, std::nullopt, std::nullopt, 0},
      {{{"text-decoration-style", "Dashed"}}, 0, std::nullopt, std::nullopt, 0},
      {{{"text-decoration", "dashed"}}, 3, std::nullopt, std::nullopt, 0},
      {{{"text-decoration-thickness", "auto"}}, 0, std::nullopt, std::nullopt, 0},
      {{{"text-decoration-thickness", "from-font"}}, 0, std::nullopt, std::nullopt, 0},
      {{{"text-decoration-thickness", "2px"}}, 0, std::nullopt, 2.0f, 0},
      {{{"text-decoration-thickness", "0.5em"}, {"text-underline-offset", "0.25em"}}, 0, std::nullopt, 5.0f, 2.5f},
      {{{"text-underline-offset", "auto"}}, 0, std::nullopt, std::nullopt, 0},
      {{{"text-underline-offset", "3pt"}}, 0, std::nullopt, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    css::ComputedStyle s;
    for (const auto& [name, value] : c.props) s.props[name] = value;
    // The second argument is the font size that em lengths resolve against: 0.5em of 10 is a
    // thickness of 5, 0.25em an offset of 2.5.
    const paint::TextDecoration d = paint::read_text_decoration(s, 10);
    // Names the failing row by its first value, which requires each row to have at least one
    // property.
    SCOPED_TRACE(c.props.front().second);
    EXPECT_EQ(d.style, c.style);
    EXPECT_EQ(d.color, c.color);
    EXPECT_EQ(d.thickness, c.thickness);
    EXPECT_EQ(d.offset, c.offset);
  }
}

TEST(TextRunGroup, LetterSpacingAndFace) {
  struct Case {
    const char* spacing;
    float want;
  };
  // The em is the element's own 20 px, not the inherited 16, so 0.1em is 2. A bare number counts
  // as px, while a unit that is not read (`1pt`) or a missing number (`px`) gives no spacing.
  const Case cases[] = {{"normal", 0}, {"0.1em", 2}, {"3", 3}, {"1pt", 0}, {" 2px ", 2}, {"px", 0}, {"", 0}};
  for (const Case& c : cases) {
    css::StyleTable styles;
    style(styles, 1, {{"letter-spacing", c.spacing}, {"font-size", "20px"}});
    const paint::DisplayList list = paint_one(run_box(), styles);
    EXPECT_EQ(text_at(list, 0).letter_spacing, c.want) << c.spacing;
    EXPECT_EQ(text_at(list, 0).size, 20);
  }
  // Without a style: the inherited colour and size, sans-serif, no decoration.
  const paint::DisplayList bare = paint_one(run_box(), {}, true);
  const paint::Text& t = text_at(bare, 0);
  EXPECT_EQ(t.family, paint::FontFamily::sans_serif());
  EXPECT_EQ(t.color, (Color{0x11, 0x11, 0x11, 0xFF}));
  EXPECT_EQ(t.size, 16);
  EXPECT_TRUE(t.underline);
  EXPECT_EQ(t.text, "Hello");
  EXPECT_EQ(t.rect.x, 5);
  EXPECT_EQ(t.rect.height, 18);
  // The fill an ancestor's background-clip installed goes on the text, not on its shadows.
  css::StyleTable styles;
  style(styles, 1, {{"text-shadow", "1px 1px"}, {"font-style", "italic"}, {"font-weight", "700"}});
  // The fill is state kept outside the sink and the style table, so it has to be set before the
  // paint call that should pick it up.
  paint::set_text_fill(paint::Gradient{paint::GradientKind::Linear, {}, 90, {}});
  const paint::DisplayList filled = paint_one(run_box(), styles);
  // Cleared before the assertions: a failing ASSERT returns from the test at once, and the fill
  // would then leak into the tests that run after it.
  paint::set_text_fill(std::nullopt);
  ASSERT_EQ(filled.size(), 2u);
  EXPECT_FALSE(text_at(filled, 0).fill);
  EXPECT_TRUE(text_at(filled, 1).fill);
  EXPECT_TRUE(text_at(filled, 1).bold);
  EXPECT_TRUE(text_at(filled, 1).italic);
}

TEST(TextRunGroup, ShadowsComeBeforeTheTextLastListedFirst) {
  css::StyleTable styles;
  style(styles, 1, {{"text-shadow", "1px 2px 3px red, 0 0 2px blue, 2px green, 4px 5px 0 6px 7px"},
                    {"text-decoration", "underline wavy"}});
  const paint::DisplayList list = paint_one(run_box(), styles);
  // Four shadows are listed but three are drawn: `2px green` has a single length, and a shadow
  // needs two offsets. The order is the last shadow, blue, red, then the text, so the first listed
  // shadow is painted last and lies on top of the others.
  ASSERT_EQ(list.size(), 4u);
  // 4px 5px 0 6px 7px: the fourth and fifth lengths are ignored, no blur.
  EXPECT_EQ(text_at(list, 0).rect.x, 9);
  // This shadow names no colour and takes the run's own.
  EXPECT_EQ(text_at(list, 0).color, (Color{0x11, 0x11, 0x11, 0xFF}));
  // A shadow with a blur is wrapped in a filter item whose first op carries the blur length, here
  // 2. The shadow at index 0 has a blur of 0 and stays a plain text item.
  const auto& blue = std::get<paint::Filtered>(list[1].variant());
  ASSERT_EQ(blue.list.size(), 1u);
  EXPECT_EQ(std::get<paint::Text>(blue.list[0].variant()).color, (Color{0, 0, 255, 255}));
  EXPECT_EQ(blue.ops[0].amount, 2);
  const auto& red = std::get<paint::Filtered>(list[2].variant());
  const auto& red_text = std::get<paint::Text>(red.list[0].variant());
  EXPECT_EQ(red_text.rect.y, 8);
  // The shadow repeats the run's decoration, so the wavy underline (code 4) casts a shadow too.
  EXPECT_EQ(red_text.deco_style, 4);
  EXPECT_TRUE(red_text.underline);
  EXPECT_EQ(text_at(list, 3).rect.x, 5);
}

// An li at content box (40, 100); `marker` styles its ::marker.
paint::DisplayList marker_items(Props props, Props marker = {}, std::uint64_t ordinal = 3, float font_size = 0) {
  css::StyleTable styles;
  styles[1].props["x"] = "y";
  for (const auto& [name, value] : props) styles[1].props[name] = value;
  // Pseudo-element styles share the table with elements, stored under the node id plus an offset
  // for each pseudo-element.
  const layout::NodeId marker_key = 1 + css::kPseudoKeyOffset[css::kMarker];
  // Indexing inside the loop means an empty `marker` adds no entry, so the item then has no
  // ::marker style at all, which differs from having an empty one.
  for (const auto& [name, value] : marker) styles[marker_key].props[name] = value;
  layout::LayoutBox li = make_box(1, 40, 100, 200, 20);
  li.tag = "li";
  li.list_ordinal = ordinal;
  // With the default of 0 the marker is sized from the 16 px that paint_one passes in, as the
  // numbers for the plain disc show.
  li.font_size = font_size;
  return paint_one(li, styles);
}

TEST(ListMarker, BulletsAndCounterTexts) {
  // At 16 px the disc is 0.35 em wide (5.6), starts 1.1 em left of the content edge (40 - 17.6 =
  // 22.4) and half an em below the top (100 + 8). Its radius is half its width.
  paint::DisplayList disc = marker_items({});
  ASSERT_EQ(disc.size(), 1u);
  const auto& round = std::get<paint::RoundRect>(disc[0].variant());
  EXPECT_FLOAT_EQ(round.rect.x, 22.4f);
  EXPECT_FLOAT_EQ(round.rect.y, 108);
  EXPECT_FLOAT_EQ(round.rect.width, 5.6f);
  EXPECT_FLOAT_EQ(round.radius.c[2].y, 2.8f);

  // At 8 px the em factors alone would give a width of 2.8 and a distance of 8.8. The expected 4
  // and 16 are the lower limits for small fonts; the vertical half em still scales, to 104.
  const paint::DisplayList small_list = marker_items({}, {}, 3, 8);
  const auto& small = std::get<paint::RoundRect>(small_list[0].variant());
  EXPECT_EQ(small.rect.x, 40 - 16);
  EXPECT_EQ(small.rect.y, 104);
  EXPECT_EQ(small.rect.width, 4);

  const paint::DisplayList three = marker_items({{"list-style-type", "decimal"}});
  const paint::Text& t = text_at(three, 0);
  EXPECT_EQ(t.text, "3.");
  // Two advances (0.53 + 0.27 em) ending a space (0.27 em) before the content edge.
  EXPECT_FLOAT_EQ(t.rect.width, 12.8f);
  EXPECT_FLOAT_EQ(t.rect.x, 40 - 12.8f - 4.32f);
  EXPECT_EQ(t.family, layout::FontFamily::sans_serif());
  EXPECT_EQ(text_at(marker_items({{"list-style-type", "decimal"}, {"font-family", "serif"}}), 0).family,
            layout::FontFamily::serif());
  // The line height is 1.2 times the 16 px font size.
  EXPECT_FLOAT_EQ(t.rect.height, 19.2f);
  EXPECT_FALSE(t.bold);

  // The type keyword matches in any case here, unlike the decoration style keywords.
  EXPECT_EQ(text_at(marker_items({{"list-style-type", "Upper-Roman"}}, {}, 4), 0).text, "IV.");
  // An ordinal of 0 means there is no number to show, so a counter type falls back to the disc.
  // Tests that expect counter text must therefore set list_ordinal.
  EXPECT_TRUE(std::holds_alternative<paint::RoundRect>(marker_items({{"list-style-type", "decimal"}}, {}, 0)[0]));
  EXPECT_TRUE(marker_items({{"list-style-type", "none"}}).empty());
  EXPECT_TRUE(marker_items({{"list-style", "square none"}}).empty());
  EXPECT_TRUE(std::holds_alternative<paint::SolidRect>(marker_items({{"list-style", "square inside"}})[0]));
  const paint::DisplayList circle = marker_items({{"list-style-type", "circle"}});
  const auto& ring = std::get<paint::RoundRing>(circle[0].variant());
  // The circle is drawn 1.35 times as wide as the disc, 7.56 px at this size, as a ring with an
  // inset of 1.
  EXPECT_FLOAT_EQ(ring.rect.width, 5.6f * 1.35f);
  EXPECT_EQ(ring.inset, 1);
  // The shorthand is read only without the longhand.
  EXPECT_EQ(text_at(marker_items({{"list-style-type", "lower-alpha"}, {"list-style", "none"}}), 0).text, "c.");
}

// Only a list item has a marker: an li given another display draws none,
// with or without a marker style of its own.
TEST(ListMarker, OnlyListItemsDrawOne) {
  // The display value is read as a list of keywords: `list-item` counts with spaces around it or
  // next to another keyword. The tag is `li` in all rows, so the tag alone does not earn a marker.
  const std::pair<const char*, bool> rows[] = {
      {"list-item", true}, {" list-item ", true}, {"block list-item", true},
      {"inline-block", false}, {"block", false}, {"table-cell", false}, {"inline", false}, {"flex", false},
  };
  for (const auto& [display, drawn] : rows) {
    EXPECT_EQ(!marker_items({{"display", display}}).empty(), drawn) << display;
    EXPECT_EQ(!marker_items({{"display", display}}, {{"content", "'*'"}}).empty(), drawn) << display;
  }
}

// A text run of `font_size` px whose box starts at `y`, with no style.
layout::LayoutBox word_box(float y, float font_size = 16) {
  // Without a node id there is no style to look up, so the word's size comes from the box's own
  // font_size.
  layout::LayoutBox word = make_box(std::nullopt, 40, y, 30, 18);
  word.kind = layout::BoxKind::Inline;
  word.text = "word";
  word.font_size = font_size;
  return word;
}

// The marker shares the baseline of the item's first text, wherever its
// first line lies: inside a paragraph, past a float, in a larger font.
TEST(ListMarker, SitsOnTheBaselineOfTheFirstText) {
  struct Case {
    const char* name;
    std::vector<layout::LayoutBox> children;
    float top;  // of the marker's text
  };
  layout::LayoutBox paragraph = make_box(2, 40, 110, 200, 40);
  // Two lines of text; the marker must take the first, at 113, not the last one or the paragraph's
  // top at 110.
  paragraph.children = {word_box(113), word_box(131)};
  // Id 3 is what makes this box a float: the loop below gives that id `float: left`. Its word at
  // 100 comes first in the tree, so without that style the marker would settle on it instead of on
  // 105.
  layout::LayoutBox floated = make_box(3, 40, 100, 50, 50);
  floated.children = {word_box(100)};
  layout::LayoutBox blank = word_box(104);
  blank.text = " ";
  const Case cases[] = {
      {"no text: the item's top", {}, 100},
      {"a word of the item's own line", {word_box(107)}, 107},
      {"the first word of a paragraph inside the item", {paragraph}, 113},
      {"white space is not text", {blank, word_box(109)}, 109},
      {"a float's text is not the first line's", {floated, word_box(105)}, 105},
      // Ascents of 22 and 14 px: the baselines meet 8 px further down.
      {"a larger first word", {word_box(103, 24)}, 111},
  };
  for (const Case& c : cases) {
    css::StyleTable styles;
    style(styles, 1, {{"list-style-type", "decimal"}});
    style(styles, 3, {{"float", "left"}});
    layout::LayoutBox li = make_box(1, 40, 100, 200, 60);
    li.tag = "li";
    li.list_ordinal = 1;
    li.children = c.children;
    const paint::DisplayList list = paint_one(li, styles);
    ASSERT_FALSE(list.empty()) << c.name;
    // The marker is item 0 because it is painted before the item's children.
    EXPECT_EQ(text_at(list, 0).text, "1.") << c.name;
    EXPECT_EQ(text_at(list, 0).rect.y, c.top) << c.name;
  }
  // A disc sits half an em below the same top.
  css::StyleTable styles;
  style(styles, 1, {{"list-style-type", "disc"}});
  layout::LayoutBox li = make_box(1, 40, 100, 200, 60);
  li.tag = "li";
  li.children = {word_box(107)};
  EXPECT_EQ(std::get<paint::RoundRect>(paint_one(li, styles).at(0).variant()).rect.y, 115);
}

// An inside marker, as layout marks the item, starts at the content edge:
// in the first line of text, or on a line of its own at the item's top.
TEST(ListMarker, InsideMarkersStartAtTheContentEdge) {
  struct Case {
    const char* name;
    // The mark that layout leaves in paint_hint: `mkin` puts the marker in the first line of text,
    // `mkln` on a line of its own. Null leaves the hint untouched and the marker outside. The
    // leading \x01 escape ends at the `m`, which is not a hex digit.
    const char* hint;
    const char* type;
    float x, y;  // of the bullet or of the marker's text
  };
  // A marker in the text line takes its top from the word at 107, one on its own line from the
  // item at 100. Discs add half an em to that: 107 + 8 = 115 and 100 + 8 = 108.
  const Case cases[] = {
      {"an outside disc", nullptr, "disc", 22.4f, 115},
      {"an inside disc", "\x01mkin", "disc", 40, 115},
      {"an inside counter in the first line", "\x01mkin", "decimal", 40, 107},
      {"an inside disc on its own line", "\x01mkln", "disc", 40, 108},
      {"an inside counter on its own line", "\x01mkln", "decimal", 40, 100},
  };
  for (const Case& c : cases) {
    css::StyleTable styles;
    style(styles, 1, {{"list-style-type", c.type}});
    layout::LayoutBox li = make_box(1, 40, 100, 200, 60);
    li.tag = "li";
    li.list_ordinal = 1;
    if (c.hint) li.paint_hint = c.hint;
    li.children = {word_box(107)};
    const paint::DisplayList list = paint_one(li, styles);
    ASSERT_FALSE(list.empty()) << c.name;
    paint::Rect at;
    // Bullets and counters are different item kinds, so the position is taken from whichever was
    // drawn.
    if (const auto* disc = std::get_if<paint::RoundRect>(&list[0].variant()))
      at = disc->rect;
    else
      at = text_at(list, 0).rect;
    EXPECT_FLOAT_EQ(at.x, c.x) << c.name;
    EXPECT_FLOAT_EQ(at.y, c.y) << c.name;
  }
}

TEST(ListMarker, MarkerPseudoElementStyle) {
  // Content on ::marker replaces the default disc, so one item is expected. Its width is again a
  // sum of per-character em factors, 0.55 for the arrow and 0.27 for the space, or 13.12 px.
  const paint::DisplayList arrow = marker_items({}, {{"content", "\"\xE2\x86\x92 \""}, {"color", "red"}});
  ASSERT_EQ(arrow.size(), 1u);
  EXPECT_EQ(text_at(arrow, 0).text, "\xE2\x86\x92 ");
  EXPECT_FLOAT_EQ(text_at(arrow, 0).rect.width, 16 * (0.55f + 0.27f));
  EXPECT_EQ(text_at(arrow, 0).color, (Color{255, 0, 0, 255}));
  EXPECT_TRUE(marker_items({}, {{"content", "\"\""}}).empty());
  // The default ordinal of 3 becomes `III.`, with the dot the counter text carries in a plain list
  // too. Reading stops at the unknown word and keeps what came before it.
  EXPECT_EQ(text_at(marker_items({}, {{"content", "'(' counter(item, upper-roman) ')' junk"}}), 0).text,
            "(III.)");
  // The unclosed string adds nothing, and the counter ahead of it is kept.
  EXPECT_EQ(text_at(marker_items({}, {{"content", "counter(item) \"x"}}), 0).text, "3.");
  // "normal" falls through to the type.
  EXPECT_EQ(text_at(marker_items({{"list-style-type", "decimal"}}, {{"content", "normal"}, {"font-weight", "700"}}), 0)
                .bold,
            true);
  // 599 is not yet bold, while the 700 above is.
  EXPECT_FALSE(
      text_at(marker_items({{"list-style-type", "decimal"}}, {{"font-weight", "599"}}), 0).bold);
  // Not an li: no marker.
  css::StyleTable styles;
  layout::LayoutBox div = make_box(1);
  div.tag = "div";
  // The ordinal is set so that the tag is what keeps the marker away.
  div.list_ordinal = 1;
  EXPECT_TRUE(paint_one(div, styles).empty());
}

paint::DisplayList rule_items(Props props, float width = 320, float height = 50) {
  css::StyleTable styles;
  styles[1].props["x"] = "y";
  for (const auto& [name, value] : props) styles[1].props[name] = value;
  return paint_one(make_box(1, 0, 10, width, height), styles);
}

TEST(ColumnRules, BetweenColumns) {
  // Each column is (320 - 2 × 20) / 3 = 93.33 px wide. A rule is centred in its gap: 93.33 + 10 -
  // 1 = 102.33, and the next one a column and a gap further, at 215.67.
  paint::DisplayList three =
      rule_items({{"column-count", "3"}, {"column-gap", "20px"}, {"column-rule", "2px solid gray"}});
  ASSERT_EQ(three.size(), 2u);
  const auto& first = std::get<paint::SolidRect>(three[0].variant());
  EXPECT_NEAR(first.rect.x, 102.33f, 0.01f);
  EXPECT_EQ(first.rect.width, 2);
  EXPECT_EQ(first.rect.y, 10);
  EXPECT_EQ(first.rect.height, 50);
  EXPECT_NEAR(std::get<paint::SolidRect>(three[1].variant()).rect.x, 215.67f, 0.01f);

  EXPECT_TRUE(rule_items({{"column-count", "1"}, {"column-rule", "solid"}}).empty());
  EXPECT_TRUE(rule_items({{"column-count", "0"}, {"column-rule", "solid"}}).empty());
  // Three columns of 100 px would need 332 px with the CSS default gap of 1em (16 px), so 330 px
  // holds two columns and one rule.
  EXPECT_EQ(rule_items({{"column-width", "100px"}, {"column-rule", "solid"}}, 330).size(), 1u);
  // A negative count is ignored, and column-width alone decides as in the line before.
  EXPECT_EQ(rule_items({{"column-count", "-3"}, {"column-width", "100px"}, {"column-rule", "solid"}}, 330).size(), 1u);
  // Dots are separate rects, hence more than one item for a single rule. A width that is not given
  // counts as 3 px.
  const paint::DisplayList dotted = rule_items({{"column-count", "2"}, {"column-rule-style", "dotted"}});
  ASSERT_GT(dotted.size(), 1u);
  EXPECT_EQ(std::get<paint::SolidRect>(dotted[0].variant()).rect.width, 3);
  const paint::DisplayList coloured = rule_items({{"column-count", "2"}, {"column-rule", "red"}});
  ASSERT_EQ(coloured.size(), 1u);
  EXPECT_EQ(std::get<paint::SolidRect>(coloured[0].variant()).rect.width, 3);
  EXPECT_EQ(std::get<paint::SolidRect>(coloured[0].variant()).color, (Color{255, 0, 0, 255}));
  // A box without height has nothing for a rule to span.
  EXPECT_TRUE(rule_items({{"column-count", "2"}, {"column-rule", "solid"}}, 320, 0).empty());
  EXPECT_TRUE(rule_items({{"column-count", "2"}, {"column-rule", "none 3px"}}).empty());
  EXPECT_TRUE(rule_items({{"column-count", "2"}}).empty());
}

TEST(ColumnRules, HugeCountsAreBounded) {
  // At most one column per px of content width, and 1,000 columns.
  EXPECT_EQ(rule_items({{"column-count", "4294967295"}, {"column-rule", "solid"}}).size(), 320u);
  EXPECT_EQ(rule_items({{"column-count", "4294967295"}, {"column-rule", "solid"}}, 5).size(), 5u);
  EXPECT_EQ(rule_items({{"column-width", "0"}, {"column-gap", "0"}, {"column-rule", "solid"}}).size(), 0u);
  // The division asks for about 1e36 columns, far beyond an integer's range, so the limit has to
  // apply before the count is used. 1,000 columns leave 999 gaps.
  EXPECT_EQ(rule_items({{"column-width", "1e-30px"}, {"column-gap", "0"}, {"column-rule", "solid"}}, 1e6f).size(),
            999u);
}

}  // namespace text_run_test

namespace text_run_test {

// A text run inside an element is a box with the element's own node id, so it finds the same
// style. The painter must tell the two apart, or each run would repeat the element's column rule
// and marker.
TEST(ColumnRules, TheElementsRunsDrawNone) {
  css::StyleTable styles;
  style(styles, 1, {{"column-count", "2"}, {"column-rule", "1px solid red"}, {"list-style-type", "square"}});
  layout::LayoutBox li = make_box(1, 40, 0, 200, 40);
  li.tag = "li";
  // Same id and, below, same tag as the item: nothing but its text marks this box as a run.
  layout::LayoutBox run = make_box(1, 40, 0, 30, 18);
  run.text = "word";
  run.tag = "li";
  li.children.push_back(run);
  const paint::DisplayList list = paint_one(li, styles);
  // The item's rule and square, then the run's text only.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<paint::SolidRect>(list[0]));
  EXPECT_TRUE(std::holds_alternative<paint::SolidRect>(list[1]));
  EXPECT_TRUE(std::holds_alternative<paint::Text>(list[2]));
}

}  // namespace text_run_test
