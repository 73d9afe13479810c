#pragma once
// The tree-order walk over a range (included by range.h), on an explicit
// stack: one frame per open node, never recursion.
#include <unordered_set>

namespace js {

namespace range_detail {

struct WalkFrame {
  size_t node;
  size_t raw;     // next position in the raw child list
  size_t listed;  // listed children passed so far
};

// Whether the raw child is a listed one (template contents are not).
inline bool listed_child(const dom::Document& doc, size_t child) {
  return doc.node(child).kind() != dom::NodeKind::Fragment;
}

// Raw position of the listed child at `index`; the child count when past it.
inline size_t raw_position(const dom::Document& doc, size_t node, uint64_t index) {
  const std::vector<size_t>& kids = doc.node(node).children;
  uint64_t seen = 0;
  for (size_t i = 0; i < kids.size(); ++i) {
    if (!listed_child(doc, kids[i])) continue;
    if (seen == index) return i;
    ++seen;
  }
  return kids.size();
}

}  // namespace range_detail

template <class Visit>
void walk_range(const dom::Document& doc, BoundaryPoint start, BoundaryPoint end, Visit&& visit) {
  using range_detail::WalkFrame;
  // Within one character data node nothing is contained.
  if (start.node == end.node && is_character_data(doc, start.node)) return;
  const std::vector<size_t> end_chain = ancestor_chain(doc, end.node);
  const std::unordered_set<size_t> end_ancestors(end_chain.begin(), end_chain.end());
  const bool end_is_data = is_character_data(doc, end.node);
  // The frames from the root down to the start container, each resuming
  // after the child that leads towards the start.
  std::vector<WalkFrame> stack;
  const std::vector<size_t> chain = ancestor_chain(doc, start.node);
  stack.reserve(chain.size() + 8);
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    const size_t child = chain[i + 1];
    const std::vector<size_t>& kids = doc.node(chain[i]).children;
    size_t raw = 0, listed = 0;
    while (raw < kids.size() && kids[raw] != child) listed += range_detail::listed_child(doc, kids[raw++]);
    stack.push_back({chain[i], raw + 1, listed + 1});
  }
  if (!is_character_data(doc, start.node)) {
    const size_t raw = range_detail::raw_position(doc, start.node, start.offset);
    stack.push_back({start.node, raw, start.offset});
  }
  while (!stack.empty()) {
    WalkFrame& top = stack.back();
    const std::vector<size_t>& kids = doc.node(top.node).children;
    if (!end_is_data && top.node == end.node && top.listed >= end.offset) return;
    if (top.raw >= kids.size()) {
      stack.pop_back();
      continue;
    }
    const size_t child = kids[top.raw++];
    if (!range_detail::listed_child(doc, child)) continue;
    ++top.listed;
    if (end_ancestors.count(child)) {
      if (child == end.node && end_is_data) return;
      if (!visit(child, true)) return;
      stack.push_back({child, 0, 0});
      continue;
    }
    if (!visit(child, false)) return;
  }
}

}  // namespace js
