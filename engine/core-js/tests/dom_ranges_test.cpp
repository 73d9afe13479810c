// Ranges as page scripts use them (boundaries, comparison, text, content
// operations, live updates), the selection, DOMMatrix and the intersection
// and resize observers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/dom_bindings.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace dom_ranges_test {

// The console lines of one page run on an engine-sized stack.
std::vector<std::string> run_page(std::string_view html, const std::string& script,
                                  js::LayoutCallback layout = nullptr) {
  // The page is parsed anew for each call, so what one script does to its tree cannot reach the
  // next case.
  dom::SharedDocument doc = dom::make_shared_document(html::parse_document(html));
  std::vector<std::string> lines;
  // The lambda works on these locals by reference and the lines are read afterwards, so this
  // counts on run_with_stack coming back only once the lambda has finished.
  base::run_with_stack(base::kEngineThreadStack, [&] {
    // The level argument is dropped, so engine warnings land among the script's own lines; the
    // observer cap test relies on that. emplace_back builds a std::string, so a line does not
    // depend on the view after the call.
    js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
    js::set_layout_callback(layout);
    // The viewport is the root for intersection observers given none. At 800 by 600, the 100 by 50
    // box that fake_layout puts at 10,20 lies wholly inside, which is where the expected ratio of
    // 1 comes from.
    js::set_viewport_size(800, 600);
    const std::vector<js::PageScript> scripts = {{std::nullopt, script}};
    // The page made by run_page_scripts goes straight into end_page, both while the sink is set,
    // so lines logged by timers and observer callbacks are collected as well as those of the
    // script body.
    js::end_page(js::run_page_scripts(doc, scripts));
    // Both hooks are taken down before the return: the sink refers to the local vector, which is
    // about to go, and a callback left behind would stay set for code that does not go through
    // this helper.
    js::set_layout_callback(nullptr);
    js::set_console_sink(nullptr);
  });
  return lines;
}

// Gives a marker text when nothing was logged, as after a script that threw before its
// console.log, so the caller sees a plain mismatch and front() is not called on an empty vector.
// Lines after the first are not compared.
std::string first_line(std::string_view html, const std::string& script) {
  std::vector<std::string> lines = run_page(html, script);
  return lines.empty() ? std::string("(no line)") : lines.front();
}

// One table row: script is appended to the table's prelude, and want is the exact first console
// line, where the arguments of console.log are joined by single spaces.
struct Case {
  const char* script;
  const char* want;
};

// Runs each row on its own page, so rows may change the tree freely and their order does not
// matter. The row's script, without the prelude, is printed on failure to tell which one broke.
void expect_cases(std::string_view html, const std::string& prelude, const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(first_line(html, prelude + c.script), c.want) << c.script;
}

// What a call throws, or "ok".
const std::string kPrelude =
    "function t(f){try{f();return 'ok'}catch(e){return e.name}}"
    "function at(r){return [r.startContainer.nodeName,r.startOffset,r.endContainer.nodeName,r.endOffset,"
    "r.collapsed].join(' ')}"
    "const p=document.getElementById('p'), txt=p.firstChild, r=document.createRange();";
// Offsets in the tables count on this exact markup. The children of p are "Hello " (0), b (1), "
// world" (2) and the comment (3), so p takes offsets 0 to 4 and the first text 0 to 6. No
// whitespace stands between the tags, so p is child 0 of body. The doctype is there for the rows
// that use document.doctype.
constexpr std::string_view kPage = "<!DOCTYPE html><body><p id=p>Hello <b>bold</b> world<!--c--></p><i>tail</i></body>";

