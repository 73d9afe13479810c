#pragma once
// Element state natives: focus and blur, and the constraint validation of
// form controls (HTML §4.10.20): checkValidity and reportValidity.
#include <cstddef>

#include "js/value.h"

namespace js {

// checkValidity and reportValidity (one native): whether the receiver (a
// form: each of its controls) satisfies its constraints. No "invalid" event
// is fired and nothing is shown.
Completion check_validity_native(const Value& self, const Value* args, size_t argc);

// focus(): the receiver becomes the document's focused element when it is
// focusable; blur(): it stops being focused. No focus events are fired.
Completion focus_native(const Value& self, const Value* args, size_t argc);
Completion blur_native(const Value& self, const Value* args, size_t argc);

}  // namespace js
