#pragma once
// The page's computed styles as script-facing members read them
// (getComputedStyle, innerText).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "css/cascade.h"
#include "dom/shared_document.h"

namespace js {

// The style table of `doc` (the document `shared` holds, under the caller's
// borrow) with the author sheets and the page's style elements; styled again
// only when the document, its mutation count or the author style text
// changed since the last call.
const css::StyleTable& page_style_table(const dom::SharedDocument& shared, const dom::Document& doc);

// How many times this thread styled a page for script (tests watch it).
uint64_t page_stylings();

// After script changed attribute `name` of `node` (its value before:
// `old_value`, none when it was added) and counted the change: keeps the
// cached table current when no rule of its sheets can see the change (CSS
// Selectors' invalidation: a class token or id no selector names, a data-,
// aria- or title attribute no selector or attr() names). The document must
// not be borrowed for writing.
void keep_page_styles_across_attribute_change(const dom::SharedDocument& shared, size_t node, std::string_view name,
                                              const std::optional<std::string>& old_value);

}  // namespace js
