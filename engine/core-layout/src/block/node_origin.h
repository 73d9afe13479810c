#pragma once
// The element a pseudo-element style key stands for.
#include <optional>

#include "css/rule_index.h"
#include "layout/layout_box.h"

namespace layout {

// The originating element of a ::before, ::after, ::placeholder, ::marker or
// ::first-letter key; none for a plain node id.
inline std::optional<NodeId> pseudo_element_origin(NodeId key) {
  for (int kind = css::kPseudoElementKinds - 1; kind >= 0; --kind)
    if (key >= css::kPseudoKeyOffset[kind]) return key - css::kPseudoKeyOffset[kind];
  return std::nullopt;
}

}  // namespace layout
