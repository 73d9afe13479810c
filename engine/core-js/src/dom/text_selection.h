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
// Where a control keeps the value its value attribute held before script
// or the user first changed it (null: absent), which form reset restores.
inline constexpr std::string_view kDefaultValueKey = "__default_value";
// Notes the control's default value unless it is noted already; input and
// textarea elements only.
void remember_default_value(const dom::SharedDocument& doc, size_t node);
// Writes the control's value as script or the user changes it: the default
// is noted first, then the attribute changes with its change notes.
void write_control_value(const dom::SharedDocument& doc, size_t node, std::string_view value);
// Forgets every control's selection (a new page run).
void reset_text_selections();

}  // namespace js