// Each setter either throws and leaves the range as it was, or keeps start at or before end by
// moving the other boundary.
TEST(Ranges, BoundarySettingTable) {
  // Two rows worked out: with the start at (p,1), setting the end to (txt,2) puts it inside child
  // 0 and so before the start, and both boundaries become (txt,2). selectNode(p) gives (body,0) to
  // (body,1), since p is the first child; the document has no parent to hold such boundaries,
  // hence the error. collapse() without an argument goes to the end.
  expect_cases(kPage, kPrelude,
               {
                   {"console.log(at(r))", "#document 0 #document 0 true"},
                   // An offset past the node's length, and -1 (2^32 - 1 as unsigned long).
                   {"console.log(t(()=>r.setStart(txt,7)), t(()=>r.setStart(txt,-1)), at(r))",
                    "IndexSizeError IndexSizeError #document 0 #document 0 true"},
                   {"console.log(t(()=>r.setStart(document.doctype,0)), t(()=>r.selectNodeContents(document.doctype)))",
                    "InvalidNodeTypeError InvalidNodeTypeError"},
                   // A start after the end collapses the range onto the start.
                   {"r.setStart(p,0); r.setEnd(p,2); r.setStart(p,3); console.log(at(r))", "P 3 P 3 true"},
                   // A start in another tree (a detached node) collapses too.
                   {"r.setStart(p,0); r.setEnd(p,2); const d=document.createElement('div');"
                    "r.setStart(d,0); console.log(at(r))",
                    "DIV 0 DIV 0 true"},
                   {"r.setStart(p,1); r.setEnd(txt,2); console.log(at(r))", "#text 2 #text 2 true"},
                   {"r.setStartBefore(p.childNodes[1]); r.setEndAfter(p.childNodes[1]); console.log(at(r))",
                    "P 1 P 2 false"},
                   {"console.log(t(()=>r.setStartBefore(document.createElement('x'))), t(()=>r.selectNode(document)))",
                    "InvalidNodeTypeError InvalidNodeTypeError"},
                   {"r.selectNode(p); console.log(at(r), r.commonAncestorContainer.nodeName)", "BODY 0 BODY 1 false BODY"},
                   {"r.selectNodeContents(txt); r.collapse(true); console.log(at(r))", "#text 0 #text 0 true"},
                   {"r.setStart(p,0); r.setEnd(p,1); r.collapse(); console.log(at(r))", "P 1 P 1 true"},
                   {"console.log(t(()=>r.setStart(p)), t(()=>r.setStart({},0)))", "TypeError TypeError"},
                   {"const q=new Range(); console.log(at(q), q instanceof Range, r.cloneRange() instanceof Range)",
                    "#document 0 #document 0 true true true"},
               });
}

// Positions are compared in tree order across different containers. A detached node shares no root
// with the range: isPointInRange answers false for it, while comparePoint and
// compareBoundaryPoints throw.
TEST(Ranges, ComparisonTable) {
  // The range runs from inside the first text to just after b. Points on either boundary count as
  // inside, so (txt,2) and (p,2) give 0, (txt,1) gives -1 and (p,3) gives 1.
  const std::string pre = kPrelude + "r.setStart(txt,2); r.setEnd(p,2);";
  // In the compareBoundaryPoints row, s spans (body,0) to (body,1) around p. The start of r is
  // after that of s (1) and its end is before that of s (-1). START_TO_END takes the end of the
  // range it is called on and the start of its argument: the end of s lies after the start of r,
  // so 1.
  expect_cases(kPage, pre,
               {
                   {"console.log(r.comparePoint(txt,1), r.comparePoint(txt,2), r.comparePoint(p,2), r.comparePoint(p,3))",
                    "-1 0 0 1"},
                   {"console.log(r.isPointInRange(p.childNodes[1],0), r.isPointInRange(document.body,0),"
                    " r.isPointInRange(document.createElement('a'),0))",
                    "true false false"},
                   {"console.log(t(()=>r.comparePoint(document.createElement('a'),0)), t(()=>r.comparePoint(txt,99)))",
                    "WrongDocumentError IndexSizeError"},
                   {"console.log(r.intersectsNode(txt), r.intersectsNode(p), r.intersectsNode(document.querySelector('i')),"
                    " r.intersectsNode(document))",
                    "true true false true"},
                   {"const s=document.createRange(); s.selectNode(p);"
                    "console.log(r.compareBoundaryPoints(Range.START_TO_START,s), r.compareBoundaryPoints(Range.END_TO_END,s),"
                    " s.compareBoundaryPoints(Range.START_TO_END,r), t(()=>r.compareBoundaryPoints(7,s)))",
                    "1 -1 1 NotSupportedError"},
                   {"const s=document.createRange(); s.selectNodeContents(document.createElement('a'));"
                    "console.log(t(()=>r.compareBoundaryPoints(0,s)))",
                    "WrongDocumentError"},
               });
}

