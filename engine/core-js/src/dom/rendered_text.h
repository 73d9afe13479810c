#pragma once
// The text a reader sees in an element (innerText and outerText).
#include <cstddef>
#include <string>
#include <string_view>

#include "dom/document.h"
#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

// The element's rendered text as the innerText getter gives it, under the
// caller's borrow of `doc` (the document `shared` holds); an element that
// is not rendered gives its descendant text.
std::string rendered_text_of(const dom::SharedDocument& shared, const dom::Document& doc, size_t node);

// The innerText setter (HTML §3.2.7 "rendered text fragment"): the
// element's children are replaced by the text's lines as Text nodes with a
// br element for each line break (CR LF, LF or CR); the empty text leaves
// no children. Throws the node limit's error past it.
Completion set_inner_text(const dom::SharedDocument& doc, size_t node, std::string_view text);

}  // namespace js
