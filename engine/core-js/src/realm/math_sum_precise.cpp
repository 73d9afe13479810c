// Math.sumPrecise (ECMA-262 §21.3.2.34): the exact sum of an iterable's
// Numbers, rounded once. Every finite double is an integer multiple of
// 2^-1074 below 2^1024, so the sum is kept as a fixed-point integer over
// 32-bit limbs (with room for 2^53 terms) and rounded to nearest, ties to
// even, at the end; a sum past the largest double becomes an infinity.
#include <bit>
#include <cmath>
#include <cstdint>

#include "interp/member_access.h"
#include "js/iteration.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"
#include "realm/math_functions.h"

namespace js {

namespace {

// Terms are spread over the limbs without passing carries on, so between carries a limb may be
// negative or wider than 32 bits; rounded() settles the carries before it reads a bit.
class ExactSum {
 public:
  // A finite double.
  void add(double x) {
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    int shift = 0;  // x = ±mantissa * 2^(shift - 1074)
    // A normal number gets its implicit top bit back; a subnormal keeps shift 0, the same scale as
    // biased exponent 1. For 1.0 the biased exponent is 1023, so shift is 1022 and 2^52 * 2^(1022
    // - 1074) = 1.
    if (biased != 0) {
      mantissa |= uint64_t{1} << 52;
      shift = biased - 1;
    }
    if (mantissa == 0) return;
    const int64_t sign = (bits >> 63) ? -1 : 1;
    // 53 bits moved by at most 31 take 84 bits, hence three limbs. The largest shift is 2045, so
    // the last limb touched is 63 + 2 = 65, inside the array.
    const unsigned __int128 placed = static_cast<unsigned __int128>(mantissa) << (shift % 32);
    const size_t at = static_cast<size_t>(shift / 32);
    for (size_t k = 0; k < 3; ++k)
      limbs_[at + k] += sign * static_cast<int64_t>(static_cast<uint64_t>(placed >> (32 * k)) & 0xffffffffu);
    // Each limb takes under 2^32 a term: carried often enough never to overflow.
    if (++pending_ == (uint32_t{1} << 24)) carry();
  }

  double rounded() {
    carry();
    bool negative = limbs_[kLimbs - 1] < 0;
    // After the carry the top limb's sign is the sign of the whole sum. Negating turns the lower
    // limbs to zero or below, so a second carry is needed before bit() can read a plain magnitude.
    if (negative) {
      for (int64_t& l : limbs_) l = -l;
      carry();
    }
    int top = -1;  // the highest set bit
    for (size_t i = kLimbs; i-- > 0 && top < 0;)
      if (limbs_[i] != 0) top = static_cast<int>(i) * 32 + (63 - std::countl_zero(static_cast<uint64_t>(limbs_[i])));
    // Terms that cancel, such as 1 and -1, give +0.
    if (top < 0) return 0.0;
    double magnitude;
    // The whole sum fits in 53 bits, so the result is exact, subnormals included.
    if (top < 53) {
      uint64_t n = 0;
      for (int b = top; b >= 0; --b) n = (n << 1) | bit(b);
      magnitude = std::ldexp(static_cast<double>(n), -1074);
    } else {
      uint64_t mantissa = 0;
      for (int b = top; b > top - 53; --b) mantissa = (mantissa << 1) | bit(b);
      const bool half = bit(top - 53) != 0;
      bool below = false;
      for (int b = top - 54; b >= 0 && !below; --b) below = bit(b) != 0;
      int exponent = top - 52 - 1074;
      // 2^53 + 1 is a tie with an even mantissa and stays 2^53; 2^53 + 3 is a tie with an odd one
      // and goes up to 2^53 + 4.
      if (half && (below || (mantissa & 1))) {
        // Rounding up 53 one bits gives 2^53, a bit too wide; the halving and the raised exponent
        // must come before the overflow test below.
        if (++mantissa == (uint64_t{1} << 53)) {
          mantissa >>= 1;
          ++exponent;
        }
      }
      magnitude = exponent + 52 > 1023 ? INFINITY : std::ldexp(static_cast<double>(mantissa), exponent);
    }
    return negative ? -magnitude : magnitude;
  }

