#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "css/rule_index.h"
#include "css/style_document.h"
#include "laid_page.h"
#include "html/parser.h"
#include "inline/inline_layout.h"
#include "layout/block_layout.h"
#include "layout/driver.h"
#include "layout/inline_extents.h"

namespace {

using layout_test::find_id;
using layout_test::Laid;

// Ahem text at 10 px with line-height 1 unless the sheet says otherwise.
Laid lay_out(std::string_view html, std::string_view sheet, float width) {
  return layout_test::lay_out_page(html, "body{margin:0}p{margin:0;font-size:10px;line-height:1}" + std::string(sheet), width);
}

// "text@x,y" for every fragment of the block (anonymous wrappers looked through).
std::string fragments(const layout::LayoutBox& block) {
  std::string out;
  std::vector<const layout::LayoutBox*> stack;
  for (auto it = block.children.rbegin(); it != block.children.rend(); ++it) stack.push_back(&*it);
  while (!stack.empty()) {
    const layout::LayoutBox* b = stack.back();
    stack.pop_back();
    if (b->kind == layout::BoxKind::Anonymous) {
      for (auto it = b->children.rbegin(); it != b->children.rend(); ++it) stack.push_back(&*it);
      continue;
    }
    if (!out.empty()) out += ' ';
    out += (b->text ? *b->text : b->tag ? *b->tag : std::string("box")) + "@" +
           std::to_string(static_cast<int>(std::lround(b->x))) + "," + std::to_string(static_cast<int>(std::lround(b->y)));
  }
  return out;
}

struct LineCase {
  const char* name;
  const char* html;
  const char* css;  // after the base sheet
  float width;
  const char* expected;  // fragments of #t
  float height;          // of #t
};

void check_line_cases(std::span<const LineCase> cases, const std::string& base_sheet,
                      const layout::TextMeasure& measure) {
  for (const LineCase& c : cases) {
    dom::Document doc = html::parse_document(c.html);
    auto r = layout::style_and_layout(doc, base_sheet + c.css, c.width, measure);
    ASSERT_TRUE(r) << c.name;
    const layout::LayoutBox* p = find_id(doc, r->root, "t");
    ASSERT_TRUE(p) << c.name;
    EXPECT_EQ(fragments(*p), c.expected) << c.name;
    EXPECT_FLOAT_EQ(p->height, c.height) << c.name;
  }
}

TEST(InlineLayout, BreaksAlignsAndIndentsLines) {
  const LineCase cases[] = {
      {"a line exactly at the width does not break", "<p id=t>aa bb</p>", "", 50, "aa@0,0 bb@30,0", 10},
      {"one pixel less breaks", "<p id=t>aa bb</p>", "", 49, "aa@0,0 bb@0,10", 20},
      {"a line breaks after a vertical line, before the no-break space after it",
       "<p id=t>aa&nbsp;|&nbsp;bb&nbsp;cc</p>", "", 50, "aa |@0,0  bb cc@0,10", 20},
      {"a long word alone overflows its own line", "<p id=t>a bbbbbbb c</p>", "", 40, "a@0,0 bbbbbbb@0,10 c@0,20", 30},
      {"right alignment", "<p id=t>aa bb</p>", "p{text-align:right}", 100, "aa@50,0 bb@80,0", 10},
      {"center alignment", "<p id=t>aa bb</p>", "p{text-align:center}", 100, "aa@25,0 bb@55,0", 10},
      {"end under rtl is left", "<p id=t>aa</p>", "p{text-align:end;direction:rtl}", 100, "aa@0,0", 10},
      {"justify spreads all but the last line", "<p id=t>a b c dd</p>", "p{text-align:justify}", 60,
       "a@0,0 b@25,0 c@50,0 dd@0,10", 20},
      {"an overflowing line is not pushed left", "<p id=t>aaaaaaaaaaaa</p>", "p{text-align:right}", 50,
       "aaaaaaaaaaaa@0,0", 10},
      {"text indent moves only the first line", "<p id=t>aa bb cc</p>", "p{text-indent:20px}", 60,
       "aa@20,0 bb@0,10 cc@30,10", 20},
      // A <br> ends the line it sits on, as browsers break: one first in
      // the block ends an empty line, one last opens none, and its font
      // sizes its own line only.
      {"a forced break first ends an empty first line", "<p id=t><br>a<br>b</p>", "", 100,
       "@0,0 a@0,10 @10,10 b@0,20", 30},
      {"a lone forced break makes one line", "<p id=t><br></p>", "", 100, "@0,0", 10},
      {"two forced breaks make two lines", "<p id=t><br><br></p>", "", 100, "@0,0 @0,10", 20},
      {"a break in a larger font raises the line it ends", "<p id=t>a<span><br></span>b</p>", "span{font-size:30px}",
       100, "a@0,16 @10,0 b@0,30", 40},
      {"each br of a run at the start ends a line of its own", "<p id=t><br><br>a</p>", "", 100, "@0,0 @0,10 a@0,20",
       30},
      {"line-height as a number", "<p id=t>a</p>", "p{line-height:1.5;font-size:20px}", 100, "a@0,5", 30},
      {"line-height as a percentage", "<p id=t>a</p>", "p{line-height:150%;font-size:20px}", 100, "a@0,5", 30},
      {"normal line height from the face", "<p id=t>a</p>", "p{line-height:normal}", 100, "a@0,0", 10},
      {"sub moves down by a fifth of the parent's font and a pixel, and the line box with it",
       "<p id=t>a<sub>b</sub></p>", "p{font-size:20px}sub{font-size:10px;vertical-align:sub}", 100, "a@0,0 b@20,13",
       23},
      {"super moves up by a third of the parent's font and a pixel, and the line box with it",
       "<p id=t>a<sup>b</sup></p>", "sup{font-size:10px;vertical-align:super}", 100, "a@0,4 b@10,0", 14},
      {"a super element raises the text of an element inside it as well, and the line box with it",
       "<p id=t>a<sup><small>b</small></sup></p>", "sup{vertical-align:super}small{font-size:10px}", 100,
       "a@0,4 b@10,0", 14},
      {"and its own box, in its own font, rises with it", "<p id=t>a<sup><small>b</small></sup></p>",
       "sup{vertical-align:super;font-size:20px}small{font-size:10px}", 100, "a@0,12 b@10,8", 22},
      {"super inside super raises twice", "<p id=t>a<sup><sup>b</sup></sup></p>",
       "sup{font-size:10px;vertical-align:super}", 100, "a@0,8 b@10,0", 18},
      {"a sub element lowers the text of an element inside it, and its own box deepens the line",
       "<p id=t>a<sub><b>b</b></sub></p>", "p{font-size:20px}sub{vertical-align:sub;font-size:15px}b{font-size:10px}",
       100, "a@0,0 b@20,13", 24},
      // CSS 2.2 §10.8.1: "vertical-align" applies to inline-level boxes and
      // cells; the text of a block's own root inline box stays on its baseline.
      {"a block's own vertical-align leaves its text on the baseline", "<p id=t>a<span>b</span></p>",
       "p{vertical-align:super}", 100, "a@0,0 b@10,0", 10},
      {"text-top on the block leaves its text on the baseline beside a larger font",
       "<p id=t>a<span>b</span></p>", "p{vertical-align:text-top}span{font-size:20px}", 100, "a@0,8 b@10,0", 20},
      {"a sup made a table row keeps its text on the row's baseline, at its own size",
       "<p id=t>a<span style='display:inline-table'><sup style='display:table-row'>b</sup></span></p>",
       "sup{vertical-align:super;font-size:5px}", 100, "a@0,0 span@10,4", 10},
      {"an inline element without a shift leaves the text inside it on the baseline",
       "<p id=t>a<span><small>b</small></span></p>", "small{font-size:10px}", 100, "a@0,0 b@10,0", 10},
      // A <wbr> is a break opportunity that takes no room.
      {"a line may break at a wbr", "<p id=t>aaaaaaaa<wbr>bbbbbbbb</p>", "", 100, "aaaaaaaa@0,0 @0,10 bbbbbbbb@0,10",
       20},
      // javadoc's "WatchEvent.Kind<?>...&nbsp;events)": the generic type
      // breaks after its question mark, the arguments stay on one line.
      {"a line breaks after the question mark of a generic type",
       "<p id=t><b>Kind</b>&lt;?&gt;...&nbsp;e)</p>", "", 100, "Kind@0,0 <?@40,0 >... e)@0,10", 20},
      {"and before the brackets of an array of one", "<p id=t><b>Kind</b>&lt;?&gt;[]&nbsp;e,</p>", "", 70,
       "Kind@0,0 <?@40,0 >@60,0 [] e,@0,10", 20},
      {"a wbr in a line that fits leaves the word whole", "<p id=t>aa<wbr>bb</p>", "", 100, "aa@0,0 @20,0 bb@20,0", 10},
      {"a wbr inside an element breaks the same", "<p id=t>aaaaaaaa<span>(<wbr></span>bbbbbbbb</p>", "", 100,
       "aaaaaaaa@0,0 (@80,0 @0,10 bbbbbbbb@0,10", 20},
      {"no break at a wbr where the text does not wrap", "<p id=t>aaaaaaaa<wbr>bbbbbbbb</p>", "p{white-space:nowrap}",
       100, "aaaaaaaa@0,0 @80,0 bbbbbbbb@80,0", 10},
      {"pre keeps spaces and breaks at line feeds", "<p id=t>a  b\nc</p>", "p{white-space:pre}", 100, "a  b@0,0 c@0,10",
       20},
      {"a line feed before the end opens no line", "<p id=t>a\n</p>", "p{white-space:pre}", 100, "a@0,0 @10,0", 10},
      {"two line feeds before the end leave one empty line", "<p id=t>a\n\n</p>", "p{white-space:pre}", 100,
       "a@0,0 @0,10 @0,10", 20},
      // Preserved text wraps only after a preserved space of text that
      // wraps: not at the edges of an element inside pre, nor between
      // letters running on from the element before.
      {"pre does not wrap at an element's edges", "<p id=t>aa <b>bb</b> cc</p>", "p{white-space:pre}", 40,
       "aa @0,0 bb@30,0  cc@50,0", 10},
      {"pre-wrap keeps letters that run on across elements together", "<p id=t>aa c<b>cc</b>c</p>",
       "p{white-space:pre-wrap}", 50, "aa @0,0 c@0,10 cc@10,10 c@30,10", 20},
      {"pre-wrap wraps after a space that ends the element before", "<p id=t><b>aa </b>bb</p>",
       "p{white-space:pre-wrap}", 40, "aa @0,0 bb@0,10", 20},
      // A line of a listing too long for its box overflows where it starts:
      // just after a line feed no line wraps, whatever element follows.
      {"a long pre line after a line feed overflows on its own line", "<p id=t>a\n<b>bbbbbb</b></p>",
       "p{white-space:pre}", 40, "a@0,0 @0,10 bbbbbb@0,10", 20},
      {"so does a pre-wrap word too long for any line", "<p id=t>a\n<b>bbbbbb</b></p>", "p{white-space:pre-wrap}",
       40, "a@0,0 @0,10 bbbbbb@0,10", 20},
      {"a collapsible space before pre text still wraps", "<p id=t>aa <code>bb cc</code></p>",
       "code{white-space:pre}", 40, "aa@0,0 bb cc@0,10", 20},
      {"a trailing br opens no line", "<p id=t>a<br></p>", "", 100, "a@0,0 @10,0", 10},
      {"a lone br keeps its line", "<p id=t><br></p>", "", 100, "@0,0", 10},
      {"pre drops the line feed after its start tag and the one before its end", "<pre id=t>\na\nb\n</pre>",
       "pre{margin:0;font:10px/1 Ahem}", 100, "a@0,0 b@0,10 @10,10", 20},
      {"a space ending the text is measured in its font, not the next element's", "<p id=t>a <code>b</code></p>",
       "code{font-size:20px}", 100, "a@0,8 b@20,0", 20},
      {"a space starting the text after an element is measured in that text's font",
       "<p id=t><code>a</code> b</p>", "code{font-size:20px}", 100, "a@0,0 b@30,8", 20},
      // The start edge's box begins after the space, at 20; its content box
      // is the empty inner end of its 5 px of padding.
      {"a padded element after the space", "<p id=t>a <span>b</span></p>", "span{font-size:20px;padding-left:5px}",
       100, "a@0,8 @25,0 b@25,0", 20},
      {"word spacing comes from the space's own text", "<p id=t>a <code>b</code></p>",
       "p{word-spacing:4px}code{font-size:20px;word-spacing:0}", 100, "a@0,8 b@24,0", 20},
      {"nowrap stays on one line", "<p id=t>aa bb cc</p>", "p{white-space:nowrap}", 30, "aa@0,0 bb@30,0 cc@60,0", 10},
      // The space before a nowrap element is its parent's: the line may
      // break there, and the element's pieces move on as one.
      {"a line breaks at the space before a nowrap element", "<p id=t>aa <code>b-c-d</code></p>",
       "code{white-space:nowrap}", 40, "aa@0,0 b-@0,10 c-@20,10 d@40,10", 20},
      {"a nowrap word whose first piece fits moves on whole", "<p id=t>aa <code>bb-cc</code></p>",
       "code{white-space:nowrap}", 60, "aa@0,0 bb-@0,10 cc@30,10", 20},
      {"a space between two elements is measured in their parent's font", "<p id=t><code>a</code> <code>b</code></p>",
       "code{font-size:20px}", 100, "a@0,0 b@30,0", 20},
      {"and breaks where the parent allows", "<p id=t>aa <code>bb</code> <code>cc</code></p>",
       "code{white-space:nowrap}", 60, "aa@0,0 bb@30,0 cc@0,10", 20},
      {"a space inside the nowrap element does not break", "<p id=t>aa<code> bb</code></p>",
       "code{white-space:nowrap}", 40, "aa@0,0 bb@30,0", 10},
      {"break-word splits a long word", "<p id=t>aaaaaaa</p>", "p{overflow-wrap:break-word}", 30,
       "aaa@0,0 aaa@0,10 a@0,20", 30},
      {"an ellipsis cuts a clipped nowrap line", "<p id=t>aaa bbb ccc</p>",
       "p{white-space:nowrap;overflow:hidden;text-overflow:ellipsis}", 60, "aaa@0,0 b@40,0 \u2026@50,0", 10},
      {"no ellipsis without nowrap", "<p id=t>aaa bbb ccc</p>", "p{overflow:hidden;text-overflow:ellipsis}", 60,
       "aaa@0,0 bbb@0,10 ccc@0,20", 30},
      {"no ellipsis when nothing clips", "<p id=t>aaa bbb ccc</p>", "p{white-space:nowrap;text-overflow:ellipsis}", 60,
       "aaa@0,0 bbb@40,0 ccc@80,0", 10},
      {"line clamp keeps two lines and ends the second with an ellipsis", "<p id=t>a b c d e</p>",
       "p{-webkit-line-clamp:2}", 30, "a@0,0 b@20,0 c@0,10 \u2026@20,10", 20},
      {"a clamp of +0 changes nothing", "<p id=t>a b c</p>", "p{-webkit-line-clamp:+0}", 10, "a@0,0 b@0,10 c@0,20", 30},
      {"a clamp that does not read changes nothing", "<p id=t>a b c</p>", "p{line-clamp:abc}", 10,
       "a@0,0 b@0,10 c@0,20", 30},
      {"two columns balance the lines", "<p id=t>a b c d e</p>", "p{column-count:2;column-gap:0}", 20,
       "a@0,0 b@0,10 c@10,0 d@10,10 e@10,20", 30},
      // CSS 2.2 §9.5: a line box with no room beside a float for its first
      // word moves down below the float; one with room stays beside it.
      {"a line too narrow beside a float moves below it", "<p id=t><img width=16 height=16 style=float:left>aa bb</p>",
       "", 30, "img@0,0 aa@0,16 bb@0,26", 36},
      {"a line with room stays beside the float", "<p id=t><img width=16 height=16 style=float:left>aa bb</p>", "",
       40, "img@0,0 aa@16,0 bb@16,10", 20},
      {"a button's text wraps within its width", "<p id=t><button>aa bb</button></p>",
       "button{width:30px;padding:0;border:0;font:10px/1 Ahem}", 100, "button@0,0", 20},
  };
  const layout::AhemTextMeasure ahem;
  check_line_cases(cases, "body{margin:0}p{margin:0;font-size:10px;line-height:1}", ahem);
}

// The font-free estimate at 25 px: "a" and "b" are 12.5 px, a space 7 px,
// "W" 22.5 px and "i" 7 px, so the sums below are exact.
TEST(InlineLayout, BreaksAndAlignsLinesWithTheEstimate) {
  const LineCase cases[] = {
      {"a line exactly at the width does not break", "<p id=t>aa bb</p>", "", 57, "aa@0,0 bb@32,0", 25},
      {"a tenth less breaks", "<p id=t>aa bb</p>", "", 56.9f, "aa@0,0 bb@0,25", 50},
      {"a tight run may overflow by half a pixel", "<p id=t>aa b<span>b</span></p>", "", 56.6f, "aa@0,0 b@32,0 b@45,0",
       25},
      {"a lone word gets no tolerance", "<p id=t>aa bb</p>", "", 56.6f, "aa@0,0 bb@0,25", 50},
      {"glyphs of different widths", "<p id=t>Wi aa</p>", "", 61.5f, "Wi@0,0 aa@37,0", 25},
      {"bold text is wider", "<p id=t>aa <b>bb</b></p>", "", 57, "aa@0,0 bb@0,25", 50},
      {"right alignment", "<p id=t>aa bb</p>", "p{text-align:right}", 100, "aa@43,0 bb@75,0", 25},
      {"center alignment", "<p id=t>aa bb</p>", "p{text-align:center}", 101, "aa@22,0 bb@54,0", 25},
      {"justify spreads all but the last line", "<p id=t>a b c bb</p>", "p{text-align:justify}", 80,
       "a@0,0 b@34,0 c@68,0 bb@0,25", 50},
      {"text indent moves only the first line", "<p id=t>aa bb cc</p>", "p{text-indent:20px}", 80,
       "aa@20,0 bb@52,0 cc@0,25", 50},
  };
  const layout::ApproxTextMeasure approx;
  check_line_cases(cases, "body{margin:0}p{margin:0;font-size:25px;line-height:1}", approx);
}

// CSS 2.2 §10.8.1: a replaced box's vertical-align places it against the
// baseline (middle: its midpoint half an x-height above it) or the line box.
TEST(InlineLayout, ReplacedBoxVerticalAlign) {
  struct Case {
    const char* align;
    const char* expected;
    float height;
  };
  const Case cases[] = {
      {"baseline", "a@0,32 box@10,0", 42},
      {"middle", "a@0,14 box@10,0", 40},
      {"top", "a@0,0 box@10,0", 40},
      // The line box is no taller than the picture; the text's strut sits at its top.
      {"bottom", "a@0,0 box@10,0", 40},
  };
  for (const Case& c : cases) {
    Laid laid = lay_out("<p id=t>a<img width=40 height=40></p>", std::string("img{vertical-align:") + c.align + "}", 200);
    const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
    ASSERT_TRUE(p) << c.align;
    EXPECT_EQ(fragments(*p), c.expected) << c.align;
    EXPECT_FLOAT_EQ(p->height, c.height) << c.align;
  }
}

// CSS 2.2 §10.8.1: text aligned "top" or "bottom" puts its line-height box
// against the line box's top or bottom (here the picture makes the line 40
// high); "baseline" text sits on the picture's baseline. The leading of a
// 16 px line over 10 px text lies half above, taken down to a whole pixel.
TEST(InlineLayout, TextAlignedTopOrBottomSitsAgainstTheLineBox) {
  struct Case {
    const char* align;
    const char* line_height;
    const char* expected;
  };
  const Case cases[] = {
      {"baseline", "1", "a@0,32 b@10,32 box@20,0"}, {"top", "1", "a@0,32 b@10,0 box@20,0"},
      {"bottom", "1", "a@0,32 b@10,32 box@20,0"},   {"top", "15px", "a@0,32 b@10,2 box@20,0"},
      {"bottom", "15px", "a@0,32 b@10,32 box@20,0"},
  };
  for (const Case& c : cases) {
    Laid laid = lay_out("<p id=t>a<span>b</span><img width=40 height=40></p>",
                        std::string("p{line-height:") + c.line_height + "}span{vertical-align:" + c.align + "}", 200);
    const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
    ASSERT_TRUE(p) << c.align;
    EXPECT_EQ(fragments(*p), c.expected) << c.align << " " << c.line_height;
  }
}

TEST(InlineLayout, LineHeightValues) {
  class FaceMeasure final : public layout::TextMeasure {
   public:
    float measure(std::string_view text, float size, bool, layout::FontFamily) const override {
      return static_cast<float>(text.size()) * size;
    }
    layout::FontMetrics font_metrics(float, layout::FontFamily) const override { return {15.6f, 4.4f, 0}; }
  } face;
  const dom::Document doc = html::parse_document("<p id=t></p>");
  struct Case {
    const char* css;
    float size;
    bool control;
    float expected;
  };
  const Case cases[] = {
      {"p{line-height:1.5}", 20, false, 30}, {"p{line-height:24px}", 20, false, 24},
      {"p{font-size:20px;line-height:150%}", 20, false, 30}, {"p{line-height:normal}", 16, false, 20},
      {"p{line-height:normal}", 16, true, 20},
  };
  for (const Case& c : cases) {
    css::StyleTable styles = css::style_document(doc, c.css, 800);
    const css::ComputedStyle* style = nullptr;
    for (auto& [node, s] : styles)
      if (s.get("line-height")) style = &s;
    ASSERT_TRUE(style) << c.css;
    EXPECT_FLOAT_EQ(layout::line_height(style, c.size, face, layout::FontFamily{}, c.control), c.expected) << c.css;
  }
  EXPECT_FLOAT_EQ(layout::line_height(nullptr, 10, face, std::nullopt, false), 12);
}

TEST(InlineLayout, AtomicAndTallContentRaisesTheLine) {
  Laid laid = lay_out("<p id=t>a<span id=s>b</span>c</p>",
                      "span{display:inline-block;height:30px;width:20px}", 200);
  const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
  ASSERT_TRUE(p);
  // The box's baseline is its line's: text and box tops meet, the box makes the line 30 px high.
  EXPECT_FLOAT_EQ(p->height, 30);
  EXPECT_EQ(fragments(*p), "a@0,0 span@10,0 c@30,0");
  // A box without line content sits on the baseline by its bottom edge.
  Laid empty = lay_out("<p id=t>a<span></span></p>", "span{display:inline-block;height:30px;width:20px}", 200);
  const layout::LayoutBox* q = find_id(empty.doc, empty.result.root, "t");
  ASSERT_TRUE(q);
  EXPECT_EQ(fragments(*q), "a@0,22 span@10,0");
}

TEST(InlineLayout, LayingOutTwiceStartsFromTheGeneratedChildren) {
  dom::Document doc = html::parse_document("<p id=t>aa bb <b>cc</b></p>");
  const layout::AhemTextMeasure ahem;
  css::StyleTable styles = css::style_document(doc, "body{margin:0}p{margin:0;font-size:10px;line-height:1}", 800);
  auto r = layout::layout_document(doc, styles, 50, ahem);
  ASSERT_TRUE(r);
  layout::LayoutBox* p = const_cast<layout::LayoutBox*>(find_id(doc, *r, "t"));
  ASSERT_TRUE(p);
  const std::string first = fragments(*p);
  ASSERT_TRUE(p->extra_children);
  layout::layout_block(*p, 0, 0, 50, 16, styles, ahem, std::nullopt, {});
  EXPECT_EQ(fragments(*p), first);
  EXPECT_FLOAT_EQ(p->height, 20);
}

// Every text fragment under the box, in pre-order, with its position.
std::string texts_under(const layout::LayoutBox& box) {
  std::string out;
  std::vector<const layout::LayoutBox*> stack{&box};
  while (!stack.empty()) {
    const layout::LayoutBox* b = stack.back();
    stack.pop_back();
    if (b->text) out += *b->text + "@" + std::to_string(static_cast<int>(std::lround(b->x))) + "," +
                        std::to_string(static_cast<int>(std::lround(b->y))) + " ";
    for (auto it = b->children.rbegin(); it != b->children.rend(); ++it) stack.push_back(&*it);
  }
  return out;
}

// The laid-out copies of nested inline-blocks take their own atomic children
// by move: every level's words still appear once, and a second layout from
// the generated children gives the same page.
TEST(InlineLayout, NestedAtomicBoxesKeepEveryLevelAcrossLayouts) {
  std::string html = "<p id=t>";
  for (int i = 0; i < 8; ++i) html += i % 2 ? "<span class=f>w" + std::to_string(i) + " " : "<span class=ib>w" + std::to_string(i) + " ";
  for (int i = 0; i < 8; ++i) html += "</span>";
  html += "</p>";
  dom::Document doc = html::parse_document(html);
  const layout::AhemTextMeasure ahem;
  css::StyleTable styles = css::style_document(
      doc, "body{margin:0}p{margin:0;font-size:10px;line-height:1}.ib{display:inline-block;padding:1px}"
           ".f{display:block;float:left;margin:1px}",
      800);
  auto r = layout::layout_document(doc, styles, 400, ahem);
  ASSERT_TRUE(r);
  layout::LayoutBox* p = const_cast<layout::LayoutBox*>(find_id(doc, *r, "t"));
  ASSERT_TRUE(p);
  const std::string first = texts_under(*p);
  for (int i = 0; i < 8; ++i) {
    const std::string word = "w" + std::to_string(i);
    EXPECT_NE(first.find(word), std::string::npos) << word << " in " << first;
    EXPECT_EQ(first.find(word), first.rfind(word)) << word << " once in " << first;
  }
  layout::layout_block(*p, 0, 0, 400, 16, styles, ahem, std::nullopt, {});
  EXPECT_EQ(texts_under(*p), first);
}

TEST(InlineLayout, ExtentsOfAnInlineContainingBlockSpanItsLines) {
  Laid laid = lay_out("<p id=t>x <span id=s>aa bb</span></p>", "span{position:relative}", 20);
  std::optional<dom::NodeId> span;
  for (dom::NodeId id = 0; id < laid.doc.size(); ++id)
    if (laid.doc.node(id).is_element() && laid.doc.get_attribute(id, "id") == "s") span = id;
  ASSERT_TRUE(span);
  const auto extent = layout::inline_extent_of(*span);
  ASSERT_TRUE(extent);
  // "x" fills the first line; "aa" and "bb" take one line each.
  EXPECT_FLOAT_EQ(extent->x, 0);
  EXPECT_FLOAT_EQ(extent->y, 10);
  EXPECT_FLOAT_EQ(extent->width, 20);
  EXPECT_FLOAT_EQ(extent->height, 20);
}

// A relatively positioned inline-level box moves with its content once the
// lines are laid out; the line, the words around it and an enclosing
// element's background stay where they were.
TEST(InlineLayout, RelativeInlineBoxesMoveAfterTheLineIsLaidOut) {
  const LineCase cases[] = {
      {"a span moves by top and left", "<p id=t>aa<span>bb</span>cc</p>", "span{position:relative;top:5px;left:3px}",
       100, "aa@0,0 bb@23,5 cc@40,0", 10},
      {"bottom and right move up and left", "<p id=t>aa<span>bb</span>cc</p>",
       "span{position:relative;bottom:4px;right:2px}", 100, "aa@0,0 bb@18,-4 cc@40,0", 10},
      {"left wins over right, top over bottom", "<p id=t>aa<span>bb</span></p>",
       "span{position:relative;top:1px;bottom:9px;left:2px;right:9px}", 100, "aa@0,0 bb@22,1", 10},
      {"a percentage of left is of the block's width", "<p id=t>aa<span>bb</span></p>",
       "span{position:relative;left:10%}", 100, "aa@0,0 bb@30,0", 10},
      {"every line of a broken span moves", "<p id=t>aa <span>bb cc</span></p>",
       "span{position:relative;top:2px}", 20, "aa@0,0 bb@0,12 cc@0,22", 30},
      {"offsets of nested spans add up", "<p id=t>a<span>b<i>c</i></span></p>",
       "span{position:relative;left:5px}i{position:relative;top:3px}", 100, "a@0,0 b@15,0 c@25,3", 10},
      {"an enclosing background stays behind a moved nested span", "<p id=t><b>a<span>c</span></b></p>",
       "b{background:red}span{position:relative;top:3px}", 100, "a@0,0 box@10,0 c@10,3", 10},
      {"a moved span's background moves under a nested one", "<p id=t><span>a<b>c</b></span></p>",
       "span{position:relative;top:3px;background:red}", 100, "a@0,3 box@10,3 c@10,3", 10},
      {"an image moves", "<p id=t>a<img width=10 height=10>b</p>", "img{position:relative;top:4px;left:1px}", 100,
       "a@0,2 box@11,4 b@20,2", 12},
      {"an inline-block moves with its content", "<p id=t>a<span>b</span>c</p>",
       "span{display:inline-block;position:relative;left:-5px}", 100, "a@0,0 span@5,0 c@20,0", 10},
      {"a static span with offsets stays", "<p id=t>aa<span>bb</span></p>", "span{top:5px;left:3px}", 100,
       "aa@0,0 bb@20,0", 10},
      {"a span straight in an inline-block moves", "<p>a<span id=t>b<i>c</i></span></p>",
       "span{display:inline-block}i{position:relative;top:3px;left:1px}", 100, "b@10,0 c@21,3", 10},
      {"a span alone in an inline-block moves", "<p>a<span id=t><i>c</i></span></p>",
       "span{display:inline-block}i{position:relative;bottom:4px}", 100, "c@10,-4", 10},
      {"an inline-block in an inline-block moves", "<p>a<span id=t>b<i>c</i></span></p>",
       "span,i{display:inline-block}i{position:relative;top:2px}", 100, "b@10,0 i@20,2", 10},
  };
  const layout::AhemTextMeasure ahem;
  check_line_cases(cases, "body{margin:0}p{margin:0;font-size:10px;line-height:1}", ahem);
}

// A line that overflows its box by less than a layout unit (1/64 px), as
// the same widths summed in another order may, still fits; a larger
// overflow breaks it.
TEST(InlineLayout, OverflowBelowALayoutUnitStillFits) {
  const LineCase cases[] = {
      {"exact", "<p id=t>aa bb</p>", "#t{width:50px}", 200, "aa@0,0 bb@30,0", 10},
      {"a hundredth short", "<p id=t>aa bb</p>", "#t{width:49.99px}", 200, "aa@0,0 bb@30,0", 10},
      {"a tenth short", "<p id=t>aa bb</p>", "#t{width:49.9px}", 200, "aa@0,0 bb@0,10", 20},
  };
  check_line_cases(cases, "body{margin:0}p{margin:0;font-size:10px;line-height:1}", layout::AhemTextMeasure{});
}

// An inline-block deepens the line by what lies under its baseline
// (CSS 2.2 §10.8.1); one aligned to the line's top does not.
TEST(InlineLayout, AtomicBoxesReachBelowTheBaseline) {
  const LineCase cases[] = {
      {"a short line high in a tall inline-block", "<p id=t>a<span>b</span></p>",
       "span{display:inline-block;height:30px;font-size:5px}", 200, "a@0,0 span@10,4", 34},
      {"a box aligned to the line's top adds no depth", "<p id=t>a<span>b</span></p>",
       "span{display:inline-block;height:30px;font-size:5px;vertical-align:top}", 200, "a@0,0 span@10,0", 30},
      {"a box of the line's font keeps its text on top", "<p id=t>a<span>b</span></p>",
       "span{display:inline-block;height:30px;font-size:10px}", 200, "a@0,0 span@10,0", 30},
  };
  check_line_cases(cases, "body{margin:0}p{margin:0;font-size:10px;line-height:1}", layout::AhemTextMeasure{});
}

// The content of a button or an input is centred in a taller box, its
// baseline with it: the text beside it comes down to meet the centred text.
TEST(InlineLayout, ControlsCentreTheirTextInATallerBox) {
  const LineCase cases[] = {
      {"a button", "<p id=t>a<button>b</button></p>",
       "button{height:30px;padding:0;border:0;font-size:10px;line-height:1}", 200, "a@0,10 button@10,0", 30},
      {"a push input", "<p id=t>a<input type=submit value=b></p>",
       "input{height:30px;padding:0;border:0;font-size:10px;line-height:1;box-sizing:border-box}", 200,
       "a@0,10 input@10,0", 30},
  };
  check_line_cases(cases, "body{margin:0}p{margin:0;font-size:10px;line-height:1}", layout::AhemTextMeasure{});
  Laid laid = lay_out("<button id=b>b</button>", "button{height:30px;padding:0;border:0;font-size:10px;line-height:1}", 200);
  const layout::LayoutBox* button = find_id(laid.doc, laid.result.root, "b");
  ASSERT_TRUE(button);
  EXPECT_EQ(fragments(*button), "b@0,10");
}

TEST(InlineLayout, BaselineOfTheLastLineOrATextareasFirst) {
  Laid laid = lay_out("<p id=t>aa bb cc</p>", "", 20);
  const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->baseline);
  EXPECT_FLOAT_EQ(*p->baseline, 28);
  // A textarea's baseline is its first line's, however many lines it holds.
  auto textarea_baseline = [](const char* text) {
    Laid area = lay_out(std::string("<textarea id=t>") + text + "</textarea>",
                        "textarea{width:20px;white-space:normal}", 200);
    const layout::LayoutBox* t = find_id(area.doc, area.result.root, "t");
    return t && t->baseline ? *t->baseline : -1.0f;
  };
  const float one_line = textarea_baseline("aa");
  EXPECT_GT(one_line, 0);
  EXPECT_FLOAT_EQ(textarea_baseline("aa bb cc"), one_line);
}

