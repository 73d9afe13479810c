// Block children of vertical writing modes set side by side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "laid_page.h"

namespace {

using layout_test::find_id;
using layout_test::Laid;

// Three children of margin-box widths 100 (80 + 10 margin + 10 padding), 50
// and 70 (60 + 10 border) and margin-box heights 20, 35 and 10.
constexpr const char* kThree =
    "<div id=v><div id=a><div id=inner style='height:4px'></div></div><div id=b></div><div id=c></div></div>";
// The left border and top padding of #v keep its content corner away from the page corner, so a
// child placed from the wrong edge shows up. The tallest margin box is b's, 5 + 30 = 35, which
// sets the automatic height.
constexpr const char* kThreeSheet =
    "body{margin:0}#v{border-left:3px solid;padding-top:2px}"
    "#a{width:80px;margin-left:10px;padding-right:10px;height:20px}"
    "#b{width:50px;height:30px;margin-top:5px}#c{width:60px;border-left:10px solid;height:10px}";

// A box's `x` is the left edge of its content, so padding, border and margin are taken off to
// reach the margin edge. For c that removes its 10 px border.
float margin_left_of(const layout::LayoutBox& b) {
  return b.x - b.padding[layout::kLeft] - b.border[layout::kLeft] - b.margin[layout::kLeft];
}
// Same steps for the top edge; for b they remove the 5 px margin, which lets all three children be
// compared with one line.
float margin_top_of(const layout::LayoutBox& b) {
  return b.y - b.padding[layout::kTop] - b.border[layout::kTop] - b.margin[layout::kTop];
}

struct VerticalCase {
  const char* name;
  const char* sheet;        // added after kThreeSheet
  float offsets[3];         // margin-box left of a, b, c from #v's content x
  float width;              // #v's content width
  float height;             // #v's content height
};

TEST(VerticalWriting, ChildrenSitSideBySideAlongTheBlockAxis) {
  // Right to left, each offset is what remains after subtracting the widths so far: 400 - 100 =
  // 300, then 250, then 180. Left to right they add up: 0, 100, 150. Without a width the block
  // shrinks to 100 + 50 + 70 = 220, and the border-box height gives 50 - 2 = 48.
  const VerticalCase cases[] = {
      {"vertical-rl from the right edge", "#v{writing-mode:vertical-rl;width:400px}", {300, 250, 180}, 400, 35},
      {"sideways-rl is right to left", "#v{writing-mode:sideways-rl;width:400px}", {300, 250, 180}, 400, 35},
      {"vertical-lr from the left edge", "#v{writing-mode:vertical-lr;width:400px}", {0, 100, 150}, 400, 35},
      {"sideways-lr, value with spaces", "#v{writing-mode: sideways-lr ;width:400px}", {0, 100, 150}, 400, 35},
      {"without a width the block is as wide as its children", "#v{writing-mode:vertical-rl}", {120, 70, 0}, 220,
       35},
      {"a given height wins", "#v{writing-mode:vertical-lr;height:50px}", {0, 100, 150}, 220, 50},
      {"a border-box height loses padding and border", "#v{writing-mode:vertical-lr;height:50px;box-sizing:border-box}",
       {0, 100, 150}, 220, 48},
      {"max-height clamps the tallest child", "#v{writing-mode:vertical-lr;max-height:30px}", {0, 100, 150}, 220, 30},
      {"min-height raises it", "#v{writing-mode:vertical-lr;min-height:60px}", {0, 100, 150}, 220, 60},
  };
  for (const VerticalCase& c : cases) {
    // The case's rules come after the shared sheet, and every case lays out a fresh page.
    Laid laid = layout_test::lay_out_page(kThree, std::string(kThreeSheet) + c.sheet, 800);
    const layout::LayoutBox* v = find_id(laid.doc, laid.result.root, "v");
    ASSERT_TRUE(v) << c.name;
    EXPECT_FLOAT_EQ(v->width, c.width) << c.name;
    EXPECT_FLOAT_EQ(v->height, c.height) << c.name;
    const char* ids[3] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
      const layout::LayoutBox* child = find_id(laid.doc, laid.result.root, ids[i]);
      ASSERT_TRUE(child) << c.name;
      EXPECT_FLOAT_EQ(margin_left_of(*child) - v->x, c.offsets[i]) << c.name << " " << ids[i];
      // Margin boxes line up at the top of the content whatever their heights; nothing is stacked.
      EXPECT_FLOAT_EQ(margin_top_of(*child), v->y) << c.name << " " << ids[i];
    }
    // The first child's content moves with it.
    const layout::LayoutBox* a = find_id(laid.doc, laid.result.root, "a");
    const layout::LayoutBox* inner = find_id(laid.doc, laid.result.root, "inner");
    ASSERT_TRUE(a && inner) << c.name;
    // a has padding only on its right and inner has no margin, so both content corners must
    // coincide. Shifting a without its descendants would break this.
    EXPECT_FLOAT_EQ(inner->x, a->x) << c.name;
    EXPECT_FLOAT_EQ(inner->y, a->y) << c.name;
  }
}

