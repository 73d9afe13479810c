/*
 * Checks the rects, and for turned boxes the corner points, that collect_geometry derives from a
 * finished layout. Typically geometry_of lays a small page out at a width of 800 and collects its
 * map, element_by_id turns an id into the node that keys the map, and expect_rect compares the
 * entry. One test builds its document node by node instead, to get a thousand nested ancestors.
 */
#include "layout/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "laid_page.h"

namespace {

using layout_test::Laid;
using layout_test::lay_out_page;

// Returns the first match among the descendants of the root. A missing id records a failure but
// does not stop the test, which goes on with node 0.
layout::NodeId element_by_id(const dom::Document& doc, std::string_view id) {
  std::vector<dom::NodeId> all;
  doc.descendants(doc.root(), all);
  for (dom::NodeId n : all)
    if (doc.get_attribute(n, "id") == id) return n;
  ADD_FAILURE() << "no element #" << id;
  return 0;
}

// The ASSERT leaves this helper only, not the calling test, and keeps the end iterator from being
// dereferenced. The tolerance of 1e-3 absorbs float rounding.
void expect_rect(const layout::GeometryMap& map, layout::NodeId node, layout::Rect want, const std::string& what) {
  auto it = map.find(node);
  ASSERT_NE(it, map.end()) << what;
  EXPECT_NEAR(it->second.x, want.x, 1e-3) << what;
  EXPECT_NEAR(it->second.y, want.y, 1e-3) << what;
  EXPECT_NEAR(it->second.width, want.width, 1e-3) << what;
  EXPECT_NEAR(it->second.height, want.height, 1e-3) << what;
}

// Keeps the layout beside its map, since a test needs laid.doc to find the nodes that key the map.
struct Mapped {
  Laid laid;
  layout::GeometryMap map;
};

Mapped geometry_of(std::string_view html, const std::string& css) {
  Mapped m{lay_out_page(html, css, 800), {}};
  m.map = layout::collect_geometry(m.laid.result.root, m.laid.result.styles);
  return m;
}

TEST(Geometry, RotatedBoxAndItsChildren) {
  auto [laid, map] = geometry_of("<div id=a><div id=same></div></div><div id=b><div id=corner></div></div>",
                                 "body{margin:0;padding:100px}"
                                 "#a,#b{width:100px;height:100px;transform:rotate(45deg)}"
                                 "#same{height:100px}"
                                 "#corner{width:50px;height:50px}");
  // The 100 px squares start at (100, 100) and (100, 200). Turned by 45 degrees, each reaches half
  // its diagonal, about 70.71, from its centre to every side, so the bounding rect is 141.42 wide
  // and high.
  const float half_diagonal = 50.0f * std::sqrt(2.0f);
  expect_rect(map, element_by_id(laid.doc, "a"),
              {150 - half_diagonal, 150 - half_diagonal, 2 * half_diagonal, 2 * half_diagonal}, "rotated box");
  expect_rect(map, element_by_id(laid.doc, "same"),
              {150 - half_diagonal, 150 - half_diagonal, 2 * half_diagonal, 2 * half_diagonal}, "same-size child");
  // The corner child turns about its parent's centre (150, 250): its own
  // centre (125, 225) goes to (150, 250 - 25√2).
  const float q = 25.0f * std::sqrt(2.0f);
  // q, about 35.36, is also half the diagonal of the 50 px child: left 114.64, top 250 - 35.36 -
  // 35.36 = 179.29, sides 70.71.
  expect_rect(map, element_by_id(laid.doc, "corner"), {150 - q, 250 - 2 * q, 2 * q, 2 * q}, "corner child");
}

// Only boxes a transform turns off the axes get corners: a rotation's are
// the square's corners about its centre; a translation or a scale keeps
// the bounding rect exact and gets none.
TEST(Geometry, TurnedBoxesGetTheirCorners) {
  Laid laid = lay_out_page("<div id=r></div><div id=t></div><div id=s></div>",
                           "body{margin:0} div{width:100px;height:100px}"
                           "#r{transform:rotate(45deg)} #t{transform:translate(5px,5px)} #s{transform:scale(2)}",
                           800);
  layout::GeometryQuads quads;
  (void)layout::collect_geometry(laid.result.root, laid.result.styles, &quads);
  EXPECT_FALSE(quads.contains(element_by_id(laid.doc, "t")));
  EXPECT_FALSE(quads.contains(element_by_id(laid.doc, "s")));
  auto it = quads.find(element_by_id(laid.doc, "r"));
  ASSERT_NE(it, quads.end());
  const float h = 50.0f * std::sqrt(2.0f);
  // Corner order counts: top left, top right, bottom right, bottom left of the unturned box. The
  // top left lies (-50, -50) from the centre and turns to (0, -70.71), which gives (50, 50 - h).
  const float want_x[4] = {50, 50 + h, 50, 50 - h}, want_y[4] = {50 - h, 50, 50 + h, 50};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(it->second.x[i], want_x[i], 1e-3) << "corner " << i;
    EXPECT_NEAR(it->second.y[i], want_y[i], 1e-3) << "corner " << i;
  }
}

