#pragma once
// Element and document state natives: focus and blur, the constraint
// validation of form controls (HTML §4.10.20: checkValidity and
// reportValidity), hit tests over the layout boxes and the editing-command
// queries.
#include <cstddef>
#include <string>
#include <vector>

#include "dom/document.h"
#include "dom/shared_document.h"

#include "js/value.h"

namespace js {

// stepUp(n) and stepDown(n) (HTML §4.10.5.4): the value attribute moves by
// n times the step attribute (1 when missing or not above 0), then is held
// within min and max. The value is not snapped to the step base.
void input_step_by(const dom::SharedDocument& doc, size_t node, double n);
Completion step_up_native(const Value& self, const Value* args, size_t argc);
Completion step_down_native(const Value& self, const Value* args, size_t argc);

// checkValidity and reportValidity (one native): whether the receiver (a
// form: each of its controls) satisfies its constraints. No "invalid" event
// is fired and nothing is shown.
Completion check_validity_native(const Value& self, const Value* args, size_t argc);

// The control's ValidityState (HTML §4.10.20.3) as a new plain object:
// valid, valueMissing, typeMismatch, patternMismatch, tooLong, tooShort,
// rangeUnderflow, rangeOverflow, stepMismatch, badInput, customError; only
// the required constraint is checked, so valid is !valueMissing. Undefined
// for elements that are not input, select or textarea.
Value validity_state_of(const dom::Document& doc, size_t node);
// willValidate: a candidate for constraint validation (not disabled, not
// read-only, not a hidden/button/reset input); undefined for other elements.
Value will_validate_of(const dom::Document& doc, size_t node);

// focus(): the receiver becomes the document's focused element when it is
// focusable; blur(): it stops being focused. No focus events are fired.
Completion focus_native(const Value& self, const Value* args, size_t argc);
Completion blur_native(const Value& self, const Value* args, size_t argc);

// document.elementFromPoint(x, y) and elementsFromPoint(x, y) over the
// boxes of a fresh layout: the elements whose box holds the point (given in
// viewport coordinates, moved by the window's scroll offset), the last in
// tree order first, the html element last; non-finite coordinates or a
// point outside the viewport give none.
Completion element_from_point_native(const Value& self, const Value* args, size_t argc);
Completion elements_from_point_native(const Value& self, const Value* args, size_t argc);
// document.execCommand and queryCommandSupported: true for cut, copy,
// unselect and selectall (ASCII case-insensitive); nothing is executed.
Completion exec_command_native(const Value& self, const Value* args, size_t argc);
Completion query_command_supported_native(const Value& self, const Value* args, size_t argc);

}  // namespace js
