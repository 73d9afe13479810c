#pragma once
// Boxes with computed styles for the formatting tests: each styled box gets a
// fresh node id and an entry in the style table.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "css/cascade.h"
#include "layout/layout_box.h"

namespace layout::testing {

using Props = std::vector<std::pair<std::string, std::string>>;

struct StyledBoxes {
  css::StyleTable styles;
  std::uint64_t next_node = 1;

  // A box whose element has exactly these properties.
  LayoutBox styled(const Props& props) {
    LayoutBox b;
    b.node = next_node++;
    css::ComputedStyle& s = styles[*b.node];
    for (const auto& [k, v] : props) s.props[k] = v;
    return b;
  }
  // A box with an element but no entry in the style table.
  LayoutBox unstyled_element() {
    LayoutBox b;
    b.node = next_node++;
    return b;
  }
  const css::ComputedStyle* style(const LayoutBox& b) const {
    if (!b.node) return nullptr;
    auto it = styles.find(*b.node);
    return it == styles.end() ? nullptr : &it->second;
  }
};

}  // namespace layout::testing
