#pragma once
// The computed style of a node, or null when the style table has none.
#include "css/cascade.h"
#include "dom/node.h"

namespace layout {

inline const css::ComputedStyle* node_style(const css::StyleTable& styles, dom::NodeId node) {
  auto it = styles.find(node);
  return it == styles.end() ? nullptr : &it->second;
}

}  // namespace layout