 private:
  // 2^(2046 + 53) times 2^53 terms fits below the top limb's sign.
  static constexpr size_t kLimbs = 72;

  uint64_t bit(int b) const { return (static_cast<uint64_t>(limbs_[b / 32]) >> (b % 32)) & 1; }

  // Every limb but the top one brought into [0, 2^32); the top keeps the sign.
  void carry() {
    int64_t up = 0;
    for (size_t i = 0; i + 1 < kLimbs; ++i) {
      const int64_t v = limbs_[i] + up;
      const int64_t low = v & 0xffffffff;
      // The low 32 bits are non-negative even when v is not, so this division is exact and borrows
      // work: v = -1 leaves low = 4294967295 and up = -1.
      up = (v - low) / (int64_t{1} << 32);
      limbs_[i] = low;
    }
    limbs_[kLimbs - 1] += up;
    pending_ = 0;
  }

  int64_t limbs_[kLimbs] = {};
  uint32_t pending_ = 0;
};

Completion sum_type_error(std::string_view text) { return throw_error("TypeError: " + std::string(text)); }

}  // namespace

Completion math_sum_precise(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  const Value& items = arg_at(args, argc, 0);
  if (items.is_nullish()) return sum_type_error("Math.sumPrecise needs an iterable");
  // GetIterator(items, sync).
  Completion method = read_member(*vm, items, "@@iterator");
  if (method.thrown) return method;
  if (!is_callable(method.value)) return sum_type_error(items.to_string() + " is not iterable");
  Completion iterator = call_function(*vm, method.value, items, nullptr, 0);
  if (iterator.thrown) return iterator;
  if (!iterator.value.is_object_type()) return sum_type_error("Result of the Symbol.iterator method is not an object");
  Completion next = read_member(*vm, iterator.value, "next");
  if (next.thrown) return next;
  // The start state is the answer for an empty iterable or one holding just -0. Opposite
  // infinities meet in NotANumber, which no later value leaves.
  enum class State { MinusZero, Finite, PlusInfinity, MinusInfinity, NotANumber } state = State::MinusZero;
  ExactSum sum;
  // For errors raised here over a value, not those the iterator itself throws: its return method
  // is called, and an error from that is dropped in favour of the first.
  auto close_with = [&](Completion thrown) {
    Completion ret = read_member(*vm, iterator.value, "return");
    if (!ret.thrown && is_callable(ret.value)) (void)call_function(*vm, ret.value, iterator.value, nullptr, 0);
    return thrown;
  };
  for (double count = 0;;) {
    Completion r = call_function(*vm, next.value, iterator.value, nullptr, 0);
    if (r.thrown) return r;
    if (!r.value.is_object_type()) return sum_type_error("Iterator result " + r.value.to_string() + " is not an object");
    Completion done = read_member(*vm, r.value, "done");
    if (done.thrown) return done;
    if (done.value.to_boolean()) break;
    Completion v = read_member(*vm, r.value, "value");
    if (v.thrown) return v;
    if (++count >= 9007199254740992.0) return close_with(throw_error("RangeError: Math.sumPrecise: too many values"));
    if (!v.value.is_number()) return close_with(sum_type_error(v.value.to_string() + " is not a number"));
    // After a NaN the rest is still drawn and type-checked, so a later non-number throws.
    if (state == State::NotANumber) continue;
    const double n = v.value.as_number();
    if (std::isnan(n)) state = State::NotANumber;
    else if (n == INFINITY) state = state == State::MinusInfinity ? State::NotANumber : State::PlusInfinity;
    else if (n == -INFINITY) state = state == State::PlusInfinity ? State::NotANumber : State::MinusInfinity;
    else if (!(n == 0 && std::signbit(n)) && (state == State::MinusZero || state == State::Finite)) {
      state = State::Finite;
      sum.add(n);
    }
  }
  switch (state) {
    case State::NotANumber: return Completion::normal(Value::number(NAN));
    case State::PlusInfinity: return Completion::normal(Value::number(INFINITY));
    case State::MinusInfinity: return Completion::normal(Value::number(-INFINITY));
    case State::MinusZero: return Completion::normal(Value::number(-0.0));
    default: return Completion::normal(Value::number(sum.rounded()));
  }
}

}  // namespace js
