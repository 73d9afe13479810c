// Methods of numbers and functions' toString, handed out as natives by the member read.
#include "js/builtins.h"
#include "js/intl.h"

namespace js {

namespace {

Completion fn_to_string(const Value& self, const Value*, size_t) {
  if (self.is_function()) return Completion::normal(Value::from_string(self.to_string()));
  return Completion::normal(Value::from_str("function () { [native code] }"));
}

}  // namespace

Value function_to_string_native() { return shared_native(fn_to_string); }

Value number_method_native(std::string_view name) {
  if (Value v = number_format_native(name); !v.is_undefined()) return v;
  if (name == "toLocaleString") return shared_native(number_to_locale_string);
  return Value();
}

}  // namespace js
