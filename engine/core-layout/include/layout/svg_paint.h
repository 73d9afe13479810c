#pragma once
// Painting SVG shapes into the working bitmap: solid and gradient fills,
// then strokes; and the paint references that name gradients.
#include <optional>
#include <string_view>
#include <vector>

#include "dom/document.h"
#include "layout/svg_state.h"
#include "layout/vector_bitmap.h"

namespace layout {

// Every point through the state's transform.
FillPath transform_subpaths(const FillPath& subpaths, const SvgPaintState& state);

// Transform, fill (solid or gradient), then the stroke of each subpath
// (closed where `closed` says so; every subpath beyond its end is closed).
void paint_svg_shape(VectorBitmap& bitmap, const FillPath& subpaths, const std::vector<uint8_t>& closed,
                     const SvgPaintState& state);
// The stroke alone, as one open polyline.
void stroke_svg_polyline(VectorBitmap& bitmap, const std::vector<PointF>& points, const SvgPaintState& state);

// The "stop" children of a gradient element, sorted by offset (stably).
std::vector<SvgGradientStop> gradient_stops(const dom::Document& doc, dom::NodeId gradient);

// A fill text beginning with "url(": the linear or radial gradient it names
// with at least one stop (taken through one href when it has none), else nothing.
std::optional<SvgGradient> resolve_svg_paint_reference(const dom::Document& doc, std::string_view fill);

// A fill text beginning with "url(" that names a <pattern> element.
std::optional<dom::NodeId> resolve_svg_pattern_reference(const dom::Document& doc, std::string_view fill);

// A pattern's tile drawn once, in its own pixels, and how device pixels of
// the target map onto it.
struct SvgPatternTile {
  VectorBitmap pixels;          // scale 1: one tile pixel per unit of `tile_from_device`
  Matrix2D tile_from_device;    // device pixel centre to tile pixels, before wrapping
  float width = 0, height = 0;  // the tile in tile pixels (the wrap period)
};

// Fills device-space `subpaths` from the tile, repeated in both directions.
void fill_with_pattern(VectorBitmap& bitmap, const FillPath& subpaths, const SvgPatternTile& tile, float opacity,
                       bool even_odd);

// The inverse of an affine map, when it has one.
std::optional<Matrix2D> inverse_affine(const Matrix2D& m);

}  // namespace layout