TEST(InlineLayout, HostileContentLaysOutWithoutCrashing) {
  std::string words;
  for (int i = 0; i < 100000; ++i) words += "w ";
  std::string breaks;
  for (int i = 0; i < 10000; ++i) breaks += "<br>";
  const struct {
    std::string html;
    const char* css;
  } cases[] = {
      {"<p id=t>" + words + "</p>", ""},
      {"<p id=t>" + breaks + "x</p>", ""},
      {"<p id=t>" + std::string(1 << 20, 'n') + "</p>", "p{white-space:nowrap}"},
      {"<p id=t>" + std::string(10000, 'x') + "</p>", "p{overflow-wrap:anywhere;font-size:100px}"},
      {"<p id=t>a b</p>", "p{line-clamp:18446744073709551616;-webkit-line-clamp:18446744073709551616}"},
      {"<p id=t>a b</p>", "p{text-indent:1e30px}"},
  };
  for (const auto& c : cases) {
    Laid laid = lay_out(c.html, c.css, 50);
    EXPECT_TRUE(find_id(laid.doc, laid.result.root, "t"));
  }
}

}  // namespace

namespace {

// CSS Sizing 3 §5.1: a shrink-to-fit box is as wide as its widest line when
// forced breaks end its lines, not as the lines laid end to end.
TEST(InlineLayout, MaxContentWidthStopsAtForcedBreaks) {
  struct Case {
    const char* html;
    float width;
  };
  const Case cases[] = {
      {"<p><span id=t style='display:inline-block'>aaa<br>b</span></p>", 30},
      {"<p><span id=t style='display:inline-block'>a<br>bbbb cc</span></p>", 70},
      {"<div id=t style='float:left;white-space:pre;font-size:10px;line-height:1'>aa\nbbbb\nc</div>", 40},
  };
  for (const Case& c : cases) {
    Laid laid = lay_out(c.html, "", 400);
    const layout::LayoutBox* t = find_id(laid.doc, laid.result.root, "t");
    ASSERT_TRUE(t) << c.html;
    EXPECT_FLOAT_EQ(t->width, c.width) << c.html;
  }
}

// CSS 2.2 §10.8.1: the line box reaches from the highest box top to the
// lowest box bottom, so what hangs below a box's baseline deepens the line.
// A checkbox or radio button stands on the baseline by its border box.
TEST(InlineLayout, BoxesOnTheBaselineReachBelowItByWhatLiesUnderTheirOwn) {
  struct Case {
    const char* name;
    const char* body;
    const char* css;
    float height;
  };
  const Case cases[] = {
      // 16 px (top margin and box) above the baseline, the strut's 7 below.
      {"a checkbox", "<input type=checkbox>", "p{line-height:20px}", 23},
      // The 3 px bottom margin below a strut of 2.
      {"its bottom margin", "<input type=checkbox>", "", 19},
      {"a radio button", "<input type=radio>", "p{line-height:20px}", 23},
      // A 30 px picture above; 5 px of padding, 5 of border and the 2 px of
      // the inline block's own line below its baseline.
      {"an inline block beside a taller picture", "<img width=10 height=30><span>x</span>",
       "span{display:inline-block;padding-bottom:5px;border-bottom:5px solid}", 42},
      {"one aligned to the top reaches no lower", "<img width=10 height=30><span>x</span>",
       "span{display:inline-block;padding-bottom:5px;border-bottom:5px solid;vertical-align:top}", 32},
  };
  for (const Case& c : cases) {
    const std::string html = std::string("<!DOCTYPE html><p id=t>") + c.body + "</p>";
    Laid laid = lay_out(html, c.css, 200);
    const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
    ASSERT_TRUE(p) << c.name;
    EXPECT_FLOAT_EQ(p->height, c.height) << c.name;
  }
}

// Quirks Mode §3.3 and §3.4: without a doctype, a line holding only images
// (inside an inline without padding or border) is as tall as its images; the
// block's line height still sets the minimum of a line that holds text, and
// of every line of a standards-mode document.
TEST(InlineLayout, QuirksModeLineWithoutTextHasNoStrut) {
  struct Case {
    const char* doctype;
    const char* body;
    float height;
  };
  const Case cases[] = {
      {"", "<a href=x><img width=40 height=20></a>", 20},
      {"", "<img width=40 height=20><img width=10 height=12>", 20},
      // The picture's bottom on the baseline, 12 px of strut below it.
      {"", "x<img width=40 height=20>", 32},
      {"<!DOCTYPE html>", "<a href=x><img width=40 height=20></a>", 32},
      // Limited-quirks documents take the same line rules (Quirks Mode §3.3).
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\">", "<a href=x><img width=40 height=20></a>",
       20},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\">", "<a href=x><img width=40 height=20></a>", 32},
      // Words only inside an inline element: that element's line height
      // alone; a word of the paragraph's own brings its strut back.
      {"", "<code>abc</code>", 10},
      {"", "<code>a <b>b</b></code><i> c</i>", 10},
      {"", "x<code>abc</code>", 30},
      // So does a space of the paragraph's kept between two elements, but
      // not one removed at the start or the end of a line.
      {"", "<code>a <b>b</b></code> <i>c</i>", 30},
      {"", "<img width=10 height=12> <img width=10 height=12>", 30},
      {"", " <code>abc</code> ", 10},
      {"", "<code>aaaaaaaaaaaaaaaaaaaaaaaa</code> <code>b</code>", 20},
      // A <br> sets a line's height, as its element's, only where that
      // element holds nothing else on the line.
      {"", "<code>a</code><br><code>b</code>", 20},
      {"", "<span><code>a</code><br></span><code>b</code>", 20},
      {"", "<code>a</code><span><br></span><code>b</code>", 40},
      {"", "<code>a</code><br><br><code>b</code>", 50},
      {"", "<br>", 30},
      {"<!DOCTYPE html>", "<code>a</code><br><code>b</code>", 60},
      {"<!DOCTYPE html>", "<code>abc</code>", 30},
  };
  for (const Case& c : cases) {
    const std::string html = std::string(c.doctype) + "<p id=t>" + c.body + "</p>";
    Laid laid = lay_out(html, "p{line-height:30px}code,i{line-height:10px;font-size:8px}", 200);
    const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
    ASSERT_TRUE(p) << html;
    EXPECT_FLOAT_EQ(p->height, c.height) << html;
  }
}

