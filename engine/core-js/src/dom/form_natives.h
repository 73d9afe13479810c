#pragma once
// The methods of select and form elements that change the tree or the
// controls' state (HTML §4.10.7, §4.10.3): select add and remove, form
// reset.
#include <cstddef>
#include <string_view>

#include "dom/document.h"
#include "js/value.h"

namespace js {

// The method `name` of the element, undefined when it has none of these.
// The caller holds a shared borrow of `doc`.
Value read_form_method(const dom::Document& doc, size_t node, std::string_view name);

}  // namespace js
