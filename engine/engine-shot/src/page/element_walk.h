#pragma once
// The pre-pass walk: every element at or below a start node in document
// order, with an explicit stack (page input never decides recursion depth).
#include <vector>

#include "dom/document.h"

namespace shot {

template <class Visit>
void for_each_element(const dom::Document& doc, dom::NodeId start, Visit&& visit) {
  if (!doc.contains(start)) return;
  std::vector<dom::NodeId> stack{start};
  while (!stack.empty()) {
    const dom::NodeId n = stack.back();
    stack.pop_back();
    if (const dom::ElementData* e = doc.node(n).element()) visit(n, *e);
    const std::vector<dom::NodeId>& kids = doc.node(n).children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
}

}  // namespace shot
