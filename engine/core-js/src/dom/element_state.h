#pragma once
// Element and document state natives: focus and blur, the constraint
// validation of form controls (HTML §4.10.20: checkValidity and
// reportValidity), hit tests over the layout boxes and the editing-command
// queries.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "dom/document.h"
#include "dom/shared_document.h"

#include "js/value.h"

namespace js {

struct Vm;

// stepUp(n) and stepDown(n) (HTML §4.10.5.4): the value attribute moves by
// n times the step attribute (1 when missing or not above 0), then is held
// within min and max. The value is not snapped to the step base.
void input_step_by(const dom::SharedDocument& doc, size_t node, double n);
Completion step_up_native(const Value& self, const Value* args, size_t argc);
Completion step_down_native(const Value& self, const Value* args, size_t argc);

// checkValidity and reportValidity (one native): whether the receiver (a
// form: each of its controls) satisfies its constraints. Each candidate
// that fails hears a cancelable, non-bubbling "invalid" event; nothing is
// shown.
Completion check_validity_native(const Value& self, const Value* args, size_t argc);

// The control's ValidityState (HTML §4.10.20.3), one object for the
// control's life whose members read the control now: valid, valueMissing,
// typeMismatch, patternMismatch, tooLong, tooShort, rangeUnderflow,
// rangeOverflow, stepMismatch, badInput, customError. Buttons, fieldsets,
// outputs and objects have only customError. Undefined for other elements.
Value validity_state_of(const dom::SharedDocument& handle, const dom::Document& doc, size_t node);
// willValidate: a candidate for constraint validation (not disabled, also
// by a fieldset, not read-only, not in a datalist, not a hidden/button/reset
// input or a button/reset button); false for fieldset, output and object,
// undefined for other elements.
Value will_validate_of(const dom::Document& doc, size_t node);
// validationMessage: "" for a valid control or one that is no candidate;
// the custom message when one is set, else the engine's text for the first
// failing state.
std::string validation_message_of(const dom::Document& doc, size_t node);

// focus(): the receiver becomes the document's focused element when it is
// focusable; blur(): it stops being focused. The element losing focus hears
// blur then focusout, the one gaining it focus then focusin.
Completion focus_native(const Value& self, const Value* args, size_t argc);
// HTML §6.6.4 "focus update steps" for one element losing focus and one
// gaining it (either may be none): trusted blur and focusout at the old,
// then focus and focusin at the new, each naming the other as its
// relatedTarget. The document's focused element is already the new one.
Completion run_focus_update(Vm& vm, const dom::SharedDocument& doc, std::optional<size_t> old_focus,
                            std::optional<size_t> new_focus);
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
