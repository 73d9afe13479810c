#pragma once
// Pre-order walk over child lists with an explicit stack: page input decides
// how deep a tree is, so the walk never recurses.
#include <vector>

#include "dom/document.h"

namespace dom {

enum class WalkStep { Descend, SkipChildren, Stop };

// Calls `visit(id)` for `start` and every node below it, children in order,
// each before its own subtree. Shadow trees are not entered.
template <class Visit>
void walk_preorder(const Document& doc, NodeId start, Visit&& visit) {
  std::vector<NodeId> pending{start};
  while (!pending.empty()) {
    NodeId id = pending.back();
    pending.pop_back();
    WalkStep step = visit(id);
    if (step == WalkStep::Stop) return;
    if (step == WalkStep::SkipChildren) continue;
    const std::vector<NodeId>& kids = doc.node(id).children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) pending.push_back(*it);
  }
}

}  // namespace dom
