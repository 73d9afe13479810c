/*
 * Builds small pages from HTML and CSS strings, turns them into box trees and compares the result
 * with hand-written expectations. Page tests mostly go one way: build_page parses, styles and
 * makes the boxes, find_tag picks one of them, and outline_children writes its children as a
 * string that shows nesting, flags and text in a single comparison. Others read single fields such
 * as ordinals, spans and box ids, or call the counter, marker and white-space functions directly.
 * The counter functions keep state between calls, so their test clears it first and last.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "box_test_util.h"
#include "block/element_content.h"
#include "layout/box_tree.h"
#include "layout/counters.h"

namespace {

using layout_test::build_page;
using layout_test::find_tag;
using layout_test::outline_children;

// One row of the outline table. The name serves only as the failure message, while html and css go
// to build_page as they stand.
struct OutlineCase {
  const char* name;
  const char* html;
  const char* css;
  const char* expected;  // the children of the body box
};

TEST(BoxTree, GeneratesBoxesForPages) {
  // In the first row the p holds one run of inline content, so a single anonymous box A wraps it.
  // The space inside the b makes no box: it becomes the + flag on the next text, which gives I:b
  // without children and then I"c"+. In the row "kinds" a span with display:table reads
  // B:span[B[B[A[I"b"]]]]: the table, an anonymous row, an anonymous cell and the run inside the
  // cell.
  const OutlineCase cases[] = {
      {"space before across an element holding only a space", "<p>a<b> </b>c</p>", "",
       "B:p[A[I\"a\" I:b I\"c\"+]]"},
      {"anonymous runs around a block", "<div>x<div>y</div>z</div>", "",
       "B:div[A[I\"x\"] B:div[A[I\"y\"]] A[I\"z\"]]"},
      {"white-space-only text sets the flag; nbsp makes a box", "<p><i>a</i>\n\t <i>b</i>\xC2\xA0</p>", "",
       "B:p[A[I:i[I\"a\"] I:i+[I\"b\"] I\"\xC2\xA0\"]]"},
      {"collapsing keeps the edges as one space", "<p><i>a</i>  x \n y  </p>", "", "B:p[A[I:i[I\"a\"] I\" x y \"]]"},
      {"display none and skipped elements", "<p>a<script style=display:block>x</script><span hidden>h</span></p>",
       "[hidden]{display:none}", "B:p[A[I\"a\"]]"},
      {"contents passes white-space pre and keeps its pseudo boxes", "<p><span class=c>a  b</span></p>",
       ".c{display:contents;white-space:pre}.c::before{content:'<'}.c::after{content:'>'}",
       "B:p[A[I::before[I\"<\"] I\"a  b\"~ I::after[I\">\"]]]"},
      {"flex children blockify, text stays inline", "<div class=f><span>s</span>t</div>", ".f{display:flex}",
       "B:div[B:span[A[I\"s\"]] A[I\"t\"]]"},
      {"kinds", "<div><span class=r>a</span><span class=t>b</span><div class=t>c</div><div class=i>d</div></div>",
       ".r{float:right}.t{display:table}.i{display:inline}",
       "B:div[B:span[A[I\"a\"]] B:span[B[B[A[I\"b\"]]]] B:div[B[B[A[I\"c\"]]]] A[I:div[I\"d\"]]]"},
      // CSS 2.2 §17.2.1: the anonymous table and row around cells outside
      // them, and the anonymous cell around what is no cell in a row.
      {"anonymous table boxes complete misparented parts", "<div><span class=c>a</span> <span class=c>b</span></div>"
       "<div class=r>x<span class=c>y</span></div>",
       ".c{display:table-cell}.r{display:table-row}",
       "B:div[B[B[B:span[A[I\"a\"]] B:span+[A[I\"b\"]]]]] B[B:div[B[A[I\"x\"]] B:span[A[I\"y\"]]]]"},
      {"cells in an inline element stay inline", "<p>x<span><span class=c>a</span></span></p>", ".c{display:table-cell}",
       "B:p[A[I\"x\" I:span[I:span[I\"a\"]]]]"},
      {"block-level displays on any element", "<dl><dt class=t>a</dt><dt class=r>b</dt><dd class=l>c</dd></dl>",
       ".t{display:table}.r{display:flow-root}.l{display:list-item}",
       "B:dl[B:dt[B[B[A[I\"a\"]]]] B:dt[A[I\"b\"]] B:dd[A[I\"c\"]]]"},
      {"pre-line collapses spaces but keeps line feeds", "<p class=l>a  \t b\n   c</p>", ".l{white-space:pre-line}",
       "B:p[A[I\"a b\n c\"~%]]"},
      {"pre normalises line breaks", "<pre>a\r\nb\rc</pre>", "", "B:pre[A[I\"a\nb\nc\"~]]"},
      {"icon fonts keep only their pseudo boxes", "<p><i class=m>home</i></p>",
       ".m{font-family:'Material Icons'}.m::after{content:'x'}", "B:p[A[I:i[I::after[I\"x\"]]]]"},
      {"closed details keeps the summary", "<details><summary>s</summary><p>body</p></details>", "",
       "B:details[B:summary[A[I\"s\"]]]"},
      {"open details keeps everything", "<details open><summary>s</summary><p>body</p></details>", "",
       "B:details[B:summary[A[I\"s\"]] B:p[A[I\"body\"]]]"},
      {"pseudo content forms", "<p id=q data-x=7>a</p>",
       "#q::before{content:'\\41 B' open-quote \"x\" close-quote attr(data-x) attr(missing)}"
       "#q::after{content:none}",
       "B:p[A[I::before[I\"AB\xE2\x80\x9Cx\xE2\x80\x9D" "7\"] I\"a\"]]"},
      {"a function call after an identifier", "<p id=q>a</p>",
       "#q{counter-reset:c 4}#q::before{content:open-quote counter(c) close-quote}",
       "B:p[A[I::before[I\"\xE2\x80\x9C" "4\xE2\x80\x9D\"] I\"a\"]]"},
      {"pseudo escapes and alternative text", "<p id=q></p>",
       "#q::before{content:'\\D800' 'a\\'b' / 'alt'}#q::after{content:'' ; display:none}",
       "B:p[A[I::before[I\"a'b\"]]]"},
      {"block pseudo boxes", "<p id=q>a</p>", "#q::before{content:'x';display:block}",
       "B:p[B::before[I\"x\"] A[I\"a\"]]"},
      {"pseudo boxes take the block-level displays and blockify as elements do", "<p id=q>a</p>",
       "#q::before{content:'x';display:table}#q::after{content:'';float:left}",
       "B:p[B::before[I\"x\"] A[I\"a\"] B\"\"]"},
      {"absolute and list-item pseudo boxes are block-level", "<p id=q>a</p>",
       "#q::before{content:'x';position:absolute}#q::after{content:'y';display:list-item}",
       "B:p[B::before[I\"x\"] A[I\"a\"] B::after[I\"y\"]]"},
  };
  for (const OutlineCase& c : cases) {
    auto page = build_page(c.html, c.css);
    // Without a body box find_tag gives null, and outline_children turns that into "(missing)", so
    // the case fails with a readable mismatch instead of a null dereference.
    EXPECT_EQ(outline_children(find_tag(page.root, "body")), c.expected) << c.name;
  }
}

// Appending a list of boxes at once wraps them exactly as appending them one
// by one: runs of Inline boxes share an Anonymous box, which a later run
// after an Anonymous kid extends.
TEST(BoxTree, AppendingManyWrapsLikeAppendingEach) {
  using layout::BoxKind;
  // Each row is a parent kind and the kinds of the kids to append. In the second row kid 0 gets an
  // anonymous box, the block kid 1 ends that run, and kids 2 and 3 share a second anonymous box.
  // The empty list checks that appending nothing leaves the parent as it was.
  const std::vector<std::pair<BoxKind, std::vector<BoxKind>>> cases = {
      {BoxKind::Block, {BoxKind::Inline, BoxKind::Inline, BoxKind::Inline}},
      {BoxKind::Block, {BoxKind::Inline, BoxKind::Block, BoxKind::Inline, BoxKind::Inline}},
      {BoxKind::Block, {BoxKind::Block, BoxKind::Anonymous, BoxKind::Inline, BoxKind::Block}},
      {BoxKind::Block, {}},
      {BoxKind::Inline, {BoxKind::Inline, BoxKind::Block, BoxKind::Inline}},
      {BoxKind::Anonymous, {BoxKind::Inline, BoxKind::Inline}},
  };
  // The second pass starts from a parent that already has an inline child, so the first kids of a
  // batch may have to join a run that was there before the call.
  for (const bool with_existing : {false, true}) {
    for (const auto& [parent_kind, kinds] : cases) {
      layout::LayoutBox one_by_one, all_at_once;
      one_by_one.kind = all_at_once.kind = parent_kind;
      // The parent needs a node because the style_node of its anonymous boxes is compared below;
      // with no node there would be no value to tell a copied one from one left unset.
      one_by_one.node = all_at_once.node = 7;
      if (with_existing) {
        layout::LayoutBox first;
        first.kind = BoxKind::Inline;
        first.text = "x";
        layout::append_child_box(one_by_one, first);
        layout::append_child_box(all_at_once, first);
      }
      std::vector<layout::LayoutBox> kids;
      for (size_t i = 0; i < kinds.size(); ++i) {
        layout::LayoutBox kid;
        kid.kind = kinds[i];
        // The index as text makes each kid distinct in the outline, so a swapped, lost or doubled
        // kid shows up and not just a wrong kind.
        kid.text = std::to_string(i);
        // This append has to come before the move below, which leaves kid without dependable
        // contents.
        layout::append_child_box(one_by_one, kid);
        kids.push_back(std::move(kid));
      }
      layout::append_child_boxes(all_at_once, kids);
      // The one-by-one result is the reference, so this test checks that the two ways agree and
      // not what the wrapping itself looks like.
      const std::string expected = layout_test::outline_children(&one_by_one);
      EXPECT_EQ(layout_test::outline_children(&all_at_once), expected) << expected;
      // The outline does not print style_node, so the anonymous boxes are compared on it
      // separately.
      for (size_t i = 0; i < one_by_one.children.size(); ++i)
        if (one_by_one.children[i].kind == BoxKind::Anonymous)
          EXPECT_EQ(all_at_once.children[i].style_node, one_by_one.children[i].style_node) << expected;
    }
  }
}

TEST(BoxTree, RootAndNumbering) {
  auto page = build_page("<p>a</p>");
  EXPECT_EQ(*page.root.tag, "#document");
  // Box ids start at 1 with the root and go up in pre-order: the root's first child has 2, and the
  // first child of the p has the id right after the p's own.
  EXPECT_EQ(page.root.box_id, 1u);
  ASSERT_FALSE(page.root.children.empty());
  EXPECT_EQ(page.root.children[0].box_id, 2u);
  const layout::LayoutBox* p = find_tag(page.root, "p");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->box_id + 1, p->children[0].box_id);
  // The anonymous box around the text has no element behind it, so its style_node points to the p
  // that it was made for.
  EXPECT_EQ(p->children[0].style_node, p->node);
}

TEST(BoxTree, ListOrdinals) {
  struct Case {
    const char* html;
    std::vector<std::uint64_t> ordinals;
  };
  // A valid value attribute restarts the count, so 3, 10 is followed by 11. The ordinals are
  // unsigned but the count beneath them is not: start=-1 counts -1, 0, 1 and is stored as 0, 0, 1,
  // where clamping the start itself would give 0, 1, 2. The count stops at the largest signed
  // 64-bit number instead of wrapping. Text that is no whole number, such as 2x, or one too large
  // for 64 bits counts as absent.
  const Case cases[] = {
      {"<ol start=3><li>a<li>b<li>c</ol>", {3, 4, 5}},
      {"<ol start=3><li>a<li value=10>b<li>c</ol>", {3, 10, 11}},
      {"<ol start=-1><li>a<li>b<li>c</ol>", {0, 0, 1}},
      {"<ul><li>a<li>b<li>c</ul>", {1, 2, 3}},
      {"<ol start=2x><li>a<li value=abc>b</ol>", {1, 2}},
      {"<ol start=9223372036854775806><li>a<li>b<li>c</ol>",
       {9223372036854775806u, 9223372036854775807u, 9223372036854775807u}},
      {"<ol start=99999999999999999999><li>a</ol>", {1}},
      {"<ol><li>a<p>x</p><li>b</ol>", {1, 2}},
  };
  for (const Case& c : cases) {
    auto page = build_page(c.html);
    const layout::LayoutBox* list = find_tag(page.root, "ol");
    if (!list) list = find_tag(page.root, "ul");
    ASSERT_TRUE(list) << c.html;
    std::vector<std::uint64_t> got;
    // Only direct li children are collected; the tag is tested first because an anonymous box has
    // none to read.
    for (const layout::LayoutBox& child : list->children)
      if (child.tag && *child.tag == "li") got.push_back(child.list_ordinal);
    EXPECT_EQ(got, c.ordinals) << c.html;
  }
}

TEST(BoxTree, TableCellSpans) {
  struct Case {
    const char* attrs;
    std::uint64_t colspan;
    std::uint64_t rowspan;
  };
  // A span that is zero, negative, malformed or too long to parse falls back to 1, while one that
  // parses but is too large is cut to its limit: 5000 becomes 1000 for columns and 70000 becomes
  // 65534 for rows. So the 23-digit colspan gives 1 and not 1000. A leading plus sign and
  // surrounding spaces are accepted.
  const Case cases[] = {
      {"colspan=0", 1, 1},          {"colspan=+3", 3, 1},       {"colspan=-2", 1, 1},
      {"colspan=3x", 1, 1},         {"colspan=' 4 '", 4, 1},    {"colspan=+", 1, 1},
      {"colspan=5000", 1000, 1},    {"rowspan=70000", 1, 65534}, {"colspan=99999999999999999999999", 1, 1},
      {"rowspan=2 colspan=2", 2, 2},
  };
  for (const Case& c : cases) {
    // The attributes are pasted into the tag unquoted, so a value with spaces has to bring its own
    // quotes, as ' 4 ' does.
    auto page = build_page(std::string("<table><tr><td ") + c.attrs + ">x</table>");
    const layout::LayoutBox* td = find_tag(page.root, "td");
    ASSERT_TRUE(td) << c.attrs;
    EXPECT_EQ(td->colspan, c.colspan) << c.attrs;
    EXPECT_EQ(td->rowspan, c.rowspan) << c.attrs;
  }
}

// Column elements are boxes of the table itself, never wrapped in an
// anonymous block as inline content would be, and carry their `span`.
TEST(BoxTree, ColumnElementsSitInTheTableWithTheirSpans) {
  auto page = build_page(
      "<table><colgroup span=3></colgroup><colgroup><col span=2><col span=5000><col span=0></colgroup>"
      "<tr><td>x</table>");
  const layout::LayoutBox* table = find_tag(page.root, "table");
  ASSERT_TRUE(table);
  std::vector<std::string> tags;
  std::vector<std::uint64_t> spans;
  for (const layout::LayoutBox& child : table->children) {
    // A column element wrapped by mistake would appear here as "(anonymous)" and break the tag
    // list below.
    tags.push_back(child.tag ? std::string(*child.tag) : "(anonymous)");
    if (child.tag && *child.tag == "colgroup") {
      // The group's own span goes in before those of its cols. The second group has no span
      // attribute and counts 1 whatever its cols say, so the list reads 3 for the first group, 1
      // for the second, then 2, 1000 and 1 for the cols.
      spans.push_back(child.colspan);
      for (const layout::LayoutBox& col : child.children)
        if (col.tag && *col.tag == "col") spans.push_back(col.colspan);
    }
  }
  // The tbody comes from the HTML parser, which puts one around a bare tr.
  EXPECT_EQ(tags, (std::vector<std::string>{"colgroup", "colgroup", "tbody"}));
  EXPECT_EQ(spans, (std::vector<std::uint64_t>{3, 1, 2, 1000, 1}));
}

TEST(BoxTree, CountersInGeneratedContent) {
  struct Case {
    const char* name;
    const char* html;
    const char* css;
    const char* expected;
  };
  // An increment acts on the innermost counter of that name. In the nested lists the inner ol
  // opens a second n, so its items read 1.1 and 1.2 while the outer n stays at 1. Once the div
  // that reset a to 3 has ended, the next p finds no counter a, starts one at 0 and shows 1. For
  // an unknown name counter() gives 0 and counters() gives nothing, hence the 0 before the bar and
  // the empty end after it.
  const Case cases[] = {
      {"reset and increments", "<ol><li>a<li>b<li>c</ol>",
       "ol{counter-reset:n}li{counter-increment:n}li::before{content:counter(n) '.'}",
       "B:ol[B:li[A[I::before[I\"1.\"] I\"a\"]] B:li[A[I::before[I\"2.\"] I\"b\"]] B:li[A[I::before[I\"3.\"] I\"c\"]]]"},
      {"nested resets with counters()", "<ol><li>a<ol><li>b<li>c</ol></ol>",
       "ol{counter-reset:n}li{counter-increment:n}li::before{content:counters(n, '.')}",
       "B:ol[B:li[A[I::before[I\"1\"] I\"a\"] B:ol[B:li[A[I::before[I\"1.1\"] I\"b\"]] B:li[A[I::before[I\"1.2\"] "
       "I\"c\"]]]]]"},
      {"scope ends with the element", "<div class=r><p>x</p></div><p>y</p>",
       ".r{counter-reset:a 3}p{counter-increment:a}p::before{content:counter(a)}",
       "B:div[B:p[A[I::before[I\"4\"] I\"x\"]]] B:p[A[I::before[I\"1\"] I\"y\"]]"},
      {"styles and unknown counters", "<p id=q>x</p>",
       "#q{counter-reset:r 1994 z 703}"
       "#q::before{content:counter(r, lower-roman) counter(z, upper-alpha) counter(nope) '|' counters(nope, '-')}",
       "B:p[A[I::before[I\"mcmxcivAAA0|\"] I\"x\"]]"},
      {"a template's counter reset changes nothing", "<template style='counter-reset:a 5'></template><p>x</p>",
       "p::before{content:counter(a)}", "B:p[A[I::before[I\"0\"] I\"x\"]]"},
  };
  for (const Case& c : cases) {
    auto page = build_page(c.html, c.css);
    EXPECT_EQ(outline_children(find_tag(page.root, "body")), c.expected) << c.name;
  }
}

TEST(Counters, ParseApplyAndLeave) {
  using layout::CounterEntry;
  // The second argument is the number for a name that has none of its own: b gets 0 here and 1 in
  // the next call.
  EXPECT_EQ(layout::parse_counter_list("a 5 b", 0), (std::vector<CounterEntry>{{"a", 5}, {"b", 0}}));
  EXPECT_EQ(layout::parse_counter_list("a 5 b", 1), (std::vector<CounterEntry>{{"a", 5}, {"b", 1}}));
  // A number with no name before it is taken as a name itself. The same happens below to
  // 99999999999, which does not fit in 32 bits, so b keeps the default and the digits become an
  // entry.
  EXPECT_EQ(layout::parse_counter_list("5", 0), (std::vector<CounterEntry>{{"5", 0}}));
  EXPECT_EQ(layout::parse_counter_list("none 3", 0), (std::vector<CounterEntry>{{"none", 3}}));
  EXPECT_EQ(layout::parse_counter_list("a + b 99999999999", 1),
            (std::vector<CounterEntry>{{"a", 1}, {"+", 1}, {"b", 1}, {"99999999999", 1}}));
  // The bytes E2 80 83 are U+2003, an em space, which separates a name from its number as a plain
  // space does.
  EXPECT_EQ(layout::parse_counter_list("a\xE2\x80\x83-2", 1), (std::vector<CounterEntry>{{"a", -2}}));

  // No counter object is passed to these calls, so whatever ran earlier could have left values
  // behind.
  layout::clear_counters();
  // Resets are the first argument and increments the second. Incrementing a counter that does not
  // exist yet creates it at 0, which gives -2.
  layout::apply_counters(std::nullopt, "a -2");
  EXPECT_EQ(layout::counter_value("a"), -2);
  // This reset does not overwrite the outer a but nests a new one inside it, so both values are
  // listed, outermost first. The returned names are what leave_counter_scope needs to remove it
  // again.
  auto scope = layout::apply_counters("a 3", std::nullopt);
  EXPECT_EQ(layout::counter_values("a"), (std::vector<std::int32_t>{-2, 3}));
  layout::apply_counters(std::nullopt, "a");
  EXPECT_EQ(layout::counter_value("a"), 4);
  layout::leave_counter_scope(scope);
  EXPECT_EQ(layout::counter_value("a"), -2);
  // Only one a is left here, so the second a and the unknown name check that leaving more than
  // exists does nothing. Reading a counter that is gone then gives 0.
  layout::leave_counter_scope({"a", "a", "missing"});
  EXPECT_EQ(layout::counter_value("a"), 0);
  EXPECT_TRUE(layout::counter_values("a").empty());
  // Increments wrap at the i32 limits.
  layout::apply_counters("w 2147483647", "w 1");
  // The reset is applied before the increment within one call: 2147483647 plus 1 wraps to the
  // smallest value.
  EXPECT_EQ(layout::counter_value("w"), INT32_MIN);
  layout::clear_counters();
  EXPECT_TRUE(layout::counter_values("w").empty());
}

TEST(ListMarkerText, Styles) {
  struct Case {
    std::int32_t value;
    const char* type;
    const char* text;
  };
  // Letters count without a zero digit: 27 is 26 + 1, so aa, and 703 is 676 + 26 + 1, so AAA. Zero
  // therefore has no letter form, and Roman numerals cover 1 to 3999; outside its range a style
  // falls back to the plain decimal number. Leading-zero padding applies to 7 but not to -3. Types
  // with no numbering of their own, disc and none, give the decimal number too.
  const Case cases[] = {
      {7, "decimal-leading-zero", "07"}, {10, "decimal-leading-zero", "10"}, {-3, "decimal-leading-zero", "-3"},
      {1, "lower-alpha", "a"},           {26, "lower-latin", "z"},           {27, "lower-alpha", "aa"},
      {703, "upper-alpha", "AAA"},       {0, "upper-alpha", "0"},            {1994, "lower-roman", "mcmxciv"},
      {4000, "lower-roman", "4000"},     {3999, "upper-roman", "MMMCMXCIX"}, {0, "upper-roman", "0"},
      {-5, "disc", "-5"},                {12, " none ", "12"},               {INT32_MAX, "lower-alpha", "fxshrxw"},
  };
  for (const Case& c : cases) EXPECT_EQ(layout::list_marker_text(c.value, c.type), c.text) << c.value << c.type;
}

TEST(WhiteSpace, ModesAndCollapsing) {
  // The mode comes back as a number, or as no value for an unknown keyword. Spaces around the
  // keyword are ignored, but case counts, so PRE is not recognised.
  EXPECT_EQ(layout::parse_white_space(" pre "), 1);
  EXPECT_EQ(layout::parse_white_space("nowrap"), 0);
  EXPECT_EQ(layout::parse_white_space("break-spaces"), 2);
  EXPECT_EQ(layout::parse_white_space("pre-line"), 3);
  EXPECT_EQ(layout::parse_white_space("PRE"), std::nullopt);
  EXPECT_EQ(layout::collapse_white_space("  a \t\n b  "), " a b ");
  // The no-break spaces stay, and so does the single space between them. The literal is split
  // before the b because a hex escape takes in every hex digit that follows, and b is one.
  EXPECT_EQ(layout::collapse_white_space("a\xC2\xA0 \xC2\xA0" "b"), "a\xC2\xA0 \xC2\xA0" "b");
  // An em space and an ideographic space collapse like ASCII white space, here into one plain
  // space.
  EXPECT_EQ(layout::collapse_white_space("a\xE2\x80\x83\xE3\x80\x80" "b"), "a b");
  EXPECT_EQ(layout::collapse_white_space(""), "");
  // Texts already in collapsed form come back as they are; one collapsible
  // character or a second space anywhere sends them through the full pass.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"word", "word"},      {" a b ", " a b "},  {"a  b", "a b"},   {"a b  ", "a b "},
      {"  ", " "},           {" ", " "},          {"a\nb", "a b"},   {"a\fb", "a b"},
      {"a\x1F b", "a\x1F b"}, {"a\xFF b", "a\xEF\xBF\xBD b"}, {"\xC3\xA9 t", "\xC3\xA9 t"},
  };
  // In the table the control character 1F is no white space and stays, while the invalid byte FF
  // comes back as U+FFFD, the replacement character.
  for (const auto& [text, collapsed] : cases) EXPECT_EQ(layout::collapse_white_space(text), collapsed) << text;
}

// An inline element whose content is collapsible white space only leaves a
// space pending after it; any other character, a kept space or a bad byte
// does not. So does one whose content ends, through its last plain inline
// children, in a text of white space only: no run of its own holds that
// space. A space inside an inline block stays there.
TEST(WhiteSpace, TrailingSpacePendingAfterBlankInlines) {
  // The comment nodes are skipped when looking for the last content. After <b>x</b> the space is a
  // text of its own and stays pending, but in "x " it belongs to a text that also has a letter, so
  // nothing is pending.
  const std::pair<const char*, bool> cases[] = {
      {"<span> </span>", true},           {"<span>\t\n</span>", true},     {"<span></span>", false},
      {"<span><b> </b></span>", true},    {"<span>x</span>", false},        {"<span> x </span>", false},
      {"<span>\xC2\xA0</span>", false},  {"<span>\xFF</span>", false},     {"<span>\xE2\x80\x83</span>", true},
      {"<span>x<b> </b></span>", true},   {"<span><b>x</b> </span>", true}, {"<span><b>x</b> <!--c--></span>", true},
      {"<span>x <!--c--></span>", false}, {"<span>x<b>\xC2\xA0</b></span>", false},
      {"<span>x<b style='display:inline-block'> </b></span>", false},
  };
  for (const auto& [html, pending] : cases) {
    const dom::Document doc = html::parse_document(std::string("<p>") + html + "</p>");
    const css::StyleTable styles = css::style_document(doc, "", 800);
    std::vector<dom::NodeId> all;
    doc.descendants(doc.root(), all);
    std::optional<dom::NodeId> span;
    // The loop keeps the last match, which is the one meant, since each case has a single span.
    for (dom::NodeId id : all)
      if (doc.tag(id) == "span") span = id;
    ASSERT_TRUE(span) << html;
    EXPECT_EQ(layout::trailing_space_pending(doc, *span, styles), pending) << html;
  }
}

TEST(BoxTree, ShadowRootsAndSlots) {
  // The b goes to the slot named s and replaces its fallback text; the loose text and the i have
  // no slot attribute and go to the unnamed slot. The boxes follow the shadow tree's order.
  auto page = build_page(
      "<div id=host><template shadowrootmode=open><p><slot name=s>fallback</slot>|<slot></slot></p></template>"
      "<b slot=s>named</b>loose<i>plain</i></div>");
  EXPECT_EQ(outline_children(find_tag(page.root, "body")),
            "B:div[B:p[A[I:slot[I:b[I\"named\"]] I\"|\" I:slot[I\"loose\" I:i[I\"plain\"]]]]]");

  // The child lists without a copy give what the copies give: a host's shadow
  // root's list, a slot's assigned nodes, and an element's own list read in place.
  const dom::Document& doc = page.doc;
  int slots = 0;
  for (dom::NodeId id = 0; id < doc.size(); ++id) {
    if (!doc.node(id).is_element()) continue;
    // The view may point into this buffer, so the buffer has to live as long as the view is read.
    std::vector<dom::NodeId> assigned;
    const std::span<const dom::NodeId> view = layout::layout_children_view(doc, id, assigned);
    EXPECT_EQ(std::vector<dom::NodeId>(view.begin(), view.end()), layout::layout_children(doc, id)) << doc.tag(id);
    if (doc.tag(id) == "slot") {
      ++slots;
      // Equal data pointers show which storage is used: the buffer for a slot, and the node's own
      // list for an element without a shadow root. A shadow host is compared by content only.
      EXPECT_EQ(view.data(), assigned.data());
      EXPECT_FALSE(view.empty());
    } else if (!doc.shadow_root_of(id)) {
      EXPECT_EQ(view.data(), doc.node(id).children.data()) << doc.tag(id);
    }
  }
  // Guards the slot checks above, which would pass unnoticed if the loop met no slot.
  EXPECT_EQ(slots, 2);
}

TEST(BoxTree, DeepChainsAreFlattenedAtTheDepthBound) {
  dom::Document doc;
  dom::NodeId parent = doc.root();
  for (int i = 0; i < 100000; ++i) {
    // Every third element is a span, which display:contents below leaves without a box, so the
    // chain mixes elements with and without boxes.
    dom::NodeId div = doc.create_element(i % 3 == 2 ? "span" : "div");
    ASSERT_TRUE(doc.append_child(parent, div));
    parent = div;
  }
  ASSERT_TRUE(doc.append_child(parent, doc.create_text("deep")));
  css::StyleTable styles = css::style_document(doc, "span{display:contents}", 800);
  layout::LayoutBox root = layout::build_box_tree(doc, styles);
  size_t depth = 0;
  const layout::LayoutBox* b = &root;
  // The walk is a loop and follows the last child, so it needs no call stack of its own however
  // deep the tree is. It has to end at the text, which shows that flattening loses no content.
  while (!b->children.empty()) {
    b = &b->children.back();
    ++depth;
  }
  EXPECT_LE(depth, static_cast<size_t>(layout::kMaxBoxDepth) + 2);
  ASSERT_TRUE(b->text);
  EXPECT_EQ(*b->text, "deep");
}

}  // namespace
