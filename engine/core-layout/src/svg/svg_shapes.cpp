// The basic shapes of SVG 2 §10 (rect with its rx/ry rules of §10.2,
// circle, ellipse, line, polyline, polygon) and path (§9) as polygons.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/unicode.h"
#include "layout/svg_readers.h"
#include "layout/svg_shapes.h"

namespace layout {

namespace {

constexpr float kSvgTwoPi = 6.2831855f;

// A required size attribute: present and readable, else nothing.
std::optional<float> svg_required_number(const dom::Document& doc, dom::NodeId node, std::string_view name) {
  auto v = doc.get_attribute(node, name);
  return v ? svg_length_attribute_value(name, *v) : std::nullopt;
}

// Each entry of shape.closed belongs to the subpath at the same index, so the two lists must grow
// together. The closed flag stands for the last edge, and callers therefore don't repeat the first
// point at the end.
SvgElementShape svg_closed_shape(std::vector<PointF> points) {
  SvgElementShape s;
  s.shape.subpaths.push_back(std::move(points));
  s.shape.closed.push_back(1);
  return s;
}

SvgElementShape svg_open_polyline(std::vector<PointF> points) {
  SvgElementShape s;
  s.shape.subpaths.push_back(std::move(points));
  s.shape.closed.push_back(0);
  s.filled = false;
  return s;
}

// A missing attribute gives nothing, while a present one gives whatever pairs number_pairs makes
// of it. The polyline and polygon readers pass that difference on: no attribute means no shape.
std::optional<std::vector<PointF>> svg_points_attribute(const dom::Document& doc, dom::NodeId node) {
  auto v = doc.get_attribute(node, "points");
  if (!v) return std::nullopt;
  return number_pairs(parse_number_list(*v));
}

}  // namespace

std::vector<PointF> rounded_rect_points(float x, float y, float w, float h, float rx, float ry) {
  // The corner centres run top right, bottom right, bottom left, top left, which matches the
  // quarter turns of the angle below. Changing the order would attach arcs to the wrong corners.
  const PointF centres[4] = {{x + w - rx, y + ry}, {x + w - rx, y + h - ry}, {x + rx, y + h - ry}, {x + rx, y + ry}};
  std::vector<PointF> pts;
  pts.reserve(36);
  for (int q = 0; q < 4; ++q) {
    // Both ends of the quarter are included, so a corner has 9 points and the outline 4 * 9 = 36.
    // The straight sides are simply the gaps between one corner's last point and the next corner's
    // first.
    for (int k = 0; k <= 8; ++k) {
      // Corner q covers -90 + 90q to 90q degrees. For q = 0 the arc starts at (x + w - rx, y) on
      // the top edge and ends at (x + w, y + ry) on the right edge.
      const float deg = -90.0f + 90.0f * static_cast<float>(q) + 90.0f / 8.0f * static_cast<float>(k);
      const float theta = deg * static_cast<float>(std::numbers::pi) / 180.0f;
      pts.push_back({centres[q].x + rx * std::cos(theta), centres[q].y + ry * std::sin(theta)});
    }
  }
  return pts;
}

std::vector<PointF> ellipse_points(float cx, float cy, float rx, float ry) {
  std::vector<PointF> pts;
  pts.reserve(64);
  for (int i = 0; i < 64; ++i) {
    // The angle stops one step short of the full turn, so the first point isn't doubled. With y
    // pointing down, i = 16 gives a quarter turn and the point (cx, cy + ry).
    const float theta = static_cast<float>(i) / 64.0f * kSvgTwoPi;
    pts.push_back({cx + rx * std::cos(theta), cy + ry * std::sin(theta)});
  }
  return pts;
}

std::optional<SvgElementShape> svg_rect_shape(const dom::Document& doc, dom::NodeId node) {
  const auto w = svg_required_number(doc, node, "width"), h = svg_required_number(doc, node, "height");
  // Written as !(v > 0) rather than v <= 0 so that a NaN size is refused along with zero and
  // negative ones.
  if (!w || !h || !(*w > 0) || !(*h > 0)) return std::nullopt;
  const float x = svg_number_attribute(doc, node, "x"), y = svg_number_attribute(doc, node, "y");
  const bool has_rx = doc.has_attribute(node, "rx"), has_ry = doc.has_attribute(node, "ry");
  float rx = svg_number_attribute(doc, node, "rx"), ry = svg_number_attribute(doc, node, "ry");
  // A single given radius serves both axes, and it is copied before the clamping so that each axis
  // is limited by its own side. For a 100 by 50 rect with only rx = 80, ry becomes 80 too, then
  // the pair is cut to 50 and 25.
  if (has_rx && !has_ry) ry = rx;
  if (has_ry && !has_rx) rx = ry;
  rx = std::min(rx, *w / 2);
  ry = std::min(ry, *h / 2);
  // One radius that isn't positive is enough for square corners, so rx = 0 with ry = 5 gives the
  // plain four-point rectangle.
  if (!(rx > 0) || !(ry > 0)) return svg_closed_shape({{x, y}, {x + *w, y}, {x + *w, y + *h}, {x, y + *h}});
  return svg_closed_shape(rounded_rect_points(x, y, *w, *h, rx, ry));
}

std::optional<SvgElementShape> svg_circle_shape(const dom::Document& doc, dom::NodeId node) {
  const auto r = svg_required_number(doc, node, "r");
  if (!r || !(*r > 0)) return std::nullopt;
  return svg_closed_shape(ellipse_points(svg_number_attribute(doc, node, "cx"), svg_number_attribute(doc, node, "cy"), *r, *r));
}

std::optional<SvgElementShape> svg_ellipse_shape(const dom::Document& doc, dom::NodeId node) {
  const float rx = svg_number_attribute(doc, node, "rx");
  const auto ry = svg_required_number(doc, node, "ry");
  if (!ry || !(rx > 0) || !(*ry > 0)) return std::nullopt;
  return svg_closed_shape(ellipse_points(svg_number_attribute(doc, node, "cx"), svg_number_attribute(doc, node, "cy"), rx, *ry));
}

std::optional<SvgElementShape> svg_line_shape(const dom::Document& doc, dom::NodeId node) {
  auto n = [&](std::string_view name) { return svg_number_attribute(doc, node, name); };
  return svg_open_polyline({{n("x1"), n("y1")}, {n("x2"), n("y2")}});
}

std::optional<SvgElementShape> svg_polyline_shape(const dom::Document& doc, dom::NodeId node) {
  auto pts = svg_points_attribute(doc, node);
  if (!pts) return std::nullopt;
  return svg_open_polyline(std::move(*pts));
}

std::optional<SvgElementShape> svg_polygon_shape(const dom::Document& doc, dom::NodeId node) {
  auto pts = svg_points_attribute(doc, node);
  if (!pts) return std::nullopt;
  return svg_closed_shape(std::move(*pts));
}

std::optional<SvgElementShape> svg_path_shape(const dom::Document& doc, dom::NodeId node) {
  auto d = doc.get_attribute(node, "d");
  if (!d) return std::nullopt;
  return SvgElementShape{parse_svg_path(*d), true};
}

// Tags are compared exactly, case included. Nothing is returned both for a tag that isn't a shape
// and for a shape whose needed attributes are missing or unusable, so callers can't tell the two
// apart.
std::optional<SvgElementShape> svg_element_shape(const dom::Document& doc, dom::NodeId node) {
  const std::string_view tag = doc.tag(node);
  if (tag == "rect") return svg_rect_shape(doc, node);
  if (tag == "circle") return svg_circle_shape(doc, node);
  if (tag == "ellipse") return svg_ellipse_shape(doc, node);
  if (tag == "line") return svg_line_shape(doc, node);
  if (tag == "polyline") return svg_polyline_shape(doc, node);
  if (tag == "polygon") return svg_polygon_shape(doc, node);
  if (tag == "path") return svg_path_shape(doc, node);
  return std::nullopt;
}

}  // namespace layout
