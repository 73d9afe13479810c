/*
 * Feeds small HTML and CSS snippets through the layout driver and checks the box tree that comes
 * out after boxes have been converted, hoisted, dropped or split. A table-driven test compares
 * text outlines of the body's boxes, a second test reads the containing-block links directly, and
 * a third repeats hoisting and first-letter splitting on a very deep inline chain. The tests share
 * no state, as each builds its own pages.
 */
#include <gtest/gtest.h>

#include <string>

#include "box_test_util.h"
#include "layout/driver.h"

namespace {

using layout_test::build_page;
using layout_test::find_tag;
using layout_test::outline_children;

struct FixupCase {
  const char* name;
  std::string html;
  const char* css;
  const char* expected;  // the children of the body box
};

TEST(BoxFixups, ConvertsHoistsAndSplits) {
  // Similar rows differ in one condition, so keep them in step. With top:0 the b in a span holding
  // t moves out, giving A[I:span[I"t"]] B:b[A[I"x"]]; without an offset it stays inside the span.
  // Hoisted boxes land after the direct children: 1 and 2 inside a span and 3 directly in the div
  // come out as 3, 1, 2. In the first-letter rows, T.!est splits into T.! and est, while -x is
  // left whole.
  const FixupCase cases[] = {
      {"inline holding a block becomes a block", "<span>a<div>b</div></span>", "",
       "B:span[A[I\"a\"] B:div[A[I\"b\"]]]"},
      {"and its inline content beside the block goes into anonymous blocks",
       "<span>a<div>b</div><br>c</span>", "", "B:span[A[I\"a\"] B:div[A[I\"b\"]] A[I:br I\"c\"]]"},
      {"inline-block stays inline, its text beside a block in anonymous blocks",
       "<span class=ib>a<div>b</div>c</span>", ".ib{display:inline-block}",
       "A[I:span[A[I\"a\"] B:div[A[I\"b\"]] A[I\"c\"]]]"},
      {"inline-block holding only inline content keeps it bare", "<span class=ib>a<b>c</b></span>",
       ".ib{display:inline-block}", "A[I:span[I\"a\" I:b[I\"c\"]]]"},
      {"an absolute block does not convert", "<span><div class=abs>b</div></span>", ".abs{position:absolute}",
       "A[I:span[B:div[A[I\"b\"]]]]"},
      {"positioned box with an offset is hoisted",
       "<div><span>t<b class=abs>x</b></span></div>", ".abs{position:absolute;top:0}",
       "B:div[A[I:span[I\"t\"]] B:b[A[I\"x\"]]]"},
      {"without an offset it stays", "<div><span>t<b class=abs>x</b></span></div>",
       ".abs{position:absolute;top:auto;left: }", "B:div[A[I:span[I\"t\" B:b[A[I\"x\"]]]]]"},
      {"an emptied span is dropped, and its emptied anonymous block",
       "<div><span><i class=fix>i</i></span></div>", ".fix{position:fixed;left:1px}", "B:div[B:i[A[I\"i\"]]]"},
      {"a span with other content stays", "<div><span><i class=fix>i</i></span>z</div>",
       ".fix{position:fixed;left:1px}", "B:div[A[I\"z\"] B:i[A[I\"i\"]]]"},
      {"a direct positioned child is not hoisted", "<div>a<b class=abs>x</b>c</div>",
       ".abs{position:absolute;top:0}", "B:div[A[I\"a\"] B:b[A[I\"x\"]] A[I\"c\"]]"},
      {"block boxes are not searched", "<div><p><span><b class=abs>x</b></span></p></div>",
       ".abs{position:absolute;top:0}", "B:div[B:p[B:b[A[I\"x\"]]]]"},
      {"hoisted boxes follow in document order; direct ones stay",
       "<div><span><b class=abs>1</b>m<b class=abs>2</b></span><i class=abs>3</i></div>",
       ".abs{position:absolute;bottom:0}",
       "B:div[A[I:span[I\"m\"]] B:i[A[I\"3\"]] B:b[A[I\"1\"]] B:b[A[I\"2\"]]]"},
      {"first letter after an opening quote", "<p>\"Hello</p>", "p::first-letter{color:red}",
       "B:p[A[I::first-letter\"\"H\" I\"ello\"]]"},
      {"first letter after white space", "<p>   world</p>", "p::first-letter{color:red}",
       "B:p[A[I::first-letter\" w\" I\"orld\"]]"},
      {"a whole text is not split", "<p>A</p>", "p::first-letter{color:red}", "B:p[A[I\"A\"]]"},
      {"empty element before the text", "<p><b></b>xyz</p>", "p::first-letter{color:red}",
       "B:p[A[I:b I::first-letter\"x\" I\"yz\"]]"},
      {"non-ASCII letter", "<p>\xC3\xA9t\xC3\xA9</p>", "p::first-letter{color:red}",
       "B:p[A[I::first-letter\"\xC3\xA9\" I\"t\xC3\xA9\"]]"},
      {"punctuation then space stops", "<p>( x</p>", "p::first-letter{color:red}",
       "B:p[A[I::first-letter\"(\" I\" x\"]]"},
      {"other symbols do not split", "<p>-x</p>", "p::first-letter{color:red}", "B:p[A[I\"-x\"]]"},
      // Punctuation of the classes Ps, Pe, Pi, Pf and Po on either side goes
      // with the letter (CSS 2.2 §5.12.2).
      {"punctuation around the letter", "<p>]T]est</p>", "p::first-letter{color:red}",
       "B:p[A[I::first-letter\"]T]\" I\"est\"]]"},
      {"closing punctuation after the letter", "<p>T.!est</p>", "p::first-letter{color:red}",
       "B:p[A[I::first-letter\"T.!\" I\"est\"]]"},
      {"non-ASCII punctuation", "<p>\xE0\xBC\x94T\xE2\x80\xBAx</p>", "p::first-letter{color:red}",
       "B:p[A[I::first-letter\"\xE0\xBC\x94T\xE2\x80\xBA\" I\"x\"]]"},
      {"a dash after the letter stays out", "<p>T-x</p>", "p::first-letter{color:red}",
       "B:p[A[I::first-letter\"T\" I\"-x\"]]"},
      {"a superscript digit counts", "<p>\xC2\xB2x</p>", "p::first-letter{color:red}",
       "B:p[A[I::first-letter\"\xC2\xB2\" I\"x\"]]"},
      {"no first-letter style, no split", "<p>Hello</p>", "", "B:p[A[I\"Hello\"]]"},
  };
  for (const FixupCase& c : cases) {
    // Names the row in a failure message; EXPECT rather than ASSERT below lets the remaining rows
    // run after a mismatch.
    SCOPED_TRACE(c.name);
    auto page = build_page(c.html, c.css);
    EXPECT_EQ(outline_children(find_tag(page.root, "body")), c.expected);
  }
}

TEST(BoxFixups, RelativeInlineIsTheContainingBlockOfItsContent) {
  auto page = build_page("<p><span class=r>a<b>c</b></span></p>", ".r{position:relative}");
  const layout::LayoutBox* span = find_tag(page.root, "span");
  ASSERT_NE(span, nullptr);
  // The link holds a node, not a box, and the positioned span names itself.
  EXPECT_EQ(span->inline_containing_block, span->node);
  const layout::LayoutBox* b = find_tag(*span, "b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->inline_containing_block, span->node);
  // The text inside b must carry the link too, so a value set only on the span's direct children
  // would fail here.
  EXPECT_EQ(b->children.at(0).inline_containing_block, span->node);
}

// The walks keep their own stacks: a long chain of inline boxes is searched
// through as a whole.
TEST(BoxFixups, WalksDeepInlineChains) {
  constexpr int kDepth = 500;  // just within the parser's limit on open elements
  std::string chain;
  // The spans are left unclosed; the end tag of the surrounding div or p closes them all.
  for (int i = 0; i < kDepth; ++i) chain += "<span>";
  std::string hoist = "<div>" + chain + "<i class=abs>x</i></div>";
  // Declared outside the lambda so that the pages outlive it and the checks can run in the test
  // body, where a failed ASSERT ends the test itself.
  layout_test::BuiltPage hoisted;
  layout_test::BuiltPage split;
  // Box generation itself nests by recursion: give it the layout thread's stack.
  layout::run_on_layout_thread([&] {
    hoisted = build_page(hoist, ".abs{position:absolute;top:0}");
    split = build_page("<p>" + chain + "Deep</p>", "p::first-letter{color:red}");
  });
  // Hoisting the i empties the innermost span, and dropping that one empties its parent, so all
  // 500 spans and the anonymous block must vanish.
  EXPECT_EQ(outline_children(find_tag(hoisted.root, "div")), "B:i[A[I\"x\"]]");
  // The descent below follows only children until a box has none or several. After a split it
  // stops at the innermost span, which holds D and eep; without one it would run on to the
  // childless text box and the outline would not match.
  const layout::LayoutBox* box = find_tag(split.root, "p");
  ASSERT_NE(box, nullptr);
  while (box->children.size() == 1) box = &box->children[0];
  EXPECT_EQ(outline_children(box), "I::first-letter\"D\" I\"eep\"");
}

}  // namespace
