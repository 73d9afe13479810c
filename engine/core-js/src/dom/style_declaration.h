#pragma once
// An element's `style` (CSSOM §6.7, CSSStyleDeclaration) over its style
// attribute: each property read parses the attribute's declarations, each
// write rewrites the attribute.
#include <cstddef>

#include "js/inline_style.h"
#include "js/value.h"

namespace js {

// The element's declaration object, made on first read and the same object
// after; undefined for nodes that are not elements.
Value style_declaration_of(const dom::SharedDocument& doc, size_t node);

}  // namespace js