// Browsers keep the strut in every line of a list item in quirks and
// limited-quirks documents, with or without its marker; the lines of a block
// inside the item take the quirk again.
TEST(InlineLayout, QuirksModeListItemLinesKeepTheirStrut) {
  struct Case {
    const char* body;
    float height;
  };
  const Case cases[] = {
      {"<ul><li id=t><code>abc</code></li></ul>", 30},
      {"<ul><li id=t><code>a</code><br><code>b</code></li></ul>", 60},
      {"<ul><li id=t style='list-style:none'><code>abc</code></li></ul>", 30},
      {"<ul style=list-style-position:inside><li id=t><code>abc</code></li></ul>", 30},
      // A wrapped line of the item keeps it too (Debian's chromium: 60).
      {"<ul><li id=t style=width:40px><code>aaaa bbbb</code></li></ul>", 60},
      {"<div id=t><code>abc</code></div>", 10},
      {"<div id=t style='display:list-item'><code>abc</code></div>", 30},
      // As in a standards-mode document: the picture stands on the strut's baseline.
      {"<ul><li id=t><a href=x><img width=40 height=20></a></li></ul>", 30.2f},
      {"<ul><li id=t style='display:block'><code>abc</code></li></ul>", 10},
      {"<ul><li id=t style='list-style:none'><div><code>abc</code></div></li></ul>", 10},
  };
  for (const char* doctype : {"", "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\">"}) {
    for (const Case& c : cases) {
      const std::string html = std::string(doctype) + c.body;
      Laid laid = lay_out(html, "li,div{line-height:30px}code{line-height:10px;font-size:8px}", 200);
      const layout::LayoutBox* li = find_id(laid.doc, laid.result.root, "t");
      ASSERT_TRUE(li) << html;
      EXPECT_FLOAT_EQ(li->height, c.height) << html;
    }
  }
}