// The text is collected in tree order from the Text nodes in the range, with the first and last
// cut at the boundaries.
TEST(Ranges, TextAcrossElementAndCommentBoundaries) {
  // In the long row, offset 3 leaves "lo " of the first text, then come "bold" and " world", and
  // offset 2 leaves "ta" of "tail". The second row sets an end before the start, so the range
  // collapses and the text is empty; JSON.stringify makes that visible as a pair of quotes.
  expect_cases(kPage, kPrelude,
               {
                   {"r.setStart(txt,1); r.setEnd(txt,4); console.log(r.toString())", "ell"},
                   {"r.setStart(txt,4); r.setEnd(txt,2); console.log(JSON.stringify(String(r)))", "\"\""},
                   // Elements contribute their text, comments nothing; both ends clipped.
                   {"r.setStart(txt,3); r.setEnd(document.querySelector('i').firstChild,2); console.log(String(r))",
                    "lo bold worldta"},
                   {"r.selectNodeContents(p); console.log(String(r))", "Hello bold world"},
                   {"r.setStart(p,1); r.setEnd(p,1); console.log(JSON.stringify(String(r)))", "\"\""},
               });
  // Offsets count characters, not bytes.
  EXPECT_EQ(first_line("<p id=p>h\xC3\xA9llo</p>",
                       "const r=document.createRange(), t=document.getElementById('p').firstChild;"
                       "r.setStart(t,0); r.setEnd(t,2); console.log(String(r))"),
            "h\xC3\xA9");
}

// The rows check both the markup left in p and where the range stands, because these operations
// move the boundaries too.
TEST(Ranges, ContentOperations) {
  // html() is called after the operation and shows p's content only, so an extracted fragment has
  // to be put in a div of its own to be read.
  const std::string pre = kPrelude + "function html(){return p.innerHTML}";
  // In the first row, deleting from (txt,2) to (p,2) shortens the text to "He" and removes b; the
  // range ends up at (p,1), just after the shortened text, and not inside it. An element cut by a
  // boundary is split for extractContents: a copy of b takes "bo" and the original keeps "ld".
  // surroundContents refuses such a cut, since one new parent cannot hold half an element.
  expect_cases(kPage, pre,
               {
                   {"r.setStart(txt,2); r.setEnd(p,2); r.deleteContents(); console.log(html(), at(r))",
                    "He world<!--c--> P 1 P 1 true"},
                   {"r.setStart(txt,2); r.setEnd(p.childNodes[1].firstChild,2); const f=r.extractContents();"
                    "const d=document.createElement('div'); d.appendChild(f); console.log(d.innerHTML, '|', html())",
                    "llo <b>bo</b> | He<b>ld</b> world<!--c-->"},
                   {"r.setStart(txt,2); r.setEnd(p.childNodes[1].firstChild,2); const f=r.cloneContents();"
                    "const d=document.createElement('div'); d.appendChild(f); console.log(d.innerHTML, '|', html())",
                    "llo <b>bo</b> | Hello <b>bold</b> world<!--c-->"},
                   // insertNode splits a Text start; the range then ends after the node.
                   {"r.setStart(txt,2); r.insertNode(document.createElement('u')); console.log(html(), at(r))",
                    "He<u></u>llo <b>bold</b> world<!--c--> #text 2 P 2 false"},
                   // The emptied Text node stays before the new parent.
                   {"r.setStart(txt,0); r.setEnd(txt,5); r.surroundContents(document.createElement('em'));"
                    "console.log(html(), at(r))",
                    "<em>Hello</em> <b>bold</b> world<!--c--> P 1 P 2 false"},
                   {"r.setStart(txt,2); r.setEnd(p.childNodes[1].firstChild,2);"
                    "console.log(t(()=>r.surroundContents(document.createElement('em'))))",
                    "InvalidStateError"},
                   {"r.setStart(p.lastChild,1); console.log(t(()=>r.insertNode(document.createElement('u'))))",
                    "HierarchyRequestError"},
               });
}

