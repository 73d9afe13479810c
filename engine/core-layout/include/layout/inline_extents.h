#pragma once
// The rectangles covered by the line fragments of each inline element that
// is the containing block of positioned boxes, in page coordinates. One map
// per thread, emptied at the start of every document layout.
#include <optional>
#include <unordered_map>
#include <vector>

#include "layout/layout_box.h"

namespace layout {

using InlineExtents = std::unordered_map<NodeId, Rect>;

// Merges `extents` in; each entry replaces an existing one with the same key.
void store_inline_extents(const InlineExtents& extents);
std::optional<Rect> inline_extent_of(NodeId node);
void clear_inline_extents();

// The union of the fragments' border boxes per inline containing block.
InlineExtents collect_inline_extents(const std::vector<LayoutBox>& fragments);

}  // namespace layout
