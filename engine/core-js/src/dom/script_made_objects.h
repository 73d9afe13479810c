#pragma once
// Per-element objects that a small script function of the realm makes (the
// style declaration, dataset): the function is compiled once per page and
// kept on the window's hidden store, each element's object with the
// element's own properties (in its document's store, so it moves with the
// element to another document), so both go with the page's other values.
#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

// The element's object kept under `kept_as`, else made by calling the
// function `source` evaluates to (kept under `factory_key`) with the
// element's wrapper and `extra`; undefined for nodes that are not elements
// or when the function cannot run.
Value element_script_object(const dom::SharedDocument& doc, size_t node, std::string_view kept_as,
                            std::string_view factory_key, std::string_view source, std::initializer_list<Value> extra);

}  // namespace js
