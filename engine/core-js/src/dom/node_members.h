#pragma once
// The members every node wrapper answers about its node: names and
// namespaces, character data, element-only navigation, template contents and
// shadow links, the attribute list, the reflections common to all elements
// and the trivial methods whose whole behaviour is theirs.
#include <cstddef>
#include <optional>
#include <string_view>

#include "dom/document.h"
#include "js/value.h"

namespace js {

// A member of this group; undefined when the name is not one of them or the
// receiver is not one the member answers (the read falls through).
Value read_tree_member(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                       std::string_view name);

// The node's parent as DOM's parentNode gives it: none for fragments
// (template contents and shadow roots have no parent node).
std::optional<size_t> parent_node_of(const dom::Document& doc, size_t node);
// The children script lists: the child list without Fragment children
// (template contents are not children).
std::vector<size_t> listed_children(const dom::Document& doc, size_t node);

}  // namespace js
