#pragma once
// SVG shapes and path data as polygons in user units: curves, arcs and
// rounded corners flattened to fixed point counts.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "dom/document.h"
#include "layout/vector_bitmap.h"

namespace layout {

// Subpaths with a closed flag each (1 closed, 0 open); without flags every
// subpath counts as closed.
struct SvgShape {
  std::vector<std::vector<PointF>> subpaths;
  std::vector<uint8_t> closed;
  bool is_closed(size_t i) const { return i >= closed.size() || closed[i] != 0; }
};

// Path data ("d", SVG 2 §9.3): M, L, H, V, C, S, Q, T, A and Z in both cases,
// cubics flattened to 18 points, quadratics to 14, arcs to 2..64 segments.
SvgShape parse_svg_path(std::string_view d);

// 36 points: four quarter arcs of 9, clockwise on screen from the top edge's right end.
std::vector<PointF> rounded_rect_points(float x, float y, float width, float height, float rx, float ry);
// 64 points from (cx + rx, cy).
std::vector<PointF> ellipse_points(float cx, float cy, float rx, float ry);

// What a shape element draws: its subpaths, and whether it is filled
// (lines and polylines are stroked only).
struct SvgElementShape {
  SvgShape shape;
  bool filled = true;
};

// rect, circle, ellipse, line, polyline, polygon and path (SVG 2 §10, §9);
// nothing for other tags or when the attributes give no shape.
std::optional<SvgElementShape> svg_rect_shape(const dom::Document& doc, dom::NodeId node);
std::optional<SvgElementShape> svg_circle_shape(const dom::Document& doc, dom::NodeId node);
std::optional<SvgElementShape> svg_ellipse_shape(const dom::Document& doc, dom::NodeId node);
std::optional<SvgElementShape> svg_line_shape(const dom::Document& doc, dom::NodeId node);
std::optional<SvgElementShape> svg_polyline_shape(const dom::Document& doc, dom::NodeId node);
std::optional<SvgElementShape> svg_polygon_shape(const dom::Document& doc, dom::NodeId node);
std::optional<SvgElementShape> svg_path_shape(const dom::Document& doc, dom::NodeId node);
std::optional<SvgElementShape> svg_element_shape(const dom::Document& doc, dom::NodeId node);

}  // namespace layout