// DOM §4.2.3: boundaries inside a removed node move to its old place;
// offsets after an inserted child shift.
TEST(Ranges, LiveRangesFollowTreeChanges) {
  // Removing b, child 1, sends the start from inside it to (p,1), and the end drops from 3 to 2
  // because a child before it went away. Inserting at index 0 moves offsets 1 and 2 up by one;
  // appending at index 4 leaves offset 1 alone.
  expect_cases(kPage, kPrelude,
               {
                   {"const b=p.childNodes[1]; r.setStart(b.firstChild,1); r.setEnd(p,3); b.remove(); console.log(at(r))",
                    "P 1 P 2 false"},
                   {"r.setStart(p,1); r.setEnd(p,2); p.insertBefore(document.createElement('x'), p.firstChild);"
                    "console.log(at(r))",
                    "P 2 P 3 false"},
                   {"r.setStart(p,1); r.setEnd(p,1); p.appendChild(document.createElement('x')); console.log(at(r))",
                    "P 1 P 1 true"},
               });
}

// DOM §4.10 "replace data" and §4.11 split: boundaries inside changed
// data move with it.
TEST(Ranges, LiveRangesFollowDataChanges) {
  // The range covers offsets 2 to 5 of "Hello ". Inserting two characters at 1 moves them to 4 and
  // 7. Deleting 1 to 4 pulls the start back to 1 and the end to 5 - 3 = 2. replaceData(3,10) is
  // clamped to the three characters left, and the end falls back to 3. Two blanks in an expected
  // line are the data's own trailing blank and the separator.
  expect_cases(kPage, kPrelude + "r.setStart(txt,2); r.setEnd(txt,5);",
               {
                   {"txt.insertData(1,'xy'); console.log(txt.data, at(r))", "Hxyello  #text 4 #text 7 false"},
                   {"txt.deleteData(1,3); console.log(txt.data, at(r))", "Ho  #text 1 #text 2 false"},
                   {"txt.replaceData(3,10,'!'); console.log(txt.data, at(r))", "Hel! #text 2 #text 3 false"},
                   {"const n=txt.splitText(3); console.log(txt.data, n.data, at(r), r.endContainer===n)",
                    "Hel lo  #text 2 #text 2 false true"},
                   {"txt.data='ab'; console.log(at(r), txt.length, t(()=>txt.appendData()), t(()=>txt.deleteData(9,1)))",
                    "#text 0 #text 0 true 2 TypeError IndexSizeError"},
                   {"console.log(txt.substringData(1,3), p.lastChild.substringData(0,9))", "ell c"},
               });
}