// CSS Text 3 §4.1.1: a collapsible space belongs to the run it is in, so
// the space before an inline element of a larger font is as wide as the
// space of the text before it, also in an anonymous block after a block.
TEST(InlineLayout, SpaceBeforeAnElementKeepsItsRunsFont) {
  for (const char* before : {"", "<div>x</div>"}) {
    const std::string html = std::string("<section id=t>") + before + "ab\n<tt>cd</tt> e</section>";
    Laid laid = lay_out(html, "section{font-size:10px;line-height:1}tt{font-size:20px}", 400);
    const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
    ASSERT_TRUE(p) << html;
    const std::string got = fragments(*p);
    // ab ends at 20; a 10 px space; cd is 40 px wide, then a 10 px space.
    EXPECT_NE(got.find("cd@30,"), std::string::npos) << html << ": " << got;
  }
}

// CSS Text 3 §4.1.1: a collapsible space before an element whose white
// space is preserved stays, in the font of the run it ends, unless a forced
// break follows it; a preserved space is no collapsible one.
TEST(InlineLayout, SpaceBeforePreservedTextStays) {
  struct Case {
    const char* body;
    const char* expected;
  };
  const Case cases[] = {
      {"ab <span class=pre>cd</span> e", "cd@30,0"},
      {"ab <tt><span class=pre>cd</span></tt> e", "cd@30,0"},
      {"ab<span class=pre>cd</span> e", "cd@20,0"},
      {"ab <span class=pre>\ncd</span>", "cd@0,10"},
      // A preserved space at the end of an element leaves none pending.
      {"<span class=pre>a<span> </span>cd</span>", "cd@20,0"},
  };
  for (const Case& c : cases) {
    const std::string html = std::string("<section id=t>") + c.body + "</section>";
    Laid laid = lay_out(html, "section{font-size:10px;line-height:1}tt{font-size:20px}.pre{white-space:pre}", 400);
    const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
    ASSERT_TRUE(p) << html;
    const std::string got = fragments(*p);
    EXPECT_NE(got.find(c.expected), std::string::npos) << html << ": " << got;
  }
}

