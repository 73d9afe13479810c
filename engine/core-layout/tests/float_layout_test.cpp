// Floats, clearance, formatting context roots and positioned boxes over small
// pages laid out with the Ahem measurer (every glyph one em square).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "block/block_flow.h"
#include "block/containing_blocks.h"
#include "block/float_context.h"
#include "css/computed_style.h"
#include "html/parser.h"
#include "laid_page.h"
#include "layout/driver.h"
#include "styled_boxes.h"

namespace float_layout_test {

using layout_test::Laid;

Laid lay_out(std::string_view html, std::string_view sheet, float width = 800) {
  return layout_test::lay_out_page(html, std::string("body{margin:0;font-size:10px;line-height:1}") + std::string(sheet),
                                   width);
}

// The box belongs to the tree inside laid, so the pointer must not be used after that Laid is
// gone.
const layout::LayoutBox* find_id(const Laid& laid, std::string_view id) {
  return layout_test::find_id(laid.doc, laid.result.root, id);
}

// The first text fragment in pre-order under the box.
const layout::LayoutBox* first_text(const layout::LayoutBox* box) {
  // A null box passes straight through, so the result of find_id can be handed in unchecked and a
  // missing element shows up at the caller's ASSERT_NE.
  if (!box) return nullptr;
  std::vector<const layout::LayoutBox*> stack{box};
  while (!stack.empty()) {
    const layout::LayoutBox* b = stack.back();
    stack.pop_back();
    if (b->text && !b->text->empty()) return b;
    // Children go on in reverse, so the first child is popped next and the walk follows document
    // order; pushed forwards, it would find the last text first.
    for (auto it = b->children.rbegin(); it != b->children.rend(); ++it) stack.push_back(&*it);
  }
  return nullptr;
}

struct RectCase {
  const char* name;
  const char* html;
  const char* css;
  const char* id;
  layout::Rect expected;  // border box
};

// Each case is laid out afresh, so no float carries over to the next row. ASSERT_NE returns from
// this helper, so a missing box also ends the rows after it, while a wrong edge is reported and
// the loop goes on.
void expect_rects(const RectCase* cases, size_t count, float width = 800) {
  for (size_t i = 0; i < count; ++i) {
    const RectCase& c = cases[i];
    Laid laid = lay_out(c.html, c.css, width);
    const layout::LayoutBox* box = find_id(laid, c.id);
    ASSERT_NE(box, nullptr) << c.name;
    const layout::Rect r = box->border_box();
    EXPECT_NEAR(r.x, c.expected.x, 0.001) << c.name;
    EXPECT_NEAR(r.y, c.expected.y, 0.001) << c.name;
    EXPECT_NEAR(r.width, c.expected.width, 0.001) << c.name;
    EXPECT_NEAR(r.height, c.expected.height, 0.001) << c.name;
  }
}

struct WordCase {
  const char* name;
  // Styles sit in style attributes. An unquoted attribute value ends at the first space, so a
  // declaration that needs one, such as 'margin:60px 0 0', has to be quoted.
  const char* html;
  float x, y;  // of the first word of #t
};

// Reads the first word rather than the block because a text block beside a float keeps its own x
// and just its lines are pushed over.
template <size_t N>
void expect_first_words(const WordCase (&cases)[N]) {
  for (const WordCase& c : cases) {
    Laid laid = lay_out(c.html, "");
    const layout::LayoutBox* text = first_text(find_id(laid, "t"));
    ASSERT_NE(text, nullptr) << c.name;
    EXPECT_NEAR(text->x, c.x, 0.001) << c.name;
    EXPECT_NEAR(text->y, c.y, 0.001) << c.name;
  }
}

// Left floats pack from the content's left edge: 10 + 100 + 50 = 160. Right floats pack from the
// right edge at 310: 310 - 50 - 30 = 230. A float that does not fit goes down to a float's bottom:
// #a ends at 50, where #b leaves 300 - 149.995 = 150.005, enough for 150.004. A width of 150.02 is
// over by 0.015, more than the tolerance, and waits for #b's bottom at 150.
TEST(FloatLayout, PlacesFloatsBesideAndBelowEachOther) {
  const char* three = "<div id=p><div id=a></div><div id=b></div><div id=c></div></div>";
  const char* fit = "<div id=p><div id=a></div><div id=b></div><div id=c></div></div>";
  // The later rows cover widths. A float 0.4 px short of the room is widened to 300, one 0.6 px
  // short is not. Without a width, "abc def" makes a float 70 wide; beside a float of 90 in a
  // block of 100 it drops to y 10 and starts at 30. The image's bottom counts as 100 despite its
  // margin of 10, so the cleared block starts there.
  const RectCase cases[] = {
      {"the third left float follows the first two", three,
       "#p{width:300px;padding-left:10px}#p div{float:left;height:20px}#a{width:100px}#b{width:50px}#c{width:30px}",
       "c", {160, 0, 30, 20}},
      {"right floats line up from the right edge", three,
       "#p{width:300px;padding-left:10px}#p div{float:right;height:20px}#a{width:50px}#b{width:30px}#c{width:5px}",
       "b", {230, 0, 30, 20}},
      {"a float that does not fit moves to the first bottom where it fits", fit,
       "#p{width:300px}#p div{float:left}#a{width:200px;height:50px}#b{width:149.995px;height:100px}"
       "#c{width:150.004px;height:10px}",
       "c", {149.995f, 50, 150.004f, 10}},
      {"past the 0.01 px tolerance it goes further down", fit,
       "#p{width:300px}#p div{float:left}#a{width:200px;height:50px}#b{width:149.995px;height:100px}"
       "#c{width:150.02px;height:10px}",
       "c", {0, 150, 150.02f, 10}},
      {"a float 0.4 px narrower than the room takes the room", "<div id=p><div id=a></div></div>",
       "#p{width:300px}#a{float:left;width:299.6px;height:10px}", "a", {0, 0, 300, 10}},
      {"a float 0.6 px narrower keeps its width", "<div id=p><div id=a></div></div>",
       "#p{width:300px}#a{float:left;width:299.4px;height:10px}", "a", {0, 0, 299.4f, 10}},
      {"a float wider than the block with no float beside it stays at the cursor",
       "<div id=p><div id=x></div><div id=a></div></div>", "#p{width:300px}#x{height:7px}#a{float:left;width:500px;height:10px}",
       "a", {0, 7, 500, 10}},
      {"a float without a width shrinks to its text", "<div id=p><div id=a>abc def</div></div>",
       "#p{width:300px}#a{float:left}", "a", {0, 0, 70, 10}},
      {"the floats beside one without a width do not narrow it: it goes below them",
       "<div id=p><div id=x></div><div id=a>abc def</div></div>",
       "#p{width:100px}#x{float:right;width:90px;height:10px}#a{float:right}", "a", {30, 10, 70, 10}},
      {"a float's padding takes room beside it", "<div id=p><div id=a></div><div id=b></div></div>",
       "#p{width:300px}#p div{float:left;height:10px}#a{width:50px;padding:0 5px}#b{width:20px}", "b",
       {60, 0, 20, 10}},
      {"an image float takes its natural size, without its margins in the extent",
       "<div id=p><img id=i width=200 height=100><div id=c></div></div>",
       "#p{width:300px}#i{float:left;margin:10px}#c{clear:left;height:5px}", "c", {0, 100, 300, 5}},
  };
  expect_rects(cases, std::size(cases));
}

// The left float ends at 50 and the right one at 100, so the cleared block's y tells which side
// was honoured. For both, the left float grows to 150, so the answer has to be the lower bottom
// and not simply the right float's.
TEST(FloatLayout, ClearsOnlyTheMatchingSide) {
  const char* page = "<div id=p><div id=l></div><div id=r></div><div id=c></div></div>";
  // In the margin rows the parent's 1px border keeps the child's margin from collapsing out and
  // puts the float at 1 to 51. A margin of 70 lands at 71, already below the float, and stays. A
  // margin of 20 would land at 21, so the block goes to 51; margin and clearance do not add up.
  const RectCase cases[] = {
      {"left ignores right floats", page, "#l{float:left;width:10px;height:50px}#r{float:right;width:10px;height:100px}#c{clear:left;height:5px}",
       "c", {0, 50, 800, 5}},
      {"right", page, "#l{float:left;width:10px;height:50px}#r{float:right;width:10px;height:100px}#c{clear:right;height:5px}",
       "c", {0, 100, 800, 5}},
      {"both", page, "#l{float:left;width:10px;height:150px}#r{float:right;width:10px;height:100px}#c{clear:both;height:5px}",
       "c", {0, 150, 800, 5}},
      {"none moves nothing", page, "#l{float:left;width:10px;height:50px}#r{float:right;width:10px;height:100px}#c{clear:none;height:5px}",
       "c", {0, 0, 800, 5}},
      {"a positioned child ignores clear", page,
       "#l{float:left;width:10px;height:50px}#r{float:right;width:10px;height:100px}#c{clear:both;position:absolute;width:5px;height:5px}",
       "c", {0, 0, 5, 5}},
      {"a margin that already clears the float is kept", page,
       "#p{border-top:1px solid}#l{float:left;width:10px;height:50px}#r{float:left;width:1px;height:1px}"
       "#c{clear:left;margin-top:70px;height:5px}",
       "c", {0, 71, 800, 5}},
      {"a smaller margin gives way to clearance", page,
       "#p{border-top:1px solid}#l{float:left;width:10px;height:50px}#r{float:left;width:1px;height:1px}"
       "#c{clear:left;margin-top:20px;height:5px}",
       "c", {0, 51, 800, 5}},
      {"a clearfix ::after table clears the float beside the text", "<div id=p>a<span id=f></span></div>",
       "#p::after{content:'';display:table;clear:both}#f{float:right;width:10px;height:50px}", "p",
       {0, 0, 800, 50}},
  };
  expect_rects(cases, std::size(cases));
}

// A float after inline content sits at the top of the content's last line
// when it fits beside what that line holds, and below the line otherwise.
TEST(FloatLayout, FloatsJoinTheLineTheyFollow) {
  const char* css = "#p{width:100px}#f{width:20px;height:5px}#w{width:90px;height:5px}";
  // A right float that joins the line is at x 80 and at the last line's top: "aaaaa aaa" fills 90,
  // "aa" wraps and the float sits at 10. Nine glyphs leave 10, less than the float's 20, so it
  // goes below. After #w drops to y 10, the 5px float would fit at y 0 but must not rise above #w.
  // Clearing a float that ends at 5 rules out the line's top at 0, so that one goes to 10 too.
  const RectCase cases[] = {
      {"a right float at the line's top", "<div id=p>aaa <span id=f style=float:right></span></div>", css, "f",
       {80, 0, 20, 5}},
      {"a left float at the line's top", "<div id=p>aaa <span id=f style=float:left></span></div>", css, "f",
       {0, 0, 20, 5}},
      {"the last of several lines", "<div id=p>aaaaa aaa aa <span id=f style=float:right></span></div>", css,
       "f", {80, 10, 20, 5}},
      {"too wide for the room left: below the line",
       "<div id=p>aaaaaaaaa <span id=f style=float:right></span></div>", css, "f", {80, 10, 20, 5}},
      {"after a forced break: below the line", "<div id=p>aaa<br><span id=f style=float:right></span></div>", css,
       "f", {80, 10, 20, 5}},
      {"never above an earlier float that went below the line",
       "<div id=p>aaa <span id=w style=float:right></span><span id=f style=float:left;width:5px></span></div>",
       css, "f", {0, 10, 5, 5}},
      {"a float cleared past the line's top stays below it",
       "<div id=p><span id=w style=float:left;width:10px></span>aaa "
       "<span id=f style=float:right;clear:left></span></div>",
       css, "f", {80, 10, 20, 5}},
      {"a right float inside an inline element at the line's end",
       "<div id=p>aaa <a href=#><span id=f style=float:right></span></a></div>", css, "f", {80, 0, 20, 5}},
      {"a left float two inline elements down", "<div id=p>aaa <a href=#><b><span id=f style=float:left></span></b></a></div>",
       css, "f", {0, 0, 20, 5}},
      {"a float inside an inline element that holds the words before it",
       "<div id=p><span>aa aa <span id=f style=float:right></span></span></div>", css, "f", {80, 0, 20, 5}},
      {"a float inside an inline block's inline element",
       "<div id=p><span style=display:inline-block;width:100px>aaa <i><span id=f style=float:right></span></i></span></div>",
       css, "f", {80, 0, 20, 5}},
  };
  expect_rects(cases, std::size(cases), 800);
}

// Inline content after a float (or a positioned box) goes on in the last
// line of the content before it, after a space where one ended that
// content or opens its own; a first word too wide for the room left starts
// the next line instead.
TEST(FloatLayout, TextAfterAFloatGoesOnInTheSameLine) {
  struct Case {
    const char* name;
    const char* html;
    float x, y;  // of the word "bb"
  };
  // The spaces on both sides of a float collapse into one, so "aa" and a space take 30 and "bb"
  // starts there; a left float of 20 shifts that to 50. With no space it starts at 20. Six glyphs
  // and the float fill the 80, so there "bb" opens the next line.
  const Case cases[] = {
      {"beside a right float", "<div id=p>aa <span id=f style=float:right></span> <i>bb</i></div>", 30, 0},
      {"after a left float", "<div id=p>aa <span id=f style=float:left></span> <i>bb</i></div>", 50, 0},
      {"the space dropped before the float",
       "<div id=p><b>aa</b> <span id=f style=float:right></span><i>bb</i></div>", 30, 0},
      {"no space on either side", "<div id=p>aa<span id=f style=float:right></span><i>bb</i></div>", 20, 0},
      {"past an absolutely positioned box", "<div id=p>aa <span style=position:absolute></span> <i>bb</i></div>",
       30, 0},
      {"a word too wide for the room left", "<div id=p>aaaaaa <span id=f style=float:right></span> <i>bb</i></div>",
       0, 10},
      {"inside the inline element holding the float",
       "<div id=p>aa <a href=#>x<span id=f style=float:right></span><i>bb</i></a></div>", 40, 0},
      {"after the inline element holding a left float",
       "<div id=p><b>aa <span id=f style=float:left></span></b> <i>bb</i></div>", 50, 0},
  };
  for (const Case& c : cases) {
    Laid laid = lay_out(c.html, "#p{width:80px}#f{width:20px;height:20px}");
    const layout::LayoutBox* word = nullptr;
    // If #p is missing the stack holds one null; the loop then stops at once and the ASSERT_NE
    // below reports the case.
    std::vector<const layout::LayoutBox*> stack{find_id(laid, "p")};
    while (!stack.empty() && stack.back() && !word) {
      const layout::LayoutBox* b = stack.back();
      stack.pop_back();
      if (b->text && b->text->starts_with("bb")) word = b;
      for (const layout::LayoutBox& child : b->children) stack.push_back(&child);
    }
    ASSERT_NE(word, nullptr) << c.name;
    EXPECT_NEAR(word->x, c.x, 0.001) << c.name;
    EXPECT_NEAR(word->y, c.y, 0.001) << c.name;
  }
}

// The text before a float and the text going on after it make one line box:
// one baseline, as low as the taller part needs, and the height of both
// parts together, so the block below the line starts under its tallest part.
TEST(FloatLayout, ALineGoingOnPastAFloatKeepsOneBaselineAndHeight) {
  // The 20px part puts the baseline 16 down, so a 10px word has its top at 16 - 8 = 8, on
  // whichever side of the float the tall part stands. The next block starts at 20, the tall part's
  // height. A part that wraps starts over: six glyphs after the 60 already used do not fit in 90,
  // so they go to y 20 and the next block to 30.
  struct Case {
    const char* name;
    const char* html;
    float aa_y, cc_y;  // tops of the words "aa" and "cc"
    float next_y;      // top of the block after the line
  };
  // 10px words reach 8 above the baseline, 20px ones (<b>) 16.
  const Case cases[] = {
      {"the taller part before the float", "aa <b>B</b> <span class=f></span> cc", 8, 8, 20},
      {"the taller part after the float", "aa <span class=f></span> cc <b>B</b>", 8, 8, 20},
      {"inside the inline element holding the float", "aa <b>B <a href=#><span class=f></span></a></b> cc", 8,
       8, 20},
      {"past two floats", "aa <span class=f></span> cc <span class=f></span> <b>B</b>", 8, 8, 20},
      {"the taller part alone between two floats", "aa <span class=f></span> <b>B</b> <span class=f></span> cc",
       8, 8, 20},
      {"a part too wide for the room left starts its own line", "aa <b>B</b> <span class=f></span> cccccc", 8,
       20, 30},
      {"parts of one size", "aa <span class=f></span> cc", 0, 0, 10},
      {"the baseline an inline block's line past its float gives it",
       "<span style=display:inline-block;width:70px>aa <span class=f></span> <b>B</b></span> cc", 8, 8, 20},
  };
  for (const Case& c : cases) {
    Laid laid = lay_out(std::string("<div id=p>") + c.html + "</div><div id=next>x</div>",
                        "#p{width:100px}.f{float:right;width:10px;height:5px}b{font-size:20px}");
    std::vector<const layout::LayoutBox*> aa, cc;
    std::vector<const layout::LayoutBox*> stack{find_id(laid, "p")};
    while (!stack.empty() && stack.back()) {
      const layout::LayoutBox* b = stack.back();
      stack.pop_back();
      if (b->text && b->text->starts_with("aa")) aa.push_back(b);
      if (b->text && b->text->starts_with("cc")) cc.push_back(b);
      for (const layout::LayoutBox& child : b->children) stack.push_back(&child);
    }
    ASSERT_EQ(aa.size(), 1u) << c.name;
    ASSERT_FALSE(cc.empty()) << c.name;
    EXPECT_NEAR(aa.front()->y, c.aa_y, 0.001) << c.name;
    for (const layout::LayoutBox* word : cc) EXPECT_NEAR(word->y, c.cc_y, 0.001) << c.name;
    // Measures the line from outside: the next block starts where #p ends, so a line that counted
    // just its shorter part would place it too high.
    const layout::LayoutBox* next = find_id(laid, "next");
    ASSERT_NE(next, nullptr) << c.name;
    EXPECT_NEAR(next->y, c.next_y, 0.001) << c.name;
  }
}

// Floats between two parts of one word (no space on either side) stand
// inside that word: when the word, the floats and the rest of the word do
// not fit in the line, the whole word goes to the next line, the floats
// with it, and the word is never broken at the floats.
TEST(FloatLayout, AWordAroundAFloatMovesWhole) {
  // The word starts at 30, after "aa" and a space. With "cc" the text takes 70 and the float 20,
  // which fits in 100, so "cc" is at 50. With "cccc" the sum is 110 and the whole word moves down:
  // "bb" at 0, "cccc" at 20, the float at y 10. A second float also brings the sum to 110. A space
  // on either side of the float ends the word, so "cccc" wraps alone.
  struct Case {
    const char* name;
    const char* html;
    float bb_x, bb_y;  // the word's first part
    float cc_x, cc_y;  // the part after the floats
    float float_y;
  };
  // #p is 100px wide, each glyph 10px, the floats 20px.
  const Case cases[] = {
      {"everything fits", "aa bb<span class=f></span>cc", 30, 0, 50, 0, 0},
      {"the rest of the word does not fit", "aa bb<span class=f></span>cccc", 0, 10, 20, 10, 10},
      {"the float inside an inline element", "aa bb<a href=#><span class=f></span></a><i>cccc</i>", 0, 10, 20, 10,
       10},
      {"two floats in the word", "aa bb<span class=f></span><span class=f></span>cc", 0, 10, 20, 10, 10},
      {"a space before the float parts the word", "aa bb <span class=f></span>cccc", 30, 0, 0, 10, 0},
      {"a space after the float parts the word", "aa bb<span class=f></span> cccc", 30, 0, 0, 10, 0},
  };
  for (const Case& c : cases) {
    Laid laid = lay_out(std::string("<div id=p>") + c.html + "</div>",
                        "#p{width:100px}.f{float:right;width:20px;height:10px}");
    const layout::LayoutBox* bb = nullptr;
    const layout::LayoutBox* cc = nullptr;
    const layout::LayoutBox* f = nullptr;
    std::vector<const layout::LayoutBox*> stack{find_id(laid, "p")};
    while (!stack.empty() && stack.back()) {
      const layout::LayoutBox* b = stack.back();
      stack.pop_back();
      if (b->text && b->text->starts_with("bb")) bb = b;
      if (b->text && b->text->starts_with("cc")) cc = b;
      // The first span the walk meets stands for the floats; with two in the word, one is enough
      // to show that they moved down with it.
      if (b->tag && *b->tag == "span" && !f) f = b;
      for (const layout::LayoutBox& child : b->children) stack.push_back(&child);
    }
    ASSERT_NE(bb, nullptr) << c.name;
    ASSERT_NE(cc, nullptr) << c.name;
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_NEAR(bb->x, c.bb_x, 0.001) << c.name;
    EXPECT_NEAR(bb->y, c.bb_y, 0.001) << c.name;
    EXPECT_NEAR(cc->x, c.cc_x, 0.001) << c.name;
    EXPECT_NEAR(cc->y, c.cc_y, 0.001) << c.name;
    EXPECT_NEAR(f->y, c.float_y, 0.001) << c.name;
  }
}

// The line keeps its alignment in the room a float joining it leaves.
TEST(FloatLayout, AFloatJoiningALineMovesItsContent) {
  // The text is 30 wide, its trailing space not counted, and the float leaves 80 of the 100.
  // Right-aligned beside a right float the text ends at 80 and starts at 50; beside a left float
  // it still ends at 100. Centred, it starts at 20 + (80 - 30) / 2 = 45 instead of 35.
  struct Case {
    const char* name;
    const char* css;
    float text_x;
  };
  const Case cases[] = {
      {"a left float pushes left-aligned text over", "#f{float:left}", 20},
      {"a right float leaves left-aligned text", "#f{float:right}", 0},
      {"a right float pushes right-aligned text over", "#p{text-align:right}#f{float:right}", 50},
      {"a left float leaves right-aligned text", "#p{text-align:right}#f{float:left}", 70},
      {"centred text moves by half the float", "#p{text-align:center}#f{float:left}", 45},
  };
  for (const Case& c : cases) {
    Laid laid = lay_out("<div id=p>aaa <span id=f></span></div>",
                        std::string("#p{width:100px}#f{width:20px;height:5px}") + c.css);
    const layout::LayoutBox* text = first_text(find_id(laid, "p"));
    ASSERT_NE(text, nullptr) << c.name;
    EXPECT_NEAR(text->x, c.text_x, 0.001) << c.name;
    EXPECT_NEAR(text->y, 0, 0.001) << c.name;
  }
}

// A float takes room from a block's content only where it reaches past the
// block's margin, border and padding: the floats around a block are seen
// from its content edges, and a float placed inside a block with margins
// reaches as far into the next block as it stands out.
TEST(FloatLayout, FloatsReachAContentBoxOnlyPastItsEdges) {
  // The text starts at the content edge or at the float's reach, whichever is further in. A margin
  // of 60 beside a float reaching 100 gives 100. In the first row 260 already clears the nav,
  // whose border has no style and so no width, and padding adds 20. A float inside a margin of 50
  // reaches 150, inside one of -30 it reaches 70. In the last row the second float stays at 100 to
  // 150 although the first ended at y 10.
  const WordCase cases[] = {
      {"a margin as wide as the float clears it",
       "<nav style=float:left;width:260px;height:50px;border-right:1px></nav>"
       "<main id=t style=display:block;margin-left:260px;padding-left:20px>aa</main>",
       280, 0},
      {"a margin narrower than the float", "<div style=float:left;width:100px;height:50px></div>"
       "<div id=t style=margin-left:60px>aa</div>", 100, 0},
      {"a right float beside a margin at the right does not shorten the line",
       "<div style=float:right;width:100px;height:50px></div><div id=t style=margin-right:150px>"
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa bb</div>",
       0, 0},
      {"a float placed in a block with a margin", "<div style=margin-left:50px><div style=float:left;width:100px;"
       "height:50px></div></div><p id=t style=margin:0>aa</p>", 150, 0},
      {"a float hanging out of a block with a negative margin",
       "<div style=margin-left:-30px><div style=float:left;width:100px;height:50px></div></div>"
       "<div id=t style=margin-left:40px>aa</div>", 70, 0},
      {"a float stays where it was placed when the one beside it ends",
       "<div style=float:left;width:100px;height:10px></div><div style=float:left;width:50px;height:30px></div>"
       "<div style=height:15px></div><p id=t style=margin:0>aa</p>", 150, 15},
  };
  expect_first_words(cases);
  // The long line's last word stays on it.
  Laid laid = lay_out(cases[2].html, "");
  // The row is picked by position, so new rows belong after index 2. Its first word is at 0, 0
  // even if the line breaks too early; a height of 10, one line, shows that it did not.
  const layout::LayoutBox* t = find_id(laid, "t");
  ASSERT_NE(t, nullptr);
  EXPECT_NEAR(t->height, 10, 0.001);
}

// A box sized to fit its content holds a line's inline content and the
// floats the line meets in one line: the content before a float, the float
// and the content after it.
TEST(FloatLayout, ShrinkToFitHoldsTheFloatsOfALine) {
  // The float's 20 is added to the text: "aa bb" is 50, so the box is 70 wherever the float stands
  // in the line. After a break, "b cc" is 40 plus 20, wider than "aa", and two lines make it 20
  // high. The height of 10 in the other rows shows that the width kept the text on one line.
  const char* css = "#a{float:left}#a span{width:20px;height:5px}";
  const RectCase cases[] = {
      {"text on both sides of a float", "<div id=a>aa <span style=float:right></span> bb</div>", css, "a",
       {0, 0, 70, 10}},
      {"a float first", "<div id=a><span style=float:left></span>bb cc</div>", css, "a", {0, 0, 70, 10}},
      {"a float last", "<div id=a>aa bb<span style=float:right></span></div>", css, "a", {0, 0, 70, 10}},
      {"after a forced break only the last line goes on",
       "<div id=a>aa<br>b <span style=float:right></span>cc</div>", css, "a", {0, 0, 60, 20}},
      {"a float inside an inline element",
       "<div id=a>aa <a href=#>bb <span style=float:right></span></a> cc</div>", css, "a", {0, 0, 100, 10}},
  };
  expect_rects(cases, std::size(cases));
}

// Boxes sized to fit their content, where the content is empty blocks: the
// max-content width is nothing, only the edges remain.
TEST(FloatLayout, ShrinkToFitOverEmptyBlocks) {
  // An empty block must add 0 to the width and not the 800 available, so padding of 5 on both
  // sides gives 10 and a 30px child gives 30. Two empty cells have three gaps of 2 across and one
  // row has two down, so the table is 6 by 4.
  const RectCase cases[] = {
      {"an absolutely positioned box", "<div id=a><div></div></div>", "#a{position:absolute;height:5px}", "a",
       {0, 0, 0, 5}},
      {"a float keeps its padding", "<div id=a><div></div><div></div></div>", "#a{float:left;padding:0 5px;height:5px}",
       "a", {0, 0, 10, 5}},
      {"an empty block beside a wider one", "<div id=a><div></div><div style='width:30px'></div></div>",
       "#a{float:left;height:5px}", "a", {0, 0, 30, 5}},
      {"a table of empty cells keeps only its spacing", "<table id=a><tr><td></td><td><div></div></td></tr></table>",
       "#a{border-spacing:2px}td{padding:0}", "a", {0, 0, 6, 4}},
  };
  expect_rects(cases, std::size(cases));
}

// A cleared block whose own margins adjoin: they collapse together from where
// its top margin starts and stay inside the parent; at the parent's top edge
// the float sits where the margins would end, so clearance always applies and
// the parent's top margin is not joined.
TEST(FloatLayout, ClearanceOnBlocksWhoseMarginsCollapseThrough) {
  const char* nested =
      "<div id=root><div id=p><div id=f></div><div id=c></div></div><div id=n></div></div>";
  const char* deeper =
      "<div id=root><div id=q><div id=p><div id=f></div><div id=c></div></div><div id=n></div></div></div>";
  const char* with_sibling = "<div id=root><div id=p><div id=f></div><div id=c></div><div id=s></div></div></div>";
  // Being absolutely positioned makes #root a formatting context root, so it holds the float and
  // margins do not collapse through its edges.
  const char* base = "#root{width:300px;position:absolute}#f{float:left;width:100px}#n{height:100px}";
  auto css = [&](const char* more) { return std::string(base) + more; };
  // The strings are named variables because the table keeps bare pointers into them. Clearance
  // puts #c at 100, so its top margin of 40 starts at 60. Its two margins collapse to the larger,
  // 140, counted from there: 60 + 140 = 200 is the parent's height and the place of #n.
  const std::string bigger_bottom = css("#f{height:100px}#c{clear:left;margin:40px 0 140px}");
  // Here the margin of 200 is larger than the float's 50, so clearance is negative: #c stays at 50
  // and its margin starts at -150. The parent is 50 high, and #n's 50 brings the root to 100.
  const std::string past_the_float = css("#f{height:50px}#c{clear:left;margin-top:200px}#n{height:50px}");
  // The sibling's 150 beats 140 and counts from the same 60, so #s is at 210. #n is outside the
  // parent, whose 200 already holds the joined margin, so its own 150 is added: 350.
  const std::string sibling_margin = css("#f{height:100px}#c{clear:left;margin:40px 0 140px}#n,#s{margin-top:150px}#s{height:10px}");
  const RectCase cases[] = {
      {"the cleared block sits at the float's bottom", nested, bigger_bottom.c_str(), "c", {0, 100, 300, 0}},
      {"its joined margin stays inside the parent", nested, bigger_bottom.c_str(), "p", {0, 0, 300, 200}},
      {"the next block follows the joined margin", nested, bigger_bottom.c_str(), "n", {0, 200, 300, 100}},
      {"a following sibling's larger margin joins it", with_sibling, sibling_margin.c_str(), "s", {0, 210, 300, 10}},
      {"past the parent, the next block's margin does not", nested, sibling_margin.c_str(), "n", {0, 350, 300, 100}},
      {"a margin past the float still takes (negative) clearance", deeper, past_the_float.c_str(), "c",
       {0, 50, 300, 0}},
      {"the parent keeps its place and only holds the float", deeper, past_the_float.c_str(), "p", {0, 0, 300, 50}},
      {"the root holds the float and the next block", deeper, past_the_float.c_str(), "root", {0, 0, 300, 100}},
  };
  expect_rects(cases, std::size(cases));
}

// The clearfix pattern: an empty generated block that clears. With no float
// to clear it is an empty block like any other, and the last margin before it
// joins its parent's bottom margin; with a float it still goes below it.
TEST(FloatLayout, AnEmptyClearingAfterBoxLetsMarginsCollapse) {
  const char* page = "<div id=p><div id=c><div id=m></div></div><div id=n></div></div>";
  const char* with_float = "<div id=p><div id=c><div id=f></div><div id=m></div></div><div id=n></div></div>";
  const char* base = "#p{width:300px;position:absolute}#m{height:20px;margin-bottom:16px}#n{height:10px}"
                     "#f{float:left;width:10px;height:50px}";
  auto css = [&](const char* after) { return std::string(base) + "#c::after{display:block;content:'';" + after + "}"; };
  // With no float, #m's margin of 16 passes the empty box: #c ends at 20 and #n starts at 36, with
  // or without clear. A margin of 30 on the after box wins over the 16 and gives 50. With the
  // float the box goes to 50, and #c grows to that height.
  const std::string clearing = css("clear:both"), plain = css(""), spaced = css("clear:both;margin-top:30px");
  const RectCase cases[] = {
      {"the clearing box leaves the margin to the parent", page, clearing.c_str(), "c", {0, 0, 300, 20}},
      {"the next block follows the joined margin", page, clearing.c_str(), "n", {0, 36, 300, 10}},
      {"an empty after box without clear", page, plain.c_str(), "c", {0, 0, 300, 20}},
      {"its own larger margin joins the run", page, spaced.c_str(), "n", {0, 50, 300, 10}},
      {"with a float it still clears it", with_float, clearing.c_str(), "c", {0, 0, 300, 50}},
  };
  expect_rects(cases, std::size(cases));
}

// A block moved down once laid out, because its first child's margin joins
// its own (CSS 2.2 §8.3.1), takes the floats inside it along: the root
// holds them where they are drawn and clearance goes below them there.
TEST(FloatLayout, FloatsMoveWithTheMarginsThatMoveTheirBlock) {
  const std::string root = "#r{width:300px;overflow:hidden}#f{float:left;width:50px}";
  // #h's margin of 16 moves #a down and the float with it, to 16 up to 46, so #c is at 46; a float
  // left at its first place would end at 30. The hidden overflow keeps that margin inside #r.
  const std::string cleared = root + "#h{margin-top:16px}#f{height:30px}#c{clear:left;height:5px}";
  // #x's bottom margin of 5 collapses with the 16, so the float starts at 10 + 16 = 26 and ends at
  // 56, where #c follows.
  const std::string after_empty = cleared + "#x{height:10px;margin-bottom:5px}";
  const RectCase cases[] = {
      {"a cleared block goes below the moved float",
       "<div id=r><div id=a><div id=h><div id=f></div></div></div><div id=c></div></div>", cleared.c_str(), "c",
       {0, 46, 300, 5}},
      {"so does one after a block whose margin chain ran past an empty first child",
       "<div id=r><div id=x></div><div id=a><div></div><div id=h><div id=f></div></div></div><div id=c></div></div>",
       after_empty.c_str(), "c", {0, 56, 300, 5}},
  };
  expect_rects(cases, std::size(cases));
}

// A block whose first child's margin joins its own is laid out first at its
// own margin and moved once its children are known (CSS 2.2 §8.3.1): its
// lines must meet the floats that lie beside their final place, not those
// beside the place they were first laid out at.
TEST(FloatLayout, LinesMeetTheFloatsBesideWhereTheMarginsPutThem) {
  // In the second row the block is first at 1, beside a float covering 1 to 61, but the child's
  // margin moves it to 61, where the line starts at 0. The third goes the other way: 31 is below a
  // float ending at 21, and -20 brings the line to 11, beside it, so x is 100. In the first, the
  // float's outer bottom is 20 + 30 + 10 = 60, and the cleared line stands there, not 19.2 lower.
  const WordCase cases[] = {
      {"a cleared block's first child margin reaches past the float's bottom",
       "<div><div style='float:left;margin:20px 0 10px;height:30px;width:100px'></div>"
       "<div style=clear:left><p id=t style='margin:19.2px 0 0'>aa</p></div></div>",
       0, 60},
      {"a joined margin moves the lines below a float",
       "<div style=padding-top:1px><div style=float:left;width:100px;height:60px></div>"
       "<div><p id=t style='margin:60px 0 0'>aa</p></div></div>",
       0, 61},
      {"a negative child margin moves the lines up beside a float",
       "<div style=padding-top:1px><div style=float:left;width:100px;height:20px></div>"
       "<div style=margin-top:30px><p id=t style='margin:-20px 0 0'>aa</p></div></div>",
       100, 11},
  };
  expect_first_words(cases);
}

TEST(FloatLayout, FormattingContextRootsKeepTheirFloats) {
  // A float in a plain block narrows the lines of the block after it; one
  // inside overflow hidden stays inside, and that block grows to hold it.
  Laid plain = lay_out("<div id=a><div id=f></div></div><div id=b>xx</div>",
                       "#f{float:left;width:100px;height:50px}");
  ASSERT_NE(first_text(find_id(plain, "b")), nullptr);
  EXPECT_EQ(first_text(find_id(plain, "b"))->x, 100);
  // A plain block does not count its floats in its height, so #a is 0 high and #b starts at the
  // float's top, beside it.
  EXPECT_EQ(find_id(plain, "a")->height, 0);

  Laid hidden = lay_out("<div id=a style=overflow:hidden><div id=f></div></div><div id=b>xx</div>",
                        "#f{float:left;width:100px;height:50px}");
  ASSERT_NE(first_text(find_id(hidden, "b")), nullptr);
  EXPECT_EQ(first_text(find_id(hidden, "b"))->x, 0);
  EXPECT_EQ(first_text(find_id(hidden, "b"))->y, 50);
  EXPECT_EQ(find_id(hidden, "a")->height, 50);

  // A root beside a float is narrowed; a block of text keeps its full width
  // and its lines flow around the float.
  const RectCase cases[] = {
      {"a root beside a float", "<div id=p><div id=f></div><div id=r></div></div>",
       "#p{width:300px}#f{float:left;width:100px;height:50px}#r{overflow:hidden;height:10px}", "r", {100, 0, 200, 10}},
      {"a text block beside a float", "<div id=p><div id=f></div><div id=t>x</div></div>",
       "#p{width:300px}#f{float:left;width:100px;height:50px}", "t", {0, 0, 300, 10}},
  };
  // The root gets what the float leaves, 300 - 100 = 200, while the text block stays 300 wide from
  // x 0.
  expect_rects(cases, std::size(cases));
}

TEST(FloatLayout, FormattingContextRules) {
  using layout::testing::StyledBoxes;
  StyledBoxes sb;
  struct Case {
    const char* name;
    layout::testing::Props props;
    bool expected;
  };
  const Case cases[] = {
      {"plain block", {}, false},
      {"overflow clip", {{"overflow", "clip"}}, false},
      {"overflow visible", {{"overflow", "visible"}}, false},
      {"overflow hidden", {{"overflow", "hidden"}}, true},
      {"overflow-x auto", {{"overflow-x", "auto"}}, true},
      {"float", {{"float", "left"}}, true},
      {"absolute", {{"position", "absolute"}}, true},
      {"relative", {{"position", "relative"}}, false},
      {"flow-root", {{"display", "flow-root"}}, true},
      {"inline-block", {{"display", "inline-block"}}, true},
      {"contain paint", {{"contain", "paint"}}, true},
      {"contain size", {{"contain", "size"}}, false},
  };
  for (const Case& c : cases) {
    layout::LayoutBox b = sb.styled(c.props);
    // The answer depends on the tag as well as on the style: with no declarations a div is not a
    // root, while the html and body boxes below are.
    b.tag = "div";
    EXPECT_EQ(layout::establishes_bfc(sb.style(b), b), c.expected) << c.name;
  }
  for (const char* tag : {"html", "body"}) {
    layout::LayoutBox b = sb.styled({});
    b.tag = tag;
    EXPECT_TRUE(layout::establishes_bfc(sb.style(b), b)) << tag;
    // The same box gives the opposite answer here, as this variant leaves out what the html or
    // body tag adds and goes by the rest.
    EXPECT_FALSE(layout::establishes_bfc_ignoring_root(sb.style(b), b)) << tag;
  }
  layout::LayoutBox anonymous;
  // A box with neither tag nor style counts as a root, so a null style is valid input.
  EXPECT_TRUE(layout::establishes_bfc(nullptr, anonymous));
}

TEST(FloatLayout, ClampsWidthsWithBoxSizing) {
  using layout::testing::StyledBoxes;
  StyledBoxes sb;
  layout::LayoutBox b = sb.styled({{"max-width", "100px"}, {"min-width", "120px"}});
  // The maximum is applied first and the minimum last: 300 drops to 100, then rises to 120.
  EXPECT_EQ(layout::clamp_width(sb.style(b), 300, 16, 500), 120);  // min-width wins
  layout::LayoutBox c = sb.styled({{"max-width", "100px"}, {"box-sizing", "Border-Box"}, {"padding", "10px"}});
  // The width being clamped is a content width: with border-box the limit of 100 includes 10 of
  // padding on both sides, which leaves 80. The keyword matches in mixed case too.
  EXPECT_EQ(layout::clamp_width(sb.style(c), 300, 16, 500), 80);
  layout::LayoutBox d = sb.styled({{"max-width", "50%"}});
  // The percentage is taken of the last argument, 500, not of the 300 being clamped.
  EXPECT_EQ(layout::clamp_width(sb.style(d), 300, 16, 500), 250);
  EXPECT_EQ(layout::clamp_width(nullptr, 300, 16, 500), 300);
}

// Horizontally, insets, width and margins share the containing block. Insets of 10 leave 280 of
// 300, and right alone counts back from the edge: 300 - 20 - 50 = 230. With insets of 10 and 20
// and a width of 50, 120 of 200 is left for auto margins: halved it gives 10 + 60 = 70, all on the
// left 10 + 120 = 130.
TEST(PositionedLayout, PlacesAgainstTheContainingBlock) {
  const char* one = "<div id=p><div id=c></div></div>";
  // Vertically, two insets stretch a box that has no height, up to its max-height. A height of 20%
  // of 300 is 60, and the ratio of 3 makes the width 180. Where #p has no height, its content must
  // be laid out first: a bottom inset then gives 100 - 10 - 20 = 70, and a top of 50% gives half
  // of 200. Offsets count from the padding edge, so #p's border moves the box by 10 and its
  // padding does not.
  const RectCase cases[] = {
      {"static position without insets", "<div id=p><div id=x></div><div id=c></div><div id=y></div></div>",
       "#p{padding:5px}#x{height:30px}#c{position:absolute;width:10px;height:10px}#y{height:3px}", "c",
       {5, 35, 10, 10}},
      {"the next sibling is not pushed down", "<div id=p><div id=x></div><div id=c></div><div id=y></div></div>",
       "#p{padding:5px}#x{height:30px}#c{position:absolute;width:10px;height:10px}#y{height:3px}", "y",
       {5, 35, 790, 3}},
      {"left and right 10px give 280", one, "#p{position:relative;width:300px;height:50px}#c{position:absolute;left:10px;right:10px;height:5px}",
       "c", {10, 0, 280, 5}},
      {"a width wins over right", one, "#p{position:relative;width:300px;height:50px}#c{position:absolute;left:10px;right:10px;width:100px;height:5px}",
       "c", {10, 0, 100, 5}},
      {"right alone", one, "#p{position:relative;width:300px;height:50px}#c{position:absolute;right:20px;width:50px;height:5px}",
       "c", {230, 0, 50, 5}},
      {"top and bottom stretch", one, "#p{position:relative;width:300px;height:200px}#c{position:absolute;top:0;bottom:0;width:5px}",
       "c", {0, 0, 5, 200}},
      {"a height prevents the stretch", one, "#p{position:relative;width:300px;height:200px}#c{position:absolute;top:0;bottom:0;width:5px;height:50px}",
       "c", {0, 0, 5, 50}},
      {"max-height bounds the stretch", one, "#p{position:relative;width:300px;height:200px}#c{position:absolute;top:0;bottom:0;width:5px;max-height:30px}",
       "c", {0, 0, 5, 30}},
      {"auto side margins centre a sized box", one, "#p{position:relative;width:200px;height:200px}#c{position:absolute;left:10px;right:20px;width:50px;height:50px;margin:0 auto}",
       "c", {70, 0, 50, 50}},
      {"an auto left margin takes the rest", one, "#p{position:relative;width:200px;height:200px}#c{position:absolute;left:10px;right:20px;width:50px;height:50px;margin-left:auto}",
       "c", {130, 0, 50, 50}},
      {"auto vertical margins centre too", one, "#p{position:relative;width:200px;height:200px}#c{position:absolute;top:0;bottom:0;width:50px;height:50px;margin:auto 0}",
       "c", {0, 75, 50, 50}},
      {"the static position of a right-to-left block is at its right", one,
       "#p{direction:rtl;width:100px}#c{position:absolute;width:20px;height:20px}", "c", {80, 0, 20, 20}},
      {"an aspect ratio gives the width from the height", one,
       "#p{position:relative;width:400px;height:300px}#c{position:absolute;height:20%;aspect-ratio:3}", "c",
       {0, 0, 180, 60}},
      {"the padding box holds it", one, "#p{position:relative;width:100px;height:100px;padding:10px;border:10px solid}#c{position:absolute;left:0;top:0;width:5px;height:5px}",
       "c", {10, 10, 5, 5}},
      {"a bottom inset waits for the parent's height", "<div id=p><div id=c></div><div id=x></div></div>",
       "#p{position:relative;width:300px}#x{height:100px}#c{position:absolute;bottom:10px;width:5px;height:20px}", "c",
       {0, 70, 5, 20}},
      {"a percentage top waits for the parent's height", "<div id=p><div id=c></div><div id=x></div></div>",
       "#p{position:relative;width:300px}#x{height:200px}#c{position:absolute;top:50%;width:5px;height:20px}", "c",
       {0, 100, 5, 20}},
      {"without a positioned ancestor the viewport holds it", "<div id=p><div id=c></div></div>",
       "#p{margin:30px}#c{position:absolute;right:0;bottom:0;width:10px;height:10px}", "c", {790, 490, 10, 10}},
  };
  // The viewport row relies on the default width of 800: with right and bottom at 0, a 10px box at
  // 790, 490 means a viewport of 800 by 500.
  expect_rects(cases, std::size(cases));
}

TEST(PositionedLayout, FixedBoxesFindTheirContainingBlock) {
  // #a starts at 30, 20, from its left margin and the spacer's height. A fixed box at left 0, top
  // 0 lands there if #a is its containing block and at 0, 0 if the viewport is, so the corner
  // tells which was used.
  const char* page = "<div style=height:20px></div><div id=a><div id=c></div></div>";
  const char* child = "#a{margin-left:30px;padding:5px;height:50px}#c{position:fixed;left:0;top:0;width:5px;height:5px}";
  struct Case {
    const char* name;
    const char* own;
    layout::Rect expected;
  };
  const Case cases[] = {
      {"a transformed ancestor", "#a{transform:translateX(0)}", {30, 20, 5, 5}},
      {"will-change listing opacity and transform", "#a{will-change:opacity, transform}", {30, 20, 5, 5}},
      {"a positioned ancestor is not enough", "#a{position:relative}", {0, 0, 5, 5}},
      {"contain size is not enough", "#a{contain:size}", {0, 0, 5, 5}},
      {"transform none", "#a{transform:none}", {0, 0, 5, 5}},
  };
  for (const Case& c : cases) {
    Laid laid = lay_out(page, std::string(child) + c.own);
    const layout::LayoutBox* box = find_id(laid, "c");
    ASSERT_NE(box, nullptr) << c.name;
    EXPECT_EQ(box->border_box().x, c.expected.x) << c.name;
    EXPECT_EQ(box->border_box().y, c.expected.y) << c.name;
  }
  // One name that establishes a containing block is enough, wherever it stands in the list.
  // will-change is split at commas with spaces trimmed, contain at runs of spaces.
  EXPECT_TRUE(layout::will_change_establishes(" opacity ,filter"));
  EXPECT_FALSE(layout::will_change_establishes("opacity"));
  EXPECT_TRUE(layout::contain_establishes("size  layout"));
  EXPECT_FALSE(layout::contain_establishes("size"));
}

TEST(PositionedLayout, ContainingBlocksComeBackAfterEachBlock) {
  // The second child's absolute box must see the outer block again once the
  // first (positioned) sibling is done.
  Laid laid = lay_out("<div id=o><div id=p><div id=x></div></div><div id=q><div id=y></div></div></div>",
                      "#o{position:relative;margin-left:40px;height:300px}#p{position:relative;margin-left:100px;height:50px}"
                      "#x,#y{position:absolute;left:0;top:0;width:5px;height:5px}");
  ASSERT_NE(find_id(laid, "y"), nullptr);
  // #p is at 40 + 100 = 140 and holds #x. #q is not positioned, so #y must find #o at 40; if #p
  // were still current after its end, #y would not.
  EXPECT_EQ(find_id(laid, "x")->border_box().x, 140);
  EXPECT_EQ(find_id(laid, "y")->border_box().x, 40);
  // After layout the current containing blocks are back at their start: the 800 wide viewport for
  // absolute boxes and none for fixed ones.
  EXPECT_EQ(layout::absolute_containing_block().width, 800);
  EXPECT_FALSE(layout::fixed_containing_block());
}

TEST(PositionedLayout, InlineContentHandsItsPositionedChildrenOver) {
  // A positioned child with insets among inline content is laid out after
  // the lines against the positioned block; one inside a positioned inline
  // element takes that element's rectangle.
  Laid block = lay_out("<div id=p>abc<div id=c></div></div>",
                       "#p{position:relative;width:300px;height:40px}#c{position:absolute;left:10px;right:10px;bottom:0;height:5px}");
  ASSERT_NE(find_id(block, "c"), nullptr);
  // The width is 300 - 10 - 10 and the top 40 - 5: the insets count from #p's rectangle and not
  // from the line, which is just 10 high.
  EXPECT_EQ(find_id(block, "c")->border_box().x, 10);
  EXPECT_EQ(find_id(block, "c")->border_box().width, 280);
  EXPECT_EQ(find_id(block, "c")->border_box().y, 35);

  Laid span = lay_out("<div id=p>abc <span id=s style=position:relative>def<b id=c></b></span></div>",
                      "#p{width:300px}#c{position:absolute;left:0;top:0;width:5px;height:5px;display:block}");
  ASSERT_NE(find_id(span, "c"), nullptr);
  // "abc" and the space take 40, and the positioned span starts there.
  EXPECT_EQ(find_id(span, "c")->border_box().x, 40);
  EXPECT_EQ(find_id(span, "c")->border_box().y, 0);
}

TEST(FloatLayout, HostileInputLaysOutWithoutACrash) {
  std::string many_floats = "<div>";
  for (int i = 0; i < 100000; ++i) many_floats += i % 3 ? "<i></i>" : "<i class=r></i>";
  many_floats += "</div>";
  std::string many_clears = "<div>";
  for (int i = 0; i < 100000; ++i) many_clears += "<p></p>";
  many_clears += "</div>";
  std::string deep;
  // The divs are left open; the HTML parser closes them at the end of input, so they nest 1000
  // deep.
  for (int i = 0; i < 1000; ++i) deep += "<div class=a>";
  // Inline elements deeper than boxes nest, floats at every level, and
  // many words beside them.
  std::string deep_inline = "<p>";
  for (int i = 0; i < 3000; ++i) deep_inline += i % 7 ? "<span>a " : "<span>b <i></i>";
  std::string wide_inline = "<p>";
  // Here depth and length meet: 20000 words sit inside 200 nested elements before the one float
  // comes, so work repeated per word and per level would multiply.
  for (int i = 0; i < 200; ++i) wide_inline += "<b>";
  for (int i = 0; i < 20000; ++i) wide_inline += "w ";
  wide_inline += "<i></i>";
  struct Case {
    std::string html;
    const char* css;
  };
  // The rows mix large counts with extreme lengths: 1e39 is beyond the largest float, about
  // 3.4e38, and a NaN would compare false with any number, so a search for room must not depend on
  // such a comparison to end. No rectangles are compared; finishing with a result is what counts.
  const Case cases[] = {
      {many_floats, "i{display:block;float:left;width:3px;height:2px}.r{float:right;width:7px;height:3px}"},
      {"<div><i></i><i></i><i></i><b></b></div>",
       "i{display:block;float:left;width:NaNpx;height:1e30px}i+i{width:1e30px;height:nanpx}b{display:block;clear:both}"},
      {"<div><i>x</i><i>y</i>z</div>", "i{display:block;float:right;width:1e38px;min-width:1e39px;padding-left:1e38px}"},
      {many_clears, "p{clear:both;margin:1px}"},
      {deep, ".a{position:absolute;left:1px;top:1px;right:1px;bottom:1px}"},
      {deep_inline, "i{float:right;width:3px;height:2px}"},
      {wide_inline, "i{float:left;width:3px;height:2px}"},
  };
  for (const Case& c : cases) {
    // The containing block is checked inside the callback, so it is read on the thread that did
    // the layout.
    layout::run_on_layout_thread([&] {
      dom::Document doc = html::parse_document(c.html);
      const layout::AhemTextMeasure ahem;
      auto r = layout::style_and_layout(doc, c.css, 1280, ahem);
      EXPECT_TRUE(r);
      // Every block gave the float lists and containing blocks back.
      EXPECT_EQ(layout::absolute_containing_block().width, 1280);
    });
  }
}

}  // namespace float_layout_test
