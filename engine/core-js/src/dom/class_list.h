#pragma once
// An element's `classList` (DOM §7.1, DOMTokenList over the "class"
// attribute): every read parses the attribute again, every change writes
// the serialised set back and is noted like any attribute write.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "js/value.h"

namespace js {

// The element's list, made on first read and the same object after;
// undefined for nodes that are not elements.
Value class_list_of(const dom::SharedDocument& doc, size_t node);

// DOM's ordered set parser: the text split at ASCII white space, each
// token once, in first-seen order (linear in the text).
std::vector<std::string_view> ordered_token_set(std::string_view text);

}  // namespace js