// CSS Text 3 §5.1: the break between two atomic inlines belongs to their
// parent, so text fields (white-space: nowrap inside, in the user-agent
// sheet) wrap as other inline blocks do; a nowrap parent keeps them together.
TEST(InlineLayout, AtomicInlinesBreakByTheirParentsWhiteSpace) {
  for (const char* white_space : {"normal", "nowrap"}) {
    Laid laid = lay_out("<p id=t><input id=a style='width:80px'><input id=b style='width:80px'></p>",
                        std::string("p{width:100px;white-space:") + white_space + "}", 400);
    const layout::LayoutBox* a = find_id(laid.doc, laid.result.root, "a");
    const layout::LayoutBox* b = find_id(laid.doc, laid.result.root, "b");
    ASSERT_TRUE(a && b) << white_space;
    const bool wraps = std::string_view(white_space) == "normal";
    EXPECT_EQ(b->y > a->y, wraps) << white_space;
    EXPECT_EQ(b->x == a->x, wraps) << white_space;
  }
}

}  // namespace

// CSS 2.2 §10.8.1: an inline element's own line-height sizes its inline box,
// so it can make the line taller than the block's strut (not shorter).
TEST(InlineLayout, AnInlineElementsLineHeightSizesTheLine) {
  struct Case {
    const char* body;
    const char* css;
    float height;
  };
  const Case cases[] = {
      {"x <span>big</span>", "span{line-height:40px}", 40},
      {"x <a href=#><code>c</code></a>", "code{font-size:9px;line-height:24px}", 24},
      {"x <span>small</span>", "span{line-height:2px}", 10},
      // Baselines aligned: the span's 16 px above, the strut's 7 px below.
      {"x <span>inherited</span>", "p{line-height:20px}span{font-size:20px}", 23},
      {"x <span>number</span>", "p{line-height:2}span{font-size:20px}", 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body + std::string(c.css));
    Laid laid = lay_out(std::string("<!DOCTYPE html><p id=t>") + c.body + "</p>", c.css, 400);
    const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->height, c.height, 0.01);
  }
}

// CSS 2.2 §10.8.1: an inline block aligned "text-top" or "text-bottom" has
// its top or bottom at the parent's text (Ahem at 10 px: 8 px of ascent, 2
// of descent, a baseline 13 px down a 20 px line) and stretches the line
// past it as a box on the baseline would.
TEST(InlineLayout, AtomicBoxesAtTheTextEdgesMeetTheParentsText) {
  struct Case {
    const char* align;
    float box_height;
    float line_height;
    float box_y;
  };
  const Case cases[] = {
      {"text-bottom", 6, 20, 9},   // its bottom 2 px below the baseline
      {"text-top", 6, 20, 5},      // its top 8 px above the baseline
      {"text-bottom", 30, 35, 0},  // 28 px above the baseline, the strut's 7 below
      {"text-top", 30, 35, 5},     // the strut's 13 above, 22 px below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.align) + " " + std::to_string(c.box_height));
    const std::string css = "p{line-height:20px}span{display:inline-block;width:5px;vertical-align:" +
                            std::string(c.align) + ";height:" + std::to_string(c.box_height) + "px}";
    Laid laid = lay_out("<!DOCTYPE html><p id=t>x<span id=b></span></p>", css, 400);
    const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
    const layout::LayoutBox* b = find_id(laid.doc, laid.result.root, "b");
    ASSERT_TRUE(p && b);
    EXPECT_NEAR(p->height, c.line_height, 0.01);
    EXPECT_NEAR(b->y, c.box_y, 0.01);
  }
}

// CSS 2.2 §8.1, §10.6.1: an inline element's vertical padding and borders
// frame each of its fragments above and below the content area, and its
// start and end edges are the empty fragments holding that side's margin,
// border and padding; text nested in another element keeps the frame
// through the backdrop fragment, the space before it included.
// CSS Pseudo 4 §3: a ::before or ::after box is an inline element of its
// own: its margins, borders and padding take room in the line as an
// element's do (node's "deprecated" badges: `::after { margin-left: .25rem;
// padding: 1px 3px }`).
TEST(InlineLayout, GeneratedBoxesTakeTheirEdgesInTheLine) {
  const std::string frame = "margin: 0 7px 0 5px; padding: 1px 4px; border: 2px solid; border-right-width: 1px";
  Laid laid = lay_out("<!DOCTYPE html><p id=g><span class=s>aa</span>z</p><p id=e><span>aa<span class=t>dep</span></span>z</p>"
                      "<p id=b><span class=f>aa</span>z</p><p id=w><span><span class=t>dep</span>aa</span>z</p>",
                      ".s::after, .f::before { content: 'dep'; " + frame + " } .t { " + frame + " }", 400);
  auto x_of = [&](const char* id, std::string_view text) {
    const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, id);
    if (!p) return -1.0f;
    for (const layout::LayoutBox& f : p->children)
      if (f.text && *f.text == text) return f.x;
    return -1.0f;
  };
  for (const char* text : {"aa", "dep", "z"}) {
    EXPECT_FLOAT_EQ(x_of("g", text), x_of("e", text)) << "::after " << text;
    EXPECT_FLOAT_EQ(x_of("b", text), x_of("w", text)) << "::before " << text;
  }
  EXPECT_GT(x_of("g", "dep"), x_of("g", "aa") + 5 + 2 + 4);
}

// CSS 2.2 §9.2.4, CSS Pseudo 4 §3: a ::before or ::after box of display
// inline-block is an atomic inline as an element's is, its width and height
// kept even when its content is the empty string (javadoc's external-link
// icon: `a[href*="://"]::after { content: ""; display: inline-block;
// width: 7px; height: 7px; margin-left: 2px }`). Each case lays the pseudo
// box out beside the same box as a real element.
TEST(InlineLayout, InlineBlockGeneratedBoxesAreAtomicAsElementsAre) {
  struct Case {
    const char* name;
    const char* frame;  // the declarations of both boxes
    const char* content;
  };
  const Case cases[] = {
      {"an empty icon", "display:inline-block;width:7px;height:7px;margin-left:2px", "''"},
      {"a tall empty box", "display:inline-block;width:3px;height:40px", "''"},
      {"text in a wide box", "display:inline-block;width:45px", "'dep'"},
      {"text with padding", "display:inline-block;padding:4px 6px", "'dep'"},
      {"an inline flex box", "display:inline-flex;width:12px;height:25px", "''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string frame = c.frame;
    std::string content = c.content;
    std::string text = content.substr(1, content.size() - 2);
    Laid laid = lay_out("<!DOCTYPE html><p id=g><span class=s>aa</span>z</p>"
                        "<p id=e><span>aa<span id=t class=t>" + text + "</span></span>z</p>"
                        "<p id=b><span class=f>aa</span>z</p>"
                        "<p id=w><span><span id=u class=t>" + text + "</span>aa</span>z</p>",
                        ".s::after, .f::before { content: " + content + "; " + frame + " } .t { " + frame + " }", 400);
    const layout::LayoutBox* t = find_id(laid.doc, laid.result.root, "t");
    ASSERT_TRUE(t);
    auto block = [&](const char* id) { return find_id(laid.doc, laid.result.root, id); };
    auto x_of = [&](const char* id, std::string_view run) {
      const layout::LayoutBox* p = block(id);
      if (!p) return -1.0f;
      for (const layout::LayoutBox& f : p->children)
        if (f.text && *f.text == run) return f.x;
      return -1.0f;
    };
    // The generated box's own fragment in p#g: keyed by ::after, no text run
    // (an empty content string stays on the box as an empty text).
    auto generated_after = [&]() -> const layout::LayoutBox* {
      const layout::LayoutBox* p = block("g");
      if (!p) return nullptr;
      for (const layout::LayoutBox& f : p->children)
        if (f.node && *f.node >= css::kPseudoKeyOffset[css::kAfter] &&
            *f.node < css::kPseudoKeyOffset[css::kPlaceholder] && (!f.text || f.text->empty()))
          return &f;
      return nullptr;
    };
    for (const char* run : {"aa", "z"}) {
      EXPECT_FLOAT_EQ(x_of("g", run), x_of("e", run)) << "::after " << run;
      EXPECT_FLOAT_EQ(x_of("b", run), x_of("w", run)) << "::before " << run;
    }
    EXPECT_FLOAT_EQ(block("g")->height, block("e")->height);
    EXPECT_FLOAT_EQ(block("b")->height, block("w")->height);
    const layout::LayoutBox* after = generated_after();
    EXPECT_TRUE(after) << "no fragment of the ::after box";
    if (!after) continue;
    EXPECT_FLOAT_EQ(after->x, t->x);
    EXPECT_FLOAT_EQ(after->y - block("g")->y, t->y - block("e")->y);
    EXPECT_FLOAT_EQ(after->width, t->width);
    EXPECT_FLOAT_EQ(after->height, t->height);
  }
}

TEST(InlineLayout, InlineEdgesFrameTheElementsFragments) {
  Laid laid = lay_out("<!DOCTYPE html><p id=t>a <span>b <b>x</b> c</span> d</p>",
                      "p{border:1px solid}span{border:2px solid red;padding:3px 4px;margin:0 5px}", 400);
  const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
  ASSERT_TRUE(p);
  std::optional<layout::NodeId> span;
  for (const layout::LayoutBox& f : p->children)
    if (f.text && *f.text == "b") span = f.node;
  ASSERT_TRUE(span);
  std::vector<const layout::LayoutBox*> own;
  for (const layout::LayoutBox& f : p->children) {
    if (f.text && *f.text == "a") {
      // The block's own text is not framed by the block's border.
      EXPECT_EQ(f.border[layout::kTop], 0);
      EXPECT_EQ(f.padding[layout::kTop], 0);
    }
    if (f.node == span) own.push_back(&f);
  }
  // start edge, "b", the backdrop behind "x", "c", end edge
  ASSERT_EQ(own.size(), 5u);
  for (const layout::LayoutBox* f : own) {
    EXPECT_EQ(f->border[layout::kTop], 2);
    EXPECT_EQ(f->border[layout::kBottom], 2);
    EXPECT_EQ(f->padding[layout::kTop], 3);
    EXPECT_EQ(f->padding[layout::kBottom], 3);
    // The content area stays the text's, the frame outside it.
    EXPECT_FLOAT_EQ(f->border_box().height, 10 + 2 * (2 + 3));
  }
  const layout::LayoutBox& start = *own.front();
  const layout::LayoutBox& end = *own.back();
  EXPECT_EQ(start.margin[layout::kLeft], 5);
  EXPECT_EQ(start.border[layout::kLeft], 2);
  EXPECT_EQ(start.padding[layout::kLeft], 4);
  EXPECT_EQ(start.width, 0);
  EXPECT_EQ(start.border[layout::kRight], 0);
  EXPECT_EQ(end.border[layout::kRight], 2);
  EXPECT_EQ(end.padding[layout::kRight], 4);
  EXPECT_EQ(end.margin[layout::kRight], 5);
  EXPECT_EQ(end.border[layout::kLeft], 0);
  // The edges meet the text: the start edge's content box is where "b"
  // begins, and the end edge begins where "c" ends.
  EXPECT_FLOAT_EQ(start.x, own[1]->x);
  EXPECT_FLOAT_EQ(end.x, own[3]->x + own[3]->width);
  // "b" reaches the backdrop behind "x", over the space between them.
  EXPECT_FLOAT_EQ(own[1]->x + own[1]->width, own[2]->x);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(own[i]->border[layout::kLeft], 0);
    EXPECT_EQ(own[i]->border[layout::kRight], 0);
  }
}

