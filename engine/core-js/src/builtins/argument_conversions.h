#pragma once
// ToString and ToNumber of native arguments, running an object's conversion
// methods: none on success, else the thrown value.
#include <optional>
#include <string>
#include <string_view>

#include "js/value.h"

namespace js {

// ToString into `out` (ill-formed UTF-8 replaced, so positions count scalars).
std::optional<Completion> text_of_arg(const Value& v, std::string& out);
// RequireObjectCoercible and ToString of a String.prototype method's
// receiver: the TypeError "String.prototype.<method> called on null or
// undefined" for those two.
std::optional<Completion> receiver_text(const Value& self, std::string_view method, std::string& out);
// ToNumber into `out`.
std::optional<Completion> number_of_arg(const Value& v, double& out);

}  // namespace js
