#pragma once
// The elements of a parsed page in tree order, as a browser's document lists
// them: template contents (fragments) are not part of the document tree.
#include <vector>

#include "dom/document.h"

namespace cli {

inline std::vector<dom::NodeId> page_elements(const dom::Document& doc) {
  std::vector<dom::NodeId> out;
  std::vector<dom::NodeId> stack(doc.node(doc.root()).children.rbegin(), doc.node(doc.root()).children.rend());
  while (!stack.empty()) {
    dom::NodeId id = stack.back();
    stack.pop_back();
    const dom::Node& n = doc.node(id);
    if (n.kind() == dom::NodeKind::Fragment) continue;
    if (n.is_element()) out.push_back(id);
    stack.insert(stack.end(), n.children.rbegin(), n.children.rend());
  }
  return out;
}

}  // namespace cli
