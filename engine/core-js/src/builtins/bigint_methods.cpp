// The methods of BigInt values (ECMA-262 §21.2.3): toString with a radix,
// toLocaleString and valueOf, on a BigInt or its wrapper object.
#include <cmath>

#include "js/builtins.h"
#include "js/object.h"
#include "js/conversions.h"
#include "js/intl.h"
#include "js/vm.h"

namespace js {

namespace {

// ThisBigIntValue: a BigInt, or the BigInt a wrapper object holds.
std::optional<Value> this_bigint(const Value& self) {
  if (self.is_heap_kind(HeapKind::BigInt)) return self;
  if (self.is_object()) {
    // A wrapper counts only when its own "__primitive__" slot holds a BigInt. An object wrapping
    // another kind of primitive gives nullopt, which the callers turn into a TypeError.
    if (auto p = get_own(self, "__primitive__"); p && p->is_heap_kind(HeapKind::BigInt)) return p;
  }
  return std::nullopt;
}

// Digits come out lowest first and the sign last, so the reversed copy reads correctly: -255 in
// radix 16 pushes "f", "f", "-" and returns "-ff". The radix must be 2 to 36: 0 would divide by
// zero, 1 would loop forever, and more would index past the digit string.
std::string bigint_radix_text(i128 v, unsigned radix) {
  if (v == 0) return "0";
  bool negative = v < 0;
  // Negating the smallest i128 would overflow, so the magnitude is taken in unsigned arithmetic,
  // where it wraps to the right value, 2^127.
  auto u = negative ? static_cast<unsigned __int128>(0) - static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
  std::string digits;
  while (u) {
    digits.push_back("0123456789abcdefghijklmnopqrstuvwxyz"[static_cast<unsigned>(u % radix)]);
    u /= radix;
  }
  if (negative) digits.push_back('-');
  return {digits.rbegin(), digits.rend()};
}

}  // namespace

Completion bigint_to_string_native(const Value& self, const Value* args, size_t argc) {
  std::optional<Value> big = this_bigint(self);
  if (!big) return throw_error("TypeError: BigInt.prototype.toString requires that 'this' be a BigInt");
  unsigned radix = 10;
  if (argc > 0 && !args[0].is_undefined()) {
    Value r = args[0];
    if (r.is_heap() && !r.is_str() && !r.is_heap_kind(HeapKind::BigInt) && !r.is_heap_kind(HeapKind::Symbol)) {
      Vm* vm = current_vm();
      Completion p = vm ? to_primitive(*vm, r, "number") : Completion::normal(primitive_of(r));
      if (p.thrown) return p;
      r = std::move(p.value);
    }
    // Tested after the conversion above, since an object may itself convert to a BigInt or a
    // Symbol.
    if (r.is_heap_kind(HeapKind::BigInt) || r.is_heap_kind(HeapKind::Symbol))
      return throw_error("TypeError: Cannot convert a " + std::string(r.is_heap_kind(HeapKind::BigInt) ? "BigInt" : "Symbol") +
                         " value to a number");
    double d = r.to_number();
    // NaN becomes 0 and so fails the range test. Truncation comes first, so 36.9 is accepted as 36
    // and 1.9 is refused.
    d = d != d ? 0 : std::trunc(d);
    if (!(d >= 2 && d <= 36)) return throw_error("RangeError: toString() radix must be between 2 and 36");
    radix = static_cast<unsigned>(d);
  }
  return Completion::normal(Value::from_string(bigint_radix_text(big->bigint(), radix)));
}

Completion bigint_to_locale_string_native(const Value& self, const Value* args, size_t argc) {
  std::optional<Value> big = this_bigint(self);
  if (!big) return throw_error("TypeError: BigInt.prototype.toLocaleString requires that 'this' be a BigInt");
  return bigint_to_locale_string(*big, args, argc);
}

Completion bigint_value_of_native(const Value& self, const Value*, size_t) {
  std::optional<Value> big = this_bigint(self);
  if (!big) return throw_error("TypeError: BigInt.prototype.valueOf requires that 'this' be a BigInt");
  return Completion::normal(std::move(*big));
}

}  // namespace js
