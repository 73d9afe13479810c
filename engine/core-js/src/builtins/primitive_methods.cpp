// Methods of numbers and functions' toString, handed out as natives by the member read.
#include <optional>

#include "builtins/native_names.h"
#include "js/builtins.h"
#include "js/intl.h"
#include "js/object.h"

namespace js {

namespace {

Completion fn_to_string(const Value& self, const Value*, size_t) {
  if (!is_callable(self)) return throw_error("TypeError: Function.prototype.toString requires that 'this' be a Function");
  return Completion::normal(Value::from_string(function_source_text(self)));
}

// thisBooleanValue (ECMA-262 §20.3.3.3.1): a boolean, a Boolean wrapper,
// or Boolean.prototype itself (whose value is false); anything else is a
// TypeError naming the method.
std::optional<bool> this_boolean_value(const Value& self) {
  if (self.is_bool()) return self.as_bool();
  if (!self.is_object()) return std::nullopt;
  if (auto p = get_own(self, "__primitive__"); p && p->is_bool()) return p->as_bool();
  if (auto k = get_own(self, "__proto_kind__"); k && k->is_str() && k->str() == "boolean") return false;
  return std::nullopt;
}
Completion boolean_to_string(const Value& self, const Value*, size_t) {
  std::optional<bool> b = this_boolean_value(self);
  if (!b) return throw_error("TypeError: Boolean.prototype.toString requires that 'this' be a Boolean");
  return Completion::normal(Value::from_str(*b ? "true" : "false"));
}
Completion boolean_value_of(const Value& self, const Value*, size_t) {
  std::optional<bool> b = this_boolean_value(self);
  if (!b) return throw_error("TypeError: Boolean.prototype.valueOf requires that 'this' be a Boolean");
  return Completion::normal(Value::boolean(*b));
}

}  // namespace

std::string function_source_text(const Value& fn) {
  if (fn.is_function()) return fn.to_string();
  // ECMA-262 §20.2.3.5: a built-in function, a bound function and a callable
  // proxy show the NativeFunction form. A bound function's "bound f" is not a
  // name that form takes, and a proxy's name is not read (that would run its
  // traps), so both show none.
  std::string name;
  if (!is_proxy(fn)) {
    Value given = get_member(fn, "name");
    if (given.is_str() && !given.str().starts_with("bound ")) name = given.str();
  }
  return "function " + name + "() { [native code] }";
}

Value boolean_method_native(std::string_view name) {
  if (name == "toString") return shared_named_native(boolean_to_string, "toString", 0);
  if (name == "valueOf") return shared_named_native(boolean_value_of, "valueOf", 0);
  return Value();
}

Value function_to_string_native() { return shared_named_native(fn_to_string, "toString", 0); }

Value number_method_native(std::string_view name) {
  if (Value v = number_format_native(name); !v.is_undefined()) return v;
  if (name == "toLocaleString") return shared_named_native(number_to_locale_string, "toLocaleString", 0);
  return Value();
}

}  // namespace js
