// Binary operators and loose equality on values; never run script.
#include "js/interp_ops.h"

#include <cmath>
#include <limits>

#include "base/numeric.h"
#include "js/builtins.h"
#include "js/object.h"
#include "value/string_join.h"

namespace js {

namespace {

using u128 = unsigned __int128;

// Square and multiply over the bits of the exponent. For 3 to the 5th (binary 101) the result
// takes 3, the base squares to 9 and then 81, and the last bit gives 3 * 81 = 243. There is no
// error path here, so an overflow gives 0 and a negative exponent 1; `binary_step` has
// `bigint_failure` turn both into a RangeError first.
i128 bigint_pow(i128 base_value, i128 exponent) {
  if (exponent < 0) return 1;
  auto e = static_cast<uint32_t>(static_cast<u128>(exponent));
  i128 result = 1, b = base_value;
  while (e) {
    if (e & 1) {
      if (__builtin_mul_overflow(result, b, &result)) return 0;
    }
    e >>= 1;
    // The square is skipped once no bits are left: 2 to the 64th ends with b = 2^64, and squaring
    // that again would overflow and discard a result that fits.
    if (e && __builtin_mul_overflow(b, b, &b)) return 0;
  }
  return result;
}

i128 bigint_shift_left(i128 v, i128 count) {
  bool right = count < 0;
  // Adding 1 before the negation and again after it, unsigned, keeps the smallest i128 from
  // overflowing: -3 becomes 2, then 3.
  u128 mag = right ? static_cast<u128>(-(count + 1)) + 1 : static_cast<u128>(count);
  // C++ leaves a shift by 128 or more undefined. A right shift by 127 already leaves just the
  // sign, so -5 shifted right by 200 still gives -1.
  unsigned n = mag > 127 ? 127 : static_cast<unsigned>(mag);
  if (right) return v >> n;
  return static_cast<i128>(static_cast<u128>(v) << n);
}

// Add, Sub and Mul go through unsigned words, where overflow wraps instead of being undefined.
// `binary_step` has already refused results out of range, so the wrap shows only to callers that
// skip that check.
Value bigint_op(BinOp op, i128 a, i128 b) {
  auto wrap = [](u128 x) { return Value::new_bigint(static_cast<i128>(x)); };
  switch (op) {
    case BinOp::Add: return wrap(static_cast<u128>(a) + static_cast<u128>(b));
    case BinOp::Sub: return wrap(static_cast<u128>(a) - static_cast<u128>(b));
    case BinOp::Mul: return wrap(static_cast<u128>(a) * static_cast<u128>(b));
    case BinOp::Div: return Value::new_bigint(b == 0 || (b == -1 && a == static_cast<i128>(u128(1) << 127)) ? 0 : a / b);
    // Any value modulo -1 is 0; answering it here also avoids the smallest i128 % -1, which is
    // undefined in C++.
    case BinOp::Rem: return Value::new_bigint(b == 0 || b == -1 ? 0 : a % b);
    case BinOp::Pow: return Value::new_bigint(bigint_pow(a, b));
    case BinOp::Shl: return Value::new_bigint(bigint_shift_left(a, b));
    case BinOp::Shr: return Value::new_bigint(bigint_shift_left(a, b == static_cast<i128>(u128(1) << 127) ? 127 : -b));
    case BinOp::BitAnd: return Value::new_bigint(a & b);
    case BinOp::BitOr: return Value::new_bigint(a | b);
    case BinOp::BitXor: return Value::new_bigint(a ^ b);
    default: return Value::undefined();
  }
}

bool is_relational(BinOp op) { return op == BinOp::Lt || op == BinOp::Gt || op == BinOp::Le || op == BinOp::Ge; }

// `op` must be relational, since the default case answers for Ge.
bool compare_texts(BinOp op, std::string_view a, std::string_view b) {
  int c = a.compare(b);
  switch (op) {
    case BinOp::Lt: return c < 0;
    case BinOp::Gt: return c > 0;
    case BinOp::Le: return c <= 0;
    default: return c >= 0;
  }
}

}  // namespace

// C's pow gives 1 for pow(1, NaN) and for 1 or -1 to an infinite power, where ECMAScript wants
// NaN, so these cases are answered before the call.
double number_exponentiate(double base, double exponent) {
  if (std::isnan(exponent)) return std::numeric_limits<double>::quiet_NaN();
  if (std::isinf(exponent) && std::fabs(base) == 1) return std::numeric_limits<double>::quiet_NaN();
  return std::pow(base, exponent);
}

namespace {

// ECMA-262 §6.1.6.1.6 Number::remainder. Two positive integers below 2^53
// are exact as 64-bit integers, whose remainder is the same number without
// the library call; a zero or negative dividend keeps fmod for its sign.
double number_remainder(double a, double b) {
  constexpr double kExact = 9007199254740992.0;
  // NaN fails these comparisons and goes to fmod; the bounds also keep both casts within int64_t.
  if (a >= 1 && a < kExact && b >= 1 && b < kExact) {
    auto ia = static_cast<int64_t>(a), ib = static_cast<int64_t>(b);
    // The round trip turns fractions away: 5.5 would truncate to 5, so it is left to fmod.
    if (static_cast<double>(ia) == a && static_cast<double>(ib) == b) return static_cast<double>(ia % ib);
  }
  return std::fmod(a, b);
}

}  // namespace

// Both operands are already numbers, so loose and strict equality coincide. A NaN operand makes
// each comparison false except the two inequalities.
Value number_op(BinOp op, double a, double b) {
  switch (op) {
    case BinOp::Add: return Value::number(a + b);
    case BinOp::Sub: return Value::number(a - b);
    case BinOp::Mul: return Value::number(a * b);
    case BinOp::Div: return Value::number(a / b);
    case BinOp::Rem: return Value::number(number_remainder(a, b));
    case BinOp::Pow: return Value::number(number_exponentiate(a, b));
    case BinOp::Lt: return Value::boolean(a < b);
    case BinOp::Gt: return Value::boolean(a > b);
    case BinOp::Le: return Value::boolean(a <= b);
    case BinOp::Ge: return Value::boolean(a >= b);
    case BinOp::LooseEq:
    case BinOp::StrictEq: return Value::boolean(a == b);
    case BinOp::LooseNe:
    case BinOp::StrictNe: return Value::boolean(a != b);
    case BinOp::BitAnd: return Value::number(static_cast<int32_t>(base::to_uint32(a) & base::to_uint32(b)));
    case BinOp::BitOr: return Value::number(static_cast<int32_t>(base::to_uint32(a) | base::to_uint32(b)));
    case BinOp::BitXor: return Value::number(static_cast<int32_t>(base::to_uint32(a) ^ base::to_uint32(b)));
    // Only the low five bits of the count are used, so 1 << 33 is 2. Shifting the unsigned word
    // and then casting lets 1 << 31 come out as -2147483648.
    case BinOp::Shl: return Value::number(static_cast<int32_t>(base::to_uint32(a) << (base::to_uint32(b) & 31)));
    case BinOp::Shr:
      // The cast comes before the shift so that the sign is copied in: -8 >> 1 is -4. UShr stays
      // unsigned, so -1 >>> 0 is 4294967295.
      return Value::number(static_cast<int32_t>(base::to_uint32(a)) >> (base::to_uint32(b) & 31));
    case BinOp::UShr: return Value::number(static_cast<double>(base::to_uint32(a) >> (base::to_uint32(b) & 31)));
  }
  return Value::undefined();
}

bool loose_equals(const Value& a, const Value& b) {
  // "__primitive__" slots may point at each other: the chain is followed a
  // bounded number of steps.
  thread_local int depth = 0;
  // The count is per thread and spans the nested calls; `step` takes it back on every return, so
  // the early returns below need no care.
  if (depth > 2000) return false;
  struct Step {
    Step() { ++depth; }
    ~Step() { --depth; }
  } step;
  if (a.is_nullish()) return b.is_nullish();
  if (b.is_nullish()) return false;
  ValueKind ka = a.kind(), kb = b.kind();
  // ECMA-262 §7.2.14 step 1: values of one type compare strictly (two
  // wrappers of one node are the same object).
  if (ka == kb) return strict_equals(a, b);
  // Just one side can be an Object here. Its primitive is compared afresh, so a wrapper of 5
  // against the text "5" comes back as number against text.
  if (ka == ValueKind::Object) {
    if (auto p = get_own(a, "__primitive__")) return loose_equals(*p, b);
  } else if (kb == ValueKind::Object) {
    if (auto p = get_own(b, "__primitive__")) return loose_equals(a, *p);
  }
  // Kinds that differ meet as numbers: true == "1" compares 1 with 1.
  return a.to_number() == b.to_number();
}

// Has no way to report an error: `binary_step` runs the conversions that may call script, and
// throws for symbols and mixed BigInts, before it gets here.
Value binary_op(BinOp op, Value left, Value right) {
  // Add and the relational operators choose between text and number by the operands' kinds, so
  // wrappers must be opened before those kinds are tested.
  if (op == BinOp::Add || is_relational(op)) {
    left = primitive_of(std::move(left));
    right = primitive_of(std::move(right));
  }
  bool lb = left.is_heap_kind(HeapKind::BigInt), rb = right.is_heap_kind(HeapKind::BigInt);
  // The operators excluded here would get undefined from `bigint_op`; the switch below answers
  // them.
  if (lb && rb && !is_relational(op) && op != BinOp::UShr && op != BinOp::LooseEq && op != BinOp::LooseNe &&
      op != BinOp::StrictEq && op != BinOp::StrictNe)
    return bigint_op(op, left.bigint(), right.bigint());
  switch (op) {
    case BinOp::Add: {
      // The operands are this call's own: a temporary left part grows in place.
      if (left.is_str() && right.is_str()) return Value::joined_str(std::move(left), right);
      if (left.is_str() && right.is_number()) return joined_str_and_number(std::move(left), right.as_number(), false);
      // The text is passed first either way; the flag puts the number in front, so 1 + "a" gives
      // "1a".
      if (right.is_str() && left.is_number()) return joined_str_and_number(std::move(right), left.as_number(), true);
      if (left.is_str()) return Value::joined_str(left, Value::from_string(right.to_string()));
      if (right.is_str()) return Value::joined_str(Value::from_string(left.to_string()), right);
      return Value::number(left.to_number() + right.to_number());
    }
    case BinOp::Lt:
    case BinOp::Gt:
    case BinOp::Le:
    case BinOp::Ge:
      // Texts compare as text only when both sides are: "10" < "9" is true, while "10" < 9
      // compares numbers and is false.
      if (left.is_str() && right.is_str()) return Value::boolean(compare_texts(op, left.str(), right.str()));
      return number_op(op, left.to_number(), right.to_number());
    case BinOp::LooseEq: return Value::boolean(loose_equals(left, right));
    case BinOp::LooseNe: return Value::boolean(!loose_equals(left, right));
    case BinOp::StrictEq: return Value::boolean(strict_equals(left, right));
    case BinOp::StrictNe: return Value::boolean(!strict_equals(left, right));
    default: return number_op(op, left.to_number(), right.to_number());
  }
}

}  // namespace js
