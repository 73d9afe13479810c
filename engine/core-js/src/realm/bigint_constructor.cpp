// The BigInt global (ECMA-262 §21.2): BigInt(value) with the text grammar
// of StringToBigInt, BigInt.asIntN and BigInt.asUintN, over the engine's
// signed 128-bit BigInts. A value outside them throws RangeError "Maximum
// BigInt size exceeded".
#include <cmath>

#include "js/builtins.h"
#include "js/conversions.h"
#include "js/object.h"
#include "js/vm.h"
#include "realm/global_natives.h"

namespace js {

namespace {

using u128 = unsigned __int128;

constexpr std::string_view kTooLarge = "RangeError: Maximum BigInt size exceeded";
constexpr u128 kMagnitudeLimit = u128{1} << 127;  // |-2^127|; positive values stay below it

// The value is not checked against a radix here: 'f' gives 15 even in decimal text, and the caller
// rejects it. 99 is above every radix in use, so other characters fail the same test.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// NotABigInt and TooLarge stay apart because primitive_to_bigint turns them into a SyntaxError and
// a RangeError.
enum class TextOutcome : uint8_t { Ok, NotABigInt, TooLarge };

// ECMA-262 §7.1.14 StringToBigInt: white space around; an empty text is 0;
// "0x", "0o" and "0b" prefixes without a sign; decimal digits with one sign.
TextOutcome string_to_bigint(std::string_view text, i128& out) {
  std::string_view t = trim_string_space(text);
  out = 0;
  if (t.empty()) return TextOutcome::Ok;
  unsigned radix = 10;
  bool negative = false;
  // OR with 0x20 folds the prefix letter to lower case. The size test leaves a bare "0x" to the
  // decimal path, where 'x' is refused as a digit; the same happens to "-0x1".
  char prefix = t.size() > 2 && t[0] == '0' ? static_cast<char>(t[1] | 0x20) : '\0';
  if (prefix == 'x' || prefix == 'o' || prefix == 'b') {
    radix = prefix == 'x' ? 16 : prefix == 'o' ? 8 : 2;
    t.remove_prefix(2);
  } else if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return TextOutcome::NotABigInt;
  u128 magnitude = 0;
  bool too_large = false;
  for (char c : t) {
    int d = digit_value(c);
    if (d >= static_cast<int>(radix)) return TextOutcome::NotABigInt;
    if (too_large) continue;  // the rest must still be digits
    // Tests before multiplying, so magnitude never passes the limit and cannot wrap. With a limit
    // of 128 and radix 10, 12 followed by 8 passes (120 / 10 = 12) and gives 128, while 12
    // followed by 9 fails (119 / 10 = 11).
    if (magnitude > (kMagnitudeLimit - static_cast<u128>(d)) / radix) too_large = true;
    else magnitude = magnitude * radix + static_cast<u128>(d);
  }
  if (too_large || magnitude > kMagnitudeLimit || (!negative && magnitude == kMagnitudeLimit)) return TextOutcome::TooLarge;
  // Negating in unsigned arithmetic keeps -2^127 valid: its magnitude does not fit an i128.
  out = negative ? static_cast<i128>(u128{0} - magnitude) : static_cast<i128>(magnitude);
  return TextOutcome::Ok;
}

// Primitives come back as they are; an object is converted with the "number" hint, which can
// throw, so callers check thrown before using the value.
Completion to_primitive_number(const Value& v) {
  if (!v.is_heap() || v.is_str() || v.is_heap_kind(HeapKind::BigInt) || v.is_heap_kind(HeapKind::Symbol))
    return Completion::normal(v);
  if (Vm* vm = current_vm()) return to_primitive(*vm, v, "number");
  return Completion::normal(primitive_of(v));
}

// ECMA-262 §7.1.13 ToBigInt of a primitive.
Completion primitive_to_bigint(const Value& p) {
  if (p.is_heap_kind(HeapKind::BigInt)) return Completion::normal(p);
  if (p.is_bool()) return Completion::normal(Value::new_bigint(p.as_bool() ? 1 : 0));
  if (p.is_str()) {
    i128 v;
    TextOutcome r = string_to_bigint(p.str(), v);
    if (r == TextOutcome::TooLarge) return throw_error(kTooLarge);
    if (r == TextOutcome::NotABigInt) return throw_error("SyntaxError: Cannot convert " + std::string(p.str()) + " to a BigInt");
    return Completion::normal(Value::new_bigint(v));
  }
  // Numbers land here too, along with undefined, null and symbols; bigint_call handles Numbers
  // before it gets this far.
  return throw_error("TypeError: Cannot convert " + p.to_string() + " to a BigInt");
}

Completion to_bigint(const Value& v) {
  Completion p = to_primitive_number(v);
  if (p.thrown) return p;
  return primitive_to_bigint(p.value);
}

// BigInt(value): a Number must be an integer (ECMA-262 NumberToBigInt).
Completion bigint_call(const Value&, const Value* args, size_t argc) {
  Completion p = to_primitive_number(arg_at(args, argc, 0));
  if (p.thrown) return p;
  if (!p.value.is_number()) return primitive_to_bigint(p.value);
  double d = p.value.as_number();
  if (!std::isfinite(d) || std::trunc(d) != d)
    return throw_error("RangeError: The number " + p.value.to_string() +
                       " cannot be converted to a BigInt because it is not an integer");
  // The bounds differ because -2^127 fits i128 and 2^127 does not. Converting an out-of-range
  // double to an integer is undefined behaviour, so this must precede the cast.
  if (!(d >= -1.7014118346046923e38 && d < 1.7014118346046923e38)) return throw_error(kTooLarge);  // ±2^127
  return Completion::normal(Value::new_bigint(static_cast<i128>(d)));
}

// ECMA-262 ToIndex of the bit count.
Completion bit_count(const Value& v, uint64_t& bits) {
  Completion n = to_number_value(v);
  if (n.thrown) return n;
  double d = n.value.as_number();
  // NaN counts as 0, and truncation comes before the range test, so -0.5 becomes 0 bits while -1
  // is refused.
  d = d != d ? 0 : std::trunc(d);
  if (d < 0 || d > 9007199254740991.0) return throw_error("RangeError: Invalid value: not (convertible to) a safe integer");
  bits = static_cast<uint64_t>(d);
  return Completion::normal(Value());
}

// Arguments convert in order, so a bad bit count is reported before a bad value, and the value is
// converted even when the count is 0.
Completion bigint_as_n(const Value* args, size_t argc, bool is_signed) {
  uint64_t bits = 0;
  Completion b = bit_count(arg_at(args, argc, 0), bits);
  if (b.thrown) return b;
  Completion big = to_bigint(arg_at(args, argc, 1));
  if (big.thrown) return big;
  i128 v = big.value.bigint();
  if (bits == 0) return Completion::normal(Value::new_bigint(0));
  if (bits >= 128) {
    // Every engine BigInt fits a signed 128-bit field; an unsigned field of
    // 128 bits or more holds a negative value only past the engine's range.
    if (!is_signed && v < 0) return throw_error(kTooLarge);
    return Completion::normal(big.value);
  }
  // bits is 1 to 127 here, which keeps the shift defined; shifting a 128-bit value by 128 is not.
  u128 mask = (u128{1} << bits) - 1;
  u128 low = static_cast<u128>(v) & mask;
  // The top kept bit is the sign. For asIntN(8, 200n) low is 200 and 200 >> 7 is 1, so the upper
  // bits are set and the result is -56; for 100n the shift gives 0 and 100 stays.
  if (is_signed && bits > 0 && (low >> (bits - 1)) != 0) low |= ~mask;  // sign-extend
  return Completion::normal(Value::new_bigint(static_cast<i128>(low)));
}

// `new BigInt(...)`: BigInt is no constructor (ECMA-262 §21.2.1.1 step 1).
Completion bigint_construct(const Value&, const Value*, size_t) {
  // construct looks up __construct__ before __call__, so without this entry new BigInt(1) would
  // run bigint_call and return a BigInt.
  return throw_error("TypeError: BigInt is not a constructor");
}

Completion bigint_as_int_n(const Value&, const Value* args, size_t argc) { return bigint_as_n(args, argc, true); }
Completion bigint_as_uint_n(const Value&, const Value* args, size_t argc) { return bigint_as_n(args, argc, false); }

}  // namespace

Completion coerce_to_bigint(const Value& v) { return to_bigint(v); }

// Attributes are stored as marker properties beside the ones they describe: __nonenum_ or
// __nonwritable_ followed by the property's name. A renamed method needs its marker renamed with
// it.
Value make_bigint_constructor(const GlobalBindings&) {
  return Value::object_from_pairs({{"__call__", Value::new_native(bigint_call)},
                                   {"__construct__", Value::new_native(bigint_construct)},
                                   {"asIntN", Value::new_native(bigint_as_int_n)},
                                   {"asUintN", Value::new_native(bigint_as_uint_n)},
                                   {"prototype", Value::object_from_pairs({
                                       {"toString", Value::new_native(bigint_to_string_native)},
                                       {"toLocaleString", Value::new_native(bigint_to_locale_string_native)},
                                       {"valueOf", Value::new_native(bigint_value_of_native)},
                                       {"@@toStringTag", Value::from_str("BigInt")},
                                       {"__nonenum_toString", Value::boolean(true)},
                                       {"__nonenum_toLocaleString", Value::boolean(true)},
                                       {"__nonenum_valueOf", Value::boolean(true)},
                                       {"__nonenum_@@toStringTag", Value::boolean(true)},
                                       {"__nonwritable_@@toStringTag", Value::boolean(true)},
                                   })},
                                   {"__nonenum_asIntN", Value::boolean(true)},
                                   {"__nonenum_asUintN", Value::boolean(true)}});
}

}  // namespace js
