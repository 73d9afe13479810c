#pragma once
// Where each element lies on the laid-out page: border boxes in page px,
// transforms applied, elements without boxes of their own (display:
// contents) given the union of their descendants.
#include <unordered_map>

#include "css/cascade.h"
#include "layout/layout_box.h"

namespace layout {

using GeometryMap = std::unordered_map<NodeId, Rect>;

// How far the walk that grows box-less ancestors goes up from one entry.
inline constexpr int kGeometryAncestorSteps = 512;

// One rect per node that has a box, and per box-less ancestor grown from
// its descendants (through the parent map of the last layout on this
// thread). Rects that a transform makes non-finite are left out.
GeometryMap collect_geometry(const LayoutBox& root, const css::StyleTable& styles);

}  // namespace layout