// The selection stands on a live range, so it follows tree changes as the ranges above do, and a
// script that adds its own range gets that same object back.
TEST(Selection, SnapshotAfterTheSelectedNodeIsRemoved) {
  // The focus offset of 4 is p's child count. When b is removed with its contents selected, both
  // ends move to (p,1), so the type turns from Range to Caret. containsNode takes body only with
  // its second argument true, as the selection covers just part of it.
  expect_cases(kPage, kPrelude + "const s=getSelection();",
               {
                   {"console.log(s.rangeCount, s.isCollapsed, s.type, s.anchorNode, s.focusOffset, JSON.stringify(String(s)))",
                    "0 true None null 0 \"\""},
                   {"s.selectAllChildren(p); console.log(s.type, s.rangeCount, String(s), s.focusOffset)",
                    "Range 1 Hello bold world 4"},
                   {"const b=p.childNodes[1]; s.selectAllChildren(b); b.remove();"
                    "console.log(s.type, s.anchorNode.nodeName, s.anchorOffset, s.focusOffset)",
                    "Caret P 1 1"},
                   {"r.selectNode(p); s.addRange(r); console.log(s.getRangeAt(0)===r, t(()=>s.getRangeAt(1)), s===getSelection())",
                    "true IndexSizeError true"},
                   {"s.selectAllChildren(p); s.removeAllRanges(); console.log(s.rangeCount, s.type, t(()=>s.getRangeAt(0)))",
                    "0 None IndexSizeError"},
                   {"s.collapse(p,1); console.log(s.type, s.anchorOffset); s.collapse(null); console.log(s.rangeCount)",
                    "Caret 1"},
                   {"s.selectAllChildren(p); s.collapseToEnd(); console.log(s.anchorNode.nodeName, s.anchorOffset, s.type)",
                    "P 4 Caret"},
                   {"s.selectAllChildren(p); console.log(s.containsNode(txt), s.containsNode(document.body),"
                    " s.containsNode(document.body, true))",
                    "true false true"},
               });
}

// A product applies its right-hand matrix first, so a left-hand scale also multiplies the
// right-hand translation.
TEST(DomMatrix, MultiplyOrderInverseAndText) {
  // The six numbers are a, b, c, d, e, f. In the first row e is 2 * 5 + 10 = 20. The inverse of
  // scale 2,4 with offset 10,20 has e = -10 / 2 = -5 and f = -20 / 4 = -5. A matrix that cannot be
  // inverted yields NaN entries without throwing, whereas turning a matrix with NaN into text does
  // throw.
  expect_cases("<p></p>", "",
               {
                   {"console.log(new DOMMatrix([2,0,0,2,10,20]).multiply(new DOMMatrix([1,0,0,1,5,5])).e)", "20"},
                   // translate then scale, and the other order.
                   {"const t=new DOMMatrix([1,0,0,1,10,0]), s=new DOMMatrix([2,0,0,2,0,0]);"
                    "console.log(String(t.multiply(s)), String(s.multiply(t)))",
                    "matrix(2, 0, 0, 2, 10, 0) matrix(2, 0, 0, 2, 20, 0)"},
                   {"const i=new DOMMatrix([0,0,0,0,1,1]).inverse(); console.log(i.a, i.d, i.e, i.f)", "NaN NaN NaN NaN"},
                   {"const i=new DOMMatrix([2,0,0,4,10,20]).inverse(); console.log(String(i))",
                    "matrix(0.5, 0, 0, 0.25, -5, -5)"},
                   {"const m=new DOMMatrix(); console.log(String(m), m.isIdentity, m.is2D, m.m44, m.m41)",
                    "matrix(1, 0, 0, 1, 0, 0) true true 1 0"},
                   {"const m=new DOMMatrix([1,0,0,1,3,4]); console.log(m.isIdentity, m.m41, m.m42, m instanceof DOMMatrix)",
                    "false 3 4 true"},
                   {"const m=new DOMMatrix([0.1+0.2,0,0,1,0,0]); console.log(String(m.scale(2,3)))",
                    "matrix(0.6000000000000001, 0, 0, 3, 0, 0)"},
                   {"try{String(new DOMMatrix([NaN,0,0,1,0,0]))}catch(e){console.log(e.name)}", "InvalidStateError"},
               });
}

namespace {

// State of the layout callbacks, which take no arguments. g_box is the node number that gets the
// box, so it must match the numbering of the test's own markup.
size_t g_box = 0;
// growing_layout changes this, and the value outlasts a test, so a test that uses it sets it
// first.
float g_width = 100;
// Counts callback runs across tests, fake_layout's included. A test whose callback acts on the
// count has to set it back to 0.
int g_layouts = 0;

void fake_layout() {
  ++g_layouts;
  // A snapshot with one box, in the order x, y, width, height. Other nodes, the parents among
  // them, are left without one.
  js::set_layout_snapshot({{g_box, js::NodeBox{10, 20, g_width, 50}}});
}

// The box grows by 10 px with every layout after the first.
void growing_layout() {
  // Counted before the comparison, so the first layout reports the width as the test set it and
  // the second is already 10 wider.
  ++g_layouts;
  if (g_layouts > 1) g_width += 10;
  js::set_layout_snapshot({{g_box, js::NodeBox{10, 20, g_width, 50}}});
}

}  // namespace

