#pragma once
// Messages between a page and its workers travel as text: JSON, in which
// what JSON would lose of a structured clone (HTML §2.7.3) is written as a
// one-member object under a key of the engine's (a script's own key that
// could be taken for one is written escaped):
// undefined, NaN, the infinities and -0, Dates and RegExps, in arrays and
// objects as at the top. Functions are left out as JSON leaves them out.
#include <optional>
#include <string>
#include <string_view>

#include "js/value.h"

namespace js {

// The text of a message, or none when nothing of it can be written (a
// function, a cycle, nesting past the JSON bound). Getters and toJSON run
// as in JSON.stringify when a realm runs on this thread.
std::optional<std::string> write_message_text(const Value& message);
// The message a text stands for: a fresh value of this thread; undefined
// for an empty or ill-formed text.
Value read_message_text(std::string_view text);

}  // namespace js
