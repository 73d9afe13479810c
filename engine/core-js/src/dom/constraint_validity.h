#pragma once
// The constraint-validation states of form controls beyond the required
// attribute (HTML §4.10.20.3, §4.10.5.1): type, pattern, length, range and
// step mismatches and the custom validity message.
#include <cstddef>
#include <string>
#include <string_view>

#include "dom/document.h"
#include "js/value.h"

namespace js {

struct ValidityStates {
  bool type_mismatch = false;
  bool pattern_mismatch = false;
  bool too_long = false;
  bool too_short = false;
  bool range_underflow = false;
  bool range_overflow = false;
  bool step_mismatch = false;
  bool bad_input = false;
  bool custom_error = false;
  bool any() const {
    return type_mismatch || pattern_mismatch || too_long || too_short || range_underflow || range_overflow ||
           step_mismatch || bad_input || custom_error;
  }
};

// The states of an input, select or textarea that is not barred from
// validation; all false for other nodes.
ValidityStates validity_states(const dom::Document& doc, size_t node);
// The message setCustomValidity stored ("" when none).
std::string custom_validity_message(size_t node);
// setCustomValidity(message).
Completion set_custom_validity_native(const Value& self, const Value* args, size_t argc);
// Where the user's last edit of a control is noted: tooLong and tooShort
// hold only for a value the user typed, not for one a script set.
inline constexpr std::string_view kUserEditedKey = "__user_edited";

}  // namespace js