TEST(Geometry, TransformOriginsAndLists) {
  struct Case {
    const char* transform;
    // Null adds no transform-origin declaration, so the transform acts about the centre, (50, 25)
    // for this box.
    const char* origin;
    layout::Rect want;
  };
  // Scaling by 2 about an origin o puts the edge at o - 2o = -o: the centre gives -50 and -25,
  // while 10px 50% gives -10 and -25. A lone bottom leaves x at the centre. An unusable origin
  // such as left right acts like the centre, and an unknown transform moves nothing. Rotating by
  // 90 degrees about the corner maps (x, y) to (-y, x), so x runs from -50 to 0.
  const Case cases[] = {
      {"translate(10px, 5px)", nullptr, {10, 5, 100, 50}},
      {"translate(50%)", nullptr, {50, 0, 100, 50}},
      {"scale(2)", nullptr, {-50, -25, 200, 100}},
      {"scale(2)", "left top", {0, 0, 200, 100}},
      {"scale(2)", "TOP LEFT", {0, 0, 200, 100}},
      {"scale(2)", "10px 50%", {-10, -25, 200, 100}},
      {"scale(2)", "100% bottom", {-100, -50, 200, 100}},
      {"scale(2)", "bottom", {-50, -50, 200, 100}},
      {"scale(2)", "left 0 0", {0, 0, 200, 100}},
      {"scale(2)", "bogus", {-50, -25, 200, 100}},
      {"scale(2)", "left right", {-50, -25, 200, 100}},
      {"rotate(90deg)", "0 0", {-50, 0, 50, 100}},
      {"none", nullptr, {0, 0, 100, 50}},
      {"wobble(3)", nullptr, {0, 0, 100, 50}},
  };
  for (const Case& c : cases) {
    std::string css = "body{margin:0} #t{width:100px;height:50px;transform:" + std::string(c.transform) + "}";
    if (c.origin) css += "#t{transform-origin:" + std::string(c.origin) + "}";
    auto [laid, map] = geometry_of("<div id=t></div>", css);
    expect_rect(map, element_by_id(laid.doc, "t"), c.want,
                std::string(c.transform) + " about " + (c.origin ? c.origin : "the centre"));
  }
}

// The child's list works from right to left: scale(2) about its corner makes 40 × 40, then
// translateY adds 5, where the other order would give 10. The parent's shift of 10 comes on top.
TEST(Geometry, NestedTransformsCompose) {
  auto [laid, map] = geometry_of("<div id=p><div id=c></div></div>",
                                 "body{margin:0} #p{width:100px;height:50px;transform:translate(10px)}"
                                 "#c{width:20px;height:20px;transform:translateY(5px) scale(2);transform-origin:0 0}");
  expect_rect(map, element_by_id(laid.doc, "p"), {10, 0, 100, 50}, "parent");
  expect_rect(map, element_by_id(laid.doc, "c"), {10, 5, 40, 40}, "child");
}

// Several inputs are not finite, and others leave the float range when parsed or multiplied, as
// 1e38 times 1e38 does. An element may be absent from the map, but an entry that is present must
// be finite.
TEST(Geometry, HostileTransformsGiveFiniteOrNoRects) {
  const char* transforms[] = {"scale(nan)",
                              "scale(inf)",
                              "scale(1e30)",
                              "scale(1e38) scale(1e38)",
                              "rotate(infdeg)",
                              "translate(1e39px)",
                              "matrix(1e38, 0, 0, 1e38, 1e38, 1e38)",
                              "skew(90deg)",
                              "translate(-inf, nan)",
                              "scale(1e20) translate(1e20px)"};
  for (const char* t : transforms) {
    auto [laid, map] = geometry_of("<div id=t><p id=inner>x</p></div>",
                                   std::string("#t{width:100px;height:50px;transform:") + t + "}");
    for (const auto& [node, r] : map)
      EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height))
          << t << " node " << node;
  }
}