// CSS 2.2 §14.2, §8.5: an inline element's background and borders lie
// behind all of its content. Behind an inline-block or an image nested in
// it a fragment of the element (its backdrop) stands, as wide as the item
// and the spaces beside it that lie in the element, as tall as the
// element's own content area around the baseline.
TEST(InlineLayout, AnInlineElementsBackgroundLiesBehindItsAtomicInlines) {
  struct Case {
    const char* name;
    const char* html;  // #s is the element with the background, inside #t
    const char* css;
    const char* expected;  // x+width@y:height of #s's fragments with a width
  };
  const Case cases[] = {
      {"an inline-block between words", "<p id=t>a<span id=s>b<em>cc</em>d</span></p>", "", "10+10@0:10 20+20@0:10 40+10@0:10"},
      {"the spaces on both sides of it", "<p id=t><span id=s>a <em>cc</em> d</span></p>", "",
       "0+10@0:10 10+40@0:10 50+10@0:10"},
      {"the space between two of them once", "<p id=t><span id=s><em>a</em> <em>b</em></span></p>", "",
       "0+10@0:10 10+20@0:10"},
      {"not the space after the element", "<p id=t><span id=s><em>a</em></span> b</p>", "", "0+10@0:10"},
      {"an image", "<p id=t><span id=s>a<img width=20 height=5></span></p>", "", "0+10@0:10 10+20@0:10"},
      {"in the element's font, not the inline-block's", "<p id=t>x<span id=s><em>c</em></span></p>",
       "#s{font-size:20px}em{font-size:10px}", "10+10@-8:20"},
      {"through an element without a background", "<p id=t><span id=s>a<b><em>c</em></b></span></p>", "",
       "0+10@0:10 10+10@0:10"},
      {"moved with the element", "<p id=t><span id=s>a<em>b</em></span></p>", "#s{position:relative;top:3px}",
       "0+10@3:10 10+10@3:10"},
      {"not behind a float", "<p id=t><span id=s>a<img width=20 height=5 style=float:right></span></p>", "",
       "0+10@0:10"},
  };
  for (const Case& c : cases) {
    Laid laid = lay_out(std::string("<!DOCTYPE html>") + c.html,
                        std::string("em{display:inline-block}#s{background:red}") + c.css, 200);
    const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
    ASSERT_TRUE(p) << c.name;
    // The fragments in order, anonymous wrappers looked through.
    std::string got;
    std::vector<const layout::LayoutBox*> stack;
    for (auto it = p->children.rbegin(); it != p->children.rend(); ++it) stack.push_back(&*it);
    while (!stack.empty()) {
      const layout::LayoutBox& f = *stack.back();
      stack.pop_back();
      if (f.kind == layout::BoxKind::Anonymous)
        for (auto it = f.children.rbegin(); it != f.children.rend(); ++it) stack.push_back(&*it);
      if (!f.node || f.width <= 0 || laid.doc.get_attribute(*f.node, "id") != "s") continue;
      if (!got.empty()) got += ' ';
      got += std::to_string(std::lround(f.x)) + "+" + std::to_string(std::lround(f.width)) + "@" +
             std::to_string(std::lround(f.y)) + ":" + std::to_string(std::lround(f.height));
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// Line layout keeps the last few line heights and frames it read in a
// paragraph; with more elements than it keeps, coming back to an element
// must still give that element's own, and two elements sharing a
// "line-height" text at different font sizes must each get their own.
TEST(InlineLayout, ManyElementsOfOneParagraphKeepTheirOwnLineHeightsAndFrames) {
  // One word a line: each line is as tall as its element's line-height, the
  // word centred in it (half-leading on both sides).
  const LineCase cases[] = {
      {"five elements and back to the first", "<p id=t><i>a</i> <b>b</b> <u>c</u> <s>d</s> <em>e</em> <i>f</i> <b>g</b></p>",
       "i{line-height:20px}b{line-height:30px}u{line-height:40px}s{line-height:50px}em{line-height:60px}", 15,
       "a@0,5 b@0,30 c@0,65 d@0,110 e@0,165 f@0,205 g@0,230", 250},
      // Line 2: the span's 20 px text in a 40 px line, the strut's 20 px
      // line inside it.
      {"an inherited number at two font sizes", "<p id=t>a <span>b</span> c</p>",
       "p{line-height:2}span{font-size:20px}", 15, "a@0,5 b@0,30 c@0,65", 80},
      {"two numbers at one font size", "<p id=t><span class=x>a</span> <span class=y>b</span> <span class=x>c</span></p>",
       ".x{line-height:3}.y{line-height:2}", 15, "a@0,10 b@0,35 c@0,60", 80},
  };
  const layout::AhemTextMeasure ahem;
  check_line_cases(cases, "body{margin:0}p{margin:0;font-size:10px;line-height:1}", ahem);

  // Words of a backgrounded element and of five elements inside it take
  // turns: each fragment carries its own element's top border.
  Laid laid = lay_out(
      "<!DOCTYPE html><p id=t><span class=o>a <i>b</i> c <b>d</b> e <u>f</u> g <s>h</s> i <em>j</em> k <i>l</i> m</span></p>",
      ".o{background:red;border-top:1px solid}i{border-top:2px solid}b{border-top:3px solid}"
      "u{border-top:4px solid}s{border-top:5px solid}em{border-top:6px solid}",
      1000);
  const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
  ASSERT_TRUE(p);
  std::string borders;
  for (const layout::LayoutBox& f : p->children)
    if (f.text && !f.text->empty())
      borders += *f.text + std::to_string(static_cast<int>(f.border[layout::kTop])) + " ";
  EXPECT_EQ(borders, "a1 b2 c1 d3 e1 f4 g1 h5 i1 j6 k1 l2 m1 ");
}

// A face per family with its own normal line height at 10 px: 10 px sans
// serif, 15 px serif, 20 px monospace; every glyph one em wide, as in Ahem.
class FamilyFaces final : public layout::TextMeasure {
 public:
  float measure(std::string_view text, float size, bool, layout::FontFamily) const override {
    return static_cast<float>(text.size()) * size;
  }
  layout::FontMetrics font_metrics(float size, layout::FontFamily family) const override {
    switch (family.kind) {
      case layout::FontKind::Mono: return {1.2f * size, 0.3f * size, 0.5f * size};
      case layout::FontKind::Serif: return {1.0f * size, 0.5f * size, 0};
      default: return {0.8f * size, 0.2f * size, 0};
    }
  }
};

// A face whose glyphs are 0.8 em above the baseline and 0.2 em below, and a
// fallback face (for every character beyond ASCII) 1.2 em above, 0.4 em below.
class FallbackFaces final : public layout::TextMeasure {
 public:
  float measure(std::string_view text, float size, bool, layout::FontFamily) const override {
    return static_cast<float>(text.size()) * size;
  }
  layout::VerticalMetrics vertical_metrics(float size, layout::FontFamily) const override {
    return {0.8f * size, 0.2f * size};
  }
  layout::FontMetrics font_metrics(float size, layout::FontFamily) const override { return {0.8f * size, 0.2f * size, 0}; }
  layout::VerticalMetrics text_vertical_metrics(std::string_view text, float size,
                                                layout::FontFamily family) const override {
    for (char c : text)
      if (static_cast<unsigned char>(c) >= 0x80) return {1.2f * size, 0.4f * size};
    return vertical_metrics(size, family);
  }
};

// CSS Inline 3 §5.1: under "line-height: normal" a text's line box takes the
// ascent and descent of the faces its characters fall back to, as browsers
// do (a box-drawing character in a monospace line makes it a pixel taller);
// a line height of its own keeps the line as it is.
TEST(InlineLayout, NormalLineHeightTakesTheFallbackFacesMetrics) {
  struct Case {
    const char* html;
    const char* css;
    float height;
  };
  const Case cases[] = {
      {"<p id=t>ab</p>", "", 10},
      {"<p id=t>a\u256D</p>", "", 16},
      {"<p id=t>ab <span>\u256D</span></p>", "", 16},
      {"<p id=t>a\u256D</p>", "p{line-height:10px}", 10},
      {"<p id=t>ab <span>\u256D</span></p>", "span{line-height:4px}", 10},
  };
  const FallbackFaces faces;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.html) + " " + c.css);
    Laid laid = layout_test::lay_out_page(std::string("<!DOCTYPE html>") + c.html,
                                          std::string("body{margin:0}p{margin:0;font-size:10px;line-height:normal}") + c.css,
                                          400, faces);
    const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->height, c.height);
  }
}

// CSS 2.2 §10.8.1: every line starts from the strut, set in the block's
// own font, whatever family its words are in: a line whose words are all of
// another family (their own line height zero) is as tall as the block's
// strut, however the families take turns; a block of another family has
// that family's strut.
TEST(InlineLayout, EveryLineTakesTheStrutOfTheBlocksOwnFamily) {
  // One word a line; the inline elements' own line height is zero, so only
  // the strut sizes their lines: 10 px for sans serif, 15 for serif, 20 for
  // monospace, the glyphs (0.8 and 0.2 em) centred in it.
  const LineCase cases[] = {
      {"two families taking turns",
       "<!DOCTYPE html><p id=t>a <span class=m>b</span> c <span class=m>d</span> e</p>", "", 15,
       "a@0,0 b@0,10 c@0,20 d@0,30 e@0,40", 50},
      {"three families, back to the first",
       "<!DOCTYPE html><p id=t>a <span class=m>b</span> <span class=s>c</span> d <span class=s>e</span> "
       "<span class=m>f</span> g</p>",
       "", 15, "a@0,0 b@0,10 c@0,20 d@0,30 e@0,40 f@0,50 g@0,60", 70},
      {"a monospace block", "<!DOCTYPE html><p id=t style=font-family:monospace>a <span class=s>b</span> c</p>", "",
       15, "a@0,5 b@0,25 c@0,45", 60},
  };
  const FamilyFaces faces;
  check_line_cases(cases,
                   "body{margin:0}p{margin:0;font-size:10px;line-height:normal;font-family:sans-serif}"
                   ".m,.s{line-height:0}.m{font-family:monospace}.s{font-family:serif}",
                   faces);
}