TEST(VerticalWriting, RightToLeftWithoutWidthEndsAtTheRightContentEdge) {
  Laid laid = layout_test::lay_out_page(kThree, std::string(kThreeSheet) + "#v{writing-mode:vertical-rl}", 800);
  const layout::LayoutBox* v = find_id(laid.doc, laid.result.root, "v");
  const layout::LayoutBox* a = find_id(laid.doc, laid.result.root, "a");
  ASSERT_TRUE(v && a);
  // 100 is a's margin-box width. Checking against the final width of #v catches children placed
  // from the available width before the block shrank to fit them.
  EXPECT_FLOAT_EQ(margin_left_of(*a) + 100, v->x + v->width);
}

TEST(VerticalWriting, HorizontalModesAndInlineContentKeepTheirOwnFormatting) {
  {
    Laid laid = layout_test::lay_out_page(kThree, std::string(kThreeSheet) + "#v{writing-mode:horizontal-tb}", 800);
    const layout::LayoutBox* b = find_id(laid.doc, laid.result.root, "b");
    ASSERT_TRUE(b);
    // 22 is a page coordinate, since #v starts at the top of a body without margin.
    EXPECT_FLOAT_EQ(margin_top_of(*b), 22);  // stacked below a (2 px padding + 20)
  }
  {
    // Text beside a block is wrapped in an anonymous block: block flow.
    Laid laid = layout_test::lay_out_page("<div id=v>text<div id=b></div></div>",
                                          "body{margin:0}#v{writing-mode:vertical-rl;width:400px}#b{width:50px}", 800);
    const layout::LayoutBox* v = find_id(laid.doc, laid.result.root, "v");
    const layout::LayoutBox* b = find_id(laid.doc, laid.result.root, "b");
    ASSERT_TRUE(v && b);
    EXPECT_FLOAT_EQ(v->width, 400);
    // #v has no border or padding in this sheet, so 0 is its left content edge. Side-by-side
    // placement from the right would have put b at 400 - 50 = 350.
    EXPECT_FLOAT_EQ(b->x, 0);
    EXPECT_GT(b->y, v->y);
  }
}

TEST(VerticalWriting, ManyChildrenAndHostileSizesLayOut) {
  std::string html = "<div id=v>";
  // Taken as written, four margins of -1e38 already add up to more than a float can hold, about
  // 3.4e38, and the height is not a number at all.
  for (int i = 0; i < 2000; ++i) html += "<div style='width:1e30px;height:NaNpx;margin-left:-1e38px'></div>";
  html += "</div>";
  Laid laid = layout_test::lay_out_page(html, "#v{writing-mode:vertical-rl}", 800);
  // Only the presence of the box is checked; no coordinates are expected from such sizes, so the
  // point is that layout finishes.
  EXPECT_TRUE(find_id(laid.doc, laid.result.root, "v"));
}

}  // namespace
