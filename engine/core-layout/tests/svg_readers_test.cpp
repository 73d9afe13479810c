/*
 * Checks the SVG readers from the bottom up: numbers and attributes, view boxes and ids, colours,
 * path data, and at last whole elements turned into shapes. Text goes straight into the parsing
 * functions, while the attribute, id and shape checks first parse a small HTML document and look
 * up nodes in it. Curves are checked by their number of points and by a few points whose place can
 * be worked out by hand. Several inputs are malformed or extreme, and pin down what is dropped,
 * clamped or refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "drawing_test_util.h"
#include "html/parser.h"
#include "layout/svg_color.h"
#include "layout/svg_readers.h"
#include "layout/svg_shapes.h"

namespace svg_readers_test {

using layout::PointF;

// The last argument is how many matches to pass over, so 1 gives the second element with that tag.
dom::NodeId first_tag(const dom::Document& doc, std::string_view tag, size_t skip = 0) {
  return drawing_test::nth_tag(doc, tag, skip);
}

TEST(SvgReaders, NumbersAttributesAndPairs) {
  struct Case {
    const char* text;
    std::optional<float> want;
  };
  // Space around the number and px after it are accepted, while another unit such as em gives no
  // value at all rather than 0.
  const Case lengths[] = {{"1e3", 1000.0f}, {"-.5", -0.5f}, {"+2", 2.0f}, {" 10px ", 10.0f},
                          {"3pxpx", 3.0f},  {"10em", std::nullopt}, {"", std::nullopt}, {"px", std::nullopt}};
  for (const Case& c : lengths) EXPECT_EQ(layout::parse_svg_length(c.text), c.want) << c.text;
  EXPECT_TRUE(std::isinf(*layout::parse_svg_length("-Infinity")));

  // The HTML parser lowercases attribute names, so X is found as x.
  dom::Document doc = html::parse_document("<svg><rect X='10px' y='10em' width='3pxpx'></rect></svg>");
  const dom::NodeId rect = first_tag(doc, "rect");
  EXPECT_EQ(layout::svg_number_attribute(doc, rect, "x"), 10);
  // The attribute reader turns an unreadable value into 0, and an absent one too, as height shows.
  EXPECT_EQ(layout::svg_number_attribute(doc, rect, "y"), 0);
  EXPECT_EQ(layout::svg_number_attribute(doc, rect, "width"), 3);
  EXPECT_EQ(layout::svg_number_attribute(doc, rect, "height"), 0);

  EXPECT_EQ(layout::parse_number_list("10,20 30\t40"), (std::vector<float>{10, 20, 30, 40}));
  // A token that is not wholly a number is skipped and reading goes on: abc and 10-5 are dropped,
  // 20 is kept. Path data differs, since there a minus sign starts a new number.
  EXPECT_EQ(layout::parse_number_list("10 abc 20 10-5"), (std::vector<float>{10, 20}));
  EXPECT_EQ(layout::number_pairs({10, 20, 30, 40}), (std::vector<PointF>{{10, 20}, {30, 40}}));
  // A last number without a partner is dropped.
  EXPECT_EQ(layout::number_pairs({1, 2, 3}), (std::vector<PointF>{{1, 2}}));
}

TEST(SvgReaders, ViewBoxesAndIds) {
  dom::Document doc = html::parse_document(
      "<p id='far'>x</p><svg viewBox='0 0 100 50 7'><g id='a'><rect id='b'/></g><circle id='b'/></svg>"
      "<svg viewBox='0 0 100'></svg>");
  // The first four numbers count and the 7 is ignored; the second svg has only three numbers and
  // so no view box.
  EXPECT_EQ(*layout::svg_view_box(doc, first_tag(doc, "svg")), (std::array<float, 4>{0, 0, 100, 50}));
  EXPECT_FALSE(layout::svg_view_box(doc, first_tag(doc, "svg", 1)));
  // Found anywhere in the document, first in document order.
  EXPECT_EQ(layout::find_element_by_id(doc, doc.root(), "far"), first_tag(doc, "p"));
  EXPECT_EQ(layout::find_element_by_id(doc, doc.root(), "b"), first_tag(doc, "rect"));
  // The node the search starts from is itself a candidate.
  EXPECT_EQ(layout::find_element_by_id(doc, first_tag(doc, "g"), "a"), first_tag(doc, "g"));
  // Ids are matched with regard to case.
  EXPECT_FALSE(layout::find_element_by_id(doc, doc.root(), "B"));
  // A very deep document is searched without recursion.
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<g>";
  deep += "<rect id='deep'/>";
  dom::Document d = html::parse_document("<svg>" + deep + "</svg>");
  EXPECT_TRUE(layout::find_element_by_id(d, d.root(), "deep"));
}

TEST(SvgColor, Table) {
  // Passed as the current colour, so it must come back for currentColor and for no other text in
  // the table.
  const layout::PackedRgba green = layout::pack_rgba(0, 128, 0, 255);
  struct Case {
    const char* text;
    std::optional<layout::PackedRgba> want;
  };
  // With four or eight hex digits the last part is alpha, so #ff00 is yellow with alpha 0.
  // Fractions are treated in two ways: 50% as a colour component is 127.5 and becomes 128, but as
  // alpha it becomes 127. Out of range components are clamped, nan becomes 0 and infinity 255.
  const Case cases[] = {
      {" RED ", layout::pack_rgba(255, 0, 0, 255)},
      {"Gold", std::nullopt},
      {"grey", layout::pack_rgba(128, 128, 128, 255)},
      {"#F00", layout::pack_rgba(255, 0, 0, 255)},
      {"#ff000080", layout::pack_rgba(255, 0, 0, 128)},
      {"#ff00", layout::pack_rgba(255, 255, 0, 0)},
      {"#ff0000f", std::nullopt},
      {"#ggg", std::nullopt},
      // Digit counts other than 3, 4, 6 and 8 are refused before any digit is
      // stored; the long ones once wrote past the digit array.
      {"#1111111111111111111111)", std::nullopt},
      {"#111111111111111111111", std::nullopt},
      {"#111111111", std::nullopt},
      {"#11111", std::nullopt},
      {"#1", std::nullopt},
      {"#", std::nullopt},
      {"rgb(255 0 0)", layout::pack_rgba(255, 0, 0, 255)},
      {"rgb(255,0,0)", layout::pack_rgba(255, 0, 0, 255)},
      {"rgba(0,0,255,0.5)", layout::pack_rgba(0, 0, 255, 127)},
      {"rgb(0,0,255,0.5)", layout::pack_rgba(0, 0, 255, 127)},
      {"rgba(1,2,3)", layout::pack_rgba(1, 2, 3, 255)},
      {"rgb(300,-5,0)", layout::pack_rgba(255, 0, 0, 255)},
      {"rgb(1,2)", std::nullopt},
      {"rgb(100%, 0%, 50%)", layout::pack_rgba(255, 0, 128, 255)},
      {"rgba(255, 0, 0, 50%)", layout::pack_rgba(255, 0, 0, 127)},
      {"rgb(nan, inf, 7)", layout::pack_rgba(0, 255, 7, 255)},
      {"currentColor", green},
      {"transparent", std::nullopt},
      {"none", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(layout::parse_svg_color(c.text, green), c.want) << c.text;
  // 2% of 255 is 5.1, which rounds to 5; the x is skipped.
  EXPECT_EQ(layout::parse_rgb_components("1, 2%  x 3,"), (std::vector<float>{1, 5, 3}));
}

// Path data written as lines "closed x,y x,y" / "open x,y ...".
std::string path_text(const layout::SvgShape& s) {
  std::string out;
  for (size_t i = 0; i < s.subpaths.size(); ++i) {
    out += s.is_closed(i) ? "closed" : "open";
    for (const PointF& p : s.subpaths[i]) {
      char buf[64];
      // Six significant digits hide float noise, so the float nearest to 0.1 prints as 0.1 and can
      // be compared as text.
      std::snprintf(buf, sizeof buf, " %g,%g", p.x, p.y);
      out += buf;
    }
    out += "\n";
  }
  return out;
}

TEST(SvgPath, CommandsAndTokens) {
  struct Case {
    const char* d;
    const char* want;
  };
  // Extra pairs after a move are lines, so m1 1 2 2 3 3 runs through 1 + 2 = 3 and 3 + 3 = 6. A
  // subpath left with one point is dropped, as for M5 5. After z a line's end starts the next
  // subpath, without the point closed at, so l0 10 l10 0 gives 0,10 and 10,10. Where a number is
  // wanted other tokens are passed over: L1 x L2 2 takes 1 and the next 2 as its point.
  const Case cases[] = {
      {"M0 0 L10 0 10 10 z", "closed 0,0 10,0 10,10 0,0\n"},
      {"M0 0 L10 0 M20 0 L30 0", "open 0,0 10,0\nopen 20,0 30,0\n"},
      {"M5 5", ""},
      {"m0 0 l10 0 l0 10 z l0 10 l10 0", "closed 0,0 10,0 10,10 0,0\nopen 0,10 10,10\n"},
      {"M1.5.5 L-1-2", "open 1.5,0.5 -1,-2\n"},
      {"M0,0H5V5h-5v-5", "open 0,0 5,0 5,5 0,5 0,0\n"},
      {"m1 1 2 2 3 3", "open 1,1 3,3 6,6\n"},
      {"10 20 M0 0 L1 1 Z 5 5 L2 2 3 3", "closed 0,0 1,1 0,0\nopen 2,2 3,3\n"},
      {"M0 0 L1 1 Z L2 2", "closed 0,0 1,1 0,0\n"},
      {"M0 0 A5 5 0 0 1 nan 5", ""},
      {"M0 0 L1 x L2 2", "open 0,0 1,2\n"},
      {"M0 0 L5", ""},
      {"M0 0 Q", ""},
      {"M 0 0 L 1e1 0 L 1e-1 .5e1", "open 0,0 10,0 0.1,5\n"},
      {"M0 0 R 5 5 L 1 1", "open 0,0 1,1\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(path_text(layout::parse_svg_path(c.d)), c.want) << c.d;
}

TEST(SvgPath, CurvesFlattenToFixedCounts) {
  const auto cubic = layout::parse_svg_path("M0 0 C0 10 10 10 10 0");
  ASSERT_EQ(cubic.subpaths.size(), 1u);
  // The starting point and 18 segments; a quadratic has 14 segments and so 15 points.
  EXPECT_EQ(cubic.subpaths[0].size(), 19u);
  // Index 9 of 18 is the middle of the curve, where both control points weigh 3/8: 3/8 * 10 twice
  // is 7.5.
  EXPECT_NEAR(cubic.subpaths[0][9].y, 7.5f, 1e-5f) << "B(1/2) of the cubic";
  EXPECT_EQ(cubic.subpaths[0].back(), (PointF{10, 0}));
  EXPECT_EQ(layout::parse_svg_path("M0 0 Q5 10 10 0").subpaths[0].size(), 15u);
  // S reflects the previous cubic's second control point; after an L it starts at P.
  const auto s = layout::parse_svg_path("M0 0 C0 10 10 10 10 0 S20 -10 20 0");
  // The second curve continues the same subpath, so index 18 is the shared end and 9 more is its
  // middle. The control point 10,10 reflected in 10,0 is 10,-10, which gives -7.5.
  EXPECT_NEAR(s.subpaths[0][18 + 9].y, -7.5f, 1e-5f);
  const auto s_after_line = layout::parse_svg_path("M0 0 L10 0 S20 10 20 0");
  const auto c_from_p = layout::parse_svg_path("M0 0 L10 0 C10 0 20 10 20 0");
  // A C whose first control point is the current point must give the very same points.
  EXPECT_EQ(s_after_line.subpaths, c_from_p.subpaths);
  // T reflects the quadratic control point: a mirrored hump.
  const auto t = layout::parse_svg_path("M0 0 Q5 10 10 0 T20 0");
  // Counted past the first curve's 14 segments. The control point 5,10 reflected in 10,0 is
  // 15,-10, and half of -10 is -5.
  EXPECT_NEAR(t.subpaths[0][14 + 7].y, -5.0f, 1e-5f);
  EXPECT_NEAR(t.subpaths[0][7].y, 5.0f, 1e-5f);
  // Relative curves take P at the start of their segment.
  EXPECT_EQ(layout::parse_svg_path("M10 10 c0 10 10 10 10 0").subpaths[0].back(), (PointF{20, 10}));
}

TEST(SvgPath, Arcs) {
  // A half circle: sweep π gives 16 segments, every point on the circle.
  const auto half = layout::parse_svg_path("M0 0 A5 5 0 0 1 10 0");
  // 16 segments and the starting point. The centre is 5,0, so the distance of each point from it
  // must be the radius 5.
  ASSERT_EQ(half.subpaths[0].size(), 17u);
  for (const PointF& p : half.subpaths[0]) EXPECT_NEAR(std::hypot(p.x - 5, p.y), 5, 1e-4f);
  EXPECT_LT(half.subpaths[0][8].y, -4.9f) << "sweep 1 runs through y < 0 here";
  // Flags written together: a5 5 0 1110 10 is large-arc 1, sweep 1, to (10, 10).
  const auto packed = layout::parse_svg_path("M0 0 a5 5 0 1110 10");
  const auto spaced = layout::parse_svg_path("M0 0 a5 5 0 1 1 10 10");
  EXPECT_EQ(packed.subpaths, spaced.subpaths);
  EXPECT_NEAR(packed.subpaths[0].back().x, 10, 1e-4f);
  // Radius 0 is a straight line; radii too small are scaled up to fit.
  EXPECT_EQ(layout::parse_svg_path("M0 0 A0 5 0 0 1 10 0").subpaths[0], (std::vector<PointF>{{0, 0}, {10, 0}}));
  const auto scaled = layout::parse_svg_path("M0 0 A1 1 0 0 1 10 0");
  // Ends 10 apart need a radius of at least 5, so radius 1 grows to 5 and the arc is the same half
  // circle as above.
  EXPECT_EQ(scaled.subpaths[0].size(), 17u);
  for (const PointF& p : scaled.subpaths[0]) EXPECT_NEAR(std::hypot(p.x - 5, p.y), 5, 1e-4f);
  // Hostile radii and ends end in at most 64 segments.
  for (const char* d : {"M0 0 A1e30 1e30 0 0 1 1e-30 0", "M0 0 A1e39 1e39 0 1 0 5 5", "M0 0 A5 5 1e39 1 1 1e38 -1e38",
                        "M0 0 A1e-38 3e38 0 1 0 3e38 -3e38"}) {
    const auto a = layout::parse_svg_path(d);
    ASSERT_EQ(a.subpaths.size(), 1u) << d;
    // One point more than the limit of 64 segments, for the starting point.
    EXPECT_LE(a.subpaths[0].size(), 65u) << d;
  }
}

TEST(SvgShapes, ElementsAndTheirRules) {
  dom::Document doc = html::parse_document(
      "<svg><rect width='10' height='4' rx='3'/><rect width='10' height='4' rx='0' ry='2'/>"
      "<rect width='10'/><rect width='-1' height='5'/><circle r='0'/><circle cx='5'/><circle r='2' cx='1'/>"
      "<ellipse rx='3'/><ellipse rx='3' ry='2'/><line x2='5' y2='5'/><polyline points='10,20 30,40 50'/>"
      "<polygon points='0 0 1 0 1 1'/><path d='M0 0 L1 1'/><path/><g/></svg>");
  std::vector<dom::NodeId> all, shapes;
  // Shapes are indexed below by their place in the markup, so an element added in the middle
  // shifts every later index; the count check catches a change in number.
  doc.descendants(first_tag(doc, "svg"), all);
  for (dom::NodeId id : all)
    if (doc.node(id).is_element() && doc.tag(id) != "svg") shapes.push_back(id);
  ASSERT_EQ(shapes.size(), 15u);
  auto shape = [&](size_t i) { return layout::svg_element_shape(doc, shapes[i]); };
  // rx only: ry = 3, clamped to height / 2.
  const auto rounded = shape(0);
  ASSERT_TRUE(rounded);
  const auto& r = rounded->shape.subpaths[0];
  // Four corners of 9 points each. The first starts at 10 - 3 = 7 on the top edge and ends at
  // index 8, where y is the clamped radius 4 / 2 = 2.
  ASSERT_EQ(r.size(), 36u);
  EXPECT_NEAR(r[0].x, 7, 1e-5f);
  EXPECT_NEAR(r[0].y, 0, 1e-5f);
  EXPECT_NEAR(r[8].x, 10, 1e-5f);
  EXPECT_NEAR(r[8].y, 2, 1e-5f);
  // An rx of 0 gives square corners even though ry is 2.
  EXPECT_EQ(shape(1)->shape.subpaths[0], (std::vector<PointF>{{0, 0}, {10, 0}, {10, 4}, {0, 4}}));
  // A missing height, a negative width, a radius of 0 and a missing radius each give no shape.
  EXPECT_FALSE(shape(2));
  EXPECT_FALSE(shape(3));
  EXPECT_FALSE(shape(4));
  EXPECT_FALSE(shape(5));
  const auto circle = shape(6);
  ASSERT_TRUE(circle);
  EXPECT_EQ(circle->shape.subpaths[0].size(), 64u);
  // The points start at the right end of the circle, cx + r = 1 + 2 = 3.
  EXPECT_EQ(circle->shape.subpaths[0][0], (PointF{3, 0}));
  EXPECT_FALSE(shape(7));
  // Index 16 of 64 is a quarter turn, where y equals ry.
  EXPECT_EQ(shape(8)->shape.subpaths[0][16].y, 2);
  const auto line = shape(9);
  EXPECT_FALSE(line->filled);
  EXPECT_FALSE(line->shape.is_closed(0));
  EXPECT_EQ(line->shape.subpaths[0], (std::vector<PointF>{{0, 0}, {5, 5}}));
  // The odd 50 at the end of the list is dropped.
  EXPECT_EQ(shape(10)->shape.subpaths[0], (std::vector<PointF>{{10, 20}, {30, 40}}));
  EXPECT_FALSE(shape(10)->filled);
  EXPECT_TRUE(shape(11)->filled);
  EXPECT_TRUE(shape(11)->shape.is_closed(0));
  EXPECT_FALSE(shape(12)->shape.is_closed(0));
  // A path without data and a group have no shape of their own.
  EXPECT_FALSE(shape(13));
  EXPECT_FALSE(shape(14));
}

}  // namespace svg_readers_test