// What line layout keeps of an element's text style and frame serves every
// element whose texts for those properties are the same; an element of the
// same kind that differs in any one of them gets its own. Each case lays the
// differing element out after a plain one and alone: its fragments must be
// the same both ways, and differ from a plain element's.
TEST(InlineLayout, ElementsOfOneKindShareTextStylesAndFramesOnlyWhereTheyAgree) {
  const layout::ApproxTextMeasure approx;
  auto shape = [&](std::string_view body, std::string_view rule) {
    Laid laid = layout_test::lay_out_page(std::string("<!DOCTYPE html>") + std::string(body),
                                          "body{margin:0}p{margin:0;font-size:10px}.k{" + std::string(rule) + "}",
                                          1000, approx);
    std::string out;
    const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
    std::optional<dom::NodeId> k;
    for (dom::NodeId n = 0; laid.doc.contains(n) && !k; ++n)
      if (laid.doc.get_attribute(n, "id") == "k") k = n;
    if (!p || !k) return std::string("missing");
    for (const layout::LayoutBox& f : p->children) {
      if (f.node != k) continue;
      out += (f.text ? *f.text : std::string("spacer")) + ":" + std::to_string(f.width);
      for (int s = 0; s < 4; ++s)
        out += " " + std::to_string(f.padding[s]) + "/" + std::to_string(f.border[s]) + "/" + std::to_string(f.margin[s]);
      out += "; ";
    }
    return out;
  };
  const char* rules[] = {
      "letter-spacing:2px", "word-spacing:5px",       "text-transform:uppercase", "font-weight:bold",
      "font-family:monospace", "padding-top:3px", "padding:4px",            "padding-left:5px",
      "border-top:2px solid", "border-left:3px dotted",
  };
  for (const char* rule : rules) {
    const std::string after_plain =
        shape("<p id=t><span>aa bb</span> <span class=k id=k>aa bb</span></p>", rule);
    const std::string alone = shape("<p id=t><span class=k id=k>aa bb</span></p>", rule);
    const std::string plain = shape("<p id=t><span id=k>aa bb</span></p>", rule);
    EXPECT_EQ(after_plain, alone) << rule;
    EXPECT_NE(alone, plain) << rule;
  }
}

// HTML §15.4.1: a failed image with text stands in the line as that text in
// the image's own font, whatever size its attributes or style ask for: the
// line is as tall as it is with the same words in a span of that font, and
// the text's top sits where the span's does (Debian's chromium draws
// <img style="width:396px;height:69px" alt=...> in a 22 px line 22 px tall).
// The fonts here rise as high as the missing-image icon, which adds nothing.
TEST(InlineLayout, AFailedImageShownAsTextSitsInTheLineAsItsText) {
  struct Case {
    const char* img;
    const char* span;
    const char* first_word;
    const char* css;
  };
  const Case cases[] = {
      {"<img id=a src=missing.png alt=logo style='width:396px;height:69px'>", "<span id=a>logo</span>", "logo",
       "p{line-height:22px}"},
      {"<img id=a alt='Plain alt'>", "<span id=a>Plain alt</span>", "Plain", "p{font-size:20px;line-height:normal}"},
      {"<img id=a src=x.png alt=big width=10 height=90>", "<span id=a>big</span>", "big",
       "#a{font-size:32px;line-height:40px}"},
      {"<a href=#><img id=a src=x.png alt=linked></a>", "<a href=#><span id=a>linked</span></a>", "linked",
       "p{line-height:30px}#a{font-size:12px}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.img);
    auto laid_with = [&](const char* inner) {
      return lay_out(std::string("<!DOCTYPE html><p id=t>x ") + inner + " y</p>", c.css, 600);
    };
    Laid image = laid_with(c.img), text = laid_with(c.span);
    const layout::LayoutBox* p_image = find_id(image.doc, image.result.root, "t");
    const layout::LayoutBox* p_text = find_id(text.doc, text.result.root, "t");
    ASSERT_TRUE(p_image && p_text);
    EXPECT_NEAR(p_image->height, p_text->height, 0.01);
    const layout::LayoutBox* alt = nullptr;
    const layout::LayoutBox* word = nullptr;
    for (const layout::LayoutBox& f : p_image->children)
      if (f.inline_alt) alt = &f;
    for (const layout::LayoutBox& f : p_text->children)
      if (f.text && f.text->starts_with(c.first_word)) word = &f;
    ASSERT_TRUE(alt);
    ASSERT_TRUE(word);
    EXPECT_NEAR(alt->y, word->y, 0.01);
    EXPECT_NEAR(alt->height, word->height, 0.01);
  }
}

// The missing-image icon before a failed image's text stands from the top of
// the text's line: under a font whose ascent is less than the icon's 16 px,
// its foot reaches below the text's descent and deepens the line (Debian's
// chromium: 16 px lines of 13 px monospace code with callout images).
TEST(InlineLayout, AFailedImagesIconDeepensALineOfSmallText) {
  struct Case {
    const char* html;
    const char* css;
    float line;
  };
  const Case cases[] = {
      {"x <img src=n.png alt=a> y", "p{font-size:10px}", 16},
      {"<img src=n.png alt=a> y", "p{font-size:10px}", 16},
      {"x <img src=n.png alt=a> y", "p{font-size:20px}", 20},
      {"x <img src=n.png alt=a> y", "p{font-size:10px;line-height:30px}", 30},
      {"x y", "p{font-size:10px}", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.html) + " " + c.css);
    Laid laid = lay_out(std::string("<!DOCTYPE html><p id=t>") + c.html + "</p>", c.css, 600);
    const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->height, c.line, 0.01);
  }
}

// CSS 2.2 §10.8.1: a failed image shown as its text that "vertical-align"
// places against the line or the parent's text moves as one box, as tall as
// its text's line height, whether or not it opens the line (Debian's chromium:
// Python's logo link, <li><img alt="python logo" style="vertical-align:
// middle; margin-top: -1px"></li>, makes its 18 px line 18.83 px tall). Here
// the text's line is 30 px, 20 px of content with 5 px of leading over it;
// "middle" lifts the box's midpoint a quarter of the 16 px ascent above the
// baseline, 21 px down the line.
TEST(InlineLayout, AFailedImageAlignedAsAWholeIsAlignedByItsTextsLine) {
  struct Case {
    const char* html;
    float line;
    float alt_top;
  };
  const Case cases[] = {
      {"<img alt=ab style='vertical-align:middle'> y", 32, 7},
      {"x <img alt=ab style='vertical-align:middle'> y", 32, 7},
      {"<img alt=ab style='vertical-align:middle;margin-top:-2px'> y", 31, 6},
      {"<img alt=ab style='vertical-align:top'> y", 30, 5},
      {"<img alt=ab style='vertical-align:bottom'> y", 30, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    Laid laid = lay_out(std::string("<!DOCTYPE html><p id=t>") + c.html + "</p>",
                        "p{font-size:20px;line-height:30px}", 600);
    const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->height, c.line, 0.01);
    const layout::LayoutBox* alt = nullptr;
    for (const layout::LayoutBox& f : p->children)
      if (f.inline_alt && f.paint_hint) alt = &f;
    ASSERT_TRUE(alt);
    EXPECT_NEAR(alt->y, c.alt_top, 0.01);
  }
}

// A block-level failed image that shows its text holds it as one line, so an
// inline block around it stands on that text's baseline (CSS 2.2 §10.8.1):
// the line is no taller than the inline block's margin box when the line's
// own strut has the same font (Debian's chromium: the Read the Docs logo
// link, 42 px tall, in a 42 px line).
TEST(InlineLayout, AnInlineBlockAroundABlockFailedImageStandsOnItsText) {
  struct Case {
    const char* css;
    float line;
  };
  const Case cases[] = {
      {"", 20},
      {"img{padding:5px}", 30},
      {"span{padding:4px 6px;margin-bottom:7px}img{padding:5px}", 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.css);
    Laid laid = lay_out("<!DOCTYPE html><p id=t><span><img alt=Logo></span></p>",
                        std::string("p{margin:0;font:16px/20px sans-serif}span{display:inline-block}"
                                    "img{display:block}") +
                            c.css,
                        600);
    const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->height, c.line, 0.01);
  }
}

// CSS Text Decoration 3 §2.1: an inline element's underline reaches the text
// of the inline elements inside it (<a href><b>x</b></a>), and a failed image
// shown as its text, but not an inline-block's or an image's box.
TEST(InlineLayout, AnInlineElementsUnderlineReachesItsNestedText) {
  Laid laid = lay_out(
      "<!DOCTYPE html><p id=t>plain <a href=#>own <b>bold <i>deep</i></b> <img src=n.png alt=alt> "
      "<span style='display:inline-block'>block</span> <img src=n.png width=5 height=5></a> "
      "<u>under <code>code</code></u> <span style='text-decoration:overline'>over <b>no</b></span></p>",
      "", 800);
  const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
  ASSERT_TRUE(p);
  struct Want {
    const char* text;
    bool underline;
  };
  const Want wants[] = {{"plain", false}, {"bold", true},  {"deep", true},
                        {"under", true},  {"code", true}, {"no", false}};
  for (const Want& w : wants) {
    SCOPED_TRACE(w.text);
    const layout::LayoutBox* found = nullptr;
    for (const layout::LayoutBox& f : p->children)
      if (f.text && f.text->starts_with(w.text)) found = &f;
    ASSERT_TRUE(found);
    EXPECT_EQ(found->inline_underline != 0, w.underline);
  }
  int alt = 0, image = 0, atomic = 0;
  for (const layout::LayoutBox& f : p->children) {
    if (f.inline_alt) alt += f.inline_underline;
    if (f.replaced && !f.inline_alt) image += 1 + f.inline_underline;
    if (!f.replaced && !f.text && f.inline_underline && f.tag && *f.tag == "span") ++atomic;
  }
  EXPECT_EQ(alt, 1);
  EXPECT_EQ(image, 1);
  EXPECT_EQ(atomic, 0);
}

// The same holds where the inline element sits in inline content laid out
// on its own: an anonymous block beside a block sibling, the content of an
// inline block. The underline, the opacity and the background of the outer
// element reach the text nested in it there too.
TEST(InlineLayout, AnInlineElementsDecorationReachesNestedTextBesideABlock) {
  const char* containers[] = {
      "<div id=t>%s<div>block</div></div>",
      "<div id=t><div>block</div>%s</div>",
      "<div><span id=t style='display:inline-block'>%s</span></div>",
  };
  const std::string content =
      "<a href=#><b>under</b></a> <span style='opacity:.5'><i>faded</i></span> "
      "<code id=c style='background:#f00'><span>filled</span></code>";
  for (const char* container : containers) {
    SCOPED_TRACE(container);
    std::string html = container;
    html.replace(html.find("%s"), 2, content);
    Laid laid = lay_out("<!DOCTYPE html>" + html, "", 800);
    const layout::LayoutBox* t = find_id(laid.doc, laid.result.root, "t");
    ASSERT_TRUE(t);
    const layout::LayoutBox* under = nullptr;
    const layout::LayoutBox* faded = nullptr;
    bool filled = false;
    std::vector<const layout::LayoutBox*> stack{t};
    while (!stack.empty()) {
      const layout::LayoutBox* b = stack.back();
      stack.pop_back();
      if (b->text && *b->text == "under") under = b;
      if (b->text && *b->text == "faded") faded = b;
      // The code element's background is a fragment of its own behind the text.
      if (!b->text && b->node && laid.doc.get_attribute(*b->node, "id") == "c" && b->width > 0) filled = true;
      for (const layout::LayoutBox& c : b->children) stack.push_back(&c);
    }
    ASSERT_TRUE(under && faded);
    EXPECT_TRUE(under->inline_underline);
    EXPECT_NEAR(faded->inline_fade, 0.5f, 0.001f);
    EXPECT_TRUE(filled);
  }
}

