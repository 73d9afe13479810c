#pragma once
// Markup insertion beside elements, selector tests, namespaced tag
// collections, rendered text and the traversal factories of node wrappers.
#include <cstddef>
#include <string_view>

#include "dom/document.h"
#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

// A member of this group; undefined when the name is not one of them or the
// receiver is not one the member answers (the read falls through).
Value read_markup_member(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                         std::string_view name);

// DOMParser's parseFromString(string, type).
Completion parse_from_string_native(const Value& self, const Value* args, size_t argc);

// new XMLSerializer(): an object with serializeToString(node).
Completion xml_serializer_construct(const Value& self, const Value* args, size_t argc);

}  // namespace js
