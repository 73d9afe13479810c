#pragma once
// A pre-order walk of a box tree without recursion, however deep it is.
#include <vector>

#include "layout/layout_box.h"

namespace layout {

// Calls `visit` with every box, parents before children, children in order.
template <class Visit>
void for_each_box(const LayoutBox& root, Visit&& visit) {
  std::vector<const LayoutBox*> stack{&root};
  while (!stack.empty()) {
    const LayoutBox& b = *stack.back();
    stack.pop_back();
    visit(b);
    for (auto it = b.children.rbegin(); it != b.children.rend(); ++it) stack.push_back(&*it);
  }
}

}  // namespace layout
