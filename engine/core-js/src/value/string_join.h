#pragma once
// Concatenations the operators take a shorter road for.
#include "js/value.h"

namespace js {

// `text + number` (or `number + text` when `number_first`): the number's
// text written straight into the result when it is short, with no string
// value made for the number; a long one leaves a pending join as any
// concatenation does.
Value joined_str_and_number(const Value& text, double number, bool number_first);
// The same, writing the number's text into `text` itself when nothing else
// holds it.
Value joined_str_and_number(Value&& text, double number, bool number_first);

}  // namespace js
