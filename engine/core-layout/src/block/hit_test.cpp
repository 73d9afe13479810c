// Hit testing on border boxes (the smallest box under the point wins).
#include "layout/hit_test.h"

#include <cmath>

#include "block/node_origin.h"
#include "layout/box_walk.h"

namespace layout {

std::optional<NodeId> hit_test(const LayoutBox& root, float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  std::optional<NodeId> best;
  float best_area = 0;
  for_each_box(root, [&](const LayoutBox& b) {
    if (!b.node) return;
    const Rect r = b.border_box();
    // The right and bottom edges are outside, so boxes that touch do not both claim the shared
    // edge, and an empty box is never hit.
    if (r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height) {
      const float area = r.width * r.height;
      // On equal areas the box visited later replaces the earlier one.
      if (!best || area <= best_area) {
        best = b.node;
        best_area = area;
      }
    }
  });
  return best;
}

// A pseudo-element resolves to its originating element and text to its parent element; anything
// else gives nothing.
std::optional<NodeId> node_element(const dom::Document& doc, NodeId node) {
  if (auto origin = pseudo_element_origin(node)) node = *origin;
  const dom::Node& n = doc.node(node);
  if (n.is_element()) return node;
  if (n.is_text() && n.parent && doc.node(*n.parent).is_element()) return n.parent;
  return std::nullopt;
}

}  // namespace layout