TEST(Observers, OneIntersectionDeliveryPerObserve) {
  g_box = 4;  // html 1, head 2, body 3, div 4
  g_width = 100;
  std::vector<std::string> lines = run_page(
      "<div></div>",
      "const d=document.querySelector('div'); let calls=0;"
      "const io=new IntersectionObserver(es=>{calls++; console.log(es.length, es[0].isIntersecting,"
      " es[0].intersectionRatio, es[0].boundingClientRect.width, es[0].target===d)});"
      "io.observe(d); io.observe(d); io.observe(document.querySelector('div'));"
      "setTimeout(()=>console.log('calls', calls), 0)",
      fake_layout);
  // Three observe calls on the same element make one entry in one callback. The size is asserted
  // first because the next lines index into the vector.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "1 true 1 100 true");
  EXPECT_EQ(lines[1], "calls 1");
  // observe then unobserve in the same task: no call.
  lines = run_page("<div></div>",
                   "const d=document.querySelector('div'); const io=new IntersectionObserver(()=>console.log('called'));"
                   "io.observe(d); io.unobserve(d); setTimeout(()=>console.log('done'), 0)",
                   fake_layout);
  EXPECT_EQ(lines, (std::vector<std::string>{"done"}));
}

// The range's element boxes come from the layout snapshot.
TEST(Ranges, ClientRectsAndContextualFragments) {
  g_box = 6;  // html 1, head 2, body 3, p 4, "a" 5, b 6
  g_width = 100;
  std::vector<std::string> lines = run_page(
      "<p>a<b>b</b>c</p>",
      "const p=document.querySelector('p'), r=document.createRange(); r.selectNodeContents(p);"
      "const b=r.getBoundingClientRect(), list=r.getClientRects();"
      "console.log(list.length, b.x, b.y, b.width, b.height, b.right);"
      "r.setStart(p.firstChild,0); r.setEnd(p.firstChild,1); console.log(r.getClientRects().length, r.getBoundingClientRect().width);"
      "const f=r.createContextualFragment('<i>x</i>y'); console.log(f.nodeType, f.childNodes.length, f.firstChild.nodeName)",
      fake_layout);
  // Only b has a box, so selecting p's contents gives one rectangle, and right is 10 + 100. A
  // range inside the text "a" meets no element box and reports no rectangle and a width of 0. The
  // fragment (node type 11) holds the i element and the text after it.
  EXPECT_EQ(lines, (std::vector<std::string>{"1 10 20 100 50 110", "0 0", "11 2 I"}));
}

namespace {

// Root 4 at (0,0) 100×100; target 5 starts half outside it and slides in
// with the second layout.
void sliding_layout() {
  ++g_layouts;
  // At x = 50 the target spans 50 to 150, and its overlap with the root is 50 by 100 of its 100 by
  // 100: ratio 0.5. At x = 0 the two coincide and the ratio is 1.
  const float x = g_layouts > 1 ? 0 : 50;
  js::set_layout_snapshot({{4, js::NodeBox{0, 0, 100, 100}}, {5, js::NodeBox{x, 0, 100, 100}}});
}

}  // namespace