// CSS Color 4 §4: an inline element's opacity fades all of its content as
// a group, the inline-blocks and images in it as well as its text.
TEST(InlineLayout, AnInlineElementsOpacityReachesItsAtomicInlines) {
  struct Case {
    const char* name;
    const char* html;  // the box of #x is checked
    float fade;
  };
  const Case cases[] = {
      {"an inline-block", "<p>a<span class=h>b<em id=x>c</em></span></p>", 0.5f},
      {"an image", "<p>a<span class=h>b<img id=x width=5 height=5></span></p>", 0.5f},
      {"an inline-block two elements down", "<p><span class=h>a<b class=h><em id=x>c</em></b></span></p>", 0.25f},
      {"not its own opacity twice", "<p>a<em id=x class=h>c</em></p>", 1.0f},
  };
  for (const Case& c : cases) {
    Laid laid = lay_out(std::string("<!DOCTYPE html>") + c.html, "em{display:inline-block}.h{opacity:.5}", 200);
    const layout::LayoutBox* x = nullptr;
    std::vector<const layout::LayoutBox*> stack{&laid.result.root};
    while (!stack.empty() && !x) {
      const layout::LayoutBox* b = stack.back();
      stack.pop_back();
      if (b->node && laid.doc.get_attribute(*b->node, "id") == "x") x = b;
      for (const layout::LayoutBox& k : b->children) stack.push_back(&k);
    }
    ASSERT_TRUE(x) << c.name;
    EXPECT_NEAR(x->inline_fade, c.fade, 0.001f) << c.name;
  }
}

namespace {

// Fractional advances, as real faces give: every letter 0.3127 em, the
// space 0.2371 em, so that sums taken in different orders part in their
// last bits.
class FractionalMeasure final : public layout::TextMeasure {
 public:
  float measure(std::string_view text, float size, bool, layout::FontFamily) const override {
    float width = 0;
    for (char c : text) width += size * (c == ' ' ? 0.2371f : 0.3127f);
    return width;
  }
  float space_width(float size, layout::FontFamily) const override { return size * 0.2371f; }
};

}  // namespace

TEST(InlineLayout, ShrinkToFitBoxHoldsItsWordsOnOneLine) {
  const FractionalMeasure measure;
  const char* texts[] = {
      "Tutorial - User Guide x", "Tutorial User Guide x", "a bb ccc dddd eeeee", "one two three four five six",
      "CLI Arguments with Default", "x y z w v u t s r q",
  };
  for (const char* text : texts) {
    for (float size : {13.0f, 14.4f, 16.0f, 17.6f}) {
      const std::string sheet = "body{margin:0}div{font-size:" + std::to_string(size) +
                                "px;line-height:20px}span{display:inline-block}";
      Laid laid = layout_test::lay_out_page(std::string("<div><span id=s>") + text + "</span></div>", sheet, 800,
                                            measure);
      const layout::LayoutBox* s = find_id(laid.doc, laid.result.root, "s");
      ASSERT_TRUE(s) << text;
      EXPECT_FLOAT_EQ(s->height, 20) << text << " at " << size << " px";
    }
  }
}

// list-style-position: inside puts the marker at the start of the item's
// first line (CSS 2.2 §12.5.1): the text moves over by the marker's width,
// a bullet with a pixel and an em after it or the counter text and ". ";
// before a first block the marker takes a line of its own.
TEST(InlineLayout, AnInsideMarkerStartsTheItemsFirstLine) {
  struct Case {
    const char* name;
    const char* html;
    const char* css;
    float x, y;  // of the first word
  };
  const char* item = "<ul><li id=t>aa bb</li></ul>";
  const Case cases[] = {
      {"an outside disc takes no room", item, "", 0, 0},
      // A 9 px ascent at 10 px: a 3 px bullet, 1 px, then the em.
      {"an inside disc", item, "ul{list-style-position:inside}", 14, 0},
      {"inside from the shorthand", item, "ul{list-style:square inside}", 14, 0},
      {"an inside counter text", "<ol><li id=t>aa bb</li></ol>", "ol{list-style-position:inside}", 30, 0},
      {"no marker type", item, "ul{list-style:none inside}", 0, 0},
      {"a marker with its own content stays outside", item,
       "ul{list-style-position:inside}li::marker{content:'-'}", 0, 0},
      {"text after a first inline child", "<ul><li id=t><b>aa</b> bb</li></ul>", "ul{list-style-position:inside}",
       14, 0},
      {"a line of its own before a first block", "<ul><li id=t><div>aa</div></li></ul>",
       "ul{list-style-position:inside}", 0, 10},
      {"an item that is no list item", item, "ul{list-style-position:inside}li{display:block}", 0, 0},
  };
  for (const Case& c : cases) {
    Laid laid = lay_out(c.html, std::string("ul,ol{margin:0;padding:0;font-size:10px;line-height:1}") + c.css, 400);
    const layout::LayoutBox* li = find_id(laid.doc, laid.result.root, "t");
    ASSERT_NE(li, nullptr) << c.name;
    const layout::LayoutBox* word = nullptr;
    std::vector<const layout::LayoutBox*> stack{li};
    while (!stack.empty() && !word) {
      const layout::LayoutBox* b = stack.back();
      stack.pop_back();
      if (b->text && !b->text->empty()) word = b;
      for (auto it = b->children.rbegin(); it != b->children.rend(); ++it) stack.push_back(&*it);
    }
    ASSERT_NE(word, nullptr) << c.name;
    EXPECT_NEAR(word->x, c.x, 0.001) << c.name;
    EXPECT_NEAR(word->y, c.y, 0.001) << c.name;
  }
}

// CSS 2.2 §9.3.1, §10.3.7, §10.6.4: an absolutely positioned child of inline
// content without offsets takes no room in the lines and sits at its static
// position, at the start of the line below the content before it; its own
// blocks stay blocks. Laying the block out again keeps that place.
TEST(InlineLayout, AbsoluteChildWithoutOffsetsSitsBelowTheContentBeforeIt) {
  struct Case {
    const char* html;
    float x, y;           // the absolute box
    float height;         // the section's
    const char* in_line;  // a fragment the lines hold, or ""
    float inner_y;        // the absolute box's second block, or -1
  };
  const Case cases[] = {
      {"<section id=t><div id=a><p>aa</p><p id=b>bb</p></div><small>\n</small></section>", 0, 0, 0, "", 10},
      {"<section id=t>aa <div id=a>x</div> bb</section>", 0, 10, 10, "bb@30,0", -1},
      {"<section id=t>aa bb cc dd <div id=a>x</div> ee</section>", 0, 20, 30, "ee@0,20", -1},
  };
  for (const Case& c : cases) {
    dom::Document doc = html::parse_document(c.html);
    const layout::AhemTextMeasure ahem;
    css::StyleTable styles = css::style_document(
        doc, "body{margin:0}section{width:50px;font-size:10px;line-height:1}p{margin:0}#a{position:absolute}", 800);
    auto r = layout::layout_document(doc, styles, 400, ahem);
    ASSERT_TRUE(r) << c.html;
    layout::LayoutBox* t = const_cast<layout::LayoutBox*>(find_id(doc, *r, "t"));
    ASSERT_TRUE(t) << c.html;
    for (int pass = 0; pass < 2; ++pass) {
      const layout::LayoutBox* a = find_id(doc, *t, "a");
      ASSERT_TRUE(a) << c.html << " pass " << pass;
      EXPECT_FLOAT_EQ(a->x, c.x) << c.html << " pass " << pass;
      EXPECT_FLOAT_EQ(a->y, c.y) << c.html << " pass " << pass;
      EXPECT_FLOAT_EQ(t->height, c.height) << c.html << " pass " << pass;
      if (*c.in_line) EXPECT_NE(fragments(*t).find(c.in_line), std::string::npos) << c.html << ": " << fragments(*t);
      if (c.inner_y >= 0) {
        const layout::LayoutBox* b = find_id(doc, *a, "b");
        ASSERT_TRUE(b) << c.html;
        EXPECT_FLOAT_EQ(b->y, c.inner_y) << c.html << " pass " << pass;
      }
      layout::layout_block(*t, 0, 0, 400, 16, styles, ahem, std::nullopt, {});
    }
  }
}

// CSS 2.2 §9.2.1.1: the text of an inline block beside a block child sits in
// an anonymous block styled as the inline block, so it keeps the element's
// font, before the block and after it.
TEST(InlineLayout, InlineBlockTextBesideABlockKeepsTheElementsFont) {
  for (const char* html : {"<section><span id=t>ab<div>c</div></span></section>", "<section><span id=t><div>c</div>ab</span></section>"}) {
    Laid laid = lay_out(html, "#t{display:inline-block;font-size:20px}", 400);
    const layout::LayoutBox* t = find_id(laid.doc, laid.result.root, "t");
    ASSERT_TRUE(t) << html;
    std::vector<const layout::LayoutBox*> stack{t};
    const layout::LayoutBox* run = nullptr;
    while (!stack.empty() && !run) {
      const layout::LayoutBox* b = stack.back();
      stack.pop_back();
      if (b->text && *b->text == "ab") run = b;
      for (const layout::LayoutBox& c : b->children) stack.push_back(&c);
    }
    ASSERT_TRUE(run) << html;
    EXPECT_FLOAT_EQ(run->width, 40) << html;
    EXPECT_FLOAT_EQ(run->height, 20) << html;
  }
}

// CSS Text 3 §5.2, §5.5: overflow-wrap and word-break add wrap
// opportunities inside a long word only where white-space lets lines wrap;
// under nowrap or pre the word overflows whole.
TEST(InlineLayout, LongWordSplitsOnlyWhereWhiteSpaceWraps) {
  struct Case {
    const char* breaking;
    const char* white_space;
    bool splits;
  };
  const Case cases[] = {
      {"overflow-wrap:break-word", "normal", true},   {"overflow-wrap:break-word", "nowrap", false},
      {"overflow-wrap:anywhere", "pre", false},       {"overflow-wrap:anywhere", "pre-wrap", true},
      {"word-break:break-all", "nowrap", false},      {"word-break:break-all", "pre-line", true},
  };
  for (const Case& c : cases) {
    const std::string sheet = std::string("p{width:50px;") + c.breaking + ";white-space:" + c.white_space + "}";
    Laid laid = lay_out("<p id=t>abcdefghij</p>", sheet, 400);
    const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
    ASSERT_TRUE(p) << sheet;
    const std::string got = fragments(*p);
    EXPECT_EQ(got.find("abcdefghij@0,0") == std::string::npos, c.splits) << sheet << ": " << got;
  }
}

// CSS Text 3 §4.1.1: a space that ends an inline element's content inside a
// child of its own collapses with the text after the element, once.
TEST(InlineLayout, SpaceAtTheEndOfAnInlineElementSeparatesTheNextWord) {
  for (const char* html : {"<p id=t><em><b>x</b> </em>y</p>", "<p id=t><em>x<span> </span></em>y</p>",
                           "<p id=t><em>x <span> </span></em> y</p>"}) {
    Laid laid = lay_out(html, "", 400);
    const layout::LayoutBox* p = find_id(laid.doc, laid.result.root, "t");
    ASSERT_TRUE(p) << html;
    const std::string got = fragments(*p);
    EXPECT_NE(got.find("y@20,0"), std::string::npos) << html << ": " << got;
  }
}
