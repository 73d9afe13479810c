#pragma once
// The page's computed styles as script-facing members read them
// (getComputedStyle, innerText).
#include "css/cascade.h"
#include "dom/shared_document.h"

namespace js {

// The style table of `doc` (the document `shared` holds, under the caller's
// borrow) with the author sheets and the page's style elements; styled again
// only when the document, its mutation count or the author style text
// changed since the last call.
const css::StyleTable& page_style_table(const dom::SharedDocument& shared, const dom::Document& doc);

}  // namespace js
