/*
 * Draws small SVG pictures with layout::layout_svg and compares chosen pixels with exact or near
 * values. Markup goes through html::parse_document, the svg element is laid out into an RGBA
 * raster, and the checks read that raster by pixel position. Text takes another path: a
 * RecordingPainter passed to the render collects the runs, and the tests inspect its calls. A few
 * tests skip rendering and call the parsers for transforms, dash lists, gradient stops and var()
 * directly. The custom property scope outlives a single render, so the test that sets it must
 * clear it again.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "drawing_test_util.h"
#include "svg_use_fan.h"
#include "html/parser.h"
#include "layout/replaced_elements.h"
#include "layout/svg_paint.h"
#include "layout/svg_render.h"

namespace svg_render_test {

using Px = std::array<uint8_t, 4>;

// Keeps the raster with a reader for one pixel. Pixels are stored row by row, four bytes each in
// the order red, green, blue, alpha: in a raster 10 wide, (5, 5) starts at byte 220. The position
// is not checked, so x must be below the width and y below the height; an x past the width lands
// in the next row.
struct Rendered {
  layout::SvgRaster raster;
  Px at(uint32_t x, uint32_t y) const {
    const size_t i = (x + y * raster.width) * 4;
    return {raster.pixels[i], raster.pixels[i + 1], raster.pixels[i + 2], raster.pixels[i + 3]};
  }
};

using drawing_test::nth_tag;
using drawing_test::RecordingPainter;

// The default size of 10 × 10 matches the 10 × 10 viewBox most tests use, so one user unit is one
// pixel and the coordinates in the markup can be read as pixel positions. The painter may stay
// null when the test looks at shapes only.
Rendered render(const std::string& markup, float w = 10, float h = 10, layout::TextPainter* painter = nullptr,
                layout::PackedRgba color = layout::pack_rgba(0, 0, 0, 255)) {
  const dom::Document doc = html::parse_document(markup);
  // The document is local and ends here; the result holds the raster alone, so checks can read
  // pixels but not nodes. Tests that need nodes parse a document of their own.
  return {layout::layout_svg(doc, nth_tag(doc, "svg"), w, h, color, painter)};
}

// A 10 × 10 viewBox filled by one rect with the given attributes.
std::string full_rect(const std::string& rect_attrs, const std::string& extra = "") {
  // The extra markup comes before the rect, so definitions and style sheets stand ahead of the
  // shape that uses them. As the rect covers the whole viewBox, any inner pixel shows its paint.
  return "<svg viewBox='0 0 10 10'>" + extra + "<rect width='10' height='10' " + rect_attrs + "/></svg>";
}

constexpr Px kRed{255, 0, 0, 255};
constexpr Px kBlue{0, 0, 255, 255};
// A pixel nothing was drawn on. Paint that resolves to nothing, such as fill none, reads the same,
// so this value proves absence but not its cause.
constexpr Px kClear{0, 0, 0, 0};

TEST(SvgRender, OutputSizesAndMapping) {
  struct Case {
    float w;
    uint32_t want;
  };
  // Zero, NaN and negative widths still give a raster one pixel wide, a fraction is not cut off
  // (2.5 gives 3), and 5000 is held to 4096. The height stays 1, so the byte count is the width
  // times 4.
  for (const Case c : {Case{0, 1}, Case{std::nanf(""), 1}, Case{-3, 1}, Case{2.5f, 3}, Case{5000, 4096}}) {
    const auto r = render("<svg viewBox='0 0 1 1'></svg>", c.w, 1);
    EXPECT_EQ(r.raster.width, c.want) << c.w;
    EXPECT_EQ(r.raster.pixels.size(), size_t{c.want} * 4);
  }
  // viewBox 0 0 100 50 into 20 × 20: scale kept, centred vertically.
  const auto wide = render("<svg viewBox='0 0 100 50'><rect width='100' height='50' fill='red'/></svg>", 20, 20);
  // The smaller ratio wins: 20 / 100 = 0.2 against 20 / 50 = 0.4. The picture is then 50 × 0.2 =
  // 10 rows high with (20 - 10) / 2 = 5 empty rows above, so red fills rows 5 to 14, and these
  // four checks sit on both sides of each edge.
  EXPECT_EQ(wide.at(10, 4), kClear);
  EXPECT_EQ(wide.at(10, 5), kRed);
  EXPECT_EQ(wide.at(10, 14), kRed);
  EXPECT_EQ(wide.at(10, 15), kClear);
  // Without a viewBox the given size is the user space.
  EXPECT_EQ(render("<svg><rect x='5' width='5' height='10' fill='red'/></svg>").at(4, 4), kClear);
  // The first use's target lends its viewBox; a second use does not.
  const auto borrowed = render("<svg><defs><symbol id='s' viewBox='0 0 24 24'/><symbol id='t' viewBox='0 0 2 2'/>"
                               "</defs><use href='#s'/><use href='#t'/><rect width='12' height='24' fill='red'/></svg>",
                               10, 10);
  // With 24 units across 10 pixels the 12 unit rect ends at pixel 5. Had the second symbol's 2
  // unit viewBox been taken, or none at all, the rect would reach past pixel 6 and the next check
  // would fail.
  EXPECT_EQ(borrowed.at(4, 5), kRed);
  EXPECT_EQ(borrowed.at(6, 5), kClear);
  // Halving averages four samples: alpha 255, 255, 255, 0 gives 191.
  auto b = layout::VectorBitmap::blank(2, 2, 1);
  for (auto [x, y] : {std::pair{0u, 0u}, {1u, 0u}, {0u, 1u}}) b.blend_pixel(x, y, layout::pack_rgba(0, 0, 0, 255));
  // The sum is 3 × 255 = 765, and 765 / 4 = 191.25 loses its fraction.
  EXPECT_EQ(layout::downsample_half(b, 1, 1)[3], 191);
}

TEST(SvgRender, PropertySourcesAndPrecedence) {
  struct Case {
    const char* attrs;
    const char* sheet;
    Px want;
  };
  // Read together, the rows fix the order of sources: the style attribute first, then the sheet,
  // then the plain attribute. Inside a style attribute the first of two fills counts, while in a
  // sheet the last matching rule counts, even after a rule with an id or class selector. A missing
  // url() target uses the fallback colour behind it, or paints nothing without one. Opacity is
  // held to 0..1, and 0.5 × 255 = 127.5 is cut to 127.
  const Case cases[] = {
      {"style='fill: red; fill: blue'", "", kRed},
      {"style='FILL:red' fill='blue'", "rect { fill: blue }", kRed},
      {"fill='red'", "rect { fill: blue }", kBlue},
      {"id='x' fill='red'", "#x { fill: red } rect { fill: blue }", kBlue},
      {"class='a'", "rect.a { fill: blue } rect { fill: red }", kRed},
      {"fill='none'", "", kClear},
      {"fill='url(#missing) blue'", "", kBlue},
      {"fill='url(#missing)'", "", kClear},
      {"fill='currentColor' color='red'", "", kRed},
      {"fill='var(--c)'", "", kClear},
      {"fill='red' fill-opacity='-1'", "", kClear},
      {"fill='red' fill-opacity='2'", "", kRed},
      {"fill='red' opacity='0.5'", "", Px{255, 0, 0, 127}},
  };
  for (const Case& c : cases) {
    // An empty sheet adds no style element at all, so those rows test the attributes alone.
    const std::string sheet = *c.sheet ? std::string("<defs><style>") + c.sheet + "</style></defs>" : "";
    EXPECT_EQ(render(full_rect(c.attrs, sheet)).at(5, 5), c.want) << c.attrs << " / " << c.sheet;
  }
  // A style element holding only white space leaves no rules behind.
  EXPECT_EQ(render(full_rect("fill='red'", "<style> \n </style>")).at(5, 5), kRed);
  // Inherited paint and opacity: none on a group, a child's own fill, opacities multiplied.
  EXPECT_EQ(render("<svg viewBox='0 0 10 10'><g fill='none'><rect width='10' height='10'/></g></svg>").at(5, 5), kClear);
  // currentColor is resolved with the color of the rect that uses it, not with the one of the
  // group around it: the group's red would show if the inherited color were taken.
  EXPECT_EQ(render("<svg viewBox='0 0 10 10' color='blue'><g color='red'><rect width='10' height='10' "
                   "fill='currentColor' color='blue'/></g></svg>")
                .at(5, 5),
            kBlue);
  // 0.5 × 0.5 × 255 = 63.75, cut to 63. Only the alpha byte is read, as the opacities change
  // nothing else here.
  EXPECT_EQ(render("<svg viewBox='0 0 10 10'><g opacity='0.5'><rect width='10' height='10' fill='red' "
                   "opacity='0.5'/></g></svg>")
                .at(5, 5)[3],
            63);
  // switch draws every child.
  const auto sw = render("<svg viewBox='0 0 10 10'><switch><rect width='5' height='10' fill='red'/>"
                         "<rect x='5' width='5' height='10' fill='blue'/></switch></svg>");
  EXPECT_EQ(sw.at(2, 5), kRed);
  EXPECT_EQ(sw.at(7, 5), kBlue);
}

TEST(SvgRender, VarSubstitution) {
  // The names cover one case each: a plain value, a value that refers to another property, and a
  // value that refers to itself twice and so can never be fully replaced.
  auto scope = std::make_shared<css::CustomPropertyScope>();
  scope->vars["--c"] = "red";
  scope->vars["--d"] = "var(--c)";
  // Each level doubles the value: far past 64 KiB after four passes.
  scope->vars["--x"] = std::string(5000, 'a') + "var(--x)var(--x)";
  // From here on the scope serves direct substitution and whole renders alike, until it is
  // replaced at the end of the test.
  layout::set_svg_property_scope(scope);
  // Substitution repeats until no reference is left: var(--d) becomes var(--c), then red. An
  // unknown name takes its fallback or vanishes, and a var( without its closing bracket stays as
  // plain text.
  EXPECT_EQ(layout::substitute_svg_vars("var(--d)"), "red");
  EXPECT_EQ(layout::substitute_svg_vars("var(--none, blue)"), "blue");
  EXPECT_EQ(layout::substitute_svg_vars("var(--none)x"), "x");
  EXPECT_EQ(layout::substitute_svg_vars("var(--c"), "var(--c");
  // The letters alone number 5,000, 15,000, 35,000 and 75,000 after one to four passes, so the
  // limit is crossed on the fourth. The answer is then no value, which differs from an empty one.
  EXPECT_EQ(layout::substitute_svg_vars("var(--x)"), std::nullopt);
  EXPECT_EQ(render(full_rect("fill='var(--d)'")).at(5, 5), kRed);
  // The oversized style value also hides the rect's own fill attribute: the group's blue shows,
  // not the attribute's red.
  EXPECT_EQ(render("<svg viewBox='0 0 10 10'><g fill='blue'><rect width='10' height='10' fill='red' "
                   "style='fill: var(--x)'/></g></svg>")
                .at(5, 5),
            kBlue)
      << "an oversized value is absent: the fill is inherited";
  // Without this reset a later render in the same process would still see red for --c, and the
  // test that expects an unresolved var(--c) to paint nothing could fail under another test order
  // or on a repeat. The checks above are EXPECT and not ASSERT, so a failed one does not skip this
  // line. With no scope, text with var() comes back unchanged.
  layout::set_svg_property_scope(nullptr);
  EXPECT_EQ(layout::substitute_svg_vars("var(--c)"), "var(--c)");
}

TEST(SvgRender, TransformAndDashLists) {
  // Maps a point with the matrix: a and b are the image of the x axis, c and d that of the y axis,
  // e and f the shift.
  auto apply = [](const layout::Matrix2D& m, float x, float y) {
    return std::pair{m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
  };
  // Rotations and unit conversions go through float arithmetic, so points are compared within
  // 0.0001 and not exactly.
  auto near = [](std::pair<float, float> got, float x, float y) {
    return std::fabs(got.first - x) < 1e-4f && std::fabs(got.second - y) < 1e-4f;
  };
  EXPECT_TRUE(near(apply(layout::parse_svg_transform("rotate(90)"), 1, 0), 0, 1));
  // The function written last acts on the point first: the origin moves to 5, then doubles to 10.
  // The other order would give 5.
  EXPECT_TRUE(near(apply(layout::parse_svg_transform("scale(2) translate(5)"), 0, 0), 10, 0));
  EXPECT_TRUE(near(apply(layout::parse_svg_transform("rotate(90 10 10)"), 10, 10), 10, 10));
  // Too few arguments or a missing bracket give the identity matrix for the whole list. An unknown
  // function name is milder: below, bogus(3) is passed over and its neighbours still apply, so the
  // origin goes to (1, 1) and then (2, 2).
  EXPECT_EQ(layout::parse_svg_transform("matrix(1 2 3 4)"), layout::Matrix2D{});
  EXPECT_EQ(layout::parse_svg_transform("translate(5"), layout::Matrix2D{});
  EXPECT_TRUE(near(apply(layout::parse_svg_transform("scale(2), bogus(3) translate(1,1)"), 0, 0), 2, 2));
  EXPECT_TRUE(near(apply(layout::parse_svg_transform("skewX(45)"), 0, 1), 1, 1));
  // CSS units and function names in the attribute (CSS Transforms 1 §6.1).
  struct Case {
    const char* text;
    float x, y;  // where (10, 0) goes
  };
  // Lengths come down to pixels at 96 to the inch: 37.5pt × 96 / 72 = 50 and 13.229166667mm × 96 /
  // 25.4 = 50. A quarter turn and 100grad are both 90 degrees. For the pivot row, (10, 0) lies at
  // (-10, -20) from (20, 20), turns to (20, -10) and lands on (40, 10). A voided list leaves the
  // point at (10, 0), which is how those rows show it.
  const Case cases[] = {
      {"translate(50px 50px)", 60, 50},
      {"translate(50px, 50px)", 60, 50},
      {"translateX(0.520833333in)", 60, 0},
      {"translateY(37.5pt)", 10, 50},
      {"translateY(-1.3229166667e1mm)", 10, -50},
      {"translateX(5.0e1)", 60, 0},
      {"rotate(90deg)", 0, 10},
      {"rotate(0.25turn)", 0, 10},
      {"rotate(100grad)", 0, 10},
      {"rotate(90deg,20px,20px)", 40, 10},
      {"rotate(90deg) translateY(-150)", 150, 10},
      {"scaleX(2) scaleY(3)", 20, 0},
      {"skew(0, 45deg)", 10, 10},
      {"translateX(50%)", 10, 0},  // a percentage voids the list
      {"translateX(1ex)", 10, 0},
      {"rotate(90deg,)", 10, 0},  // so does a comma without an argument after it
      {"translate(,5)", 10, 0},
      {"translate(5,,5)", 10, 0},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(near(apply(layout::parse_svg_transform(c.text), 10, 0), c.x, c.y)) << c.text;
  struct Dash {
    const char* text;
    std::vector<float> want;
  };
  // An odd number of lengths is written out twice so that dashes and gaps pair up: 5 3 2 becomes
  // six entries. A list of zeros only, none and empty text all give an empty list, and a word that
  // is no length is dropped while the rest is kept.
  const Dash dashes[] = {{"5", {5, 5}},    {"0 0", {}},         {"4px,2", {4, 2}}, {"none", {}},
                         {"5, 3 2", {5, 3, 2, 5, 3, 2}}, {"x 3", {3, 3}}, {"", {}}};
  for (const Dash& d : dashes) EXPECT_EQ(layout::parse_svg_dasharray(d.text), d.want) << d.text;
  // The transform attribute moves shapes; stroke width 0 leaves only the fill.
  const auto moved = render("<svg viewBox='0 0 10 10'><rect width='5' height='10' fill='red' "
                            "transform='translate(5)'/></svg>");
  EXPECT_EQ(moved.at(2, 5), kClear);
  EXPECT_EQ(moved.at(7, 5), kRed);
  // The polygon's left edge is at x = 2, where a stroke of any visible width would put blue on the
  // pixel checked next.
  const auto thin = render("<svg viewBox='0 0 10 10'><polygon points='2 2 8 2 8 8 2 8' fill='red' stroke='blue' "
                           "stroke-width='0'/></svg>");
  EXPECT_EQ(thin.at(2, 5), kRed);
}

TEST(SvgRender, Gradients) {
  const std::string defs =
      "<defs><linearGradient id='g'><stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/>"
      "</linearGradient><linearGradient id='u' gradientUnits='userSpaceOnUse' x2='100'>"
      "<stop offset='0' stop-color='red'/><stop offset='1' stop-color='blue'/></linearGradient>"
      "<radialGradient id='r'><stop offset='0.8' stop-color='blue'/><stop offset='20%' stop-color='red'/>"
      "</radialGradient><linearGradient id='h' href='#g' x1='1' x2='0'/>"
      "<linearGradient id='t'><stop offset='150%' stop-color='transparent'/></linearGradient></defs>";
  // One unit is one pixel here, and all gradients are defined in every picture, so each call only
  // names the shape and the gradient it uses.
  auto draw = [&](const std::string& shape) {
    return render("<svg viewBox='0 0 100 100'>" + defs + shape + "</svg>", 100, 100);
  };
  const auto box = draw("<rect x='20' y='20' width='50' height='50' fill='url(#g)'/>");
  // The default units are those of the shape's box, so the colours run from x = 20 to 70. Pixel 20
  // lies about 1 % along and is almost pure red; over the whole picture it would be about 20 %
  // along, with red near 203, and fail.
  EXPECT_GT(box.at(20, 30)[0], 240);
  EXPECT_LT(box.at(20, 30)[2], 15);
  EXPECT_GT(box.at(69, 30)[2], 240);
  EXPECT_EQ(box.at(45, 21), box.at(45, 68)) << "no change along y";
  // User space: the colour runs over 0..100 wherever the shape is.
  const auto user = draw("<rect x='50' y='0' width='50' height='10' fill=\"url('#u')\"/>");
  // Pixel 50 is halfway along 0..100, so red is near 127. Measured on the shape's own box it would
  // be the start of the gradient and nearly 255.
  EXPECT_NEAR(user.at(50, 5)[0], 127, 3);
  // Radial: stops sorted (red 0.2, blue 0.8); centre red, corners blue.
  const auto radial = draw("<rect width='100' height='100' fill='url(r)'/>");
  // The centre lies inside the 0.2 stop, and the corner is about 1.4 radii out, past the last
  // stop, where its colour carries on. Both are therefore exact colours. The target is also found
  // without a # in url().
  EXPECT_EQ(radial.at(50, 50), kRed);
  EXPECT_EQ(radial.at(0, 0), kBlue);
  // Stops through href, coordinates its own: reversed direction.
  const auto borrowed = draw("<rect width='100' height='100' fill='url(#h)'/>");
  // Only the direction differs from the gradient it refers to: x1 = 1 and x2 = 0 put blue on the
  // left.
  EXPECT_GT(borrowed.at(1, 50)[2], 240);
  EXPECT_GT(borrowed.at(98, 50)[0], 240);
  // A transparent stop colour is opaque black; 150% counts as 1.
  EXPECT_EQ(draw("<rect width='100' height='100' fill='url(#t)'/>").at(50, 50), (Px{0, 0, 0, 255}));
  const dom::Document doc = html::parse_document("<svg>" + defs + "</svg>");
  const auto stops = layout::gradient_stops(doc, nth_tag(doc, "radialGradient"));
  // ASSERT, as the next line reads the first element. The markup lists 0.8 before 20%, so a first
  // offset of 0.2 shows both the sorting and the percentage.
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[0].offset, 0.2f);
}

// "gradientTransform" maps the gradient's units onto the target's: a hard
// red/blue edge at 50 % moves with it, also when it turns the gradient.
TEST(SvgRender, GradientTransform) {
  // Two stops at the same offset leave no blend between them, so each pixel is exactly red or blue
  // and a small shift of the edge is visible.
  auto draw = [&](const std::string& transform) {
    return render("<svg viewBox='0 0 100 100'><defs><linearGradient id='g' gradientTransform='" + transform +
                      "'><stop offset='0.5' stop-color='red'/><stop offset='0.5' stop-color='blue'/>"
                      "</linearGradient></defs><rect width='100' height='100' fill='url(#g)'/></svg>",
                  100, 100);
  };
  const auto plain = draw("");
  EXPECT_EQ(plain.at(40, 50), kRed);
  EXPECT_EQ(plain.at(60, 50), kBlue);
  // The shift is in the units of the box: 0.25 of 100 moves the edge from x = 50 to 75, between
  // the two pixels checked.
  const auto moved = draw("translate(0.25)");
  EXPECT_EQ(moved.at(70, 50), kRed);
  EXPECT_EQ(moved.at(80, 50), kBlue);
  const auto turned = draw("rotate(90)");  // now runs down, edge at y = 50
  EXPECT_EQ(turned.at(90, 40), kRed);
  EXPECT_EQ(turned.at(10, 60), kBlue);
  // The shape's own transform turns its gradient with it: the bounding box
  // and the gradient are in the shape's user space.
  const auto shape_turned = render(
      "<svg viewBox='0 0 100 100'><defs><linearGradient id='g'><stop offset='0.5' stop-color='red'/>"
      "<stop offset='0.5' stop-color='blue'/></linearGradient></defs>"
      "<rect width='100' height='100' fill='url(#g)' transform='rotate(90 50 50)'/></svg>",
      100, 100);
  // Turning the square about its centre leaves its outline in place, so only the gradient can
  // change these pixels. Unturned, x = 90 would be blue and x = 10 red.
  EXPECT_EQ(shape_turned.at(90, 40), kRed);
  EXPECT_EQ(shape_turned.at(10, 60), kBlue);
}

TEST(SvgRender, GradientRowsAndColumnsInsideAClip) {
  // Straight down: one colour per row; straight across: one per column;
  // both honour the nested viewport's clip and translucent stops.
  const std::string defs =
      "<defs><linearGradient id='down' x2='0' y2='1'><stop offset='0' stop-color='red'/><stop offset='1' "
      "stop-color='blue' stop-opacity='0.5'/></linearGradient><linearGradient id='across'><stop offset='0' "
      "stop-color='#0f0'/><stop offset='1' stop-color='red' stop-opacity='0.25'/></linearGradient></defs>";
  // The inner rect starts at -5 inside a viewport placed at 5, so its box is the whole 40 × 40
  // picture while the clip lets only pixels 5 to 34 through. The gradient must be measured on the
  // full box and cut afterwards; the white ground makes a leak visible.
  for (const char* id : {"down", "across"}) {
    const auto r = render(std::string("<svg viewBox='0 0 40 40'>") + defs +
                              "<rect width='40' height='40' fill='#fff'/><svg x='5' y='5' width='30' height='30'>"
                              "<rect x='-5' y='-5' width='40' height='40' fill='url(#" + id + ")'/></svg></svg>",
                          40, 40);
    const bool down = std::string(id) == "down";
    EXPECT_EQ(r.at(2, 20), (Px{255, 255, 255, 255})) << id << ": outside the clip";
    EXPECT_EQ(r.at(20, 37), (Px{255, 255, 255, 255})) << id;
    for (uint32_t i = 6; i < 34; i += 3) {
      // Along the direction without change, two pixels near opposite sides of the clip must be
      // equal; the next check steps 3 pixels along the gradient and must find another colour.
      EXPECT_EQ(down ? r.at(7, i) : r.at(i, 7), down ? r.at(32, i) : r.at(i, 32)) << id << " at " << i;
      EXPECT_NE(down ? r.at(20, i) : r.at(i, 20), down ? r.at(20, i + 3) : r.at(i + 3, 20)) << id << " at " << i;
    }
  }
}

TEST(SvgRender, EachRenderStartsBlank) {
  // The working pixels are reused between renders on a thread; nothing of
  // an earlier picture may show in a later one, at any size.
  const std::string veil = "<svg viewBox='0 0 10 10'><rect width='10' height='10' fill='blue' opacity='0.5'/></svg>";
  const std::string busy = "<svg viewBox='0 0 10 10'><defs><radialGradient id='g'><stop offset='0' stop-color='red'/>"
                           "<stop offset='1' stop-color='blue'/></radialGradient></defs><rect width='10' height='10' "
                           "fill='url(#g)'/><circle cx='5' cy='5' r='4' fill='#0f0' opacity='0.5'/><svg width='3' "
                           "height='3'><rect width='10' height='10'/></svg><line x2='10' y2='10' stroke='red'/></svg>";
  // The sizes go from square to tall, larger, very small and back to the first, so leftovers from
  // a bigger or differently shaped picture would have a chance to show.
  for (const auto [w, h] : {std::pair{40.0f, 40.0f}, {30.0f, 50.0f}, {64.0f, 64.0f}, {7.0f, 3.0f}, {40.0f, 40.0f}}) {
    const auto drawn = render(busy, w, h);
    EXPECT_NE(drawn.at(drawn.raster.width / 2, drawn.raster.height / 2), kClear);
    const auto veiled = render(veil, w, h);
    constexpr Px kVeil{0, 0, 255, 127};
    EXPECT_EQ(veiled.at(veiled.raster.width / 2, veiled.raster.height / 2), kVeil);
    // Only two colours may occur: the veil and the empty margins where the shape of the output
    // differs from the square viewBox. At 30 × 50 the veil covers 30 rows with 10 empty ones above
    // and below. ASSERT stops at the first wrong pixel instead of reporting thousands.
    for (uint32_t y = 0; y < veiled.raster.height; ++y)
      for (uint32_t x = 0; x < veiled.raster.width; ++x)
        ASSERT_TRUE(veiled.at(x, y) == kVeil || veiled.at(x, y) == kClear) << w << " x " << h << " at " << x << "," << y;
  }
}

TEST(SvgRender, NestedSvgAndUse) {
  // The nested viewport clips its content and the clip is restored after it.
  const auto nested = render("<svg viewBox='0 0 10 10'><svg x='0' y='0' width='5' height='10'>"
                             "<rect width='10' height='10' fill='red'/></svg>"
                             "<rect x='5' width='5' height='10' fill='blue'/></svg>");
  EXPECT_EQ(nested.at(2, 5), kRed);
  // The blue rect is drawn after the nested svg and lies wholly outside it, so it would be missing
  // if the nested clip stayed in force.
  EXPECT_EQ(nested.at(7, 5), kBlue);
  const auto scaled = render("<svg viewBox='0 0 10 10'><svg width='10' height='10' viewBox='0 0 1 1'>"
                             "<rect width='0.5' height='1' fill='red'/></svg></svg>");
  // The inner viewBox is one unit wide on 10 pixels, so the 0.5 wide rect ends exactly at pixel 5.
  EXPECT_EQ(scaled.at(4, 5), kRed);
  EXPECT_EQ(scaled.at(5, 5), kClear);
  // use: a target in defs is drawn through it, moved by x and y.
  const auto used = render("<svg viewBox='0 0 10 10'><defs><rect id='r' width='5' height='10' fill='red'/></defs>"
                           "<use href='#r' x='5'/></svg>");
  EXPECT_EQ(used.at(2, 5), kClear);
  EXPECT_EQ(used.at(7, 5), kRed);
  // A use whose target does not exist must leave the same bytes as an empty picture, not merely a
  // clear centre.
  EXPECT_EQ(render("<svg viewBox='0 0 10 10'><use xlink:href='#none'/></svg>").raster.pixels,
            render("<svg viewBox='0 0 10 10'></svg>").raster.pixels);
}

TEST(SvgRender, ReferenceCyclesDepthAndVisitCaps) {
  // Self-reference and mutual references stop at the first repeat.
  const auto self = render("<svg viewBox='0 0 10 10'><g id='a'><rect width='10' height='10' fill='red'/>"
                           "<use href='#a'/></g><use href='#b'/><g id='b'><use href='#c'/></g><g id='c'>"
                           "<use href='#b'/></g></svg>");
  EXPECT_EQ(self.at(5, 5), kRed);
  const std::string fan = svg_fixtures::svg_use_fan_markup();
  // The visit cap ends it (its time is measured in the benchmarks).
  const auto r = render(fan, 64, 64);
  // The rect is one unit wide, 6.4 pixels at this size, and the first chain of uses reaches it, so
  // it is drawn before the cap ends the walk.
  EXPECT_EQ(r.at(1, 1), kRed);
  // Deep nesting ends without exhausting the stack: past the depth bound
  // nothing is drawn.
  dom::Document deep;
  const dom::NodeId svg = deep.create_element_ns("svg", dom::kSvgNamespace);
  deep.set_attribute_exact(svg, "viewBox", "0 0 10 10");
  (void)deep.append_child(deep.root(), svg);
  dom::NodeId at = svg;
  // The chain alternates svg and g, so the depth bound has to count both kinds; a bound on one
  // kind alone would let the walk go much deeper. The red rect at the far end would fill the
  // picture if it were reached.
  for (int i = 0; i < 100000; ++i) {
    const dom::NodeId g = deep.create_element_ns(i % 2 ? "g" : "svg", dom::kSvgNamespace);
    (void)deep.append_child(at, g);
    at = g;
  }
  const dom::NodeId rect = deep.create_element_ns("rect", dom::kSvgNamespace);
  for (auto [k, v] : {std::pair{"width", "10"}, {"height", "10"}, {"fill", "red"}}) deep.set_attribute(rect, k, v);
  (void)deep.append_child(at, rect);
  RecordingPainter painter;
  const auto deep_raster = layout::layout_svg(deep, svg, 10, 10, layout::pack_rgba(0, 0, 0, 255), &painter);
  // The alpha byte of pixel (5, 5): with a width of 10 that is (5 + 50) × 4 + 3 = 223.
  EXPECT_EQ(deep_raster.pixels[(5 + 5 * 10) * 4 + 3], 0);
  // The hundred inner svg elements are left open for the parser to close. There is no check on the
  // pixels; the test passes by returning.
  std::string nest = "<svg viewBox='0 0 10 10'>";
  for (int i = 0; i < 100; ++i) nest += "<svg>";
  render(nest + "</svg>");
}

TEST(SvgRender, TextRunsThroughThePainter) {
  RecordingPainter p;
  render("<svg viewBox='0 0 50 50'><g transform='translate(5)' opacity='0.5'>"
         "<text x='10' y='20' font-size='12px' text-anchor='middle' fill='red'>\n  Hello   <tspan>inner</tspan>"
         "world </text></g>"
         "<text font-size='0.2' font-family='serif'>tiny</text><text>   </text>"
         "<text fill='none'>gone</text><text fill='red' fill-opacity='0.5' text-anchor='start'>half</text>"
         "<text fill='url(#g)'>grad</text><defs><linearGradient id='g'><stop stop-color='blue'/></linearGradient>"
         "<text>held</text></defs><symbol><text>held</text></symbol></svg>",
         100, 100, &p);
  // Five runs remain: the text of only spaces, the one with fill none and those inside defs and
  // symbol never reach the painter. ASSERT guards the indexing below.
  ASSERT_EQ(p.calls.size(), 5u);
  // An element's own text is joined across its tspan, with white space collapsed and trimmed, and
  // goes out as one run; the tspan's text follows as a run of its own.
  EXPECT_EQ(p.calls[0].text, "Hello world");
  // Position and size are in output pixels. The viewBox scale is 100 / 50 = 2, so 10, 20 and 12px
  // give 20, 40 and 24; the group's translate is not added to x, while its opacity does reach the
  // colour as alpha 127.
  EXPECT_EQ(p.calls[0].x, 20);
  EXPECT_EQ(p.calls[0].y, 40);
  EXPECT_EQ(p.calls[0].size, 24);
  EXPECT_EQ(p.calls[0].align, "center");
  EXPECT_EQ(p.calls[0].color, layout::pack_rgba(255, 0, 0, 127));
  EXPECT_EQ(p.calls[1].text, "inner");
  // The tspan gives no x and does not take over the 10 of its parent.
  EXPECT_EQ(p.calls[1].x, 0);
  // 0.2 × 2 = 0.4 is raised to 1, the least size handed to the painter.
  EXPECT_EQ(p.calls[2].size, 1);
  EXPECT_EQ(p.calls[2].family, "serif");
  EXPECT_EQ(p.calls[2].align, "left");
  EXPECT_EQ(p.calls[2].color, layout::pack_rgba(0, 0, 0, 255));
  EXPECT_EQ(p.calls[3].text, "half");
  EXPECT_EQ(p.calls[3].color, layout::pack_rgba(255, 0, 0, 127));
  EXPECT_EQ(p.calls[4].text, "grad");
  EXPECT_EQ(p.calls[4].color, layout::pack_rgba(0, 0, 255, 255)) << "a gradient's first stop";
}

// "dominant-baseline" reaches the painter as the baseline the run's y names:
// from the attribute or the style, inherited from a group or the text, kept
// through a value that names none, and "auto" again on request.
TEST(SvgRender, TextDominantBaselineIsInheritedToThePainter) {
  using B = layout::TextBaseline;
  RecordingPainter p;
  render("<svg viewBox='0 0 50 50'>"
         "<text y='5'>plain</text>"
         "<text y='5' dominant-baseline='central'>central</text>"
         "<text y='5' style='dominant-baseline: Hanging'>styled</text>"
         "<g dominant-baseline='middle'><text y='5'>group</text>"
         "<text y='5' dominant-baseline='no-change'>kept<tspan y='5' dominant-baseline='auto'>auto</tspan></text></g>"
         "<text y='5' dominant-baseline='text-after-edge'>after<tspan y='5'>tspan</tspan></text>"
         "<text y='5' dominant-baseline='text-top'>top</text></svg>",
         50, 50, &p);
  // The runs in the order they are painted. Names are matched without regard to case (Hanging), a
  // tspan takes its text's baseline, and text-top, which names none here, falls back to alphabetic
  // because nothing is inherited at that level.
  const std::pair<std::string, B> want[] = {{"plain", B::kAlphabetic},   {"central", B::kCentral},
                                            {"styled", B::kHanging},     {"group", B::kMiddle},
                                            {"kept", B::kMiddle},        {"auto", B::kAlphabetic},
                                            {"after", B::kTextBottom},   {"tspan", B::kTextBottom},
                                            {"top", B::kAlphabetic}};
  ASSERT_EQ(p.calls.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(p.calls[i].text, want[i].first);
    EXPECT_EQ(p.calls[i].baseline, want[i].second) << want[i].first;
    // At scale 1 the y of 5 must arrive unchanged for each baseline; a shift made before the
    // painter would be applied twice.
    EXPECT_EQ(p.calls[i].y, 5) << "the painter places the run on y itself";
  }
}

}  // namespace svg_render_test

namespace svg_render_test {

// A <pattern> fill repeats its tile (SVG 2 §14.3): in user space, in the
// bounding box's units by default, and through patternTransform; a pattern
// that fills with itself stops at a bound.
TEST(SvgRender, PatternFills) {
  // The tile is red on its left 10 units and blue on its right 10, so the colour of a pixel tells
  // its place within a 20 unit period.
  const std::string tile =
      "<rect width='10' height='10' fill='red'/><rect x='10' width='10' height='10' fill='blue'/>";
  auto draw = [&](const std::string& attrs, const std::string& shape) {
    return render("<svg viewBox='0 0 100 100'><defs><pattern id='p' " + attrs + ">" + tile +
                      "</pattern></defs>" + shape + "</svg>",
                  100, 100);
  };
  const auto user = draw("patternUnits='userSpaceOnUse' width='20' height='10'",
                         "<rect width='100' height='100' fill='url(#p)'/>");
  EXPECT_EQ(user.at(5, 5), kRed);
  EXPECT_EQ(user.at(15, 5), kBlue);
  // 45 is two periods of 20 plus 5, and 95 is nine rows of tiles plus 5, so this is the same spot
  // of the tile as (5, 5).
  EXPECT_EQ(user.at(45, 95), kRed) << "the tile repeats";
  // Tile size as a fraction of the box: 0.2 of 100 = 20 units.
  const auto boxed = draw("width='0.2' height='0.1'", "<rect width='100' height='100' fill='url(#p)'/>");
  // 65 = 3 × 20 + 5 falls in the red half and 75 = 3 × 20 + 15 in the blue one.
  EXPECT_EQ(boxed.at(65, 5), kRed);
  EXPECT_EQ(boxed.at(75, 5), kBlue);
  const auto moved = draw("patternUnits='userSpaceOnUse' width='20' height='10' patternTransform='translate(10)'",
                          "<rect width='100' height='100' fill='url(#p)'/>");
  // Moving the pattern by half a period swaps the colours: pixel 5 now shows what lies at -5,
  // which is 15 in the tile before it.
  EXPECT_EQ(moved.at(5, 5), kBlue);
  EXPECT_EQ(moved.at(15, 5), kRed);
  const auto scaled = draw("patternUnits='userSpaceOnUse' width='20' height='10'",
                           "<rect width='50' height='50' fill='url(#p)' transform='scale(2)'/>");
  // Pixel 15 is 7.5 in the shape's units and still red, and pixel 25 is 12.5 and blue. Without the
  // scale the two colours would be the other way round.
  EXPECT_EQ(scaled.at(15, 5), kRed) << "the shape's transform scales its pattern";
  EXPECT_EQ(scaled.at(25, 5), kBlue);
  // Self-reference ends (the walk's bounds), drawing what it can.
  render("<svg viewBox='0 0 100 100'><pattern id='q' patternUnits='userSpaceOnUse' width='50' height='50'>"
         "<rect width='40' height='40' fill='url(#q)'/></pattern><rect width='100' height='100' fill='url(#q)'/></svg>",
         100, 100);
}

}  // namespace svg_render_test
