/*
 * Builds small box trees from HTML and CSS strings and checks the inline items and intrinsic
 * widths the layout code derives from them. Most cases find a box by tag, pass it to
 * collect_words, which appends to a caller-owned item list and a pending-space flag, and compare
 * the result with a compact string or with exact widths. Text is mostly measured at 10 px with one
 * em a character, so expected widths are character counts times ten; small measuring classes
 * replace that font where kerning, ligatures or the number of measurements matter. The percentage
 * base for inline content is state shared outside the calls, so a test that changes it puts the
 * old value back before its assertions.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "box_test_util.h"
#include "layout/block_layout.h"
#include "layout/inline_items.h"
#include "layout/layout_state.h"

namespace {

using layout_test::build_page;
using layout_test::find_tag;

// Holds both outputs of collect_words, the item list and the flag that carries a space not yet
// attached to a word. Both start empty, so the first word of a page comes out tight.
struct Collected {
  std::vector<layout::InlineItem> items;
  bool pending = false;
};

// The items of the first element with `tag` (the page's styles apply; text is Ahem, 1 em a character).
Collected collect(std::string_view html, std::string_view sheet, std::string_view tag = "p") {
  // The case's sheet follows the base rule, so it can override the 10 px font size at equal
  // specificity.
  auto page = build_page(html, "p{font-size:10px}" + std::string(sheet));
  const layout::LayoutBox* box = find_tag(page.root, tag);
  // An ASSERT macro returns without a value and cannot be used in a function that returns
  // Collected. A missing element is therefore recorded as a failure here, and the null check below
  // keeps the call from dereferencing it.
  EXPECT_TRUE(box);
  Collected c;
  const layout::AhemTextMeasure ahem;
  // The 10 is the font size handed in by the caller and has to agree with the base rule above;
  // changing one without the other would make the expected widths wrong.
  if (box) layout::collect_words(*box, box->node, 10, page.styles, ahem, c.items, c.pending, true);
  return c;
}

// Writes one token per item, separated by spaces: what it is, a colon, its width, then its flags.
// A word "bc" of 20 px after a space gives "bc:20", and the same word directly after another item
// gives "bc:20t". An empty list gives an empty string, which is what the percentage-width spacer
// case expects.
std::string describe(const std::vector<layout::InlineItem>& items) {
  std::string out;
  for (const layout::InlineItem& it : items) {
    if (!out.empty()) out += ' ';
    // The order of the tests decides the label: a replaced or atomic item is named by its kind
    // before its text is looked at, and an underscore stands for what is left without text, such
    // as an edge spacer, a forced break or a tab.
    out += it.replaced ? "[img]" : it.inline_box ? "[box]" : it.text.empty() ? "_" : it.text;
    // The cast drops the fraction, so a width of 48.9 would print as 48. Tests that need fractions
    // compare the float itself.
    out += ':' + std::to_string(static_cast<int>(it.width));
    // A "t" means no collapsible space precedes the item. The letters "b" and "a" mark a forced
    // break before and after it, and the angle brackets mark a no-break space at its start or end.
    // The order is fixed because the expected strings are compared as a whole.
    if (it.tight) out += 't';
    if (it.break_before) out += 'b';
    if (it.break_after) out += 'a';
    if (it.nbsp_start) out += '<';
    if (it.nbsp_end) out += '>';
  }
  return out;
}

TEST(CollectWords, ItemsAndTheirFlags) {
  struct Case {
    const char* name;
    const char* html;
    const char* css;
    const char* expected;
  };
  // Widths follow from the characters and the edges. Four letters with 2 px of letter spacing give
  // 4 * (10 + 2) = 48; the uppercase mapping turns six letters into seven, so 70; a left padding
  // of 5 and border of 1 become a spacer of 6 before the word, and the right margin of 3 a spacer
  // after it. Word spacing leaves the word at 20 because it belongs to the gap, not to the item.
  const Case cases[] = {
      {"words of collapsing text", "<p>a bc</p>", "", "a:10t bc:20"},
      {"a blank text between boxes makes the next word not tight", "<p><b>x</b> <i>y</i></p>", "", "x:10t y:10"},
      {"adjacent boxes without space are tight", "<p><b>x</b>y</p>", "", "x:10t y:10t"},
      {"a zero width space splits a word into tight pieces", "<p>ab&#x200B;cd e</p>", "", "ab\u200B:20t cd:20t e:10"},
      {"a hyphen between letters or digits ends a tight piece", "<p>ab-cd 021-13 -5 a- x--y</p>", "",
       "ab-:30t cd:20t 021-:40 13:20t -5:20 a-:20 x--:30 y:10t"},
      // A run of hyphens that starts a word (an option name) may break
      // after its last hyphen before a letter, not between two.
      {"and so does the hyphen run of an option name", "<p>--all -v ---x --- a-(b</p>", "",
       "--:20t all:30t -:10 v:10t ---:30 x:10t ---:30 a-(b:40"},
      // A single hyphen that opens a word breaks before a letter (a compiler
      // flag), also after an opening bracket, but a negative number stays whole.
      {"a word's leading hyphen breaks before a letter, not before a digit", "<p>-Wall (-Wx) -5 -DX x(-1)</p>", "",
       "-:10t Wall:40t (-:20 Wx):30t -5:20 -:10 DX:20t x(-1):50"},
      // UAX #14: an em dash (B2) breaks on both sides, never between two em
      // dashes nor before a closing mark; an en dash (BA) breaks after only.
      {"a line may break on either side of an em dash", "<p>ab\u2014cd \u2014x y\u2014 a\u2014\u2014b (\u2014c) d\u2014.</p>",
       "", "ab:20t \u2014:10t cd:20t \u2014:10 x:10t y:10 \u2014:10t a:10 \u2014\u2014:20t b:10t (\u2014:20 c):20t d:10 \u2014.:20t"},
      {"and after an en dash or a hyphen", "<p>1\u20132 a\u2010b c\u2013</p>", "", "1\u2013:20t 2:10t a\u2010:20 b:10t c\u2013:20"},
      {"and after a vertical line, no-break spaces around it included", "<p>a&nbsp;|&nbsp;b c|) |</p>", "",
       "a |:30t  b:20t< c|):30 |:10"},
      // Browsers keep a vertical line with the ASCII letters, digits and
      // symbols after it; an opening bracket after it may start a line.
      {"but not before an ASCII letter, digit or symbol", "<p>a|aa x|1 a|-b a|#b a||b a|(b a|é</p>", "",
       "a|aa:40t x|1:30 a|-:30 b:10t a|#b:40 a||b:40 a|:20 (b:20t a|:20 é:10t"},
      // UAX #14: a question mark (EX) breaks before what follows it unless
      // that takes no break before it.
      {"a line may break after a question mark", "<p>Kind&lt;?&gt;... a?b=1 a?.b a??x a?) ?</p>", "",
       "Kind<?:60t >...:40t a?:20 b=1:30t a?.b:40 a??:30 x:10t a?):30 ?:10"},
      // Before an opening bracket that closing punctuation, a closing angle
      // bracket or a separator ends before; not after a letter, a digit, an
      // opening mark or a quotation mark.
      {"and before an opening bracket after closing punctuation",
       "<p>f()(x) a[0][1] T&gt;[] k,(v) x(y) 2[3] ((a \"(q</p>", "",
       "f():30t (x):30t a[0]:40 [1]:30t T>:20 []:20t k,:20 (v):30t x(y):40 2[3]:40 ((a:30 \"(q:30"},
      {"a leading no-break space", "<p>&nbsp;a b</p>", "", " a:20t< b:10"},
      {"preserved line feeds break", "<p>a\nb</p>", "p{white-space:pre}", "a:10t b:10tb"},
      {"pre-wrap pieces keep their trailing spaces", "<p>x  y</p>", "p{white-space:pre-wrap}", "x  :30t y:10t"},
      {"a br is a zero-width forced break", "<p>a<br>b</p>", "", "a:10t _:0ta b:10t"},
      {"capitalize starts words only after white space", "<p>jean-luc o'neil</p>", "p{text-transform:capitalize}",
       "Jean-:50t luc:30t O'neil:60"},
      {"uppercase uses the full mapping", "<p>straße</p>", "p{text-transform:uppercase}", "STRASSE:70t"},
      {"letter spacing follows every character", "<p>abcd</p>", "p{letter-spacing:2px}", "abcd:48t"},
      {"word spacing is carried, not added", "<p>ab cd</p>", "p{word-spacing:4px}", "ab:20t cd:20"},
      {"start and end edges of an inline element", "<p><span>w</span></p>",
       "span{padding-left:5px;border-left:1px solid;margin-right:3px}", "_:6t w:10t _:3t"},
      {"an empty span with a width is a spacer", "<p><span></span></p>", "span{width:40px}", "_:40t"},
      {"a preserved space between elements takes no width of theirs", "<p><b>x</b> <i>y</i>\n</p>",
       "p{white-space:pre;width:40px}", "x:10t  :10t y:10t _:0t _:0tb"},
      {"a percentage width gives no spacer", "<p><span></span></p>", "span{width:50%}", ""},
      {"an inline-block is one atomic item", "<p>a <span>bb cc</span></p>", "span{display:inline-block}",
       "a:10t [box]:50"},
      {"a form control with display inline is still one atomic item", "<p>a <button>bb cc</button></p>",
       "button{display:inline;padding:0;border:0;font-size:10px}", "a:10t [box]:50"},
      {"an absolutely positioned box gives no item", "<p>a<span style=position:absolute>zz</span></p>", "", "a:10t"},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the name tells
  // which one failed.
  for (const Case& c : cases) EXPECT_EQ(describe(collect(c.html, c.css).items), c.expected) << c.name;
}

// Feeds the paragraph's inline children to collect_words one at a time. The space after "a" and
// the blank text inside the b element collapse into the one pending flag, which the call for "c"
// then uses up: two items result, and the second is not tight.
TEST(CollectWords, PendingSpaceCarriesAcrossCalls) {
  auto page = build_page("<p>a <b> </b>c</p>");
  const layout::LayoutBox* p = find_tag(page.root, "p");
  ASSERT_TRUE(p);
  const layout::AhemTextMeasure ahem;
  std::vector<layout::InlineItem> items;
  // Declared outside the loop on purpose: resetting it for each child would lose the space and
  // make "c" tight.
  bool pending = false;
  for (const layout::LayoutBox& child : p->children.front().children)
    layout::collect_words(child, p->node, 10, page.styles, ahem, items, pending, true);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(items[1].tight);
}

// Natural image sizes arrive with replaced elements; the test gives the box one.
TEST(CollectWords, ReplacedItemsAreClampedAndTakeTheirEdges) {
  // The natural size is 400 by 200, a ratio of two to one. Here width and height are those of the
  // content box, while item_width is the whole advance on the line, with margin, border and
  // padding. With 3 px of padding and 1 px of border on both sides the content stays 400 wide and
  // the advance is 400 + 6 + 2 = 408.
  struct Case {
    const char* name;
    const char* css;
    float width, height, margin_left, item_width;
  };
  // A maximum width of 100 brings the height down to 50 with it, but a height of 200 set in the
  // sheet stays. The 10% margin is taken from the image's own 20 px font, not from the paragraph's
  // 10 px: 2 px, for an advance of 402.
  const Case cases[] = {
      {"max-width keeps the ratio", "img{max-width:100px}", 100, 50, 0, 100},
      {"max-height keeps the ratio", "img{max-height:50px}", 100, 50, 0, 100},
      {"an explicit height stops the ratio", "img{max-width:100px;height:200px}", 100, 200, 0, 100},
      {"min-width grows it", "img{min-width:800px}", 800, 400, 0, 800},
      {"a percentage margin resolves against the font size", "img{margin-left:10%;font-size:20px}", 400, 200, 2,
       402},
      {"padding and border count in the advance", "img{padding:0 3px;border:1px solid}", 400, 200, 0, 408},
  };
  const layout::AhemTextMeasure ahem;
  for (const Case& c : cases) {
    auto page = build_page("<p><img></p>", c.css);
    // find_tag hands back a const pointer, and the test has to write into the image below it; the
    // page itself is a local, non-const object.
    layout::LayoutBox* p = const_cast<layout::LayoutBox*>(find_tag(page.root, "p"));
    ASSERT_TRUE(p) << c.name;
    layout::LayoutBox* img = const_cast<layout::LayoutBox*>(find_tag(*p, "img"));
    ASSERT_TRUE(img) << c.name;
    // Has to be set before the items are collected, since the clamping works from this size and
    // its ratio.
    img->intrinsic_size = std::pair{400.0f, 200.0f};
    std::vector<layout::InlineItem> items;
    bool pending = false;
    layout::collect_words(*p, p->node, 10, page.styles, ahem, items, pending, true);
    // Stops the test before items[0] is read from an empty list; the next check does the same for
    // the replaced data.
    ASSERT_EQ(items.size(), 1u) << c.name;
    ASSERT_TRUE(items[0].replaced) << c.name;
    EXPECT_FLOAT_EQ(items[0].replaced->width, c.width) << c.name;
    EXPECT_FLOAT_EQ(items[0].replaced->height, c.height) << c.name;
    EXPECT_FLOAT_EQ(items[0].margin[0], c.margin_left) << c.name;
    EXPECT_FLOAT_EQ(items[0].width, c.item_width) << c.name;
    EXPECT_TRUE(items[0].is_img) << c.name;
  }
}

// A percentage width on an inline-block resolves against the shared line width: 50% of 300 is 150,
// although "x" alone would need 10. The last check makes sure that forced_width() reads false once
// collecting is over, so a width forced for one box does not carry over to the next.
TEST(CollectWords, PercentageInlineBlockTakesTheLineWidthAndIsForced) {
  auto page = build_page("<p><span>x</span></p>", "p{font-size:10px}span{display:inline-block;width:50%}");
  const layout::LayoutBox* p = find_tag(page.root, "p");
  ASSERT_TRUE(p);
  const layout::AhemTextMeasure ahem;
  std::vector<layout::InlineItem> items;
  bool pending = false;
  // The call installs the new base and returns the old one, which is kept to be restored.
  const auto saved = layout::exchange_inline_percent_base(300.0f);
  layout::collect_words(*p, p->node, 10, page.styles, ahem, items, pending, true);
  // Restored before the assertions, because a failing ASSERT leaves the function at once and the
  // base of 300 would then leak into tests run later in the same process.
  layout::exchange_inline_percent_base(saved);
  ASSERT_EQ(items.size(), 1u);
  ASSERT_TRUE(items[0].inline_box);
  EXPECT_FLOAT_EQ(items[0].inline_box->width, 150);
  EXPECT_FALSE(layout::forced_width());
}

// CSS Text 3 §4.2: a preserved tab reaches the next tab stop from the start
// of its line, tab-size spaces apart (or a length), skipping a stop nearer
// than half a space; a line feed starts the count again.
TEST(CollectWords, PreservedTabsReachTheNextTabStop) {
  struct Case {
    const char* html;
    const char* css;
    const char* expected;
  };
  // By default the stops are 8 * 10 = 80 px apart: after "a" the tab takes 70, and after "bc",
  // which ends at 100, it takes 60 to reach 160. A text that ends exactly on a stop moves to the
  // next one, as "bc" at 40 does with stops 20 apart. With stops at 72, "abcdefg" ends at 70; the
  // 2 px left are under half a space (5 px), so the tab runs on to 144 and is 74 wide. A remainder
  // of exactly 5 px, as after "ab" with stops at 25, is kept.
  const Case cases[] = {
      {"<p>a\tbc\td</p>", "", "a:10t _:70t bc:20t _:60t d:10t"},
      {"<p>a\tbc\td</p>", "p{tab-size:2}", "a:10t _:10t bc:20t _:20t d:10t"},
      {"<p>\t\tx\nab\ty</p>", "p{tab-size:25px}", "_:25t _:25t x:10t ab:20tb _:5t y:10t"},
      {"<p>abcdefg\tx</p>", "p{tab-size:7.2}", "abcdefg:70t _:74t x:10t"},
      {"<p><b>ab</b>\tc</p>", "", "ab:20t _:60t c:10t"},
  };
  for (const Case& c : cases) {
    Collected got = collect(c.html, std::string("p{white-space:pre}") + c.css);
    // A second pass over the finished list, because a tab's width depends on the widths of the
    // items before it on its line. The description is taken after it for the same reason.
    layout::resolve_tab_stops(got.items);
    EXPECT_EQ(describe(got.items), c.expected) << c.html << " " << c.css;
  }
}

// With its overflow hidden, an inline-block offers no text baseline to its line, even though it
// holds a word. The item then has an empty baseline and the flag that makes it stand on its bottom
// edge.
TEST(CollectWords, ClippedInlineBlockAlignsByItsBottom) {
  auto c = collect("<p><span>x</span></p>", "span{display:inline-block;overflow:hidden}");
  ASSERT_EQ(c.items.size(), 1u);
  EXPECT_FALSE(c.items[0].baseline);
  EXPECT_TRUE(c.items[0].bottom_baseline);
}

TEST(IntrinsicWidths, MinAndMaxContent) {
  struct Case {
    const char* name;
    const char* html;
    const char* css;
    // The narrowest width the content can take, set by its widest unbreakable piece: 50 for "alpha
    // be".
    float min_content;
    // The width with no optional line break taken: 80 for "alpha be", space included. In the grid
    // case the tracks are 15, 30 (the word "ccc") and 10, and two gaps of 5 bring both widths to
    // 65.
    float max_content;
  };
  // Ahem at 10 px: every character and every space is 10 px wide.
  const Case cases[] = {
      {"a definite width decides", "<main>aaaa bbbb</main>", "main{width:250px}", 250, 250},
      {"the wider word, or the whole line", "<main>alpha be</main>", "", 50, 80},
      {"a no-break space joins two words", "<main>ab&nbsp;cd</main>", "", 50, 50},
      {"a zero width space allows a break", "<main>ab&#x200B;cd</main>", "", 20, 40},
      {"so does a hyphen between letters", "<main>abc-de</main>", "", 40, 60},
      {"a border-box child with a definite width", "<main><div style='width:200px;padding:0 20px'></div></main>",
       "div{box-sizing:border-box}", 200, 200},
      {"a tight word adds no space", "<main>ab<b>cd</b></main>", "", 40, 40},
      {"pre text does not break at an element inside it", "<main>ab <b>cd</b></main>", "main{white-space:pre}", 50,
       50},
      {"two floats side by side", "<main><div class=f></div><div class=f></div></main>",
       ".f{float:left;width:100px}main{display:block}", 100, 200},
      {"clear both stacks the second float", "<main><div class=f></div><div class='f c'></div></main>",
       ".f{float:left;width:100px}.c{clear:both}", 100, 100},
      {"three flex items in a row", "<main><i></i><i></i><i></i></main>", "main{display:flex}i{width:50px}", 50, 150},
      {"a column of flex items", "<main><i></i><i></i><i></i></main>",
       "main{display:flex;flex-direction:column}i{width:50px}", 50, 50},
      // A replaced child's padding, border and margin are its edges, added
      // once by its parent.
      {"a block image counts its edges once", "<main><img width=40 height=10></main>",
       "img{display:block;padding:0 5px;border:2px solid;margin:0 3px}", 60, 60},
      {"so does a flex item image", "<main><img width=40 height=10><img width=20 height=10></main>",
       "main{display:flex}img{padding:0 5px}", 50, 80},
      {"an empty box", "<main></main>", "", 0, 0},
      {"border-box max-content subtracts the edges", "<main></main>", "main{width:200px;padding:10px;box-sizing:border-box}",
       200, 180},
      {"max-width limits the explicit width", "<main></main>", "main{width:200px;max-width:150px}", 200, 150},
      {"grid columns: fixed, min-content and max-content tracks with gaps",
       "<main><div>aa bb</div><div>ccc dd</div><div>e</div></main>",
       "main{display:grid;grid-template-columns:15px min-content max-content;column-gap:5px}", 65, 65},
      {"grid minmax caps at its maximum; later rows fill the same columns",
       "<main><div>bbbb</div><div>cc</div><div>a</div><div>dddddd</div></main>",
       "main{display:grid;grid-template-columns:minmax(0,25px) auto}", 60, 85},
      {"a placed grid item in fixed tracks: the grid is as wide as its tracks",
       "<main><div style='grid-column:2'>aa bb</div></main>", "main{display:grid;grid-template-columns:10px 10px}", 20,
       20},
      {"a spanning item over auto tracks: its contribution shared out",
       "<main><div style='grid-column:1 / span 2'>aaaa bbbbbb</div><div>cc</div></main>",
       "main{display:grid;grid-template-columns:auto auto;column-gap:10px}", 60, 110},
      {"a percentage template is measured from its content", "<main><div>aa bb</div></main>",
       "main{display:grid;grid-template-columns:50%}", 20, 50},
      // Breaks anywhere count for min-content where lines wrap; break-word
      // only acts against overflow.
      {"overflow-wrap anywhere: the widest letter", "<main>aaaa <b>bbbbbb</b></main>", "b{overflow-wrap:anywhere}",
       40, 110},
      {"word-break break-all too", "<main>aaaa bbbbbb</main>", "main{word-break:break-all}", 10, 110},
      {"overflow-wrap break-word keeps the word", "<main>aaaa bbbbbb</main>", "main{overflow-wrap:break-word}", 60,
       110},
      {"no breaks anywhere under nowrap", "<main>aaaa bbbbbb</main>",
       "main{overflow-wrap:anywhere;white-space:nowrap}", 110, 110},
  };
  const layout::AhemTextMeasure ahem;
  for (const Case& c : cases) {
    auto page = build_page(c.html, "main{font-size:10px}" + std::string(c.css));
    const layout::LayoutBox* p = find_tag(page.root, "main");
    ASSERT_TRUE(p) << c.name;
    // The two functions treat the box's own edges differently: for a border-box width of 200 with
    // 10 px of padding on each side, this one gives 200 and intrinsic_sizes gives the content's
    // 180. Both get the 10 px font size set in the base sheet.
    EXPECT_FLOAT_EQ(layout::min_content_width(*p, 10, page.styles, ahem), c.min_content) << c.name;
    EXPECT_FLOAT_EQ(layout::intrinsic_sizes(*p, 10, page.styles, ahem), c.max_content) << c.name;
  }
}

// One em a character; the pair "AV" kerns by -0.2 em, a space by -0.1 em after
// an "A" and by -0.3 em before one (only where the caller asks for kerning).
class KerningMeasure final : public layout::TextMeasure {
 public:
  // Counts bytes, not characters, so the cases using it stay within ASCII. "AV" at 10 px is 20 - 2
  // = 18, and at 20 px it is 40 - 4 = 36.
  float measure(std::string_view text, float size, bool, layout::FontFamily) const override {
    float w = static_cast<float>(text.size()) * size;
    for (size_t i = 1; i < text.size(); ++i)
      if (text[i - 1] == 'A' && text[i] == 'V') w -= 0.2f * size;
    return w;
  }
  // Gives "AV" its full 20 px at size 10, which is how the cases with kerning switched off are
  // told apart from the others.
  float measure_unkerned(std::string_view text, float size, bool, layout::FontFamily) const override {
    return static_cast<float>(text.size()) * size;
  }
  // The two sides add up: a 10 px space between two "A"s loses 1 and 3 and is 6 wide, while after
  // a "B" it loses just the 3 and is 7 wide.
  float space_kerning(char32_t before, char32_t after, float size, layout::FontFamily) const override {
    return (before == 'A' ? -0.1f * size : 0.0f) + (after == 'A' ? -0.3f * size : 0.0f);
  }
};

// A space kerns with the letters beside it in its run, across element
// boundaries, where they share its font; "font-kerning: none" and the "kern"
// feature turned off stop every pair.
TEST(CollectWords, SpacesKernWithTheLettersBesideThemInOneFont) {
  struct Case {
    const char* name;
    const char* html;
    const char* css;
    float word;  // the second item's width
    float gap;   // the space before it
  };
  // In the larger-font case the space belongs to the paragraph's 10 px text, so it kerns with the
  // "A" before it but not with the 20 px "A" after it: 10 - 1 = 9. The last two cases show that
  // the "kern" feature decides over font-kerning when both are given.
  const Case cases[] = {
      {"one text", "<p>A AV</p>", "", 18, 6},
      {"across elements", "<p><span>A</span> <u>AV</u></p>", "", 18, 6},
      {"after a generated letter", "<p><span></span> AV</p>", "span::before{content:'A'}", 18, 6},
      {"only the letter after the space", "<p>B AV</p>", "", 18, 7},
      {"a larger font after the space", "<p>A <span>AV</span></p>", "span{font-size:20px}", 36, 9},
      {"font-kerning none", "<p>A AV</p>", "p{font-kerning:none}", 20, 10},
      {"the kern feature off", "<p>A AV</p>", "p{font-feature-settings:'kern' 0}", 20, 10},
      {"the kern feature on over none", "<p>A AV</p>", "p{font-kerning:none;font-feature-settings:\"kern\" on}", 18, 6},
  };
  const KerningMeasure m;
  for (const Case& c : cases) {
    auto page = build_page(c.html, "p{font-size:10px}" + std::string(c.css));
    const layout::LayoutBox* box = find_tag(page.root, "p");
    ASSERT_TRUE(box) << c.name;
    Collected got;
    // Called directly because collect() measures with the plain font, which has no kerning.
    layout::collect_words(*box, box->node, 10, page.styles, m, got.items, got.pending, true);
    // These pointers refer into got.items, so the list must not grow or be reordered while they
    // are in use.
    std::vector<const layout::InlineItem*> words;
    std::vector<float> gaps;
    // Returns one gap for each item, under the same index. The loop below keeps just the items
    // with text, so index 1 is the second word even if spacers lie in between.
    const std::vector<float> all = layout::spaces_before_items(got.items, m);
    for (size_t i = 0; i < got.items.size(); ++i)
      if (!got.items[i].text.empty()) {
        words.push_back(&got.items[i]);
        gaps.push_back(all[i]);
      }
    // Guards the reads of index 1 below and prints the items actually found.
    ASSERT_EQ(words.size(), 2u) << c.name << ": " << describe(got.items);
    EXPECT_FLOAT_EQ(words[1]->width, c.word) << c.name;
    EXPECT_FLOAT_EQ(gaps[1], c.gap) << c.name;
  }
}

TEST(CollectWords, KerningSwitches) {
  struct Case {
    // An empty optional means the property is not set, which differs from a set value such as
    // "normal".
    std::optional<std::string_view> kerning, features;
    bool on;
  };
  // A "kern" entry in the feature list overrides font-kerning, and the last of several entries
  // counts, so 0 followed by 1 is on. A tag without a value is on. Tags must match in full:
  // "kerning" and "ker" change nothing. Spaces around a keyword are ignored.
  const Case cases[] = {
      {std::nullopt, std::nullopt, true},  {"auto", std::nullopt, true},       {"normal", "normal", true},
      {" none ", std::nullopt, false},     {"none", "\"liga\" 0", false},       {"auto", "\"kern\" off", false},
      {"auto", "'liga', 'kern' 0", false}, {"none", "\"kern\"", true},         {"none", "\"kern\" 0, \"kern\" 1", true},
      {"auto", "\"kerning\" 0", true},     {"auto", "\"ker\" 0", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(layout::kerning_enabled(c.kerning, c.features), c.on)
        << c.kerning.value_or("-") << " / " << c.features.value_or("-");
}

TEST(CollectWords, LigatureSwitches) {
  struct Case {
    std::optional<std::string_view> variant, features;
    // Spacing other than zero turns ligatures off whatever the two properties say, negative
    // spacing included.
    float letter_spacing;
    bool on;
  };
  // Precedence runs from letter spacing through the "liga" feature down to the variant keyword:
  // "none" with "liga" 1 is on, yet "liga" with a spacing of -1 is off. Keywords about
  // discretionary ligatures have no effect on the result, also when they stand beside one that
  // does.
  const Case cases[] = {
      {std::nullopt, std::nullopt, 0, true},
      {std::nullopt, "normal", 0, true},
      {std::nullopt, "\"liga\" 0", 0, false},
      {std::nullopt, "'liga' off", 0, false},
      {std::nullopt, "\"kern\" 0", 0, true},
      {std::nullopt, "\"liga\" 0, \"liga\" 1", 0, true},
      {std::nullopt, std::nullopt, 0.5f, false},
      {std::nullopt, "\"liga\"", -1, false},
      {"normal", std::nullopt, 0, true},
      {" none ", std::nullopt, 0, false},
      {"no-common-ligatures", std::nullopt, 0, false},
      {"discretionary-ligatures no-common-ligatures", std::nullopt, 0, false},
      {"common-ligatures", std::nullopt, 0, true},
      {"no-discretionary-ligatures", std::nullopt, 0, true},
      {"none", "\"liga\" 1", 0, true},
      {"common-ligatures", "\"liga\" 0", 0, false},
      {"common-ligatures", std::nullopt, 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(layout::ligatures_enabled(c.variant, c.features, c.letter_spacing), c.on)
        << c.variant.value_or("-") << " / " << c.features.value_or("-") << " / " << c.letter_spacing;
}

// Letter spacing turns ligatures off: the word is measured unligated.
TEST(CollectWords, LetterSpacingMeasuresWithoutLigatures) {
  // Makes the "fi" ligature 1 px narrower than its two letters, so the width shows which of the
  // two measuring methods was used.
  class LigatureMeasure final : public layout::TextMeasure {
   public:
    float measure(std::string_view text, float size, bool, layout::FontFamily) const override {
      return static_cast<float>(text.size()) * size - (text.find("fi") != std::string_view::npos ? 1.0f : 0.0f);
    }
    float measure_unligated(std::string_view text, float size, bool, layout::FontFamily, bool) const override {
      return static_cast<float>(text.size()) * size;
    }
  };
  for (const char* spacing : {"normal", "2px"}) {
    auto page = build_page("<p>fig</p>", std::string("p{font-size:10px;letter-spacing:") + spacing + "}");
    const layout::LayoutBox* box = find_tag(page.root, "p");
    ASSERT_TRUE(box);
    Collected c;
    const LigatureMeasure m;
    layout::collect_words(*box, box->node, 10, page.styles, m, c.items, c.pending, true);
    ASSERT_EQ(c.items.size(), 1u) << spacing;
    // Without spacing "fig" is 30 - 1 = 29. With 2 px it is 30 + 3 * 2 = 36; a spaced word
    // measured with its ligature would come out at 35.
    EXPECT_FLOAT_EQ(c.items[0].width, std::string_view(spacing) == "normal" ? 29.0f : 36.0f) << spacing;
  }
}

// Counts measurements so the memo's effect is visible.
class CountingMeasure final : public layout::TextMeasure {
 public:
  float measure(std::string_view text, float size, bool, layout::FontFamily) const override {
    ++calls;
    return static_cast<float>(text.size()) * size;
  }
  // Mutable because measure() is const in the interface and still has to count.
  mutable int calls = 0;
};

TEST(IntrinsicWidths, MemoComputesOncePerBoxAndFont) {
  // The self-check recomputes every hit, and without the memo nothing is kept.
  if (std::getenv("OMBRIX_NO_INTRINSIC_MEMO") || std::getenv("OMBRIX_VERIFY_INTRINSIC")) GTEST_SKIP();
  auto page = build_page("<p>word</p>");
  const layout::LayoutBox* p = find_tag(page.root, "p");
  ASSERT_TRUE(p);
  CountingMeasure m;
  // The first call fills the memo. The repeat at the same size must return the identical value
  // without a single new measurement, which is why the values are compared exactly.
  const float first = layout::intrinsic_sizes(*p, 16, page.styles, m);
  const int after_first = m.calls;
  EXPECT_EQ(layout::intrinsic_sizes(*p, 16, page.styles, m), first);
  EXPECT_EQ(m.calls, after_first);
  // Another font size must not be answered from the 16 px result, so the count has to rise.
  layout::intrinsic_sizes(*p, 14, page.styles, m);
  EXPECT_GT(m.calls, after_first);
  const int after_second = m.calls;
  // Going back to 16 px is expected to measure again: the result for 14 px has taken the place of
  // the earlier one, so alternating between sizes gains nothing from the memo.
  layout::intrinsic_sizes(*p, 16, page.styles, m);
  EXPECT_GT(m.calls, after_second);
}

// The span's text is 14 characters, 140 px on one line. A line width of 50 in force during the
// first call must not shrink that, and the narrow call comes first so that a value stored under
// its influence would show up in the second.
TEST(IntrinsicWidths, StoredWidthIgnoresTheCallersLineWidth) {
  auto page = build_page("<p><span>aaaa bbbb cccc</span></p>", "p{font-size:10px}span{display:inline-block}");
  const layout::LayoutBox* p = find_tag(page.root, "p");
  ASSERT_TRUE(p);
  const layout::AhemTextMeasure ahem;
  const auto saved = layout::exchange_inline_percent_base(50.0f);
  const float narrow = layout::intrinsic_sizes(*p, 10, page.styles, ahem);
  // Put back ahead of both checks, so the second measurement runs under the original base.
  layout::exchange_inline_percent_base(saved);
  EXPECT_FLOAT_EQ(narrow, 140);
  EXPECT_FLOAT_EQ(layout::intrinsic_width(*p, 10, page.styles, ahem), 140);
}

TEST(IntrinsicWidths, HostileContentMeasuresWithoutCrashing) {
  const layout::AhemTextMeasure ahem;
  {
    // One unbreakable word of 100000 letters: at 10 px each its minimum width is a million pixels.
    auto page = build_page("<p>" + std::string(100000, 'w') + "</p>", "p{font-size:10px}");
    const layout::LayoutBox* p = find_tag(page.root, "p");
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(layout::min_content_width(*p, 10, page.styles, ahem), 1e6f);
  }
  {
    std::string html = "<p>";
    // The b tags are left open, so the parser has to close 20000 of them at the end of the input.
    // The single letter inside must still measure 10 px, which covers parsing, styling and
    // measuring of very deep nesting.
    for (int i = 0; i < 20000; ++i) html += "<b>";
    html += "x";
    auto page = build_page(html, "p{font-size:10px}");
    const layout::LayoutBox* p = find_tag(page.root, "p");
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(layout::intrinsic_sizes(*p, 10, page.styles, ahem), 10);
  }
}

}  // namespace
