#pragma once
// The bounds on a document's node count and an element's attribute count
// that script-made nodes and attributes respect.
#include "dom/document.h"
#include "js/value.h"

namespace js {

// True when the document already holds kMaxDocumentNodes nodes.
bool node_limit_reached(const dom::Document& doc);
// The thrown "RangeError: too many nodes in the document".
Completion node_limit_error();

// The most attributes script gives one element.
inline constexpr size_t kMaxElementAttributes = 65536;
// True when the node is an element that already holds kMaxElementAttributes
// attributes: a new name would pass the bound.
bool attribute_limit_reached(const dom::Document& doc, size_t node);
// The thrown "RangeError: too many attributes".
Completion attribute_limit_error();

}  // namespace js
