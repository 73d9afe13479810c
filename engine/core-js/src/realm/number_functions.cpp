// The global number functions and Number's own tests.
#include <cmath>

#include "js/builtins.h"
#include "js/conversions.h"
#include "js/vm.h"
#include "realm/global_natives.h"

namespace js {

namespace {

// 2^53 - 1, the last integer before neighbours share a double: 2^53 + 1 already rounds to 2^53.
constexpr double kMaxSafeInteger = 9007199254740991.0;

// Infinity equals its own truncation, so finiteness is tested as well; -0 passes.
bool is_integral_number(const Value& v) {
  if (!v.is_number()) return false;
  double d = v.as_number();
  return std::isfinite(d) && std::trunc(d) == d;
}

// The argument as text (ToString, which runs an object's conversion methods).
Completion text_argument(const Value* args, size_t argc) {
  const Value& v = arg_at(args, argc, 0);
  if (Vm* vm = current_vm(); vm && v.is_object()) return coerce_to_string(*vm, v);
  if (v.is_heap_kind(HeapKind::Symbol)) return throw_error("TypeError: Cannot convert a Symbol value to a string");
  return Completion::normal(Value::from_string(v.to_string()));
}

}  // namespace

// ToNumber for the global isNaN and isFinite and for parseInt's radix. An object may run script
// here, so callers must check thrown before they read the number.
Completion to_number_value(const Value& v) {
  Value primitive = v;
  if (Vm* vm = current_vm(); vm && v.is_object()) {
    Completion c = to_primitive(*vm, v, "number");
    if (c.thrown) return c;
    primitive = std::move(c.value);
  }
  // Tested after the object step because a conversion method may itself return a Symbol or a
  // BigInt.
  if (primitive.is_heap_kind(HeapKind::Symbol)) return throw_error("TypeError: Cannot convert a Symbol value to a number");
  if (primitive.is_heap_kind(HeapKind::BigInt)) return throw_error("TypeError: Cannot convert a BigInt value to a number");
  return Completion::normal(Value::number(primitive_of(primitive).to_number()));
}

Completion global_is_nan_native(const Value&, const Value* args, size_t argc) {
  Completion n = to_number_value(arg_at(args, argc, 0));
  if (n.thrown) return n;
  return Completion::normal(Value::boolean(std::isnan(n.value.as_number())));
}

Completion global_is_finite_native(const Value&, const Value* args, size_t argc) {
  Completion n = to_number_value(arg_at(args, argc, 0));
  if (n.thrown) return n;
  return Completion::normal(Value::boolean(std::isfinite(n.value.as_number())));
}

// No conversion takes place, so a string gives false here, where the global isNaN first turns it
// into a number.
Completion number_is_nan_native(const Value&, const Value* args, size_t argc) {
  const Value& v = arg_at(args, argc, 0);
  return Completion::normal(Value::boolean(v.is_number() && std::isnan(v.as_number())));
}

Completion number_is_finite_native(const Value&, const Value* args, size_t argc) {
  const Value& v = arg_at(args, argc, 0);
  return Completion::normal(Value::boolean(v.is_number() && std::isfinite(v.as_number())));
}

Completion number_is_integer_native(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::boolean(is_integral_number(arg_at(args, argc, 0))));
}

Completion number_is_safe_integer_native(const Value&, const Value* args, size_t argc) {
  const Value& v = arg_at(args, argc, 0);
  return Completion::normal(Value::boolean(is_integral_number(v) && std::fabs(v.as_number()) <= kMaxSafeInteger));
}

Completion parse_float_native(const Value&, const Value* args, size_t argc) {
  Completion text = text_argument(args, argc);
  if (text.thrown) return text;
  std::string s(trim_string_space(text.value.str()));
  if (s.empty()) return Completion::normal(Value::number(NAN));
  // These are prefix tests, so "Infinityx" is Infinity too; they precede the loop, which skips
  // text containing an n.
  if (s.starts_with("Infinity") || s.starts_with("+Infinity")) return Completion::normal(Value::number(INFINITY));
  if (s.starts_with("-Infinity")) return Completion::normal(Value::number(-INFINITY));
  // The longest prefix that reads as a decimal number.
  for (size_t len = s.size(); len > 0; --len) {
    double d = 0;
    std::string_view prefix(s.data(), len);
    // Skipping a prefix leaves a shorter one to try: "1e" falls back to "1", and "0x10" passes
    // over each prefix with an x and ends at "0".
    if (prefix.back() == 'e' || prefix.back() == 'E' || prefix.find_first_of("xXnN") != std::string_view::npos) continue;
    if (parse_number_text(prefix, d)) return Completion::normal(Value::number(d));
  }
  return Completion::normal(Value::number(NAN));
}

Completion parse_int_native(const Value&, const Value* args, size_t argc) {
  Completion text = text_argument(args, argc);
  if (text.thrown) return text;
  // ECMA-262 §19.2.5 step 2: white space and line terminators of every
  // kind go first (the no-break and Unicode spaces, LS and PS as well).
  std::string_view s = trim_string_space(text.value.str());
  if (s.empty()) return Completion::normal(Value::number(NAN));
  size_t i = 0;
  bool neg = false;
  // A lone sign is consumed and leaves i at the end of the text, which compare accepts as a start
  // position; with no digit read the result is NaN.
  if (s[i] == '+' || s[i] == '-') neg = s[i++] == '-';
  Completion radix_number = to_number_value(arg_at(args, argc, 1));
  if (radix_number.thrown) return radix_number;
  double r = radix_number.value.as_number();
  // Out of the int range (and NaN, the infinities) reads as radix 0.
  int radix = std::fabs(r) < 2147483648.0 ? static_cast<int>(r) : 0;
  // A missing radix converts to NaN and arrives here as 0. "0x1f" then reads as base 16 from index
  // 2: 1, then 1 * 16 + 15 = 31.
  if (radix == 0) {
    radix = 10;
    if (s.compare(i, 2, "0x") == 0 || s.compare(i, 2, "0X") == 0) {
      radix = 16;
      i += 2;
    }
  } else if (radix == 16 && (s.compare(i, 2, "0x") == 0 || s.compare(i, 2, "0X") == 0)) {
    // An explicit 16 allows the prefix too; under radix 10, "0x1f" stops at the x and gives 0.
    i += 2;
  }
  if (radix < 2 || radix > 36) return Completion::normal(Value::number(NAN));
  double acc = 0;
  bool any = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    // 99 is above the largest radix, so a character that is no digit or letter ends the scan.
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 99;
    if (d >= radix) break;
    // For "-12px" in base 10 acc goes 1, 12, then p (25) stops the scan; the sign is applied at
    // the end.
    acc = acc * radix + d;
    any = true;
  }
  // "0" and "px" both leave acc at 0; the flag tells them apart.
  if (!any) return Completion::normal(Value::number(NAN));
  return Completion::normal(Value::number(neg ? -acc : acc));
}

}  // namespace js
