// The computed style box generation reads for a node, or none when the cascade
// left the node unstyled.
#pragma once

#include "css/cascade.h"
#include "css/computed_style.h"
#include "dom/document.h"

namespace layout {

inline const css::ComputedStyle* node_style(const css::StyleTable& styles, dom::NodeId node) {
  auto it = styles.find(node);
  return it == styles.end() ? nullptr : &it->second;
}

}  // namespace layout
