#pragma once
// Where each element lies on the laid-out page: border boxes in page px,
// transforms applied, elements without boxes of their own (display:
// contents) given the union of their descendants.
#include <unordered_map>

#include "css/cascade.h"
#include "layout/layout_box.h"

namespace layout {

using GeometryMap = std::unordered_map<NodeId, Rect>;

// A border box under a transform that turns it off the axes (a rotation, a
// skew): its four corners in page px, in order around the box, for tests
// that the bounding rect would answer wrongly (hit testing).
struct GeometryQuad {
  float x[4] = {0, 0, 0, 0};
  float y[4] = {0, 0, 0, 0};
};
using GeometryQuads = std::unordered_map<NodeId, GeometryQuad>;

// How far the walk that grows box-less ancestors goes up from one entry.
inline constexpr int kGeometryAncestorSteps = 512;

// One rect per node that has a box, and per box-less ancestor grown from
// its descendants (through the parent map of the last layout on this
// thread). Rects that a transform makes non-finite are left out.
// With `quads`, the elements whose one box such a transform maps get their
// corners there too.
GeometryMap collect_geometry(const LayoutBox& root, const css::StyleTable& styles, GeometryQuads* quads = nullptr);

}  // namespace layout
