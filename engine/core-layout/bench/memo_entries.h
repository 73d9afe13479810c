#pragma once
// The number of per-box memo entries a laid-out tree needs: its largest box
// id plus one.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "layout/layout_box.h"

namespace layout_bench {

inline std::uint32_t memo_entries(const layout::LayoutBox& root) {
  std::uint32_t top = 0;
  std::vector<const layout::LayoutBox*> stack{&root};
  while (!stack.empty()) {
    const layout::LayoutBox* b = stack.back();
    stack.pop_back();
    top = std::max(top, b->box_id);
    for (const layout::LayoutBox& c : b->children) stack.push_back(&c);
  }
  return top + 1;
}

}  // namespace layout_bench
