#pragma once
// An HTML element's `dataset` (HTML §3.2.6.6, DOMStringMap) over its data-*
// attributes: each member read, write, deletion and key listing goes to the
// attributes at the time of the access.
#include <cstddef>

#include "js/value.h"

namespace js {

// The element's map, made on first read and the same object after;
// undefined for nodes that are not elements.
Value dataset_of(const dom::SharedDocument& doc, size_t node);

}  // namespace js
