#pragma once
// The text selection of input and textarea controls (HTML §4.10.18.7):
// selectionStart, selectionEnd, selectionDirection, setSelectionRange and
// select(). Offsets count UTF-16 code units of the control's value.
#include <cstddef>
#include <string_view>

#include "dom/document.h"
#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

// The selection member or native `name` of the node; undefined when the
// name is not one, null offsets for controls selection does not apply to.
Value read_text_selection_member(const dom::Document& doc, size_t node, std::string_view name);
// Script set the control's value: its cursor goes to the end of the new value.
void move_selection_to_end(size_t node);
// Forgets every control's selection (a new page run).
void reset_text_selections();

}  // namespace js
