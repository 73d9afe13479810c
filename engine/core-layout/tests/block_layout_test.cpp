/*
 * Checks block layout by laying out small pages and comparing positions and sizes of boxes with
 * fixed figures. Several tests are tables whose rows go through lay_out: the box is found by its
 * id attribute and its rectangle is compared. Others build the document, the style table and the
 * box tree themselves and call one layout function directly. There the order matters: styles come
 * from the document, the tree from both, and state such as the forced width is set just before the
 * call that uses it. Box pointers point into the tree, so the tree has to stay in scope through
 * the checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "box_test_util.h"
#include "css/style_document.h"
#include "laid_page.h"
#include "html/parser.h"
#include "layout/block_layout.h"
#include "layout/driver.h"
#include "layout/layout_state.h"
#include "layout/length.h"

namespace {

using layout_test::find_id;
using layout_test::Laid;

// Zeroes the body margin first, so that expected positions count from 0 instead of from the
// default margin. The row's own sheet is appended after it, so a body rule there of the same
// specificity still wins: the row with body{margin-top:30px} expects its box at y 30.
Laid lay_out(std::string_view html, std::string_view sheet, float width) {
  return layout_test::lay_out_page(html, std::string("body{margin:0}") + std::string(sheet), width);
}

// One row of the tables below: a page, its sheet and the rectangle one box should get. Two tests
// share it, and the second compares only y and height. Many names go on from the row above ("and
// so is its min-height"), so a row moved or put in between can make the printed name of a failure
// misleading.
struct RectCase {
  const char* name;
  const char* html;
  const char* css;
  // Also settles the height of the viewport: rows with percentage heights of the viewport count on
  // 250 px for a width of 400 and 500 px for a width of 800. Changing the width of such a row
  // changes its expected height as well.
  float width;
  const char* id;
  // Margins are left out, paddings and borders are in. A width of 50% in a 400 px page with 10 px
  // side paddings and 1 px borders expects 200 + 20 + 2 = 222, and a height of 5 px expects 5 + 2
  // = 7.
  layout::Rect expected;  // border box
};

// Margins that meet collapse to the largest positive one plus the most negative one, over the
// whole chain at once and not pair by pair. Below 50 px of padding, a chain of -10, 4 and 8 px
// gives 8 - 10 = -2, so the innermost box lies at 48. Taking them in pairs would give another
// figure. A line, a border or a padding between two margins ends the chain: an inline element with
// padding puts a 16 px line before the block, which then lies at 16 + 20 = 36.
TEST(BlockLayout, BorderBoxesOfSmallPages) {
  // Text widths and heights follow from a font whose glyphs are 1 em square, with an x-height of
  // 0.8 em: 10ch at 8 px is 80, and calc(5ch + 5ex) at 10 px is 50 + 40 = 90. A word of five
  // letters at 10 px is 50 wide and each further one adds 60 with its space, so five words take
  // 290 and fit a limit of 300. Nine such words then need two lines, 20 px high. Rows that set no
  // font size get 16 px glyphs and 16 px lines.
  const RectCase cases[] = {
      {"sibling margins collapse to the larger", "<div id=a></div><div id=b></div>",
       "#a{height:10px;margin-bottom:20px}#b{height:10px;margin-top:30px}", 400, "b", {0, 40, 400, 10}},
      {"positive and negative margins add", "<div id=a></div><div id=b></div>",
       "#a{height:10px;margin-bottom:10px}#b{height:10px;margin-top:-5px}", 400, "b", {0, 15, 400, 10}},
      {"two negative margins collapse to the more negative one",
       "<div id=o style=padding-top:50px><div id=a></div><div id=b></div></div>",
       "#a{height:10px;margin-bottom:-5px}#b{height:10px;margin-top:-10px}", 400, "b", {0, 50, 400, 10}},
      {"a negative first margin joins the parent's and moves it up",
       "<div id=o style=padding-top:50px><div id=p><div id=c></div></div></div>",
       "#p{margin-top:-10px}#c{height:10px;margin-top:-5px}", 400, "p", {0, 40, 400, 10}},
      {"positive and negative first margins of a chain add once each",
       "<div id=o style=padding-top:50px><div id=p><div id=q><div id=c></div></div></div></div>",
       "#p{margin-top:-10px}#q{margin-top:4px}#c{height:10px;margin-top:8px}", 400, "c", {0, 48, 400, 10}},
      {"a negative last margin leaves the parent's height to its content",
       "<div id=o style=padding-top:50px><div id=p><div id=c></div></div><div id=n></div></div>",
       "#p{margin-bottom:-10px}#c{height:10px;margin-bottom:-5px}#n{height:5px}", 400, "n", {0, 50, 400, 5}},
      {"a last margin collapses through empty blocks after it and out of the parent",
       "<div id=o style=padding-top:1px><div id=p><div id=c></div><div></div>\n<div></div></div><div id=n></div></div>",
       "#c{height:10px;margin-bottom:20px}#n{height:5px;margin-top:10px}", 400, "n", {0, 31, 400, 5}},
      {"and the parent keeps only its content's height",
       "<div id=o style=padding-top:1px><div id=p><div id=c></div><div></div></div><div id=n></div></div>",
       "#c{height:10px;margin-bottom:20px}#n{height:5px;margin-top:10px}", 400, "p", {0, 1, 400, 10}},
      {"empty inline elements make no line: the first margin joins the parent's",
       "<div id=p><a name=x></a><i></i><div id=c></div></div>", "#p{margin-top:4px}#c{height:10px;margin-top:20px}",
       400, "c", {0, 20, 400, 10}},
      {"and margins collapse through their anonymous block",
       "<div id=a></div><span></span><div id=b></div>", "#a{height:10px;margin-bottom:20px}#b{height:10px;margin-top:30px}",
       400, "b", {0, 40, 400, 10}},
      {"an empty table keeps the margins around it apart", "<div id=a></div><table></table><div id=b></div>",
       "#a{height:10px;margin-bottom:20px}#b{height:10px;margin-top:30px}", 400, "b", {0, 60, 400, 10}},
      {"an inline element with padding makes a line", "<div id=p><a style=padding-left:1px></a><div id=c></div></div>",
       "#c{height:10px;margin-top:20px}", 400, "c", {0, 36, 400, 10}},
      {"an empty inline block makes a line", "<div id=p><a id=x></a><div id=c></div></div>",
       "#p{margin-top:4px}#x{display:inline-block}#c{height:10px;margin-top:20px}", 400, "c", {0, 24, 400, 10}},
      {"and so does an empty inline flex box", "<div id=p><a id=x></a><div id=c></div></div>",
       "#p{margin-top:4px}#x{display:inline-flex}#c{height:10px;margin-top:20px}", 400, "c", {0, 24, 400, 10}},
      {"a line holding only a <br> keeps the margins before and after it apart",
       "<div id=a></div><div id=p><br><div id=c></div></div>", "#a{height:10px;margin-bottom:16px}#c{height:1px;margin:32px 0}",
       400, "c", {0, 74, 400, 1}},
      {"so the first block after it keeps its margin inside the parent",
       "<div id=a></div><div id=p><br><div id=c></div></div>", "#a{height:10px;margin-bottom:16px}#c{height:1px;margin:32px 0}",
       400, "p", {0, 26, 400, 49}},
      {"an empty block collapses through", "<div id=a></div><div id=e></div><div id=b></div>",
       "#a{height:10px;margin-bottom:10px}#e{margin-top:40px}#b{height:5px;margin-top:20px}", 400, "b",
       {0, 50, 400, 5}},
      {"an empty first child's margins join the parent's, and so does the next child's",
       "<div id=o style=padding-top:50px><div id=p><div id=e></div><div id=c></div></div></div>",
       "#e{margin:16px 0}#c{height:10px;margin-top:16px}", 400, "c", {0, 66, 400, 10}},
      {"a block holding only an empty block collapses through with it",
       "<div id=o style=padding-top:50px><div id=p><div><div id=e></div></div></div><div id=c></div></div>",
       "#e{margin:16px 0}#c{height:10px;margin-top:16px}", 400, "c", {0, 66, 400, 10}},
      {"an absolute child does not keep its parent's margins apart",
       "<div id=o style=padding-top:50px><div id=p><div id=e></div><b style=position:absolute></b></div>"
       "<div id=c></div></div>",
       "#e{margin:16px 0}#c{height:10px;margin-top:16px}", 400, "c", {0, 66, 400, 10}},
      {"the margin above joins a chain that runs past an empty first child once",
       "<div id=a></div><div><div></div><div id=c></div></div>",
       "#a{height:10px;margin-bottom:8px}#c{height:10px;margin-top:30px}", 400, "c", {0, 40, 400, 10}},
      {"and past an empty first child nested deeper",
       "<div id=a></div><div><div><div></div></div><div></div><div id=c></div></div>",
       "#a{height:10px;margin-bottom:8px}#c{height:10px;margin-top:30px}", 400, "c", {0, 40, 400, 10}},
      {"and when the block holding the empty child sits two blocks down",
       "<div id=a></div>\n<div><div>\n<div> <div></div>\n<div id=c></div></div></div></div>",
       "#a{height:10px;margin-bottom:8px}#c{height:10px;margin-top:30px}", 400, "c", {0, 40, 400, 10}},
      {"a larger margin above stays when the chain past the empty child is smaller",
       "<div id=a></div><div><div></div><div id=c></div></div>",
       "#a{height:10px;margin-bottom:30px}#c{height:10px;margin-top:8px}", 400, "c", {0, 40, 400, 10}},
      {"a negative margin past the empty child adds to the positive one above",
       "<div id=a></div><div><div></div><div id=c></div></div>",
       "#a{height:10px;margin-bottom:20px}#c{height:10px;margin-top:-5px}", 400, "c", {0, 25, 400, 10}},
      {"an empty last child passes the margin before it on to the parent's bottom margin",
       "<div><div id=a></div><div></div></div><div id=c></div>",
       "#a{height:10px;margin-bottom:8px}#c{height:10px;margin-top:30px}", 400, "c", {0, 40, 400, 10}},
      {"and so do empty last children nested a block deeper",
       "<div><div><div id=a></div>\n<div><div></div></div></div>\n</div><div id=c></div>",
       "#a{height:10px;margin-bottom:30px}#c{height:10px;margin-top:8px}", 400, "c", {0, 40, 400, 10}},
      {"past an empty first child the next child's margin joins the sibling's above",
       "<div id=a></div><div><div id=e></div><div id=c></div></div>",
       "#a{height:10px;margin-bottom:8px}#c{height:10px;margin-top:20px}", 400, "c", {0, 30, 400, 10}},
      {"and so does the empty child's own bottom margin", "<div id=a></div><div><div id=e></div><div id=c></div></div>",
       "#a{height:10px;margin-bottom:8px}#e{margin-bottom:25px}#c{height:10px;margin-top:20px}", 400, "c",
       {0, 35, 400, 10}},
      {"a first child with a minimum height is not empty",
       "<div id=a></div><div><div id=e></div><div id=c></div></div>",
       "#a{height:10px;margin-bottom:8px}#e{min-height:1px}#c{height:10px;margin-top:20px}", 400, "c",
       {0, 39, 400, 10}},
      {"margins that collapsed through every child into the top are not the bottom margin as well",
       "<div id=o style=padding-top:1px><div id=p><div id=e></div></div><div id=n></div></div>",
       "#p{min-height:50px}#e{margin-bottom:50px}#n{height:5px}", 400, "n", {0, 101, 400, 5}},
      {"nor when the box has its own bottom margin",
       "<div id=o style=padding-top:1px><div id=p><div id=e></div></div><div id=n></div></div>",
       "#p{min-height:20px;margin-bottom:10px}#e{margin:5px 0 30px}#n{height:5px}", 400, "n", {0, 61, 400, 5}},
      {"a mix of signs collapsing through into the top leaves the bottom margin the box's own",
       "<div id=a></div><div id=p><div id=e></div><div id=f></div></div><div id=n></div>",
       "#a{height:10px}#p{margin-bottom:-5px}#e{margin:20px 0 -10px}#f{margin-bottom:40px}#n{height:5px}", 400, "n",
       {0, 40, 400, 5}},
      {"and a negative margin after it still pulls the next block up",
       "<div id=a></div><div id=p style=margin-top:5px><div id=e></div></div><div id=n></div>",
       "#a{height:10px}#e{margin-bottom:30px}#n{height:5px;margin-top:-20px}", 400, "n", {0, 20, 400, 5}},
      // The slot of a closed details element's hidden content is an empty
      // block that margins do not collapse through.
      {"a closed details keeps its summary's bottom margin inside",
       "<details id=d><summary>x</summary><p>y</p></details>", "summary{margin:8px 0}", 400, "d", {0, 8, 400, 24}},
      {"so the next block's margin starts below it",
       "<details><summary>x</summary><p>y</p></details><div id=n></div>",
       "summary{margin:8px 0}#n{height:5px;margin-top:20px}", 400, "n", {0, 52, 400, 5}},
      {"and the details' own bottom margin joins the next block's, not the summary's",
       "<details style=margin-bottom:30px><summary>x</summary></details><div id=n></div>",
       "summary{margin:8px 0}#n{height:5px;margin-top:20px}", 400, "n", {0, 62, 400, 5}},
      {"an open details lets its last margin collapse through its bottom",
       "<details id=d open><summary>x</summary></details><div id=n></div>",
       "summary{margin:8px 0}#n{height:5px;margin-top:20px}", 400, "n", {0, 44, 400, 5}},
      {"as does the last child of an open details",
       "<details open><summary>x</summary><p>y</p></details><div id=n></div>",
       "summary{margin:8px 0}p{margin:4px 0}#n{height:5px;margin-top:20px}", 400, "n", {0, 68, 400, 5}},
      {"a rule is an inset border box of one pixel on every side", "<!DOCTYPE html><p>x</p><hr id=h>", "", 400, "h",
       {0, 48, 400, 2}},
      {"in a quirks-mode page an author's bare width is pixels",
       "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><div id=a></div>"
       "<hr id=h style=\"width:100;margin-left:0\">",
       "#a{height:10px}", 400, "h", {0, 18, 102, 2}},
      {"and so are the bare height and paddings of its style attributes",
       "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><div id=b style=\"width:50;height:20;padding:4 0\"></div>",
       "", 400, "b", {0, 0, 50, 28}},
      {"in a standards-mode page a bare width is no length", "<!DOCTYPE html><hr id=h style=\"width:100;margin-left:0\">", "",
       400, "h", {0, 8, 400, 2}},
      {"ch is the advance of a zero in the box's font", "<div id=a></div>", "#a{width:10ch;height:5px;font-size:8px}",
       400, "a", {0, 0, 80, 5}},
      {"ex is the x-height of the box's font", "<div id=a></div>", "#a{width:10ex;height:5px;font-size:10px}",
       400, "a", {0, 0, 80, 5}},
      {"a flex item's minimum width in ch", "<div style=display:flex><nav id=a>x</nav><main>y</main></div>",
       "#a{min-width:10ch;font-size:8px}main{flex-grow:1;min-width:0}", 400, "a", {0, 0, 80, 16}},
      {"ch and ex inside calc() take the box's font", "<div id=a></div>",
       "#a{width:calc(5ch + 5ex);height:5px;font-size:10px}", 400, "a", {0, 0, 90, 5}},
      {"a growing flex item held by a max width in ch leaves its sibling as it is",
       "<div style=display:flex><nav id=n>x</nav><main id=a>xxxx xxxx xxxx xxxx xxxx xxxx xxxx xxxx</main></div>",
       "#n{width:100px}#a{flex-grow:1;max-width:calc(20ch + 1em);font-size:10px}", 400, "a", {100, 0, 210, 20}},
      {"first child margin goes through a parent without border", "<div id=p><div id=c></div></div>",
       "#c{height:10px;margin-top:20px}", 400, "p", {0, 20, 400, 10}},
      {"a top border keeps the first child margin inside", "<div id=p><div id=c></div></div>",
       "#p{border-top:1px solid}#c{height:10px;margin-top:20px}", 400, "c", {0, 21, 400, 10}},
      {"last child margin shortens the parent", "<div id=p><div id=c></div></div><div id=n></div>",
       "#c{height:10px;margin-bottom:30px}#n{height:1px}", 400, "n", {0, 40, 400, 1}},
      {"percentage width with paddings and borders", "<div id=a></div>",
       "#a{width:50%;padding:0 10px;border:1px solid;height:5px}", 400, "a", {0, 0, 222, 7}},
      {"border-box width", "<div id=a></div>",
       "#a{width:50%;padding:0 10px;border:1px solid;box-sizing:border-box}", 400, "a", {0, 0, 200, 2}},
      {"auto margins centre the border box", "<div id=a></div>", "#a{width:100px;margin:0 auto;border:5px solid}", 500,
       "a", {195, 0, 110, 10}},
      {"one auto margin takes what the other margin and the border box leave", "<div id=a></div>",
       "#a{width:100px;margin:0 10px 0 auto;border:5px solid}", 500, "a", {380, 0, 110, 10}},
      {"an rtl parent pushes to the right", "<div style=direction:rtl><div id=a></div></div>", "#a{width:100px}",
       500, "a", {400, 0, 100, 0}},
      {"ltr inside rtl is not pushed", "<div style=direction:rtl><div id=a style=direction:ltr><div id=b></div></div></div>",
       "#b{width:100px}", 500, "b", {0, 0, 100, 0}},
      {"min-width beats max-width", "<div id=a></div>", "#a{min-width:300px;max-width:200px}", 500, "a",
       {0, 0, 300, 0}},
      {"max-width none changes nothing", "<div id=a></div>", "#a{max-width:none}", 500, "a", {0, 0, 500, 0}},
      // Five-letter words at 10px: min-content 50, max-content 530.
      {"fit-content limit", "<div id=a>aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa</div>",
       "#a{width:fit-content(300px);font-size:10px}", 800, "a", {0, 0, 300, 20}},
      {"fit-content limit below the min-content", "<div id=a>aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa</div>",
       "#a{width:fit-content(10px);font-size:10px}", 800, "a", {0, 0, 50, 90}},
      {"min-content counts the words of inline content beside a block",
       "<div id=a>aaaaa aa<div>bb</div></div>", "#a{width:min-content;font-size:10px}", 800, "a", {0, 0, 50, 30}},
      {"fit-content limit that does not read", "<div id=a>aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa aaaaa</div>",
       "#a{width:fit-content(abc);font-size:10px}", 400, "a", {0, 0, 400, 20}},
      {"aspect ratio from a height", "<div id=a></div>", "#a{aspect-ratio:16 / 9;height:90px}", 800, "a",
       {0, 0, 160, 90}},
      // The width ignores the ratio; the height is then floored by it.
      {"aspect ratio ignores a percentage height", "<div id=a></div>", "#a{aspect-ratio:16 / 9;height:50%}", 800, "a",
       {0, 0, 800, 450}},
      {"aspect ratio floors the content height", "<div id=a><div style=height:40px></div></div>",
       "#a{aspect-ratio:2;width:300px}", 800, "a", {0, 0, 300, 150}},
      {"aspect ratio below the content", "<div id=a><div style=height:200px></div></div>",
       "#a{aspect-ratio:2;width:300px}", 800, "a", {0, 0, 300, 200}},
      {"min-height wins over height and max-height", "<div id=a></div>",
       "#a{height:100px;min-height:150px;max-height:120px}", 800, "a", {0, 0, 800, 150}},
      {"border-box height", "<div id=a></div>", "#a{height:100px;padding:10px;box-sizing:border-box}", 800, "a",
       {0, 0, 800, 100}},
      {"percentage height of a definite parent", "<div style=height:200px><div id=a></div></div>", "#a{height:25%}",
       800, "a", {0, 0, 800, 50}},
      // The initial containing block has the viewport's size, 400 by 250 here.
      {"the root's percentage height is of the viewport", "<div id=a></div>",
       "html{height:100%}body{height:50%}#a{height:50%}", 400, "a", {0, 0, 400, 62.5f}},
      {"and so is its body's, which lets a child's resolve", "<div id=a></div>",
       "html{height:100%}body{height:100%}#a{height:100%}", 400, "a", {0, 0, 400, 250}},
      // An anonymous block aligns its lines as the element it sits in.
      {"an anonymous block's line is centred as its parent's", "<div id=p><span id=a>aa</span><div></div></div>",
       "#p{text-align:center}#a{display:inline-block}", 400, "a", {184, 0, 32, 16}},
      {"and starts at its parent's start edge", "<div id=p><span id=a>aa</span><div></div></div>",
       "#p{text-align:start;direction:rtl}#a{display:inline-block}", 400, "a", {368, 0, 32, 16}},
      // The viewport of an 800 px wide page is 500 px high.
      {"an absolute box's percentage height is of the initial containing block", "<div id=p><div id=a></div></div>",
       "body{margin:0}#a{position:absolute;width:10px;height:50%}", 800, "a", {0, 0, 10, 250}},
      {"and so is its min-height", "<div id=p><div id=a></div></div>",
       "body{margin:0}#a{position:absolute;width:10px;min-height:20%}", 800, "a", {0, 0, 10, 100}},
      {"relative offsets move only the box", "<div id=a></div><div id=b></div>",
       "#a{position:relative;left:10px;top:5px;height:10px}#b{height:10px}", 800, "b", {0, 10, 800, 10}},
      {"a relative box moves", "<div id=a></div>", "#a{position:relative;left:10px;top:5px;height:10px}", 800, "a",
       {10, 5, 800, 10}},
      {"a percentage top is not applied", "<div id=a></div>", "#a{position:relative;top:10%;height:10px}", 800, "a",
       {0, 0, 800, 10}},
      {"a fieldset without legend is a block", "<fieldset id=f><div style=height:10px></div></fieldset>",
       "fieldset{margin:0;padding:0;border:2px solid}", 400, "f", {0, 0, 400, 14}},
      {"a legend taller than the top border pushes the content", "<fieldset><legend id=l></legend><div id=c></div></fieldset>",
       "fieldset{margin:0;padding:0;border:2px solid}legend{height:30px;padding:0}#c{height:10px}", 400, "c",
       {2, 30, 396, 10}},
      {"a table lays its cells out side by side", "<table><tr><td>aa</td><td id=b>aaa</td></tr></table>",
       "table{border-spacing:0}td{padding:0}", 400, "b", {32, 0, 48, 16}},
      {"one line of text is one line high", "<div id=a>text</div>", "", 400, "a", {0, 0, 400, 16}},
      {"the html box never takes its child's margin", "<div id=a></div>", "body{margin-top:30px}#a{height:5px}", 400,
       "a", {0, 30, 400, 5}},
      {"an absolute box of width stretch fills the room its insets leave", "<div id=cb><div id=a></div></div>",
       "#cb{position:relative;width:120px;height:120px}#a{position:absolute;left:10px;margin-right:5px;width:stretch;"
       "height:10px}",
       400, "a", {10, 0, 105, 10}},
      {"an absolute box's ratio takes its width from the inset height", "<div id=cb><div id=a></div></div>",
       "#cb{position:relative;width:400px;height:300px}#a{position:absolute;top:30%;bottom:50%;aspect-ratio:3}", 400,
       "a", {0, 90, 180, 60}},
      {"min-height reaches an absolute box's width through its ratio", "<div id=cb><div id=a></div></div>",
       "#cb{position:relative;width:400px;height:300px}#a{position:absolute;min-height:50px;aspect-ratio:0.5}", 400,
       "a", {0, 0, 25, 50}},
      // Shrink-to-fit never goes below the widest word: in a containing
      // block too narrow the box overflows by its right inset.
      {"a shrink-to-fit absolute box in no room is as wide as its widest word", "<div id=cb><div id=a>aa bb</div></div>",
       "#cb{position:relative;width:0;height:10px}#a{position:absolute;right:0;font-size:10px;line-height:10px}", 400,
       "a", {-20, 0, 20, 20}},
      {"one in a little room takes the room", "<div id=cb><div id=a>aa bb</div></div>",
       "#cb{position:relative;width:30px;height:10px}#a{position:absolute;left:5px;font-size:10px;line-height:10px}", 400,
       "a", {5, 0, 25, 20}},
      // A child's max-width bounds what it adds to its parent's shrink-to-fit
      // width, as a flex item's bounds its row's.
      {"a shrink-to-fit box is no wider than its block child's max-width",
       "<div id=cb><div id=a><div style=max-width:30px>aa bb cc</div></div></div>",
       "#cb{position:relative;width:400px;height:10px}#a{position:absolute;font-size:10px;line-height:10px}", 400,
       "a", {0, 0, 30, 30}},
      {"a border-box max-width holds the child's padding",
       "<div id=cb><div id=a><div style='box-sizing:border-box;max-width:40px;padding:0 5px'>aa bb cc</div></div></div>",
       "#cb{position:relative;width:400px;height:10px}#a{position:absolute;font-size:10px;line-height:10px}", 400,
       "a", {0, 0, 40, 30}},
      {"a relative box moves by right and bottom when left and top are auto", "<div id=a></div>",
       "#a{position:relative;right:5px;bottom:10px;height:10px}", 400, "a", {-5, -10, 400, 10}},
      {"a relative left percentage is of the containing block's width", "<div id=a></div>",
       "#a{position:relative;left:10%;height:10px}", 400, "a", {40, 0, 400, 10}},
  };
  // Each row is laid out as a page of its own, so no row sees boxes or margins of another.
  // Expected figures for absolute boxes come from the insets: in a 300 px high containing block,
  // top:30% and bottom:50% take 90 and 150, which leaves 60, and a ratio of 3 makes the box 180
  // wide.
  for (const RectCase& c : cases) {
    Laid laid = lay_out(c.html, c.css, c.width);
    // The pointer leads into laid.result.root, so laid must live as long as box is used. Both end
    // with this turn of the loop.
    const layout::LayoutBox* box = find_id(laid.doc, laid.result.root, c.id);
    // ASSERT leaves the whole test, so a row whose id finds no box also stops the rows after it.
    // The checks below are EXPECTs, which report a wrong side and go on. The difference matters
    // here because a null box would be dereferenced on the next line.
    ASSERT_TRUE(box) << c.name;
    layout::Rect r = box->border_box();
    // EXPECT_FLOAT_EQ allows a few units in the last place, so fractions such as 62.5 or a share
    // of a ratio need not come out bit for bit. The row's name is streamed in because the failing
    // source line is the same for every row.
    EXPECT_FLOAT_EQ(r.x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.name;
    EXPECT_FLOAT_EQ(r.width, c.expected.width) << c.name;
    EXPECT_FLOAT_EQ(r.height, c.expected.height) << c.name;
  }
}

// A list item whose marker finds no line of the item to sit on makes one
// line of its own height for it, and an input without a value shows its
// empty line; figures as chromium lays them out.
TEST(BlockLayout, BoxesThatShowALineWithoutContentAreAsTallAsTheLine) {
  // The list loses its default margin and padding, so the first item starts at y 0. Font size and
  // line height differ on purpose, 10 against 20: a height of 20 shows that a full line was made
  // for the box, while a height of 10 would show that only the glyphs were counted.
  const char* css = "ul{margin:0;padding:0}li,div{font-size:10px;line-height:20px}";
  // Controls come with paddings, borders, margins and a minimum height of their own. They are set
  // to 0 here, so what is left of the height is the empty line, 20 px for a text field and 0 for a
  // button element that holds no line.
  const char* controls = "input,button{font-size:10px;line-height:20px;padding:0;border:0;min-height:0;margin:0}";
  // The x and width figures are filled in but not compared, which is why the rows of controls can
  // give a width of 0. In the rows of list items the height is the larger of the marker's line and
  // the content: a 5 px block leaves 20, a 30 px block gives 30. Padding comes on top, 5 + 20 =
  // 25, and a height set by the author replaces the line, so height:5px gives 5.
  const RectCase cases[] = {
      {"an empty item", "<ul><li id=a></li></ul>", css, 400, "a", {0, 0, 400, 20}},
      {"one of white space", "<ul><li id=a> </li></ul>", css, 400, "a", {0, 0, 400, 20}},
      {"one of an empty inline element", "<ul><li id=a><span></span></li></ul>", css, 400, "a", {0, 0, 400, 20}},
      {"one of empty blocks", "<ul><li id=a><div></div><div></div></li></ul>", css, 400, "a", {0, 0, 400, 20}},
      {"a shorter block lies beside the marker's line", "<ul><li id=a><div style=height:5px></div></li></ul>", css,
       400, "a", {0, 0, 400, 20}},
      {"a taller block sets the height", "<ul><li id=a><div style=height:30px></div></li></ul>", css, 400, "a",
       {0, 0, 400, 30}},
      {"a float takes no line", "<ul><li id=a><div style=float:left;width:5px;height:30px></div></li></ul>", css, 400,
       "a", {0, 0, 400, 20}},
      {"padding adds to the line", "<ul><li id=a style=padding-top:5px></li></ul>", css, 400, "a", {0, 0, 400, 25}},
      {"the next item starts below the line", "<ul><li></li><li id=a>x</li></ul>", css, 400, "a", {0, 20, 400, 20}},
      {"a div shown as a list item", "<div id=a style=display:list-item></div>", css, 400, "a", {0, 0, 400, 20}},
      {"a height wins", "<ul><li id=a style=height:5px></li></ul>", css, 400, "a", {0, 0, 400, 5}},
      {"no marker, no line", "<ul><li id=a style=list-style:none></li></ul>", css, 400, "a", {0, 0, 400, 0}},
      {"nor with the type none", "<ul><li id=a style=list-style-type:none></li></ul>", css, 400, "a", {0, 0, 400, 0}},
      {"an item shown as a block has no marker", "<ul><li id=a style=display:block></li></ul>", css, 400, "a",
       {0, 0, 400, 0}},
      {"an empty text field", "<input id=a>", controls, 400, "a", {0, 0, 0, 20}},
      {"one with an empty value", "<input id=a value=''>", controls, 400, "a", {0, 0, 0, 20}},
      {"a search field", "<input id=a type=search>", controls, 400, "a", {0, 0, 0, 20}},
      {"a button input without a label", "<input id=a type=button>", controls, 400, "a", {0, 0, 0, 20}},
      {"a field shown as a block", "<input id=a style=display:block>", controls, 400, "a", {0, 0, 0, 20}},
      {"a field's height wins", "<input id=a style=height:5px>", controls, 400, "a", {0, 0, 0, 5}},
      {"an empty button element holds no line", "<button id=a></button>", controls, 400, "a", {0, 0, 0, 0}},
      {"an empty field sits on the baseline of its line, not on its bottom edge", "<div id=a><input></div>",
       "div,input{font-size:10px;line-height:20px}input{padding:0;border:0;min-height:0;margin:0}", 400, "a",
       {0, 0, 400, 20}},
  };
  for (const RectCase& c : cases) {
    Laid laid = lay_out(c.html, c.css, c.width);
    const layout::LayoutBox* box = find_id(laid.doc, laid.result.root, c.id);
    ASSERT_TRUE(box) << c.name;
    const layout::Rect r = box->border_box();
    // Only the vertical figures are checked, since the table is about lines and their heights.
    // Anyone adding a row that depends on x or width has to compare those as well, or the row will
    // pass whatever they are.
    EXPECT_FLOAT_EQ(r.y, c.expected.y) << c.name;
    EXPECT_FLOAT_EQ(r.height, c.expected.height) << c.name;
  }
}

// CSS Lists 3 §3.1: an outside marker's baseline is the item's first line
// box's. The marker takes no room in that line, but where its text (with
// the upper half-leading of its own line height) reaches higher above the
// baseline than the content before the line leaves room for, the in-flow
// child holding the line moves down by the difference and the item grows by
// as much; below the baseline it takes nothing. In a quirks-mode line of
// small code text that is most of the marker. Figures from Debian's
// chromium with the Ahem font.
// CSS 2.2 §9.2.1.1, §9.4.2: an inline element split around a block keeps
// its start edge before the block and its end edge after it; a piece that
// holds nothing but such an edge is a line box all the same.
TEST(BlockLayout, InlineSplitAroundABlockKeepsALineForAnEdgeAlone) {
  // The figures are chosen so that each part can be read off the result: a line is 20 px high, the
  // block inside the inline element 10. A block at 20 therefore has one line before it, and one at
  // 0 has none.
  const char* css = "div,a{font-size:10px;line-height:20px}#c{height:10px}#n{height:1px}";
  const char* standards = "<!doctype html>";
  struct Case {
    const char* name;
    // An empty string stands for a page without a doctype, which is laid out in quirks mode. The
    // last two rows use it: there a padding still makes a line, but a margin alone does not.
    const char* doctype;
    // Goes between single quotes in the style attribute, so it must not hold a single quote
    // itself.
    const char* inline_style;
    const char* before;  // the element's content before its block
    const char* after;   // and after it
    // The tops of the border boxes of #c, the block inside the inline element, and of #n, the
    // block after it. Since #c is 10 px high, next_top - block_top - 10 is the height of the line
    // after the block: 0 without one and 20 with one.
    float block_top, next_top;
  };
  // A padding on both sides gives a line, the block and another line, so #c lies at 20 and #n at
  // 20 + 10 + 20 = 50. With only an end padding the first line is missing and the figures are 0
  // and 30. Text shares the line with the edge beside it, so "x" before the block together with a
  // start padding still makes one line, not two.
  const Case cases[] = {
      {"a start padding opens a line before the block", standards, "padding-left:4px", "", "", 20, 30},
      {"an end padding closes one after it", standards, "padding-right:4px", "", "", 0, 30},
      {"both, one line each", standards, "padding:0 4px", "", "", 20, 50},
      {"a start border", standards, "border-left:1px solid", "", "", 20, 30},
      {"a start margin", standards, "margin-left:3px", "", "", 20, 30},
      {"text before the block holds the start edge in its own line", standards, "padding-left:4px", "x", "", 20, 30},
      {"and text after it the end edge", standards, "padding-right:4px", "", "y", 0, 30},
      {"white space alone is no such text", standards, "padding:0 4px", " ", " ", 20, 50},
      {"no edge, no line", standards, "", "", "", 0, 10},
      {"an edge on the other side only leaves this side without a line", standards, "padding-right:4px", "x", "", 20,
       50},
      {"a quirks document keeps the line for padding", "", "padding-left:4px", "", "", 20, 30},
      {"but not for a margin alone", "", "margin-left:3px;margin-right:3px", "", "", 0, 10},
  };
  for (const Case& c : cases) {
    // The first operand has to be a std::string, because two plain character pointers cannot be
    // added. #n sits outside the inline element but inside the same div, so its position shows
    // whether a line was made after the block and nothing else stands between the two.
    const std::string html = std::string(c.doctype) + "<div><a style='" + c.inline_style + "'>" + c.before +
                             "<div id=c></div>" + c.after + "</a><div id=n></div></div>";
    Laid laid = lay_out(html, css, 400);
    const layout::LayoutBox* block = find_id(laid.doc, laid.result.root, "c");
    const layout::LayoutBox* next = find_id(laid.doc, laid.result.root, "n");
    // Both boxes are dereferenced below, so either one missing ends the test here. The streamed
    // name tells which row it was.
    ASSERT_TRUE(block && next) << c.name;
    EXPECT_FLOAT_EQ(block->border_box().y, c.block_top) << c.name;
    EXPECT_FLOAT_EQ(next->border_box().y, c.next_top) << c.name;
  }
}

// The marker's reach above the baseline is its half-leading plus its ascent of 0.8 em. At 20 px in
// a 30 px line that is 5 + 16 = 21. The content's line already gives some room, 8 px for the small
// code text, so the content moves down by 21 - 8 = 13 and the item grows from 10 to 23. If the
// content's line gives enough room, nothing moves.
TEST(BlockLayout, OutsideMarkerTakesRoomAboveTheFirstLine) {
  struct Case {
    const char* doctype;
    const char* css;
    const char* body;
    // Includes the room the marker took: 10 px of content and 13 px of shift make 23. A second
    // line of code adds its 10 px once and is not shifted again, which gives 33.
    float height;  // of the item #t
    // Measured from the item and not from the page, so the default margins of the list do not
    // enter into the figure. It includes whatever lies above #d in the item: with 4 px of padding
    // on the item it is 4 + 13 = 17.
    float offset;  // of #d's border box below the item's
  };
  // This doctype selects limited-quirks mode, in which a line of inline content does not take the
  // strut of its block into account. The code line is then 10 px high. Under the standards doctype
  // the same markup gets the 30 px strut, and the marker finds its 21 px already there.
  const char* limited = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\">";
  const char* standards = "<!DOCTYPE html>";
  const char* code = "<ul><li id=t><div id=d><code>abc</code></div></li></ul>";
  // The marker's own style changes the shift. A line height of 60 px gives a half-leading of 20,
  // so it reaches 36 and the shift is 36 - 8 = 28. A font of 40 px in the 30 px line has a
  // half-leading of -5 and an ascent of 32, so it reaches 27 and the shift is 19. Under the
  // standards doctype the 60 px line height needs 36 against the strut's 21, which leaves 15.
  const Case cases[] = {
      // A 10 px line whose baseline lies 8 px down; the 20 px disc in its
      // 30 px line height reaches 21 px above the baseline.
      {limited, "", code, 23, 13},
      {limited, "", "<ul><li id=t><div id=d><code>a</code><br><code>b</code></div></li></ul>", 33, 13},
      {"", "li{list-style-type:decimal}", "<ol><li id=t><div id=d><code>abc</code></div></li></ol>", 23, 13},
      {limited, "li{list-style:none}", code, 10, 0},
      // Inside, the marker makes a line of its own before the block.
      {limited, "li{list-style-position:inside}", code, 40, 30},
      {limited, "li::marker{line-height:60px}", code, 38, 28},
      {limited, "li::marker{font-size:40px}", code, 29, 19},
      // The strut's 21 px already hold the marker, unless its line height
      // is taller.
      {standards, "", code, 30, 0},
      {standards, "li::marker{line-height:60px}", code, 45, 15},
      // An empty block before the line stays where it is.
      {limited, "", "<ul><li id=t><div style=height:3px></div><div id=d><code>abc</code></div></li></ul>", 26, 16},
      // The padding above the line in the child holding it counts as room;
      // the item's own does not.
      {limited, "", "<ul><li id=t><div id=d style=padding-top:5px><div><code>abc</code></div></div></li></ul>", 23, 8},
      {limited, "", "<ul><li id=t style=padding-top:4px><div id=d><code>abc</code></div></li></ul>", 27, 17},
      // The item's own lines move as well.
      {limited, "li::marker{font-size:40px;line-height:80px}", "<ul><li id=t>abc<div id=d>x</div></li></ul>", 91, 61},
      // A nested item's content has moved for its own marker already.
      {limited, "", "<ul><li id=t><ul><li><div id=d><code>abc</code></div></li></ul></li></ul>", 23, 13},
  };
  for (const Case& c : cases) {
    const std::string html = std::string(c.doctype) + c.body;
    // The row's sheet comes last so that its li rules can replace the ones before it. The sizes of
    // li and code are far apart so that the marker outreaches the code line; with equal sizes and
    // line heights there would be no difference to measure.
    Laid laid = lay_out(html, std::string("li{font-size:20px}li,div{line-height:30px}code{line-height:10px;font-size:10px}") + c.css, 400);
    const layout::LayoutBox* item = find_id(laid.doc, laid.result.root, "t");
    const layout::LayoutBox* d = find_id(laid.doc, laid.result.root, "d");
    ASSERT_TRUE(item && d) << html << " " << c.css;
    EXPECT_FLOAT_EQ(item->border_box().height, c.height) << html << " " << c.css;
    // Both tops are taken from border boxes, so a padding of #d itself is not part of the offset.
    // With 5 px of it the line has 8 + 5 = 13 px of room, and #d moves by only 21 - 13 = 8.
    EXPECT_FLOAT_EQ(d->border_box().y - item->border_box().y, c.offset) << html << " " << c.css;
  }
}

// A box with a natural size of 400 by 200 keeps its ratio when one side is set or limited by the
// room it has, and drops it when both sides are fixed. Height limits act on the height alone:
// max-height:20px leaves the width at 400, and min-height:500px makes a box of 300 by 500.
TEST(BlockLayout, ReplacedBoxesFollowTheirNaturalRatio) {
  struct Case {
    // The width the page offers. Above 400 the box keeps its natural width; below that it shrinks
    // to the room, so 300 gives 300 by 150.
    float fill;
    const char* css;
    float width;
    float height;
  };
  // In the second row 399.7 px of width would give 199.85 by the plain ratio, yet 200 is expected.
  // Keep that in mind before changing how the height is worked out from the width: a result of
  // 199.85 fails the comparison.
  const Case cases[] = {
      {300, "", 300, 150},           {399.7f, "", 399.7f, 200},       {800, "", 400, 200},
      {800, "width:100px", 100, 50}, {800, "height:50px", 100, 50},   {800, "width:100px;height:10px", 100, 10},
      {800, "max-height:20px", 400, 20}, {300, "min-height:500px", 300, 500},
  };
  for (const Case& c : cases) {
    dom::Document doc = html::parse_document("<div id=r></div>");
    // This test does not go through lay_out, so it has to zero the body margin itself; otherwise
    // the margin would take width away from the box and the figures for 300 and 399.7 would not
    // hold.
    css::StyleTable styles = css::style_document(doc, std::string("body{margin:0}#r{") + c.css + "}", c.fill);
    layout::LayoutBox root = layout::build_box_tree(doc, styles);
    // find_id hands back a pointer to const. Casting that away is allowed because root itself is
    // not const, and the box has to be changed below.
    layout::LayoutBox* r = const_cast<layout::LayoutBox*>(find_id(doc, root, "r"));
    ASSERT_TRUE(r);
    // A plain div has no natural size, so one is given to its box by hand. This has to happen
    // between building the tree and laying it out: before, there is no box, and afterwards the
    // sizes are already set.
    r->intrinsic_size = std::pair<float, float>{400, 200};
    // The root font size is passed through a setter and not as an argument, so it is set before
    // the layout call. It agrees with the 16 given to layout_block.
    layout::set_root_font_size(16);
    const layout::ApproxTextMeasure m;
    layout::layout_block(root, 0, 0, c.fill, 16, styles, m, std::nullopt, {});
    EXPECT_FLOAT_EQ(r->width, c.width) << c.css << " in " << c.fill;
    EXPECT_FLOAT_EQ(r->height, c.height) << c.css << " in " << c.fill;
  }
}

// Quirks-mode documents drop the default margins of the first and last
// blocks in body and table cells; author margins and standards-mode
// documents keep theirs.
TEST(BlockLayout, QuirksModeDropsTheDefaultEdgeMarginsOfBodyAndCells) {
  // The figures build on the default margins: 16 px above and below a p, and 0.67 em for an h1,
  // which is 10.72 px at the font size of 16 set below. A dropped margin thus shows as y 0, and a
  // kept one as 16 or 10.72 more than what lies above. The h1 and the p have different margins, so
  // a figure also tells which of them was kept.
  struct Case {
    const char* name;
    const char* html;
    const char* id;
    float y;
    // In rows that measure a cell the height shows what became of the last margin. A p at the end
    // leaves 10; a heading keeps its margin and leaves 10 + 10.72; a padding of 1 px below the p
    // keeps the margin inside, for 10 + 16 + 1 = 27.
    float height;
  };
  // Sums in the table are written out part by part, so 16 + 16 is a line of text or an empty line
  // followed by a kept margin, and 10 + 16 + 10 is a heading, the margin between and a paragraph.
  // When a row fails, compare the parts: a result short by 16 points to a p margin dropped where
  // something before it should have kept it.
  const Case cases[] = {
      {"quirks: the first p starts at the top", "<p id=a>x</p><p id=b>y</p>", "a", 0, 10},
      {"quirks: later margins stay", "<p id=a>x</p><p id=b>y</p>", "b", 26, 10},
      {"standards mode keeps the margin", "<!DOCTYPE html><p id=a>x</p>", "a", 16, 10},
      {"an author margin stays", "<p id=a style=margin-top:5px>x</p>", "a", 5, 10},
      {"text before keeps the margin", "text<p id=a>x</p>", "a", 32, 10},
      {"white space before does not", " \n <!-- c --> <p id=a>x</p>", "a", 0, 10},
      {"a heading at the top of a cell and its last p", "<table><tr><td id=c><h1>x</h1><p>y</p></td></tr></table>",
       "c", 0, 10 + 16 + 10},
      // A default margin that would collapse into the top of body or a cell
      // is dropped deeper down too; padding, a border, a new formatting
      // context or earlier content keep it (the figures are chromium's).
      {"nested blocks at the top of body", "<div><div><h1 id=a>x</h1></div></div>", "a", 0, 10},
      {"a list at the top of body", "<ul><li><p id=a>x</p></li></ul>", "a", 0, 10},
      {"a block at the top of a cell", "<table><tr><td><div><p id=a>x</p></div></td></tr></table>", "a", 0, 10},
      {"a top border keeps it", "<div style='border-top:2px solid'><p id=a>x</p></div>", "a", 18, 10},
      {"a new formatting context keeps it", "<div style=overflow:hidden><p id=a>x</p></div>", "a", 16, 10},
      {"an author margin of the parent stays", "<div style=margin-top:5px><p id=a>x</p></div>", "a", 5, 10},
      {"a second block's first child keeps it", "<p>x</p><div><p id=a>y</p></div>", "a", 26, 10},
      // Boxes out of the flow, elements without a box and empty inlines
      // without edges are not content before it.
      {"a fixed table before it", "<table style=position:fixed><tr><td>n</td></tr></table><div><p id=a>x</p></div>",
       "a", 0, 10},
      {"an absolute box before it", "<div style=position:absolute>n</div><p id=a>x</p>", "a", 0, 10},
      {"a float before it", "<div style=float:left>n</div><div><h1 id=a>x</h1></div>", "a", 0, 10},
      {"a hidden element before it", "<div style=display:none>n</div><p id=a>x</p>", "a", 0, 10},
      {"an empty anchor before it", "<a name=x></a> <p id=a>x</p>", "a", 0, 10},
      {"an empty inline with padding keeps it", "<b style=padding-left:4px></b><p id=a>x</p>", "a", 16 + 16, 10},
      {"an image keeps it", "<img style=width:4px;height:4px><p id=a>x</p>", "a", 4 + 16, 10},
      {"a relative box keeps it", "<div style=position:relative>n</div><p id=a>x</p>", "a", 16 + 16, 10},
      // A block inside an inline element meets its parent's edges across the
      // split's empty line boxes; text before it in the inline keeps it.
      {"a block inside an anchor at the top of body", "<a name=x><div><h1 id=a>x</h1></div></a>", "a", 0, 10},
      {"text in the anchor before it keeps it", "<a>t<h1 id=a>x</h1></a>", "a", 16 + 10.72f, 10},
      {"a p inside an anchor at the end of a cell", "<table><tr><td id=c><a><p>x</p></a> </td></tr></table>", "c",
       0, 10},
      // Nor are empty blocks that margins collapse through (CSS 2.2 §8.3.1).
      {"an empty block before it", "<div></div><div><h1 id=a>x</h1></div>", "a", 0, 10},
      {"empty nested blocks and an empty list before it", "<div><div> </div></div><ul></ul><p id=a>x</p>", "a", 0, 10},
      {"an empty block with a margin before it", "<div style=margin-bottom:5px></div><p id=a>x</p>", "a", 5, 10},
      {"an empty block with a height keeps it", "<div style=height:2px></div><p id=a>x</p>", "a", 2 + 16, 10},
      {"an empty block with padding keeps it", "<div style=padding-bottom:1px></div><p id=a>x</p>", "a", 1 + 16, 10},
      {"a block holding an image keeps it", "<div><img style=width:4px;height:4px></div><p id=a>x</p>", "a",
       4 + 16, 10},
      // At the end of a cell a p or pre drops its bottom margin, through
      // blocks whose bottom margins collapse with it and past white space,
      // empty elements and boxes out of the flow; a heading keeps its own.
      {"a pre at the end of a cell", "<table><tr><td id=c><pre style=height:10px>x</pre></td></tr></table>", "c", 0,
       10},
      {"a p in blocks at the end of a cell", "<table><tr><td id=c><div><div><p>x</p></div> <span></span></div></td></tr></table>",
       "c", 0, 10},
      {"a p before an absolute box", "<table><tr><td id=c><p>x</p><div style=position:absolute></div></td></tr></table>",
       "c", 0, 10},
      {"a heading keeps its bottom margin", "<table><tr><td id=c><h1>x</h1></td></tr></table>", "c", 0, 10 + 10.72f},
      {"bottom padding between keeps it", "<table><tr><td id=c><div style=padding-bottom:1px><p>x</p></div></td></tr></table>",
       "c", 0, 10 + 16 + 1},
      {"a fixed height between keeps it", "<table><tr><td id=c><div style=height:30px><p>x</p></div></td></tr></table>",
       "c", 0, 30},
  };
  for (const Case& c : cases) {
    // Paddings and spacing of the table are zeroed so that the cell starts at 0 and its height is
    // that of its content. The rule for p and h1 sets heights and the font size but no margins.
    // That matters: a margin set in this sheet would be an author margin, which quirks mode keeps,
    // and the test would then check nothing about default ones.
    Laid laid = lay_out(c.html, "p,h1{height:10px;font-size:16px}td{padding:0}table{border-spacing:0}",
                        400);
    const layout::LayoutBox* box = find_id(laid.doc, laid.result.root, c.id);
    ASSERT_TRUE(box) << c.name;
    EXPECT_FLOAT_EQ(box->y, c.y) << c.name;
    EXPECT_FLOAT_EQ(box->height, c.height) << c.name;
  }
}

// The forced width is state outside the arguments: set by one call and used up by the next layout.
// The test checks both halves, that the value takes effect and that nothing of it is left for the
// box laid out after.
TEST(BlockLayout, OneShotCellsAreConsumedByTheNextCall) {
  dom::Document doc = html::parse_document("<div id=a><div id=b></div></div>");
  css::StyleTable styles = css::style_document(doc, "#a{width:300px;min-width:400px}", 800);
  layout::LayoutBox root = layout::build_box_tree(doc, styles);
  layout::LayoutBox* a = const_cast<layout::LayoutBox*>(find_id(doc, root, "a"));
  const layout::ApproxTextMeasure m;
  // 120 is below both the width of 300 and the min-width of 400 in the sheet, so getting 120 shows
  // that the forced width wins over both and is not clamped afterwards.
  layout::set_forced_width(120.0f);
  layout::layout_block(*a, 0, 0, 800, 16, styles, m, std::nullopt, {});
  EXPECT_EQ(a->width, 120);
  EXPECT_EQ(a->children[0].width, 120);  // the child fills the forced width: the cell did not leak
  // Reading the state after the call shows that it was cleared and not just ignored. A value left
  // behind would size whichever box is laid out next, far from the place that set it.
  EXPECT_EQ(layout::forced_width(), std::nullopt);

  // This box is made by hand and not by build_box_tree, with just a tag and a column span filled
  // in.
  layout::LayoutBox cell;
  cell.tag = "td";
  cell.colspan = 2;
  // The forced width of 50 is set to be different from the 200 passed as an argument. The cell
  // comes out at 200, so a width left over from elsewhere does not decide its size.
  layout::set_forced_width(50.0f);
  layout::layout_cell_block(cell, 0, 0, 200, 16, styles, m);
  EXPECT_EQ(cell.width, 200);
  // The take_ function hands out a flag; false here shows that the cell's layout left none
  // standing for the next block.
  EXPECT_FALSE(layout::take_ignore_width());
}

// The children come out in document order and keep their link to the document, which is how the
// test tells them apart. The in-flow children stay in p in their old order. The value for #a is
// written with spaces around it, so the position keyword has to be recognised with those present.
TEST(BlockLayout, TakesOutOfFlowChildren) {
  dom::Document doc = html::parse_document("<div id=p><i id=a></i><b></b><i id=f></i>text</div>");
  css::StyleTable styles = css::style_document(doc, "#a{position: absolute }#f{position:fixed}", 800);
  layout::LayoutBox root = layout::build_box_tree(doc, styles);
  layout::LayoutBox* p = const_cast<layout::LayoutBox*>(find_id(doc, root, "p"));
  // The counts are ASSERTs because the lines below index into the vectors, and an index past the
  // end would be undefined behaviour, not a failed check.
  ASSERT_EQ(p->children.size(), 4u);  // a, the run of b, f, the run of the text
  std::vector<layout::LayoutBox> taken = layout::take_out_of_flow_children(*p, styles);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(doc.get_attribute(*taken[0].node, "id"), "a");
  EXPECT_EQ(doc.get_attribute(*taken[1].node, "id"), "f");
  ASSERT_EQ(p->children.size(), 2u);
  // The b element and the text are each wrapped in an anonymous box for their run, hence the extra
  // step through children[0]. Taking out f does not merge the two runs, so they are still two
  // children.
  EXPECT_EQ(*p->children[0].children[0].tag, "b");
  EXPECT_EQ(*p->children[1].children[0].text, "text");
}

// Boxes placed by insets against an outer containing block stay; those at
// their static position (top and bottom auto, CSS 2.2 §10.6.4) move with
// the flow around them.
TEST(BlockLayout, ShiftSubtreeKeepsFixedAndUnpositionedAbsoluteBoxes) {
  // No layout is run here. The boxes come out of build_box_tree with y at 0, so after one shift of
  // 10 a box has either 10, because it moved, or 0, because it stayed. A box shifted twice, once
  // by itself and once through its parent, would show 20.
  dom::Document doc = html::parse_document(
      "<div id=top><div id=fixed></div><div id=abs><div id=in_abs></div></div><div id=rel><div id=abs2></div></div>"
      "<div id=static_abs></div><div id=static_fixed></div><div id=sticky><div id=abs3></div></div></div>");
  // The rows of the sheet pair up: #abs and #abs2 have the same rule and differ only in their
  // parent, while #static_abs and #static_fixed have no inset that would hold them. top:auto is
  // written out for one of them to check that it counts the same as leaving top away.
  css::StyleTable styles = css::style_document(
      doc,
      "#fixed{position:fixed;top:0}#abs,#abs2,#abs3{position:absolute;bottom:0}#rel{position:relative}"
      "#static_abs{position:absolute}#static_fixed{position:fixed;top:auto}#sticky{position:sticky}",
      800);
  layout::LayoutBox root = layout::build_box_tree(doc, styles);
  layout::LayoutBox* top = const_cast<layout::LayoutBox*>(find_id(doc, root, "top"));
  // With false as the last argument, the absolute boxes that have insets and no positioned box
  // between them and the start are left in place. #abs therefore stays at 0, but #abs2 moves along
  // with #rel, which is its containing block.
  layout::shift_subtree_y(*top, styles, 10, false);
  EXPECT_EQ(top->y, 10);
  EXPECT_EQ(find_id(doc, root, "fixed")->y, 0);
  EXPECT_EQ(find_id(doc, root, "abs")->y, 0);
  EXPECT_EQ(find_id(doc, root, "rel")->y, 10);
  EXPECT_EQ(find_id(doc, root, "abs2")->y, 10);
  EXPECT_EQ(find_id(doc, root, "static_abs")->y, 10);
  EXPECT_EQ(find_id(doc, root, "static_fixed")->y, 10);
  // A box that stays keeps its subtree; any position but static makes a
  // containing block for the absolute boxes inside it.
  EXPECT_EQ(find_id(doc, root, "in_abs")->y, 0);
  EXPECT_EQ(find_id(doc, root, "sticky")->y, 10);
  EXPECT_EQ(find_id(doc, root, "abs3")->y, 10);

  // The box the shift starts at stays with all it holds when it is placed by insets.
  layout::LayoutBox* abs = const_cast<layout::LayoutBox*>(find_id(doc, root, "abs"));
  // The same rule holds for the start box itself: #abs is placed by its bottom inset, so a shift
  // that starts at it changes neither it nor the box inside.
  layout::shift_subtree_y(*abs, styles, 5, false);
  EXPECT_EQ(abs->y, 0);
  EXPECT_EQ(find_id(doc, root, "in_abs")->y, 0);
  // With true the containing block counts as moving too, so #abs goes along and takes its child
  // with it. The expected 5 is the amount of this one call, since the earlier shifts left the box
  // at 0.
  layout::shift_subtree_y(*abs, styles, 5, true);
  EXPECT_EQ(abs->y, 5);
  EXPECT_EQ(find_id(doc, root, "in_abs")->y, 5);
}

// Shifting a box's children in one walk: a child that stays by its insets
// keeps its subtree, and the children after it still move with theirs.
TEST(BlockLayout, ShiftSubtreesMovesEveryChildButThoseThatStay) {
  // The children are listed so that one that stays comes between two that move. A walk that
  // stopped at #fixed, or skipped too few or too many boxes after it, would leave #b or #b_in at 0
  // or move #f_in.
  dom::Document doc = html::parse_document(
      "<div id=top><div id=a><p id=a_in></p></div><div id=fixed><p id=f_in></p></div><div id=b><p id=b_in></p>"
      "</div><div id=abs></div></div>");
  css::StyleTable styles =
      css::style_document(doc, "#fixed{position:fixed;top:0}#abs{position:absolute;bottom:0}", 800);
  layout::LayoutBox root = layout::build_box_tree(doc, styles);
  layout::LayoutBox* top = const_cast<layout::LayoutBox*>(find_id(doc, root, "top"));
  // Takes the list of children and not their parent, so #top itself keeps its y of 0.
  layout::shift_subtrees_y(top->children, styles, 7, false);
  EXPECT_EQ(top->y, 0);
  // The id is streamed in because the same check runs for four boxes, and the source line alone
  // would not tell which one failed.
  for (const char* id : {"a", "a_in", "b", "b_in"}) EXPECT_EQ(find_id(doc, root, id)->y, 7) << id;
  for (const char* id : {"fixed", "f_in", "abs"}) EXPECT_EQ(find_id(doc, root, id)->y, 0) << id;
  // Inside a positioned box the absolute child moves along.
  layout::shift_subtrees_y(top->children, styles, 1, true);
  // #abs was left at 0 by the first call, so 1 is the second shift alone. #fixed stays at 0 both
  // times: the flag about the containing block frees absolute boxes, not fixed ones.
  EXPECT_EQ(find_id(doc, root, "abs")->y, 1);
  EXPECT_EQ(find_id(doc, root, "fixed")->y, 0);
}

// Only asks that layout comes to an end and yields a tree; no sizes are compared. The first part
// uses lengths beyond the range of a float, whose largest value is about 3.4e38, a product of zero
// and a huge number, and negative limits. The second part uses nesting far deeper than an ordinary
// page has.
TEST(BlockLayout, HostileValuesAndDeepTreesLayOutWithoutFaults) {
  Laid laid = lay_out("<div id=a><div id=b></div><div id=c></div></div>",
                      "#a{width:1e39px;margin:-1e38px;padding:calc(0px * 100000000000000000000000000000000000000000px)}"
                      "#b{height:calc(1px / 0.000000000000000000000000000000000000000000001);min-width:-5px}"
                      "#c{max-height:-10px;height:99999999999999999999999999999999999999999px}",
                      1280);
  ASSERT_TRUE(find_id(laid.doc, laid.result.root, "c"));

  // Built node by node through the document's own calls, so the markup parser plays no part in
  // this check. Each new div becomes the parent of the next, which gives a single chain.
  dom::Document doc;
  dom::NodeId parent = doc.root();
  for (int i = 0; i < 100000; ++i) {
    dom::NodeId div = doc.create_element("div");
    // A left padding does not keep vertical margins apart, so the top margins form one chain
    // through the nested blocks. The paddings use up the width as well: after 1280 levels of 1 px
    // each nothing of the 1280 px page is left, and the deeper boxes are laid out without room.
    doc.set_attribute(div, "style", "margin-top:1px;padding-left:1px");
    ASSERT_TRUE(doc.append_child(parent, div));
    parent = div;
  }
  bool ok = false;
  // A tree of 100000 levels is laid out on the layout thread instead of directly in the test. The
  // lambda captures ok and doc by reference, and ok is read right after, so the test counts on the
  // call returning only once the lambda has run.
  layout::run_on_layout_thread([&] {
    const layout::ApproxTextMeasure m;
    // The result is an optional, and has_value() turns it into a plain flag: a layout that gives
    // up would be seen here as false and fail the check below.
    ok = layout::style_and_layout(doc, "", 1280, m).has_value();
  });
  EXPECT_TRUE(ok);
}

}  // namespace

namespace {

// A box without a line has no baseline at all, which is different from a baseline of 0, so the
// field is an optional. A parent looks through its children in order and takes the first one that
// has a value. #a comes first but holds no line, so #p gets the one of #t.
TEST(BlockLayout, BaselineComesFromTheFirstChildThatHasOne) {
  Laid laid = lay_out("<div id=p><div id=a><div id=b></div></div><div id=t>X</div></div><div id=e></div>",
                      "#p{padding-top:3px}#a{margin-top:4px;padding:2px;border-top:1px solid;height:10px}"
                      "#t{font-size:10px;line-height:20px;padding-top:1px}",
                      400);
  const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "p");
  const layout::LayoutBox* a = find_id(laid.doc, laid.result.root, "a");
  const layout::LayoutBox* t = find_id(laid.doc, laid.result.root, "t");
  ASSERT_TRUE(p && a && t);
  // b holds no line, so neither b nor a has a baseline.
  EXPECT_FALSE(find_id(laid.doc, laid.result.root, "b")->baseline);
  // #a has a height, a border and paddings, so it takes up 15 px, and still offers no baseline.
  // Size alone does not make one.
  EXPECT_FALSE(a->baseline);
  // t's line: 1 px of padding, 5 px of half-leading, then Ahem's 0.8 em ascent.
  ASSERT_TRUE(t->baseline);
  EXPECT_FLOAT_EQ(*t->baseline, 1 + 5 + 8);
  // p passes a by and takes t's, moved down by t's place in it.
  ASSERT_TRUE(p->baseline);
  // Taking the top padding off y gives the top of each border box, as neither box has a border.
  // Their distance is added to the baseline of #t, which is itself counted from the top of #t's
  // border box. This line ties the value to the positions found, and the one below it to fixed
  // numbers, so a mistake in the positions cannot hide in both.
  EXPECT_FLOAT_EQ(*p->baseline, (t->y - t->padding[layout::kTop]) - (p->y - p->padding[layout::kTop]) + *t->baseline);
  // 3 is the padding of #p, 4 the margin of #a, which that padding keeps inside, 15 the border box
  // of #a and 14 the baseline of #t, 36 in all.
  EXPECT_FLOAT_EQ(*p->baseline, 3 + 4 + 15 + 14);  // a: 1 px border, 4 px padding, 10 px high
  EXPECT_FALSE(find_id(laid.doc, laid.result.root, "e")->baseline);
}

}  // namespace
