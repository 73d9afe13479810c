#pragma once
// The text a reader sees in an element (innerText and outerText).
#include <cstddef>
#include <string>

#include "dom/document.h"
#include "dom/shared_document.h"

namespace js {

// The element's rendered text as the innerText getter gives it, under the
// caller's borrow of `doc` (the document `shared` holds); an element that
// is not rendered gives its descendant text.
std::string rendered_text_of(const dom::SharedDocument& shared, const dom::Document& doc, size_t node);

}  // namespace js
