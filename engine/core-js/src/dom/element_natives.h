#pragma once
// Attribute, tree and event members of node wrappers.
#include <cstddef>
#include <string_view>

#include "dom/document.h"
#include "js/value.h"

namespace js {

// getAttribute, setAttribute, hasAttribute or removeAttribute, the methods
// scripts read most, which no other member of any node answers; undefined
// for every other name.
Value read_attribute_method(std::string_view name);
// A member of this group; undefined when the name is not one of them.
Value read_node_member(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                       std::string_view name);

}  // namespace js
