#pragma once
// The bound on a document's node count that script-made nodes respect.
#include "dom/document.h"
#include "js/value.h"

namespace js {

// True when the document already holds kMaxDocumentNodes nodes.
bool node_limit_reached(const dom::Document& doc);
// The thrown "RangeError: too many nodes in the document".
Completion node_limit_error();

}  // namespace js
