// Element and viewport geometry as page scripts read it: client and offset
// sizes over borders, padding, box-sizing and inline boxes, offsetParent,
// scroll offsets and their clamping, client rects and hit testing on a
// scrolled page.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/thread.h"
#include "fake_layout.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/dom_bindings.h"
#include "js/input_delivery.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace dom_geometry_test {

using fake_layout::boxes_by_id;
using fake_layout::g_boxes;
using fake_layout::g_doc;
using fake_layout::g_relayouts;

// Runs the script over the page with the boxes and viewport; its first
// console line.
std::string run(std::string_view html, std::vector<std::pair<std::string, js::NodeBox>> boxes,
                const std::string& script, float vw = 800, float vh = 600) {
  dom::SharedDocument doc = dom::make_shared_document(html::parse_document(html));
  g_doc = &doc;
  g_boxes = std::move(boxes);
  std::vector<std::string> lines;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
    std::vector<js::PageScript> scripts{{std::nullopt, script}};
    js::set_viewport_size(vw, vh);
    js::set_layout_callback(boxes_by_id);
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
    js::set_console_sink(nullptr);
    js::set_layout_callback(nullptr);
    vm.reset();
  });
  g_doc = nullptr;
  return lines.empty() ? std::string("(no line)") : lines.front();
}

TEST(DomGeometry, ClientAndOffsetSizesOverBordersPaddingAndInlineBoxes) {
  struct Case {
    const char* style;  // the style of #t
    const char* tag;
    js::NodeBox box;  // the border box layout gave it
    const char* want;  // offsetWidth clientWidth clientLeft clientHeight clientTop
  };
  const std::vector<Case> cases = {
      {"border: 5px solid; padding: 10px; width: 200px", "div", {8, 8, 230, 40}, "230 220 5 30 5"},
      {"border: 5px solid; padding: 10px; width: 200px; box-sizing: border-box", "div", {8, 8, 200, 40},
       "200 190 5 30 5"},
      {"border-left: thin solid; border-right: 2px solid", "div", {10, 20, 100, 50}, "100 97 1 50 0"},
      {"border: medium solid", "div", {0, 0, 100, 50}, "100 94 3 44 3"},
      {"border: thick solid", "div", {0, 0, 100, 50}, "100 90 5 40 5"},
      // A width with no line style draws no border.
      {"border-width: 7px", "div", {0, 0, 100, 50}, "100 100 0 50 0"},
      // Borders wider than the box leave the client size at 0.
      {"border: 80px solid", "div", {0, 0, 100, 50}, "100 0 80 0 80"},
      // Inline boxes have no client area.
      {"border: 5px solid", "span", {0, 0, 60, 18}, "60 0 0 0 0"},
  };
  for (const Case& c : cases) {
    const std::string html = std::string("<body><") + c.tag + " id=t style='" + c.style + "'>x</" + c.tag + ">";
    EXPECT_EQ(run(html, {{"t", c.box}},
                  "const t = document.getElementById('t');"
                  "console.log(t.offsetWidth, t.clientWidth, t.clientLeft, t.clientHeight, t.clientTop)"),
              c.want)
        << c.style << " on " << c.tag;
  }
  // No box at all: every size is 0.
  EXPECT_EQ(run("<body><div id=t style='border: 3px solid'>x</div>", {},
                "const t = document.getElementById('t');"
                "console.log(t.offsetWidth, t.clientWidth, t.clientTop, t.scrollWidth, t.offsetParent)"),
            "0 0 0 0 null");
}

TEST(DomGeometry, OffsetParentAndOffsetPositions) {
  const std::string html =
      "<body><div id=w style='position: relative; border: 2px solid'><p id=a>x</p></div>"
      "<div id=s><p id=b>y</p></div><div id=f style='position: fixed'>z</div>"
      "<div id=n style='display: none'>q</div>";
  const std::vector<std::pair<std::string, js::NodeBox>> boxes = {
      {"w", {8, 10, 300, 40}}, {"a", {10, 22, 296, 18}}, {"s", {8, 60, 300, 20}},
      {"b", {8, 60, 300, 20}}, {"f", {0, 0, 10, 10}}};
  EXPECT_EQ(run(html, boxes,
                "const $ = (i) => document.getElementById(i);"
                "console.log($('a').offsetParent.id, $('a').offsetLeft, $('a').offsetTop, $('b').offsetParent.tagName,"
                "  $('b').offsetTop, $('f').offsetParent, $('n').offsetParent, document.body.offsetParent,"
                "  document.documentElement.offsetParent)"),
            "w 0 10 BODY 60 null null null null");
}

