#pragma once
// The values of input and textarea controls (HTML §4.10.5.4 "value" mode,
// §4.10.11): script and the user change a control's value, never its value
// attribute (the default value); the document keeps the changed value with
// the control's dirty value flag, and a form reset drops it.
#include <cstddef>
#include <string>
#include <string_view>

#include "dom/document.h"
#include "dom/shared_document.h"

namespace js {

// Whether the node is an HTML element of that tag (the controls' test).
bool is_html_with_value(const dom::Document& doc, size_t node, std::string_view tag);
// Whether the control's value is its own (a textarea, or an input whose
// type is in the value mode), else its value attribute (the default and
// default/on modes) or nothing (the filename mode).
bool keeps_own_value(const dom::Document& doc, size_t node);
// The control's value now: the changed value, else the default (an
// input's value attribute, a textarea's text).
std::string current_control_value(const dom::Document& doc, size_t node);
// Script or the user set the value: the control's own value, or the value
// attribute of an input in the default modes (with its change notes).
void store_control_value(const dom::SharedDocument& doc, size_t node, std::string value);
// Script set the value: no longer the user's edit.
void set_value_by_script(const dom::SharedDocument& doc, size_t node, std::string value);
// HTML §4.10.21 reset: the value follows its default again.
void reset_control_value(const dom::SharedDocument& doc, size_t node);

}  // namespace js
