// The interpreter's side of the operators: the conversions that may run
// script or throw, the symbol check, the BigInt mixing rule and the BigInt
// range checks; `binary_op` then computes without failing. The engine's
// BigInts are 128-bit: a result outside that range is a RangeError here
// rather than a wrapped value.
#include "base/numeric.h"
#include "interp_steps.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/interp_ops.h"
#include "js/number_text.h"
#include "value/string_join.h"

namespace js {

namespace {

using u128_steps = unsigned __int128;
constexpr i128 kBigMin = static_cast<i128>(u128_steps(1) << 127);
constexpr size_t kMaxStringBytes = size_t{1} << 30;

constexpr const char* kSymbolConversion = "TypeError: Cannot convert a Symbol value";
constexpr const char* kBigIntMix = "TypeError: Cannot mix BigInt and other types, use explicit conversions";
constexpr const char* kBigIntTooLarge = "RangeError: Maximum BigInt size exceeded";

bool is_bigint(const Value& v) { return v.is_heap_kind(HeapKind::BigInt); }
bool is_symbol(const Value& v) { return v.is_heap_kind(HeapKind::Symbol); }
bool object_like(const Value& v) { return v.is_object() || v.is_array(); }
bool primitive_like(const Value& v) {
  return v.is_number() || v.is_bool() || v.is_str() || is_symbol(v) || is_bigint(v);
}

// a << n within 128 bits, or none when bits (or the sign) would be lost.
std::optional<i128> checked_shift_left(i128 a, u128_steps n) {
  if (a == 0) return i128{0};
  if (n > 127) return std::nullopt;
  auto shifted = static_cast<i128>(static_cast<u128_steps>(a) << n);
  if ((shifted >> n) != a) return std::nullopt;
  return shifted;
}

std::optional<i128> checked_pow(i128 base, i128 exponent) {
  if (exponent == 0) return i128{1};
  if (base == 0 || base == 1) return base;
  if (base == -1) return (exponent & 1) ? i128{-1} : i128{1};
  if (exponent > 127) return std::nullopt;
  i128 result = 1;
  for (i128 i = 0; i < exponent; ++i)
    if (__builtin_mul_overflow(result, base, &result)) return std::nullopt;
  return result;
}

// The failure of a BigInt operation on two BigInts, if any (Add to Pow and
// the bitwise and shift operators other than UShr).
const char* bigint_failure(BinOp op, i128 a, i128 b) {
  i128 out = 0;
  switch (op) {
    case BinOp::Add: return __builtin_add_overflow(a, b, &out) ? kBigIntTooLarge : nullptr;
    case BinOp::Sub: return __builtin_sub_overflow(a, b, &out) ? kBigIntTooLarge : nullptr;
    case BinOp::Mul: return __builtin_mul_overflow(a, b, &out) ? kBigIntTooLarge : nullptr;
    case BinOp::Div:
      if (b == 0) return "RangeError: Division by zero";
      return a == kBigMin && b == -1 ? kBigIntTooLarge : nullptr;
    case BinOp::Rem: return b == 0 ? "RangeError: Division by zero" : nullptr;
    case BinOp::Pow:
      if (b < 0) return "RangeError: Exponent must be non-negative";
      return checked_pow(a, b) ? nullptr : kBigIntTooLarge;
    case BinOp::Shl:
      if (b >= 0) return checked_shift_left(a, static_cast<u128_steps>(b)) ? nullptr : kBigIntTooLarge;
      return nullptr;
    case BinOp::Shr:
      if (b < 0) return checked_shift_left(a, b == kBigMin ? u128_steps(127) : static_cast<u128_steps>(-b)) ? nullptr : kBigIntTooLarge;
      return nullptr;
    default: return nullptr;
  }
}

bool is_relational_step(BinOp op) { return op == BinOp::Lt || op == BinOp::Gt || op == BinOp::Le || op == BinOp::Ge; }

Completion checked_add(Value left, Value right) {
  if (left.is_str() && right.is_str() && left.str_record()->size() + right.str_record()->size() > kMaxStringBytes)
    return throw_error("RangeError: Invalid string length");
  Value out = binary_op(BinOp::Add, std::move(left), std::move(right));
  if (out.is_str() && out.str_record()->size() > kMaxStringBytes)
    return throw_error("RangeError: Invalid string length");
  return Completion::normal(std::move(out));
}

// An operand made primitive in place (hint "default" or "number"); false
// when a conversion method threw, its value left in `thrown`.
bool operand_to_primitive(Vm& vm, Value& v, std::string_view hint, Completion& thrown) {
  if (!v.is_heap() || primitive_like(v)) return true;
  Completion c = to_primitive(vm, v, hint);
  if (c.thrown) {
    thrown = std::move(c);
    return false;
  }
  v = std::move(c.value);
  return true;
}

}  // namespace

Completion binary_step(Vm& vm, BinOp op, Value left, Value right) {
  // A text and a number ('key' + i): neither converts through script, and
  // the number's text is short, so the join is the whole step.
  if (op == BinOp::Add) {
    constexpr size_t kRoom = kMaxStringBytes - kNumberTextMax;
    if (left.is_str() && right.is_number() && left.str_record()->size() <= kRoom)
      return Completion::normal(joined_str_and_number(std::move(left), right.as_number(), false));
    if (right.is_str() && left.is_number() && right.str_record()->size() <= kRoom)
      return Completion::normal(joined_str_and_number(std::move(right), left.as_number(), true));
    // Two texts ('a' + b) join at once when the result stays in bounds.
    if (left.is_str() && right.is_str() && left.str_record()->size() + right.str_record()->size() <= kMaxStringBytes)
      return Completion::normal(Value::joined_str(std::move(left), right));
  }
  if (op == BinOp::StrictEq || op == BinOp::StrictNe)
    return Completion::normal(binary_op(op, std::move(left), std::move(right)));
  Completion thrown;
  if (op == BinOp::LooseEq || op == BinOp::LooseNe) {
    if (object_like(left) && primitive_like(right)) {
      if (!operand_to_primitive(vm, left, "default", thrown)) return thrown;
    } else if (object_like(right) && primitive_like(left)) {
      if (!operand_to_primitive(vm, right, "default", thrown)) return thrown;
    }
    return Completion::normal(binary_op(op, std::move(left), std::move(right)));
  }
  std::string_view hint = op == BinOp::Add ? "default" : "number";
  if (!operand_to_primitive(vm, left, hint, thrown) || !operand_to_primitive(vm, right, hint, thrown)) return thrown;
  // Objects whose conversion gave numbers (valueOf returning a count).
  if (left.is_number() && right.is_number())
    return Completion::normal(number_op(op, left.as_number(), right.as_number()));
  if (is_symbol(left) || is_symbol(right)) return throw_error(kSymbolConversion);
  if (is_relational_step(op)) return Completion::normal(binary_op(op, std::move(left), std::move(right)));
  bool lb = is_bigint(left), rb = is_bigint(right);
  if (lb != rb) {
    if (op == BinOp::Add && (left.is_str() || right.is_str())) return checked_add(std::move(left), std::move(right));
    return throw_error(kBigIntMix);
  }
  if (lb) {
    if (op == BinOp::UShr) return throw_error(kBigIntMix);
    if (const char* failure = bigint_failure(op, left.bigint(), right.bigint())) return throw_error(failure);
  }
  if (op == BinOp::Add) return checked_add(std::move(left), std::move(right));
  return Completion::normal(binary_op(op, std::move(left), std::move(right)));
}

Completion to_number_step(Vm& vm, Value v, uint8_t mode) {
  if (mode == kToPropertyKey) {
    // ECMA-262 §7.1.19 ToPropertyKey: an object gives its primitive; a
    // primitive is already the key its reads convert.
    if (!object_like(v)) return Completion::normal(std::move(v));
    Completion thrown;
    if (!operand_to_primitive(vm, v, "string", thrown)) return thrown;
    return Completion::normal(std::move(v));
  }
  if (mode == kToString) {
    if (is_symbol(v)) return throw_error(kSymbolConversion);
    return coerce_to_string(vm, v);
  }
  bool converted = object_like(v);
  Completion thrown;
  if (converted && !operand_to_primitive(vm, v, "number", thrown)) return thrown;
  if (is_symbol(v)) return throw_error(kSymbolConversion);
  if (is_bigint(v)) {
    if (mode == kToNumber) {
      if (!converted) return throw_error("TypeError: Cannot convert a BigInt value to a number");
      return Completion::normal(Value::number(v.to_number()));
    }
    i128 x = v.bigint();
    if (mode == kToNumeric) return Completion::normal(std::move(v));
    if (__builtin_add_overflow(x, mode == kIncrement ? 1 : -1, &x)) return throw_error(kBigIntTooLarge);
    return Completion::normal(Value::new_bigint(x));
  }
  double d = v.to_number();
  if (mode == kIncrement) d += 1;
  else if (mode == kDecrement) d -= 1;
  return Completion::normal(Value::number(d));
}

Completion negate_step(Vm& vm, Value v) {
  Completion thrown;
  if (object_like(v) && !operand_to_primitive(vm, v, "number", thrown)) return thrown;
  if (is_bigint(v)) {
    if (v.bigint() == kBigMin) return throw_error(kBigIntTooLarge);
    return Completion::normal(Value::new_bigint(-v.bigint()));
  }
  return Completion::normal(Value::number(-v.to_number()));
}

Completion bit_not_step(Vm& vm, Value v) {
  Completion thrown;
  if (object_like(v) && !operand_to_primitive(vm, v, "number", thrown)) return thrown;
  if (is_symbol(v)) return throw_error(kSymbolConversion);
  if (is_bigint(v)) return Completion::normal(Value::new_bigint(~v.bigint()));
  return Completion::normal(Value::number(~static_cast<int32_t>(base::to_uint32(v.to_number()))));
}

}  // namespace js