TEST(Observers, IntersectionAgainstARootAcrossThresholds) {
  // Without this, runs counted by earlier tests would make the first layout report the final
  // position, and the half-visible delivery would not come.
  g_layouts = 0;
  std::vector<std::string> lines = run_page(
      "<div><p></p></div>",
      "const root=document.querySelector('div'), p=document.querySelector('p');"
      "const io=new IntersectionObserver(es=>console.log(es[0].intersectionRatio, es[0].isIntersecting,"
      " es[0].intersectionRect.x, es[0].rootBounds.width), {root, threshold:[0.75,0.25], rootMargin:'0px'});"
      "console.log(io.thresholds.join(), io.rootMargin, io.root===root);"
      "io.observe(p); setTimeout(()=>{p.id='moved'; p.offsetWidth}, 0)",
      sliding_layout);
  // Thresholds come back sorted and the margin written out for four sides. The second delivery
  // needs the ratio to pass a threshold: 0.5 lies between 0.25 and 0.75, and 1 is beyond both.
  // Reading offsetWidth after the id change brings the second layout.
  EXPECT_EQ(lines, (std::vector<std::string>{"0.25,0.75 0px 0px 0px 0px true", "0.5 true 50 100", "1 true 0 100"}));
}

TEST(Observers, ResizeDeliveredAfterASnapshotOnly) {
  g_box = 4;
  g_width = 100;
  g_layouts = 0;
  // Each layout snapshot makes the box wider: the first delivery reports
  // 100; the forced layout in the timer reports 110 once; a timer without a
  // layout brings nothing.
  std::vector<std::string> lines = run_page(
      "<div></div>",
      "const d=document.querySelector('div');"
      "const ro=new ResizeObserver(es=>console.log('ro', es.length, es[0].contentRect.width,"
      " es[0].contentBoxSize[0].inlineSize));"
      "ro.observe(d);"
      "setTimeout(()=>{d.style.width='1px'; d.offsetWidth; setTimeout(()=>console.log('end'), 0)}, 0)",
      growing_layout);
  // Comparing the whole vector also shows that nothing was delivered between the second report and
  // "end", the timer that ran without a new layout.
  EXPECT_EQ(lines, (std::vector<std::string>{"ro 1 100 100", "ro 1 110 110", "end"}));
}

// Of 10002 targets, two are over the cap, yet one warning is expected. It is logged while the loop
// still runs and so comes before the delivery.
TEST(Observers, TargetsPastTheCapAreIgnoredWithOneWarning) {
  std::vector<std::string> lines = run_page(
      "<body></body>",
      "const io=new IntersectionObserver(es=>console.log('entries', es.length));"
      "for (let i=0;i<10002;i++){const e=document.createElement('i'); document.body.appendChild(e); io.observe(e)}");
  ASSERT_EQ(lines.size(), 2u);
  // Looks for the cap in the warning and leaves its wording free.
  EXPECT_NE(lines[0].find("10000"), std::string::npos);
  EXPECT_EQ(lines[1], "entries 10000");
}

// Hostile depth: text and extraction over 100,000 nested elements use no
// recursion; the text stops at its bound.
TEST(Ranges, DeepTreesAndTheTextBound) {
  // Extraction must move the whole chain out: body is left with no children, and the fragment
  // starts with the outermost b.
  EXPECT_EQ(first_line("<body></body>",
                       "let n=document.body; for(let i=0;i<100000;i++){const e=document.createElement('b');"
                       "n.appendChild(e); n=e} n.appendChild(document.createTextNode('deep'));"
                       "const r=document.createRange(); r.selectNodeContents(document.body);"
                       "const s=String(r); const f=r.extractContents();"
                       "console.log(s, document.body.childNodes.length, f.firstChild.nodeName)"),
            "deep 0 B");
  // Three texts of 30 MiB make 90 MiB, past the bound of 64 MiB (64 << 20 = 67108864). The cut
  // therefore falls inside the third text, after 4 MiB of it, and not at a node's edge.
  EXPECT_EQ(first_line("<p></p>",
                       "const p=document.querySelector('p'), x='x'.repeat(30*1024*1024);"
                       "for(let i=0;i<3;i++) p.appendChild(document.createTextNode(x));"
                       "const r=document.createRange(); r.selectNodeContents(p); console.log(String(r).length)"),
            std::to_string(64 << 20));
}

}  // namespace dom_ranges_test
