/*
 * Tests flex layout from single measurements up to whole pages. The low-level tests build boxes by
 * hand with StyledBoxes and call the measuring functions directly, while page tests go through
 * lay_out_page, which parses, styles and lays out HTML, and then find boxes by id. Text is
 * measured in Ahem squares, so expected coordinates can be worked out on paper. Memo tests change
 * a style between two equal calls: an unchanged answer came from the memo, a changed one from a
 * new layout. They reset the memo first, because entries outlive a single call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "flex/flex_in_block.h"
#include "html/parser.h"
#include "layout/block_layout.h"
#include "layout/driver.h"
#include "layout/flex_probe.h"
#include "layout/layout_state.h"
#include "layout/text_measure.h"
#include "styled_boxes.h"

namespace layout {
namespace {

using testing::Props;
using testing::StyledBoxes;

// A laid-out page and the box of each element by its id attribute.
struct FlexPage {
  // Boxes know their element by node id only, so the document has to be kept next to the layout
  // for attributes to be looked up.
  dom::Document doc;
  StyledLayout laid_out;

  // Text boxes are skipped, so the result is the element's own box. The pointer leads into
  // laid_out and is good only while the page lives and its tree is unchanged. An unknown id gives
  // null, which callers assert on before they read a field.
  const LayoutBox* by_id(std::string_view id) const {
    std::vector<const LayoutBox*> stack{&laid_out.root};
    while (!stack.empty()) {
      const LayoutBox* b = stack.back();
      stack.pop_back();
      if (b->node && !b->text && doc.get_attribute(*b->node, "id") == std::optional<std::string_view>(id))
        return b;
      for (const LayoutBox& c : b->children) stack.push_back(&c);
    }
    return nullptr;
  }
};

FlexPage lay_out_page(std::string_view html, std::string_view css, float width = 800) {
  FlexPage page;
  page.doc = html::parse_document(html);
  const AhemTextMeasure ahem;
  auto result = style_and_layout(page.doc, css, width, ahem);
  // A fatal assertion cannot be used in a function that returns a value. After a failure the page
  // keeps its default root, so by_id finds nothing and the caller's own assertion stops the test.
  EXPECT_TRUE(result) << html;
  if (result) page.laid_out = std::move(*result);
  return page;
}

constexpr std::string_view kFlexSheet = "body{margin:0;font-size:10px;line-height:1} div{display:flex}";

FlexItemMeasure measure_one(StyledBoxes& sb, const LayoutBox& item, bool column, float container_width = 400) {
  const AhemTextMeasure ahem;
  // The values are matched to members by position. The font size is 16 and the height is left
  // indefinite; the default container width of 400 makes a 25% padding 100px.
  const FlexMeasureInput in{nullptr, 16, container_width, column, std::nullopt, sb.styles, ahem};
  return measure_flex_item(item, in);
}

TEST(FlexItemMeasureTest, HypotheticalSizesAndMainAxisExtras) {
  struct Case {
    const char* name;
    Props props;
    // The size along the main axis with margins, borders and padding included: a width of 100 with
    // margins of 10 and paddings of 5 gives 100 + 20 + 10 = 130.
    float hypothetical;
    // The margin, border and padding share of that size. A border-box width already holds its
    // borders and padding, so 100 stays 100 with extras of 24, but a width of 20 is raised to
    // those 24. A scrollbar takes 15px: with 5px of padding the content-box case has extras of 20,
    // yet its size is 105, because the bar lies within the 100.
    float extras;
  } cases[] = {
      {"width with margin and padding", {{"width", "100px"}, {"margin", "10px"}, {"padding", "5px"}}, 130, 30},
      {"border-box takes its edges back",
       {{"width", "100px"}, {"padding", "10px"}, {"border-left-width", "2px"}, {"border-right-width", "2px"},
        {"border-left-style", "solid"}, {"border-right-style", "solid"},
        {"box-sizing", "border-box"}},
       100,
       24},
      {"border-box narrower than its edges",
       {{"width", "20px"}, {"padding", "10px"}, {"border-left-width", "2px"}, {"border-right-width", "2px"},
        {"border-left-style", "solid"}, {"border-right-style", "solid"},
        {"box-sizing", "border-box"}},
       24,
       24},
      {"box-sizing compared case-sensitively",
       {{"width", "100px"}, {"padding", "10px"}, {"border-left-width", "2px"}, {"border-right-width", "2px"},
        {"border-left-style", "solid"}, {"border-right-style", "solid"},
        {"box-sizing", "Border-Box"}},
       124,
       24},
      {"negative margins count, negative padding does not",
       {{"width", "50px"}, {"margin-left", "-10px"}, {"padding-right", "-4px"}},
       40,
       -10},
      {"a content-box width holds the scrollbar; the extras count it",
       {{"display", "block"}, {"width", "100px"}, {"overflow-y", "scroll"}, {"padding-left", "5px"}},
       105,
       20},
      {"a border-box one holds it as border", {{"display", "block"}, {"width", "100px"}, {"overflow", "scroll"}, {"box-sizing", "border-box"}},
       100,
       15},
      {"a border without a style is no border", {{"width", "10px"}, {"border-left-width", "4px"}}, 10, 0},
      {"nor one of style none or hidden",
       {{"width", "10px"}, {"border-left-width", "4px"}, {"border-right-width", "4px"}, {"border-left-style", "none"},
        {"border-right-style", "hidden"}},
       10,
       0},
      {"em lengths use the item's font size",
       {{"width", "2em"}, {"font-size", "20px"}, {"margin-left", "1em"}, {"padding-right", "0.5em"}},
       40 + 20 + 10,
       30},
      {"per-side values win over the shorthand",
       {{"width", "10px"}, {"margin", "10px"}, {"margin-right", "1px"}, {"padding-left", "25%"}},
       10 + 10 + 1 + 100,
       111},
  };
  for (const Case& c : cases) {
    StyledBoxes sb;
    LayoutBox item = sb.styled(c.props);
    FlexItemMeasure m = measure_one(sb, item, false);
    EXPECT_FLOAT_EQ(m.hypothetical, c.hypothetical) << c.name;
    EXPECT_FLOAT_EQ(m.extras, c.extras) << c.name;
    // Holds in every case of the table: the automatic minimum may not exceed the size that the
    // item would like to have.
    EXPECT_LE(m.minimum, m.hypothetical) << c.name;
  }
}

TEST(FlexItemMeasureTest, ReplacedAndUnstyledItems) {
  StyledBoxes sb;
  LayoutBox image = sb.styled({{"margin-top", "3px"}});
  image.tag = "img";
  image.intrinsic_size = std::pair{40.0f, 30.0f};
  FlexItemMeasure row = measure_one(sb, image, false);
  EXPECT_FLOAT_EQ(row.hypothetical, 40);
  // The 3px top margin is not part of the cross hint in a row. In a column the same margin lies on
  // the main axis and makes 30 + 3 = 33.
  EXPECT_FLOAT_EQ(row.cross_hint, 30);
  FlexItemMeasure column = measure_one(sb, image, true);
  EXPECT_FLOAT_EQ(column.hypothetical, 33);
  EXPECT_FLOAT_EQ(column.extras, 3);
  EXPECT_FLOAT_EQ(column.cross_hint, 40);
  EXPECT_FLOAT_EQ(column.minimum, 0);

  // This box has neither node nor style, so it has no edges to add, and its size must be just what
  // intrinsic_sizes reports.
  LayoutBox bare;
  FlexItemMeasure none = measure_one(sb, bare, false);
  const AhemTextMeasure ahem;
  EXPECT_FLOAT_EQ(none.extras, 0);
  EXPECT_FLOAT_EQ(none.hypothetical, intrinsic_sizes(bare, 16, sb.styles, ahem));
}

TEST(FlexItemMeasureTest, ColumnItemWithoutHeightIsProbedAtTheContainerWidth) {
  // Ahem text of 10px squares: 12 glyphs wrap into 3 lines at 40px.
  FlexPage page = lay_out_page(
      "<div id=c style='flex-direction:column;width:40px'><p id=i style='margin:0'>AAAA AAAA AAAA</p></div>",
      kFlexSheet);
  const LayoutBox* item = page.by_id("i");
  const LayoutBox* container = page.by_id("c");
  ASSERT_TRUE(item && container);
  EXPECT_FLOAT_EQ(item->height, 30);
  EXPECT_FLOAT_EQ(container->height, 30);

  const AhemTextMeasure ahem;
  const FlexMeasureInput in{nullptr, 10, 40, true, std::nullopt, page.laid_out.styles, ahem};
  // A copy is measured, so the calls below do not depend on changing the box inside the page.
  LayoutBox fresh = *item;
  EXPECT_FLOAT_EQ(measure_flex_item(fresh, in).hypothetical, 30);
  EXPECT_FLOAT_EQ(flex_probe(fresh, 40, 10, page.laid_out.styles, ahem, std::nullopt), 30);
  // At 100px two words and their space take 90px and share a line, so the same text needs two
  // lines instead of three.
  EXPECT_FLOAT_EQ(flex_probe(fresh, 100, 10, page.laid_out.styles, ahem, std::nullopt), 20);
}

TEST(FlexMinContentTest, RowFlexItemsSumTheirChildrenWithGaps) {
  StyledBoxes sb;
  LayoutBox row = sb.styled({{"display", "flex"}, {"column-gap", "4px"}});
  row.children.push_back(sb.styled({{"width", "10px"}, {"margin-left", "2px"}, {"padding-right", "3px"}}));
  row.children.push_back(sb.styled({{"width", "20px"}}));
  // The absolutely positioned child adds neither its 99px nor a second gap; the sum is 10 + 2 + 3
  // + 20 and one gap of 4, which is 39.
  row.children.push_back(sb.styled({{"width", "99px"}, {"position", "absolute"}}));
  const AhemTextMeasure ahem;
  auto w = flex_min_content_width(row, 16, sb.styles, ahem);
  ASSERT_TRUE(w);
  EXPECT_FLOAT_EQ(*w, 10 + 2 + 3 + 20 + 4);

  // There is an answer only for a row with children to sum. A column, a flex box without children
  // and a plain block each give an empty result.
  LayoutBox column = sb.styled({{"display", "flex"}, {"flex-direction", "column-reverse"}});
  column.children.push_back(sb.styled({{"width", "10px"}}));
  EXPECT_FALSE(flex_min_content_width(column, 16, sb.styles, ahem));
  LayoutBox empty = sb.styled({{"display", "inline-flex"}});
  EXPECT_FALSE(flex_min_content_width(empty, 16, sb.styles, ahem));
  LayoutBox block = sb.styled({{"display", "block"}});
  block.children.push_back(sb.styled({{"width", "10px"}}));
  EXPECT_FALSE(flex_min_content_width(block, 16, sb.styles, ahem));
}

TEST(FlexContainerTest, ProvisionalHeight) {
  // The guess is made from explicit item heights before anything is laid out. Where heights
  // compete, 1in is 96px and beats 30px and 2em; words and unreadable numbers are ignored. The
  // container's own height wins over its items, and its limits apply last: a minimum of 40 raises
  // the default of 12.
  struct Case {
    const char* name;
    Props container;
    std::vector<std::string> item_heights;
    float expected;
  } cases[] = {
      {"no items taller than 0: 1.2 em", {}, {"auto", "0"}, 12},
      {"the tallest explicit item", {}, {"30px", "2em", "1in", "junk"}, 96},
      {"a failed px parse is ignored", {}, {"xpx", "5px"}, 5},
      {"its own height", {{"height", "50px"}}, {"80px"}, 50},
      {"clamped by max-height", {{"max-height", "20px"}}, {"80px"}, 20},
      {"raised by min-height", {{"min-height", "40px"}}, {}, 40},
  };
  for (const Case& c : cases) {
    StyledBoxes sb;
    LayoutBox box = sb.styled(c.container);
    for (const std::string& h : c.item_heights) box.children.push_back(sb.styled({{"height", h}}));
    const AhemTextMeasure ahem;
    UsedSizes sizes;
    const css::ComputedStyle* style = sb.style(box);
    // The context takes lengths that are already resolved, so the test does it here with the same
    // font size of 10 that it gives to the context. There is no base for percentages.
    if (auto h = style->get("height")) sizes.height = resolve_size(*h, 10, std::nullopt);
    if (auto h = style->get("max-height")) sizes.max_height = resolve_size(*h, 10, std::nullopt);
    if (auto h = style->get("min-height")) sizes.min_height = resolve_size(*h, 10, std::nullopt);
    BlockContext ctx{box, style, sb.styles, ahem, 10, std::nullopt, sizes, {}};
    EXPECT_FLOAT_EQ(provisional_flex_height(ctx), c.expected) << c.name;
  }
}

TEST(FlexContainerTest, HeightIsTheLowestMarginBoxBottom) {
  FlexPage page = lay_out_page(
      "<div id=c><div style='width:10px;height:20px;margin-bottom:7px'></div><div style='width:10px'></div></div>",
      kFlexSheet);
  const LayoutBox* c = page.by_id("c");
  ASSERT_TRUE(c);
  // The first item ends at 20 and its bottom margin at 27. The second has no height of its own and
  // does not count for more.
  EXPECT_FLOAT_EQ(c->height, 27);
}

// An item with nothing inside has no line: its content height is 0, so a
// row of such items is only as tall as their edges.
TEST(FlexContainerTest, EmptyItemsHaveNoContentHeight) {
  // The absolute position makes the container shrink to fit, and flex-start keeps the items from
  // being stretched, so their own heights remain visible.
  FlexPage page = lay_out_page(
      "<div id=c style=position:absolute;align-items:flex-start><div id=a style='max-width:100px;width:200px'></div>"
      "<div id=b style='padding:2px'></div></div>",
      kFlexSheet);
  const LayoutBox* c = page.by_id("c");
  const LayoutBox* a = page.by_id("a");
  const LayoutBox* b = page.by_id("b");
  ASSERT_TRUE(c && a && b);
  // The width of 200px is cut to the maximum of 100px.
  EXPECT_FLOAT_EQ(a->width, 100);
  EXPECT_FLOAT_EQ(a->height, 0);
  EXPECT_FLOAT_EQ(b->height, 0);
  // Heights are those of the content box. The 4px of the row are the two 2px paddings of b, whose
  // own height stays 0.
  EXPECT_FLOAT_EQ(c->height, 4);
}

// Percentage margins and paddings of flex items are of the container's
// width: the sidebar pattern pulls the second item back over the first.
TEST(FlexContainerTest, PercentageMarginsAreOfTheContainerWidth) {
  struct Case {
    const char* name;
    const char* items;
    // The left edge of the content box, so padding moves it as a margin does. With the container
    // at 400px, 50 + 10% gives 90 and 50 + 5% gives 70. In the first case 400 - 400 gives 0, and
    // nothing shrinks, since the margin boxes add up to only 100.
    float b_x;
    float b_width;
  };
  const Case cases[] = {
      {"a negative left margin of 100%",
       "<div id=a style='width:100%;height:10px'></div><div id=b style='width:100px;margin-left:-100%;height:10px'></div>",
       0, 100},
      {"a positive left margin of 10%",
       "<div id=a style='width:50px;height:10px'></div><div id=b style='width:60px;margin-left:10%;height:10px'></div>",
       90, 60},
      {"a padding of 5% on both sides",
       "<div id=a style='width:50px;height:10px'></div><div id=b style='width:60px;padding:0 5%;height:10px'></div>",
       70, 60},
  };
  for (const Case& c : cases) {
    FlexPage page = lay_out_page(std::string("<div id=c style='width:400px'>") + c.items + "</div>", kFlexSheet);
    const LayoutBox* a = page.by_id("a");
    const LayoutBox* b = page.by_id("b");
    ASSERT_TRUE(a && b) << c.name;
    EXPECT_FLOAT_EQ(b->x, c.b_x) << c.name;
    EXPECT_FLOAT_EQ(b->width, c.b_width) << c.name;
  }
}

// A shrink-to-fit row is as wide as its items' contributions, each within
// its min- and max-width, a min-width winning over a smaller max-width.
TEST(FlexContainerTest, ItemLimitsBoundTheRowsContentWidth) {
  struct Case {
    const char* name;
    const char* item;
    float container_width;
    float item_width;  // border box
  };
  const Case cases[] = {
      {"min-width over a smaller max-width", "<div id=i style='min-width:100px;max-width:50px'></div>", 100, 100},
      {"min-width over narrower content",
       "<div id=i style='min-width:60px;max-width:300px'><div style='width:30px;height:2px'></div></div>", 60, 60},
      {"a border-box min-width holds the padding",
       "<div id=i style='box-sizing:border-box;min-width:60px;padding:0 10px'></div>", 60, 60},
      {"max-width under wider content", "<div id=i style='max-width:20px'><div style='width:50px'></div></div>", 20,
       20},
  };
  for (const Case& c : cases) {
    // Being absolutely positioned, the container has no width to fill and takes the one its item
    // asks for. Both widths are checked, because a container of the right size could still hold an
    // item that ignored its limit.
    FlexPage page = lay_out_page(std::string("<div id=c style=position:absolute>") + c.item + "</div>", kFlexSheet);
    const LayoutBox* box = page.by_id("c");
    const LayoutBox* item = page.by_id("i");
    ASSERT_TRUE(box && item) << c.name;
    EXPECT_FLOAT_EQ(box->width, c.container_width) << c.name;
    EXPECT_FLOAT_EQ(item->border_box().width, c.item_width) << c.name;
  }
}

// An auto-height column justifies its items within its height as its min-
// and max-height bound it, not within their sum.
TEST(FlexContainerTest, AutoHeightColumnsJustifyWithinTheirLimits) {
  struct Case {
    const char* name;
    const char* container;
    // Counted from the top of the container's content box. With a 60px item and a minimum of
    // 100px, 40px are free: centring moves the item by 20 and flex-end by 40. The border-box
    // minimum loses 20px to padding, so the content is 80px high and 20 are left.
    float item_y;
    float height;
  };
  const Case cases[] = {
      {"min-height makes room to centre in", "min-height:100px;justify-content:center", 20, 100},
      {"max-height does not cut into it", "min-height:100px;max-height:200px;justify-content:flex-end", 40, 100},
      {"a border-box min-height holds the padding",
       "min-height:100px;padding:10px 0;box-sizing:border-box;justify-content:flex-end", 20, 80},
      {"no limits: the items' own height", "justify-content:center", 0, 60},
  };
  for (const Case& c : cases) {
    FlexPage page = lay_out_page(std::string("<div id=c style='width:100px;flex-direction:column;") + c.container +
                                     "'><div id=i style='height:60px'></div></div>",
                                 kFlexSheet);
    const LayoutBox* box = page.by_id("c");
    const LayoutBox* item = page.by_id("i");
    ASSERT_TRUE(box && item) << c.name;
    EXPECT_FLOAT_EQ(item->y - box->y, c.item_y) << c.name;
    EXPECT_FLOAT_EQ(box->height, c.height) << c.name;
  }
}

// CSS Flexbox 1 §9.8: an item's percentage height is of the flex
// container's own height, definite or not, never of the block around it;
// an item a single-line row of definite height stretches is definite too;
// the container's percentage min-height is of that block's (§9.4 step 8
// then holds the one line to it); a column item's flex base size is its
// content, which its own percentage min-height clamps only afterwards.
TEST(FlexContainerTest, PercentageHeightsResolveAgainstTheContainer) {
  struct Case {
    const char* name;
    const char* html;
    float item_y;
    float item_height;
  };
  // In the growing column both bases are 0 and 400px are shared 1 to 2, about 133 and 267. The
  // first item is held at its minimum of 240, so the second gets 160. Had the minimums been
  // applied to the bases, it would start at 240 and 40, share out 120 and end at 280 and 120.
  const Case cases[] = {
      {"of a definite container, not of the block around it",
       "<section style='height:300px'><div style='height:100px'><p id=i style='height:50%'></p></div></section>", 0,
       50},
      {"auto in a container of auto height",
       "<section style='height:300px'><div><p id=i style='height:50%'>x</p></div></section>", 0, 10},
      {"a column item's percentage of the column's height",
       "<div style='height:100px;flex-direction:column'><p id=i style='height:30%'></p></div>", 0, 30},
      {"a column's base sizes are not clamped by percentage min-heights",
       "<div style='height:400px;flex-direction:column'><p style='flex-grow:1;min-height:60%'></p>"
       "<p id=i style='flex-grow:2;min-height:10%'></p></div>",
       240, 160},
      {"a stretched item of a definite row is definite for its children",
       "<div style='height:100px'><section><p id=i style='height:50%'></p></section></div>", 0, 50},
      {"an item with its own auto margin is not stretched, nor definite",
       "<div style='height:100px'><section style='margin-top:auto'><p id=i style='height:50%'>x</p></section></div>",
       90, 10},
      {"the one line of a row fills a percentage min-height",
       "<section style='height:100px'><div style='min-height:100%;align-items:center'>"
       "<p id=i style='height:10px'></p></div></section>",
       45, 10},
  };
  for (const Case& c : cases) {
    // A section gives the plain block around or inside a container. Paragraph margins are removed
    // because they would shift the expected positions, and the width of 10px fits one glyph.
    FlexPage page = lay_out_page(c.html, std::string(kFlexSheet) + "section{display:block}p{margin:0;width:10px}");
    const LayoutBox* item = page.by_id("i");
    ASSERT_TRUE(item) << c.name;
    EXPECT_FLOAT_EQ(item->y, c.item_y) << c.name;
    EXPECT_FLOAT_EQ(item->height, c.item_height) << c.name;
  }
}

// In a column the stretched width leaves room for percentage margins and
// paddings, which are of the container's width too.
TEST(FlexContainerTest, StretchedColumnItemsKeepPercentageEdgesInside) {
  struct Case {
    const char* name;
    const char* item_style;
    layout::Rect expected;  // border box
  };
  // Percentages are of the 200px width on all four sides. Margins of 10% take 20 from each edge
  // and leave 160 by 60. Border-box paddings stay within the 200 by 100. In the last case 5% is
  // 10px, so the height is 20 + 10 + 10 = 40.
  const Case cases[] = {
      {"margins of 10%", "flex-grow:1;margin:10%", {20, 20, 160, 60}},
      {"border-box paddings of 10%", "flex-grow:1;padding:10%;box-sizing:border-box", {0, 0, 200, 100}},
      {"content-box paddings of 5%", "height:20px;padding:5%", {0, 0, 200, 40}},
  };
  for (const Case& c : cases) {
    FlexPage page = lay_out_page(std::string("<div id=c style='width:200px;height:100px;flex-direction:column'>"
                                             "<div id=i style='") +
                                     c.item_style + "'></div></div>",
                                 kFlexSheet);
    const LayoutBox* i = page.by_id("i");
    ASSERT_TRUE(i) << c.name;
    // The border box is compared, so content-box and border-box cases can state their expected
    // values in the same terms.
    const layout::Rect r = i->border_box();
    EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.name;
    EXPECT_FLOAT_EQ(r.width, c.expected.width) << c.name;
    EXPECT_FLOAT_EQ(r.height, c.expected.height) << c.name;
  }
}

TEST(FlexContainerTest, AWrappedItemGrownPastItsHintReflowsTheLines) {
  // The first item's hint is its 10px line; its content is 10 + `extra` high.
  auto second_line_top = [](int extra) {
    // Both items are as wide as the container, so each takes a line of its own, and the top of b
    // is the height of the first line. With flex-start the first item is not stretched.
    const std::string html = "<div id=c style='flex-wrap:wrap;width:100px;align-items:flex-start'>"
                             "<div style='width:100px;display:block'><p style='margin:0;height:" +
                             std::to_string(10 + extra) + "px'></p></div><div id=b style='width:100px'></div></div>";
    FlexPage page = lay_out_page(html, kFlexSheet);
    const LayoutBox* b = page.by_id("b");
    // A missing box gives -1, which no expected position equals.
    return b ? b->y : -1.0f;
  };
  EXPECT_FLOAT_EQ(second_line_top(30), 40);
  // A line is as tall as its tallest item, even one pixel past the guess.
  EXPECT_FLOAT_EQ(second_line_top(1), 11);
}

// A row item's height comes from its content laid out at its flexed width,
// not from a one-line guess: centring and the line's height see it.
TEST(FlexContainerTest, RowItemsAreMeasuredAcrossByTheirContent) {
  FlexPage page = lay_out_page(
      "<div id=c style='height:100px;align-items:center'><div id=i><div style='width:20px;height:30px'></div></div>"
      "<div id=j style='align-self:stretch'><p style='margin:0;display:block'>A</p></div></div>"
      "<div id=w style='flex-wrap:wrap;width:40px'><div id=k style='width:40px'><div style='height:25px'></div></div>"
      "<div id=m style='width:40px;height:5px'></div></div>",
      kFlexSheet);
  const LayoutBox *i = page.by_id("i"), *j = page.by_id("j"), *m = page.by_id("m");
  ASSERT_TRUE(i && j && m);
  // Centred by the height of its content: (100 - 30) / 2 = 35. Taking the item for a single 10px
  // line would give 45.
  EXPECT_FLOAT_EQ(i->y, 35);
  EXPECT_FLOAT_EQ(i->height, 30);
  EXPECT_FLOAT_EQ(j->height, 100);  // stretched past its content
  EXPECT_FLOAT_EQ(m->y, 125);       // the first line is as tall as its item's content
}

// A stretched item measured at its own height is laid out again when
// something inside depends on its height, and keeps its measured layout
// when nothing does.
TEST(FlexContainerTest, StretchedRowItemsSeeTheirNewHeight) {
  FlexPage page = lay_out_page(
      "<div style='height:100px'><div id=s><div id=h style='height:50%;width:5px'></div></div>"
      "<section id=t style='display:block'><p id=p style='margin:0;display:block'>A</p></section></div>",
      kFlexSheet);
  const LayoutBox *s = page.by_id("s"), *h = page.by_id("h"), *t = page.by_id("t"), *p = page.by_id("p");
  ASSERT_TRUE(s && h && t && p);
  EXPECT_FLOAT_EQ(s->height, 100);
  // Half of the stretched 100px. While s was being measured its height was not yet known, so this
  // value can only come from a layout done after stretching.
  EXPECT_FLOAT_EQ(h->height, 50);
  EXPECT_FLOAT_EQ(t->height, 100);
  // Nothing in t depends on its height, so its paragraph stays at the top with its one line of
  // 10px.
  EXPECT_FLOAT_EQ(p->y, t->y);
  EXPECT_FLOAT_EQ(p->height, 10);
}

// Measuring a row's items across goes through the probe memo: forty rows
// nested in one another, stretched or not, take a bounded number of fresh
// probes, not one per path through the passes (which would never finish).
TEST(FlexContainerTest, NestedRowsProbeABoundedNumberOfTimes) {
  constexpr int kDepth = 40;
  // Runs once with automatic height and once with a definite one, since the items are stretched
  // within a known height only in the second.
  for (const char* outer : {"", "height:400px"}) {
    std::string html = std::string("<div style='") + outer + "'>";
    // Counts from 1 because the outermost div is already open; the closing loop counts from 0 and
    // so closes all forty.
    for (int d = 1; d < kDepth; ++d) html += "<div style='padding:1px'>";
    html += "<span>A</span>";
    for (int d = 0; d < kDepth; ++d) html += "</div>";
    FlexPage page = lay_out_page(html, kFlexSheet);
    const auto [hits, misses] = flex_probe_memo_counts();
    // Makes sure that the memo was asked at all, without which the limit below would hold for no
    // reason.
    EXPECT_GT(hits + misses, 0u) << outer;
    // The limit is four fresh probes for each level, 160 in total. Probing twice per level without
    // a memo would multiply with the depth instead of adding up.
    EXPECT_LE(misses, std::uint64_t{4} * kDepth) << outer;
  }
}

TEST(FlexContainerTest, ImageItemsKeepTheirFlexSize) {
  StyledBoxes sb;
  LayoutBox box = sb.styled({{"display", "flex"}, {"width", "200px"}});
  LayoutBox image = sb.styled({{"flex-grow", "1"}});
  image.tag = "img";
  image.intrinsic_size = std::pair{40.0f, 30.0f};
  box.children.push_back(std::move(image));
  const AhemTextMeasure ahem;
  // Called directly because these boxes have no document behind them. The font size is 16 and no
  // containing height is given.
  layout_block(box, 0, 0, 800, 16, sb.styles, ahem, std::nullopt, {});
  ASSERT_EQ(box.children.size(), 1u);
  EXPECT_FLOAT_EQ(box.children[0].width, 200);
  // Growing to 200px changes the width alone: the height stays at the image's own 30 and is not
  // scaled along with it.
  EXPECT_FLOAT_EQ(box.children[0].height, 30);
  // The mark is no longer set once layout has finished, so a later pass does not mistake the image
  // for one with a size fixed by flex.
  EXPECT_EQ(box.children[0].flex_sized, 0);
}

TEST(FlexContainerTest, BaselineComesFromTheFirstItem) {
  FlexPage page = lay_out_page(
      "<div id=c style='padding-top:5px;align-items:flex-end;height:50px'><div style='width:10px;height:20px;"
      "margin-top:3px'></div><span>AB</span></div><div id=t style='padding-top:4px'><span>A</span></div>",
      kFlexSheet);
  const LayoutBox* c = page.by_id("c");
  ASSERT_TRUE(c && c->baseline);
  // The first item has no text: one synthesized from its border-box bottom
  // (CSS Flexbox 1 §8.5), from the container's border-box top.
  const LayoutBox& first = c->children.front();
  // The container's y is that of its content box, so its 5px of padding are added to count from
  // the border box. The item ends at the bottom of the 50px content, which makes the baseline 5 +
  // 30 + 20 = 55. The text of the second item plays no part.
  EXPECT_FLOAT_EQ(*c->baseline, (first.y - c->y + 5) + 20);
  const LayoutBox* t = page.by_id("t");
  ASSERT_TRUE(t && t->baseline);
  EXPECT_FLOAT_EQ(*t->baseline, 4 + 8);  // the item's own baseline, 0.8 em down in Ahem
}

// Items with equal order keep their source order, so b comes before d, both at 0. With c at -1 and
// a at 1 the row reads c, b, d, a in steps of 10px.
TEST(FlexContainerTest, ItemsFollowTheirOrder) {
  FlexPage page = lay_out_page(
      "<div><div id=a style='order:1;width:10px'></div><div id=b style='width:10px'></div>"
      "<div id=c style='order:-1;width:10px'></div><div id=d style='order:0;width:10px'></div></div>",
      kFlexSheet);
  const LayoutBox *a = page.by_id("a"), *b = page.by_id("b"), *c = page.by_id("c"), *d = page.by_id("d");
  ASSERT_TRUE(a && b && c && d);
  EXPECT_FLOAT_EQ(c->x, 0);
  EXPECT_FLOAT_EQ(b->x, 10);
  EXPECT_FLOAT_EQ(d->x, 20);
  EXPECT_FLOAT_EQ(a->x, 30);
}

TEST(FlexContainerTest, OutOfFlowChildrenComeLastAgainstAPositionedContainer) {
  FlexPage page = lay_out_page(
      "<div id=c style='position:relative;width:300px;height:100px'><div id=abs style='position:absolute;"
      "left:10px;right:10px;bottom:0;height:20px'></div><div id=i style='width:50px'></div></div>",
      kFlexSheet);
  const LayoutBox *c = page.by_id("c"), *abs = page.by_id("abs"), *item = page.by_id("i");
  ASSERT_TRUE(c && abs && item);
  // The absolute child is first in the source but last among the boxes once laid out. Code that
  // pairs boxes with source children by index would go wrong here.
  EXPECT_EQ(&c->children.back(), abs);
  // The item starts at the container's edge, as the absolute child takes up no room in the row.
  EXPECT_FLOAT_EQ(item->x, c->x);
  EXPECT_FLOAT_EQ(abs->x, c->x + 10);
  // Both side offsets are set and the width is not, so the width is what they leave: 300 - 10 - 10
  // = 280.
  EXPECT_FLOAT_EQ(abs->width, 280);
  EXPECT_FLOAT_EQ(abs->y + abs->height, c->y + 100);
}

// The upper 32 bits hold the width and the lower 32 the height, each as the bits of its float: 300
// is 43960000 and 1 is 3F800000. A height that is not given is stored as FFFFFFFF, a NaN pattern,
// so it cannot be taken for a real height. Comparing bits also keeps 0 and -0 apart, though they
// are equal as floats.
TEST(FlexProbeTest, MemoKeysAreBitPatterns) {
  EXPECT_NE(flex_probe_key(299.5f, std::nullopt), flex_probe_key(300.0f, std::nullopt));
  EXPECT_NE(flex_probe_key(300.0f, 600.0f), flex_probe_key(300.0f, std::nullopt));
  EXPECT_NE(flex_probe_key(300.0f, 0.0f), flex_probe_key(300.0f, -0.0f));
  EXPECT_EQ(flex_probe_key(300.0f, std::nullopt), 0x43960000FFFFFFFFull);
  EXPECT_EQ(flex_probe_key(300.0f, 1.0f), 0x439600003F800000ull);
}

// The memo answers a repeated question from its entry, so a style changed in
// between shows which calls laid out a copy.
TEST(FlexProbeTest, RepeatsHitTheMemoAndOtherWidthsReplaceTheEntry) {
  // Both switches change when a fresh layout is made, so the answers and counts below hold only
  // with neither set.
  if (std::getenv("OMBRIX_NO_FLEX_PROBE_MEMO") || std::getenv("OMBRIX_VERIFY_FLEX_PROBE")) GTEST_SKIP();
  StyledBoxes sb;
  LayoutBox box = sb.styled({{"display", "block"}, {"height", "10px"}});
  // An id is needed for an entry: it must not be 0 and must be below the 10 given to
  // reset_flex_probe_memo.
  box.box_id = 7;
  const AhemTextMeasure ahem;
  auto set_height = [&](const char* h) { sb.styles[*box.node].props["height"] = h; };
  reset_flex_probe_memo(10);
  EXPECT_FLOAT_EQ(flex_probe(box, 300, 16, sb.styles, ahem, std::nullopt), 10);
  set_height("20px");
  EXPECT_FLOAT_EQ(flex_probe(box, 300, 16, sb.styles, ahem, std::nullopt), 10);
  EXPECT_FLOAT_EQ(flex_probe(box, 299.5f, 16, sb.styles, ahem, std::nullopt), 20);
  set_height("30px");
  EXPECT_FLOAT_EQ(flex_probe(box, 299.5f, 16, sb.styles, ahem, std::nullopt), 20);
  // A box has one entry, and the probe at 299.5 has replaced the one for 300. Going back to 300 is
  // therefore a miss and sees the new height.
  EXPECT_FLOAT_EQ(flex_probe(box, 300, 16, sb.styles, ahem, std::nullopt), 30);
  // The given height is part of the question, so the same width with a height of 500 is a miss as
  // well and replaces the entry again.
  EXPECT_FLOAT_EQ(flex_probe(box, 300, 16, sb.styles, ahem, 500.0f), 30);
  set_height("40px");
  EXPECT_FLOAT_EQ(flex_probe(box, 300, 16, sb.styles, ahem, 500.0f), 30);
  EXPECT_FLOAT_EQ(flex_probe(box, 300, 16, sb.styles, ahem, std::nullopt), 40);
  // Hits come first, then misses. The three hits are the calls that still returned the height from
  // before the style change; the other five laid out a copy.
  EXPECT_EQ(flex_probe_memo_counts(), (std::pair<std::uint64_t, std::uint64_t>{3, 5}));

  // Never memoised: box id 0, the no-memo flag, ids beyond the memo.
  for (auto [id, flag] : {std::pair<std::uint32_t, std::uint8_t>{0, 0}, {7, 1}, {10, 0}}) {
    // The reset allows ids 0 to 9, which puts 10 just outside. In each round the second call has
    // to see 20px; a remembered answer would still be 10.
    reset_flex_probe_memo(10);
    box.box_id = id;
    box.no_probe_memo = flag;
    set_height("10px");
    EXPECT_FLOAT_EQ(flex_probe(box, 300, 16, sb.styles, ahem, std::nullopt), 10);
    set_height("20px");
    EXPECT_FLOAT_EQ(flex_probe(box, 300, 16, sb.styles, ahem, std::nullopt), 20) << id;
  }
  // The probed box itself is untouched.
  EXPECT_FLOAT_EQ(box.height, 0);
}

TEST(FlexProbeTest, TheSelfCheckReportsAStaleEntry) {
  // In this style the child process starts the test program afresh, so the environment variable is
  // set before anything there could have read it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Runs in the child process, which keeps the environment change and the exit away from the other
  // tests. It probes once to fill the entry, changes the height, probes again and prints what it
  // got.
  auto stale_probe = [](float fresh_height) {
    setenv("OMBRIX_VERIFY_FLEX_PROBE", "", 1);
    StyledBoxes sb;
    LayoutBox box = sb.styled({{"display", "block"}, {"height", "100px"}});
    box.box_id = 7;
    box.node = 3;
    // Moving the box to node 3 gives the report a known number. The style has to be copied along,
    // because probes look it up by node.
    sb.styles[3] = sb.styles[1];
    box.tag = "div";
    const AhemTextMeasure ahem;
    reset_flex_probe_memo(10);
    flex_probe(box, 300, 16, sb.styles, ahem, std::nullopt);
    sb.styles[3].props["height"] = std::to_string(fresh_height) + "px";
    const float got = flex_probe(box, 300, 16, sb.styles, ahem, std::nullopt);
    std::fprintf(stderr, "returned %g\n", got);
    std::fflush(stderr);
    // Ends the child with code 0, which shows that a divergence is reported without stopping the
    // program.
    std::exit(0);
  };
  // The report names both heights, and the caller receives the fresh 120, not the remembered 100.
  EXPECT_EXIT(stale_probe(120), ::testing::ExitedWithCode(0),
              "OMBRIX_VERIFY_FLEX_PROBE: divergence box_id=7 node=Some\\(3\\) tag=Some\\(\"div\"\\)"
              "                      w=300 cached=100 fresh=120\nreturned 120");
  // A difference of 0.005 is too small to be reported, yet the fresh value is still returned. The
  // anchor at the start demands that no report was printed before it.
  EXPECT_EXIT(stale_probe(100.005f), ::testing::ExitedWithCode(0), "^returned 100.005");
}

}  // namespace
}  // namespace layout

namespace layout {
namespace {

// A changed style between two measurings shows which one walked the subtree.
TEST(FlexItemMeasureTest, RowMinContentIsRememberedPerBoxForThePass) {
  if (std::getenv("OMBRIX_NO_FLEX_PROBE_MEMO")) GTEST_SKIP();
  StyledBoxes sb;
  LayoutBox item = sb.styled({{"display", "block"}});
  item.children.push_back(sb.styled({{"display", "block"}, {"width", "30px"}}));
  item.box_id = 3;
  const AhemTextMeasure ahem;
  const FlexMeasureInput in{nullptr, 16, 400, false, std::nullopt, sb.styles, ahem};
  // The reset for probes also clears the remembered min-content widths, as the 50 after the second
  // reset shows.
  reset_flex_probe_memo(10);
  EXPECT_FLOAT_EQ(item_min_content(item, 16, in), 30);
  sb.styles[*item.children[0].node].props["width"] = "50px";
  EXPECT_FLOAT_EQ(item_min_content(item, 16, in), 30);
  reset_flex_probe_memo(10);
  EXPECT_FLOAT_EQ(item_min_content(item, 16, in), 50);
  // Box id 0 stands for no entry, so the changed width of 60 is seen at once without a reset.
  item.box_id = 0;
  sb.styles[*item.children[0].node].props["width"] = "60px";
  EXPECT_FLOAT_EQ(item_min_content(item, 16, in), 60);
}

}  // namespace
}  // namespace layout

namespace layout {
namespace {

// A column item's probed copy is used as its layout when it already sits
// where the flex layout puts it; a percentage margin forces a fresh layout.
// Both must give the same geometry.
TEST(FlexContainerTest, AReusedProbeCopyMatchesAFreshLayout) {
  // Writes position and size of each box under the container into one string, so two layouts can
  // be compared in full. The item's content is 95 - 4 = 91px wide, and its text wraps after the
  // second word, which makes the heights depend on the width used for the probe.
  auto outline = [](const char* margin) {
    const std::string html =
        std::string("<div id=c style='flex-direction:column;width:95px;border:1px solid;padding:3px'>"
                    "<section id=i style='display:block;padding:2px;margin-left:") +
        margin +
        "'><p style='margin:7px 0'>AAA AAA AAA</p><div style='flex-direction:column'><b>AA AA</b></div>"
        "</section><div id=j>A</div></div>";
    FlexPage page = lay_out_page(html, kFlexSheet);
    std::string out;
    std::vector<const LayoutBox*> stack{page.by_id("c")};
    // If the container was not found, the stack holds a null pointer; the loop then ends at once
    // and leaves the string empty.
    while (!stack.empty() && stack.back()) {
      const LayoutBox* b = stack.back();
      stack.pop_back();
      out += std::to_string(b->x) + "," + std::to_string(b->y) + "," + std::to_string(b->width) + "," +
             std::to_string(b->height) + ";";
      for (const LayoutBox& child : b->children) stack.push_back(&child);
    }
    return out;
  };
  const std::string reused = outline("0px");
  // Two failed layouts would give equal empty strings, so this has to be checked before the
  // comparison.
  EXPECT_FALSE(reused.empty());
  // Both margins come to nothing, but only the percentage forces the fresh layout, so any
  // difference would come from reusing the probed copy.
  EXPECT_EQ(reused, outline("0%"));
}

// The item is an independent formatting context when laid out, so its probe
// must not let a child's margins collapse through it.
TEST(FlexContainerTest, ProbedHeightsKeepChildMarginsInside) {
  FlexPage page = lay_out_page(
      "<div id=c style='flex-direction:column;width:100px'><section id=i style='display:block'>"
      "<p style='margin:10px 0;height:20px'></p></section></div>",
      kFlexSheet);
  const LayoutBox *c = page.by_id("c"), *i = page.by_id("i");
  ASSERT_TRUE(c && i);
  // The margins count within the item: 10 + 20 + 10 = 40. Had they collapsed through it, the probe
  // would have found 20.
  EXPECT_FLOAT_EQ(i->height, 40);
  EXPECT_FLOAT_EQ(c->height, 40);
}

}  // namespace
}  // namespace layout

namespace layout {
namespace {

TEST(MinContentMemoTest, AnswersRepeatsUntilTheNextBoxTree) {
  // One switch turns the memo off and the other checks its answers, and the stale values expected
  // below need the memo working plainly.
  if (std::getenv("OMBRIX_NO_INTRINSIC_MEMO") || std::getenv("OMBRIX_VERIFY_INTRINSIC")) GTEST_SKIP();
  StyledBoxes sb;
  LayoutBox box = sb.styled({{"display", "block"}});
  box.children.push_back(sb.styled({{"display", "block"}, {"width", "30px"}}));
  box.box_id = 2;
  const AhemTextMeasure ahem;
  reset_intrinsic_memo(5);
  EXPECT_FLOAT_EQ(min_content_width(box, 16, sb.styles, ahem), 30);
  // The child's style is changed but the box is asked again, so the old 30 shows that the answer
  // was not worked out from the children.
  sb.styles[*box.children[0].node].props["width"] = "50px";
  EXPECT_FLOAT_EQ(min_content_width(box, 16, sb.styles, ahem), 30);
  // Goes around the memo and sees the new 50px while the remembered answer is still 30.
  EXPECT_FLOAT_EQ(fresh_min_content_width(box, 16, sb.styles, ahem), 50);
  EXPECT_FLOAT_EQ(min_content_width(box, 20, sb.styles, ahem), 50);  // another font size is another key
  // A style change alone does not clear an entry. Whoever builds new boxes or styles has to reset,
  // or the earlier widths are returned.
  reset_intrinsic_memo(5);
  sb.styles[*box.children[0].node].props["width"] = "60px";
  EXPECT_FLOAT_EQ(min_content_width(box, 16, sb.styles, ahem), 60);
}

}  // namespace
}  // namespace layout

namespace layout {
namespace {

// Counts the root and everything below it. The explicit stack keeps a tree a thousand levels deep
// from using up the call stack.
std::size_t count_boxes(const LayoutBox& root) {
  std::size_t n = 0;
  std::vector<const LayoutBox*> stack{&root};
  while (!stack.empty()) {
    const LayoutBox* b = stack.back();
    stack.pop_back();
    ++n;
    for (const LayoutBox& c : b->children) stack.push_back(&c);
  }
  return n;
}

TEST(HostileFlexTest, ManyItemsWithExtremeOrdersAndBases) {
  // Values at both ends of a 32-bit integer, just past it and far past it, then two that are not
  // plain integers. Sorting by them must not lose items.
  const char* orders[] = {"2147483647", "-2147483648", "2147483648", "-99999999999", "1e9", "nan"};
  const char* bases[] = {"nan", "NaNpx", "1e30px", "-1e30px", "1e38px", "inf", "10px"};
  std::string html = "<div id=c style='flex-wrap:wrap'>";
  // The table lengths 6 and 7 have no common factor, so 42 items go through every pair of order
  // and basis. The shifts by 3 and 5 give width and height other entries than the basis: item 0
  // has a basis of nan, a width of -1e30px and a height of inf.
  for (int i = 0; i < 10000; ++i)
    html += std::string("<i style='display:block;order:") + orders[i % 6] + ";flex-basis:" + bases[i % 7] +
            ";width:" + bases[(i + 3) % 7] + ";height:" + bases[(i + 5) % 7] + "'>x</i>";
  html += "</div><div id=d style='flex-direction:column'>";
  for (int i = 0; i < 100; ++i) html += std::string("<i style='display:block;height:") + bases[i % 7] + "'>y</i>";
  html += "</div>";
  std::size_t items = 0;
  run_on_layout_thread([&] {
    FlexPage page = lay_out_page(html, kFlexSheet);
    // The page is gone when the callback returns, so only the number is carried out. It stays 0 if
    // the container is missing, and the check then fails.
    if (const LayoutBox* c = page.by_id("c")) items = c->children.size();
  });
  // No geometry is checked, since such sizes have no useful expected value; what counts is that
  // layout ends and keeps each item.
  EXPECT_EQ(items, 10000u);
}

TEST(HostileFlexTest, FlexNestedAThousandDeep) {
  std::string html;
  // The divs are not closed here; the parser closes what is still open at the end of the input.
  // Rows and columns alternate, so measuring has to switch its main axis at each level.
  for (int level = 0; level < 1000; ++level)
    html += std::string("<div style='flex-direction:") + (level % 2 ? "column" : "row") + ";margin:1px'>t";
  html += "<span id=leaf>x</span>";
  std::size_t boxes = 0;
  bool leaf_found = false;
  // Layout and the destruction of the page both happen inside the callback. Boxes hold their
  // children by value, so taking down the tree recurses as deep as the nesting.
  run_on_layout_thread([&] {
    FlexPage page = lay_out_page(html, kFlexSheet);
    boxes = count_boxes(page.laid_out.root);
    leaf_found = page.by_id("leaf") != nullptr;
  });
  // A lower bound is enough, as text adds boxes of its own to the thousand divs. The leaf shows
  // that the innermost level was reached.
  EXPECT_GT(boxes, 1000u);
  EXPECT_TRUE(leaf_found);
}

}  // namespace
}  // namespace layout