TEST(DomGeometry, ScrollOffsetsClampToScrollSizeMinusClientSize) {
  const std::string html =
      "<body><div id=c style='border: 10px solid'><div id=k>x</div></div><div id=tall>t</div>";
  // #c: border box 220x120 (client 200x100); its child sticks out to 500x400
  // from c's padding edge.
  const std::vector<std::pair<std::string, js::NodeBox>> boxes = {
      {"c", {0, 0, 220, 120}}, {"k", {10, 10, 500, 400}}, {"tall", {0, 120, 100, 2000}}};
  EXPECT_EQ(run(html, boxes,
                "const c = document.getElementById('c');"
                "const a = [c.scrollWidth, c.scrollHeight, c.scrollTop];"
                "c.scrollTop = 150; a.push(c.scrollTop); c.scrollTop = 9999; a.push(c.scrollTop);"
                "c.scrollTop = -5; a.push(c.scrollTop); c.scrollLeft = NaN; a.push(c.scrollLeft);"
                "c.scrollTo({left: 1000}); a.push(c.scrollLeft, c.scrollTop); c.scrollBy(-50, 20);"
                "a.push(c.scrollLeft, c.scrollTop);"
                "console.log(a.join(' '))"),
            "500 400 0 150 300 0 0 300 0 250 20");
  // The window: clamped to the page height minus the viewport height; the
  // root element reads the same offset and the body (standards mode) none.
  // The first geometry call of the run lays the page out itself.
  EXPECT_EQ(run("<!doctype html>" + html, boxes,
                "scrollTo(0, 500); const a = [scrollY, pageYOffset, document.documentElement.scrollTop,"
                "  document.body.scrollTop];"
                "window.scrollBy(0, 99999); a.push(scrollY); document.documentElement.scrollTop = 10;"
                "a.push(scrollY); console.log(a.join(' '))"),
            "500 500 500 0 1520 10");
}

// A script scroll that moves an offset fires "scroll" in a later task, at
// the element or, for the viewport, at the document (heard on the window);
// one that changes nothing fires none.
TEST(DomGeometry, ScriptScrollsFireScrollEventsLater) {
  const std::string html =
      "<body><div id=c style='border: 10px solid'><div id=k>x</div></div><div id=tall>t</div>";
  const std::vector<std::pair<std::string, js::NodeBox>> boxes = {
      {"c", {0, 0, 220, 120}}, {"k", {10, 10, 500, 400}}, {"tall", {0, 120, 100, 2000}}};
  EXPECT_EQ(run("<!doctype html>" + html, boxes,
                "const c = document.getElementById('c'), seen = [];"
                "c.addEventListener('scroll', e => seen.push('c ' + e.bubbles + ' ' + e.isTrusted));"
                "window.addEventListener('scroll', e => seen.push(e.target === document ? 'document' : 'other'));"
                "c.scrollTop = 150; c.scrollTop = 150; c.scrollTop = -5; c.scrollLeft = 0; scrollTo(0, 500);"
                "scrollTo(0, 500); const now = seen.length;"
                "setTimeout(() => console.log(now, seen.join(', ')), 0)"),
            "0 c false true, c false true, document");
}

TEST(DomGeometry, ClientRectsAndHitTestingOnAScrolledPage) {
  const std::string html =
      "<body><div id=top style='height: 100px'>a</div><div id=under>b</div><div id=over>c</div><i id=nobox></i>";
  const std::vector<std::pair<std::string, js::NodeBox>> boxes = {
      {"top", {0, 0, 800, 100}}, {"under", {0, 500, 200, 1000}}, {"over", {0, 550, 100, 20}}};
  EXPECT_EQ(run(html, boxes,
                "const r0 = document.getElementById('under').getBoundingClientRect().top;"
                "const before = document.elementFromPoint(10, 10).id;"
                "scrollTo(0, 500);"
                "const r = document.getElementById('under').getBoundingClientRect();"
                "console.log(r0, before, r.top, r.left, r.width, document.elementFromPoint(10, 10).id,"
                "  document.elementFromPoint(10, 55).id,"
                "  document.elementsFromPoint(10, 55).map(e => e.id || e.tagName).join(','),"
                "  document.elementFromPoint(10, 700), document.elementFromPoint(900, 5),"
                "  document.getElementById('nobox').getClientRects().length)",
                800, 200),
            "500 top 0 0 200 under over over,under,HTML null null 0");
}

// A box turned 45 degrees about its centre is hit inside its diamond; the
// corners of its bounding rect reach what lies beneath.
TEST(DomGeometry, HitTestingFollowsATurnedBoxsCorners) {
  const std::string html = "<body><div id=under>a</div><div id=turned>b</div>";
  js::NodeBox diamond{29.29f, 29.29f, 141.42f, 141.42f};
  diamond.turned = true;
  const float xs[4] = {100, 170.71f, 100, 29.29f}, ys[4] = {29.29f, 100, 170.71f, 100};
  std::copy(std::begin(xs), std::end(xs), diamond.corner_x);
  std::copy(std::begin(ys), std::end(ys), diamond.corner_y);
  const std::vector<std::pair<std::string, js::NodeBox>> boxes = {{"under", {0, 0, 400, 400}}, {"turned", diamond}};
  EXPECT_EQ(run(html, boxes,
                "const at = (x, y) => document.elementFromPoint(x, y).id;"
                "console.log(at(100, 100), at(100, 35), at(165, 100), at(35, 35), at(165, 165), at(300, 300),"
                "  document.elementsFromPoint(100, 100).map(e => e.id || e.tagName).join(','))",
                800, 600),
            "turned turned turned under under under turned,under,HTML");
}

}  // namespace dom_geometry_test