TEST(Geometry, EmptyBoxesAndBoxlessElements) {
  auto [laid, map] = geometry_of(
      "<div id=zero></div>"
      "<section id=contents><div id=d1></div><div id=d2></div></section>"
      "<div id=flat><div id=tall></div></div>"
      "<section id=floaty><div id=f></div><div id=abs></div></section>",
      "body{margin:0} #d1{height:10px} #d2{height:20px;width:50px;margin-left:30px}"
      "#contents,#floaty{display:contents} #flat{height:0} #tall{height:40px;width:60px}"
      "#f{float:left;width:10px;height:10px} #abs{position:absolute;left:500px;top:500px;width:5px;height:5px}");
  expect_rect(map, element_by_id(laid.doc, "zero"), {0, 0, 800, 0}, "zero-height box keeps its entry");
  // d1 covers y 0 to 10 across 800 px and d2 covers y 10 to 30 from x 30 to 80, so the union is
  // 800 × 30.
  expect_rect(map, element_by_id(laid.doc, "contents"), {0, 0, 800, 30}, "display: contents unites its children");
  // The box itself is 800 wide and 0 high. The wanted width of 60 shows that its empty rect is
  // replaced by the child's, not united with it.
  expect_rect(map, element_by_id(laid.doc, "flat"), {0, 30, 60, 40}, "an empty box takes its descendants");
  // Floats and positioned boxes do not grow their box-less ancestors.
  EXPECT_FALSE(map.contains(element_by_id(laid.doc, "floaty")));
}

TEST(Geometry, InlineFragmentsUnite) {
  // Each two-letter word is 32 px wide in 16 px Ahem and fills the paragraph, so the second word
  // wraps and the span's entry must cover both fragments.
  auto [laid, map] =
      geometry_of("<p><span id=s>aa bb</span></p>", "body{margin:0} p{margin:0;width:32px;font:16px/16px Ahem}");
  auto it = map.find(element_by_id(laid.doc, "s"));
  ASSERT_NE(it, map.end());
  EXPECT_EQ(it->second.y, 0);
  EXPECT_EQ(it->second.height, 32) << "two lines";
}

TEST(Geometry, AncestorWalkIsBounded) {
  layout::run_on_layout_thread([] {
    dom::Document doc = html::parse_document("<body></body>");
    dom::NodeId at = 0;
    std::vector<dom::NodeId> all;
    doc.descendants(doc.root(), all);
    for (dom::NodeId n : all)
      if (doc.tag(n) == "body") at = n;
    std::vector<dom::NodeId> chain;
    // Each span goes inside the one before, so chain[0] is nearest the body and chain[999] is the
    // parent of the leaf.
    for (int i = 0; i < 1000; ++i) {
      dom::NodeId c = doc.create_element("span");
      ASSERT_TRUE(doc.append_child(at, c));
      chain.push_back(c);
      at = c;
    }
    dom::NodeId leaf = doc.create_element("div");
    ASSERT_TRUE(doc.append_child(at, leaf));
    const layout::AhemTextMeasure ahem;
    // The spans have no boxes of their own, so an entry for one can come only from the leaf below
    // it.
    auto laid = layout::style_and_layout(doc, "span{display:contents} div{height:10px}", 800, ahem);
    ASSERT_TRUE(laid);
    auto map = layout::collect_geometry(laid->root, laid->styles);
    ASSERT_TRUE(map.contains(leaf));
    // 512 steps up from the leaf reach chain[488]; nothing above it grows.
    EXPECT_TRUE(map.contains(chain[999]));
    // Step k up from the leaf lands on chain[1000 - k]: the last step allowed still gives an
    // entry, and the span one index lower gets none.
    EXPECT_TRUE(map.contains(chain[1000 - layout::kGeometryAncestorSteps]));
    EXPECT_FALSE(map.contains(chain[999 - layout::kGeometryAncestorSteps]));
  });
}

}  // namespace
