// Per-thread extents of inline containing blocks (CSS 2.2 §10.1 item 4: an
// inline element's fragments bound the boxes positioned against it).
#include "layout/inline_extents.h"

#include <algorithm>

namespace layout {

namespace {

// Keeps, per thread, the rectangle bounding each inline containing block. collect_inline_extents
// builds a separate map from fragments without touching the shared one; store_inline_extents
// merges such a map in, and lookups see it until clear_inline_extents runs.
thread_local InlineExtents inline_extents_map;

}  // namespace

void store_inline_extents(const InlineExtents& extents) {
  // A node stored earlier gets its rectangle replaced, not united.
  for (const auto& [node, rect] : extents) inline_extents_map[node] = rect;
}

std::optional<Rect> inline_extent_of(NodeId node) {
  auto it = inline_extents_map.find(node);
  if (it == inline_extents_map.end()) return std::nullopt;
  return it->second;
}

void clear_inline_extents() { inline_extents_map.clear(); }

InlineExtents collect_inline_extents(const std::vector<LayoutBox>& fragments) {
  InlineExtents out;
  for (const LayoutBox& f : fragments) {
    if (!f.inline_containing_block) continue;
    const Rect r = f.border_box();
    auto [it, inserted] = out.try_emplace(*f.inline_containing_block, r);
    if (inserted) continue;
    Rect& u = it->second;
    const float left = std::min(u.x, r.x), top = std::min(u.y, r.y);
    // Edges are united before the width is derived: spans 0 to 10 and 5 to 30 give width 30.
    const float right = std::max(u.x + u.width, r.x + r.width), bottom = std::max(u.y + u.height, r.y + r.height);
    u = Rect{left, top, right - left, bottom - top};
  }
  return out;
}

}  // namespace layout
