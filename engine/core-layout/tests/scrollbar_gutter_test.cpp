// Boxes whose overflow is `scroll` keep 15 px for each scrollbar they show.
#include <gtest/gtest.h>

#include <string>

#include "laid_page.h"
#include "layout/layout_box.h"
#include "layout/length.h"

namespace {

using layout_test::find_id;
using layout_test::Laid;

// The body margin is zeroed ahead of the case's own rules, so expected positions count from 0,0.
// The page is 400 wide, which is why a block without a width comes out 400 wide in the content-box
// height case.
Laid lay_out(std::string_view html, std::string_view sheet) {
  return layout_test::lay_out_page(html, std::string("body{margin:0}") + std::string(sheet), 400);
}

// One page with the box to measure in it. The id names either the scroll box itself, when its
// outer size is in question, or a box inside it, when the room left over is.
struct GutterCase {
  const char* name;
  const char* html;
  const char* css;
  const char* id;
  layout::Rect expected;  // border box
};

// Each case lays out its own page and compares one border box. Cases that measure the child show
// what the gutter takes, as in 100 - 15 = 85; cases that measure the scroll box show whether its
// outer size changes.
TEST(ScrollbarGutter, ScrollBoxesKeepRoomForTheirScrollbars) {
  // With both scrollbars, border 1 and padding 2, the padding box is 50 + 2 * 2 = 54 wide. Taking
  // 15 off leaves 39, and the positioned box starts at 1, just inside the border. The
  // shrink-to-fit box holds text 20 wide and 10 high, the size the inline case shows without a
  // gutter, so it becomes 20 + 15 = 35 by 10 + 15 = 25.
  const GutterCase cases[] = {
      {"a vertical scrollbar narrows the content box", "<div id=s><div id=c></div></div>",
       "#s{width:100px;height:100px;overflow-y:scroll}#c{height:200px}", "c", {0, 0, 85, 200}},
      {"right to left, it stands at the left", "<div id=s><div id=c></div></div>",
       "#s{width:100px;height:100px;overflow-y:scroll;direction:rtl}#c{height:200px}", "c", {15, 0, 85, 200}},
      {"a horizontal scrollbar shortens the padding box positioned boxes fill", "<div id=s><div id=a></div></div>",
       "#s{position:relative;width:50px;height:50px;overflow-x:scroll}#a{position:absolute;inset:0}", "a",
       {0, 0, 50, 35}},
      {"both scrollbars, with the page's border and padding kept", "<div id=s><div id=a></div></div>",
       "#s{position:relative;width:50px;height:50px;overflow:scroll;border:1px solid;padding:2px}"
       "#a{position:absolute;inset:0}",
       "a", {1, 1, 39, 39}},
      {"the shorthand's second word is the vertical axis", "<div id=s><div id=c></div></div>",
       "#s{width:100px;overflow:hidden scroll}#c{height:10px}", "c", {0, 0, 85, 10}},
      {"a shrink-to-fit box grows by its scrollbars", "<div id=s>XX</div>",
       "#s{float:left;overflow:scroll;font-size:10px;line-height:10px}", "s", {0, 0, 35, 25}},
      {"a flex item grows into the room the scrollbar leaves", "<div id=s><div id=c></div></div>",
       "#s{display:flex;width:50px;height:50px;overflow-y:scroll}#c{flex-grow:1}", "c", {0, 0, 35, 50}},
      {"a content-box width holds the scrollbar", "<div id=s></div>", "#s{width:100px;overflow-y:scroll;padding:5px}",
       "s", {0, 0, 110, 10}},
      {"and so does a content-box height", "<div id=s></div>", "#s{height:50px;overflow-x:scroll}", "s",
       {0, 0, 400, 50}},
      {"an absolutely positioned content-box width too", "<div id=s></div>",
       "#s{position:absolute;width:60px;height:40px;overflow:scroll}", "s", {0, 0, 60, 40}},
      {"content-box items of a column flex container keep their given sizes",
       "<div id=f><div></div><div id=c></div></div>",
       "#f{display:flex;flex-direction:column;width:200px;height:200px}#f>div{width:200px;height:100px;"
       "overflow:scroll}",
       "c", {0, 100, 200, 100}},
      {"a grid item stretches within it", "<div id=s><div id=c></div></div>",
       "#s{display:grid;width:50px;height:50px;overflow:scroll}", "c", {0, 0, 35, 35}},
      {"auto keeps no room while nothing overflows", "<div id=s><div id=c></div></div>",
       "#s{width:100px;height:100px;overflow:auto}#c{height:10px}", "c", {0, 0, 100, 10}},
      {"an inline element keeps no room", "<div id=f><span style=overflow:scroll>XX</span></div>",
       "#f{float:left;font-size:10px;line-height:10px}", "f", {0, 0, 20, 10}},
  };
  for (const GutterCase& c : cases) {
    // The box found below belongs to this page's result, so the page stays in a local for as long
    // as the box is read.
    Laid laid = lay_out(c.html, c.css);
    const layout::LayoutBox* box = find_id(laid.doc, laid.result.root, c.id);
    // A missing box ends the whole test here, before the dereference below, and the cases after it
    // do not run. The comparisons that follow are EXPECTs, so one wrong edge still lets the other
    // three be reported.
    ASSERT_TRUE(box) << c.name;
    const layout::Rect r = box->border_box();
    EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.name;
    EXPECT_FLOAT_EQ(r.width, c.expected.width) << c.name;
    EXPECT_FLOAT_EQ(r.height, c.expected.height) << c.name;
  }
}

// A drawing that paints no scrollbars keeps no room for them, and the next
// layout that shows them keeps it again.
TEST(ScrollbarGutter, LayoutsOfADrawingWithoutScrollbarsKeepNoRoom) {
  const char* html = "<div id=s><div id=c></div></div>";
  const char* css = "#s{width:100px;height:100px;overflow:scroll}#c{height:200px}";
  // The setting is no argument of the layout call, so it holds for every layout made until it is
  // set again.
  layout::set_scrollbars_take_room(false);
  Laid hidden = lay_out(html, css);
  // Switched back before the second layout, which must see it on, and before the first ASSERT,
  // whose early return would otherwise leave it off for the tests that run later.
  layout::set_scrollbars_take_room(true);
  Laid shown = lay_out(html, css);
  const layout::LayoutBox* c = find_id(hidden.doc, hidden.result.root, "c");
  const layout::LayoutBox* s = find_id(hidden.doc, hidden.result.root, "s");
  const layout::LayoutBox* shown_c = find_id(shown.doc, shown.result.root, "c");
  ASSERT_TRUE(c && s && shown_c);
  // The child fills the whole 100 when no room is kept; the same page gives 85 once scrollbars
  // count again.
  EXPECT_FLOAT_EQ(c->border_box().width, 100);
  EXPECT_FLOAT_EQ(s->padding[layout::kRight], 0);
  EXPECT_FLOAT_EQ(s->padding[layout::kBottom], 0);
  EXPECT_FLOAT_EQ(shown_c->border_box().width, 85);
}

// Painters draw the border the page gave: after layout the scrollbar's room
// counts as padding.
TEST(ScrollbarGutter, LaidBoxesKeepTheirOwnBorderWidths) {
  // One box has a border and padding of its own, the other has neither and runs right to left.
  // Together they show that the gutter is added to existing padding and on which side it lands.
  Laid laid = lay_out("<div id=s></div><div id=r></div>",
                      "#s{width:50px;height:50px;overflow:scroll;border:1px solid;padding:2px}"
                      "#r{width:50px;overflow-y:scroll;direction:rtl}");
  const layout::LayoutBox* s = find_id(laid.doc, laid.result.root, "s");
  const layout::LayoutBox* r = find_id(laid.doc, laid.result.root, "r");
  ASSERT_TRUE(s && r);
  for (int side = 0; side < 4; ++side) EXPECT_FLOAT_EQ(s->border[side], 1) << side;
  EXPECT_FLOAT_EQ(s->padding[layout::kTop], 2);
  EXPECT_FLOAT_EQ(s->padding[layout::kLeft], 2);
  // The page's 2 plus the scrollbar's 15. The top and left sides have no scrollbar and stay at 2.
  EXPECT_FLOAT_EQ(s->padding[layout::kRight], 17);
  EXPECT_FLOAT_EQ(s->padding[layout::kBottom], 17);
    // The width given holds the scrollbar: the content box is what it leaves.
  EXPECT_FLOAT_EQ(s->width, 50 - 15);
  // 35 of content, 2 + 17 of padding and 1 + 1 of border make 56, the same outer width as 50 + 4 +
  // 2 without a scrollbar.
  EXPECT_FLOAT_EQ(s->border_box().width, 56);
  EXPECT_FLOAT_EQ(r->border[layout::kLeft], 0);
  // In a right to left box the vertical scrollbar's room goes to the left padding, and the right
  // padding stays 0.
  EXPECT_FLOAT_EQ(r->padding[layout::kLeft], 15);
  EXPECT_FLOAT_EQ(r->padding[layout::kRight], 0);
}

// The room moves for every box whose style keeps a scrollbar, though styles
// with an overflow value that keeps none come first.
TEST(ScrollbarGutter, RoomMovesPastOverflowStylesThatKeepNoScrollbar) {
  // The hidden box and the inline element both come before the scrolling block in the document, so
  // a pass that stopped at the first overflow style without a gutter would leave the last box
  // wrong.
  Laid laid = lay_out("<div id=h></div><span id=i style=overflow:scroll></span><div id=s></div>",
                      "#h{width:50px;overflow:hidden;border:1px solid}"
                      "#s{width:50px;overflow-y:scroll}");
  const layout::LayoutBox* h = find_id(laid.doc, laid.result.root, "h");
  const layout::LayoutBox* s = find_id(laid.doc, laid.result.root, "s");
  ASSERT_TRUE(h && s);
  EXPECT_FLOAT_EQ(h->padding[layout::kRight], 0);
  EXPECT_FLOAT_EQ(h->border[layout::kRight], 1);
  // Border 0 and padding 15 together show that the room ends up in the padding alone and is not
  // counted on both sides of the edge.
  EXPECT_FLOAT_EQ(s->border[layout::kRight], 0);
  EXPECT_FLOAT_EQ(s->padding[layout::kRight], 15);
  EXPECT_FLOAT_EQ(s->width, 35);
}

}  // namespace
