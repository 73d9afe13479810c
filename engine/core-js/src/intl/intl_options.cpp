// The option readers every Intl constructor shares (ECMA-402 §9.2.12-15).
#include "intl/intl_options.h"

#include <cmath>

#include "builtins/argument_conversions.h"
#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/vm.h"

namespace js {

// Turns loosely typed script values into checked C++ ones for the Intl constructors. An options
// argument is first coerced, which rejects null and swaps undefined for an empty object; the typed
// readers then fetch each property through read_intl_option and convert it. A completion thrown by
// a getter or conversion is handed straight back before the optional result is written. An absent
// property leaves that result alone too, so the caller applies its own default.
IntlThrow coerce_intl_options(const Value& options, Value& out) {
  if (options.is_undefined()) {
    out = Value::object_from_plain_pairs({});
    return std::nullopt;
  }
  if (options.is_null()) return throw_error("TypeError: Cannot convert undefined or null to object");
  out = options;
  return std::nullopt;
}

IntlThrow read_intl_option(const Value& options, std::string_view name, Value& out) {
  out = Value::undefined();
  if (!options.is_object_type()) return std::nullopt;
  // Getters may run script and so need a Vm; when there is no current one, the plain member lookup
  // answers instead.
  if (Vm* vm = current_vm()) {
    Completion read = read_member(*vm, options, name);
    if (read.thrown) return read;
    out = std::move(read.value);
    return std::nullopt;
  }
  out = get_member(options, name);
  return std::nullopt;
}

IntlThrow string_option(const Value& options, std::string_view name, std::initializer_list<std::string_view> allowed,
                        std::optional<std::string>& out) {
  Value v;
  if (IntlThrow thrown = read_intl_option(options, name, v)) return thrown;
  if (v.is_undefined()) return std::nullopt;
  std::string text;
  if (IntlThrow thrown = text_of_arg(v, text)) return thrown;
  if (allowed.size() != 0) {
    bool found = false;
    for (std::string_view a : allowed) found = found || a == text;
    if (!found)
      return throw_error("RangeError: Value " + text + " out of range for Intl options property " + std::string(name));
  }
  out = std::move(text);
  return std::nullopt;
}

IntlThrow bool_option(const Value& options, std::string_view name, std::optional<bool>& out) {
  Value v;
  if (IntlThrow thrown = read_intl_option(options, name, v)) return thrown;
  // Absence stays distinct from false: {x: false} stores false, while {} leaves `out` unset.
  if (!v.is_undefined()) out = v.to_boolean();
  return std::nullopt;
}

IntlThrow number_option(const Value& options, std::string_view name, int lo, int hi, std::optional<int>& out) {
  Value v;
  if (IntlThrow thrown = read_intl_option(options, name, v)) return thrown;
  return default_number_option(v, name, lo, hi, out);
}

IntlThrow default_number_option(const Value& v, std::string_view name, int lo, int hi, std::optional<int>& out) {
  if (v.is_undefined()) return std::nullopt;
  double d = 0;
  if (IntlThrow thrown = number_of_arg(v, d)) return thrown;
  // The negated form also rejects NaN, which fails both comparisons. Checking before flooring
  // means that with hi = 20, 20.5 throws instead of becoming 20, while 3.7 is accepted and becomes
  // 3. It also keeps the cast to int within range.
  if (!(d >= lo && d <= hi)) return throw_error("RangeError: " + std::string(name) + " value is out of range.");
  out = static_cast<int>(std::floor(d));
  return std::nullopt;
}

Completion option_range_error(std::string_view kind, std::string_view name, std::string_view value) {
  return throw_error("RangeError: Value " + std::string(value) + " out of range for Intl." + std::string(kind) +
                     " options property " + std::string(name));
}

}  // namespace js
