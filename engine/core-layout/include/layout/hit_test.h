#pragma once
// Which node lies under a point of the laid-out page.
#include <optional>

#include "dom/document.h"
#include "layout/layout_box.h"

namespace layout {

// The node of the smallest border box holding (x, y), left and top edges
// inclusive, right and bottom exclusive, transforms not applied; on equal
// areas the later box in pre-order (a child over its same-size parent).
// None when nothing is hit and for coordinates that are not finite.
std::optional<NodeId> hit_test(const LayoutBox& root, float x, float y);

// The element a box's node stands for: itself, a text node's parent
// element, a pseudo-element's originating element; none otherwise.
std::optional<NodeId> node_element(const dom::Document& doc, NodeId node);

}  // namespace layout
