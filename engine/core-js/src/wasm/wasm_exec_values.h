#pragma once
// Operand reads and the numeric helpers of the interpreter. An operand of
// another type than the instruction's is read by one coercion rule: an
// integer from a float truncates and clamps (NaN gives 0), i64 from i32
// sign-extends, i32 from i64 keeps the low bits, and a float from anything
// but its own type is the canonical NaN.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "js/wasm.h"

namespace js {

inline float wasm_float_of_bits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
inline double wasm_double_of_bits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

// Truncation toward zero clamped to [lo, hi]; NaN gives 0.
inline int64_t wasm_clamp_trunc(double x, double lo, double hi, int64_t lo_value, int64_t hi_value) {
  if (x != x) return 0;
  if (x <= lo) return lo_value;
  if (x >= hi) return hi_value;
  return static_cast<int64_t>(x);
}

inline double wasm_float_operand(const WasmValue& v) {
  return v.tag == kWasmF32 ? static_cast<double>(wasm_float_of_bits(v.narrow)) : wasm_double_of_bits(v.wide);
}

[[gnu::noinline]] inline uint32_t wasm_coerce_i32(const WasmValue& v) {
  if (v.tag == kWasmI64) return static_cast<uint32_t>(v.wide);
  if (v.tag == kWasmF32 || v.tag == kWasmF64)
    return static_cast<uint32_t>(
        wasm_clamp_trunc(wasm_float_operand(v), -2147483648.0, 2147483647.0, INT32_MIN, INT32_MAX));
  return v.narrow;
}

[[gnu::noinline]] inline uint64_t wasm_coerce_i64(const WasmValue& v) {
  if (v.tag == kWasmI32) return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(v.narrow)));
  if (v.tag == kWasmF32 || v.tag == kWasmF64) {
    double x = wasm_float_operand(v);
    if (x != x) return 0;
    if (x < -9223372036854775808.0) return static_cast<uint64_t>(INT64_MIN);
    if (x >= 9223372036854775808.0) return static_cast<uint64_t>(INT64_MAX);
    return static_cast<uint64_t>(static_cast<int64_t>(x));
  }
  return v.wide;
}

inline uint32_t wasm_as_i32(const WasmValue& v) { return v.tag == kWasmI32 ? v.narrow : wasm_coerce_i32(v); }
inline uint64_t wasm_as_i64(const WasmValue& v) { return v.tag == kWasmI64 ? v.wide : wasm_coerce_i64(v); }
inline uint32_t wasm_f32_bits_of(const WasmValue& v) { return v.tag == kWasmF32 ? v.narrow : 0x7FC00000u; }
inline uint64_t wasm_f64_bits_of(const WasmValue& v) {
  return v.tag == kWasmF64 ? v.wide : 0x7FF8000000000000ull;
}
inline float wasm_as_f32(const WasmValue& v) { return wasm_float_of_bits(wasm_f32_bits_of(v)); }
inline double wasm_as_f64(const WasmValue& v) { return wasm_double_of_bits(wasm_f64_bits_of(v)); }

inline WasmValue wasm_from_f32(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return WasmValue::f32_bits(bits);
}
inline WasmValue wasm_from_f64(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  return WasmValue::f64_bits(bits);
}
inline WasmValue wasm_bool(bool b) { return WasmValue::i32(b ? 1u : 0u); }
inline WasmValue wasm_i32_from_signed(int32_t v) { return WasmValue::i32(static_cast<uint32_t>(v)); }
inline WasmValue wasm_i64_from_signed(int64_t v) { return WasmValue::i64(static_cast<uint64_t>(v)); }

// A reference as a value: the index in the narrow payload, its instance in
// the wide one (0 for none).
inline WasmValue wasm_value_of_ref(uint8_t tag, const WasmRef& r) {
  return {tag, r.index, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(r.owner))};
}
inline WasmRef wasm_ref_of_value(const WasmValue& v) {
  return {v.narrow, reinterpret_cast<WasmInstance*>(static_cast<uintptr_t>(v.wide))};
}

// min and max: a NaN operand gives a NaN, and -0 orders below +0.
template <class F>
F wasm_fmin(F a, F b) {
  if (a != a || b != b) return a + b;
  if (a == b) return std::signbit(a) ? a : b;
  return a < b ? a : b;
}
template <class F>
F wasm_fmax(F a, F b) {
  if (a != a || b != b) return a + b;
  if (a == b) return std::signbit(a) ? b : a;
  return a > b ? a : b;
}

// Integer division and remainder by `form` (0 div_s, 1 div_u, 2 rem_s,
// 3 rem_u): the trap text, or null with the result in `r`. The signed
// quotient of the minimum by -1 overflows; its remainder is 0.
template <class U, class S>
const char* wasm_int_divide(int form, U x, U y, U& r, const char* div_zero, const char* rem_zero) {
  if (y == 0) return form < 2 ? div_zero : rem_zero;
  constexpr U kMin = U{1} << (sizeof(U) * 8 - 1);
  switch (form) {
    case 0:
      if (x == kMin && y == static_cast<U>(-1)) return "wasm: integer overflow";
      r = static_cast<U>(static_cast<S>(x) / static_cast<S>(y));
      break;
    case 1: r = x / y; break;
    case 2: r = y == static_cast<U>(-1) ? 0 : static_cast<U>(static_cast<S>(x) % static_cast<S>(y)); break;
    default: r = x % y;
  }
  return nullptr;
}

// The float-to-integer conversions by their place in the 0xFC sub-opcodes:
// bit 2 picks i64, bit 1 f64, bit 0 unsigned.
struct WasmTruncRange {
  double lo;  // exclusive
  double hi;  // exclusive
};
inline WasmTruncRange wasm_trunc_range(uint8_t form) {
  static constexpr WasmTruncRange kRanges[4] = {
      {-2147483649.0, 2147483648.0},                        // i32 signed
      {-1.0, 4294967296.0},                                 // i32 unsigned
      {-9223372036854777856.0, 9223372036854775808.0},      // i64 signed (next double below -2^63)
      {-1.0, 18446744073709551616.0},                       // i64 unsigned
  };
  return kRanges[(form >> 2) * 2 + (form & 1)];
}

inline WasmValue wasm_trunc_in_range(uint8_t form, double t) {
  bool is_i64 = form & 4;
  bool is_unsigned = form & 1;
  if (!is_i64)
    return WasmValue::i32(is_unsigned ? static_cast<uint32_t>(t) : static_cast<uint32_t>(static_cast<int32_t>(t)));
  return WasmValue::i64(is_unsigned ? static_cast<uint64_t>(t) : static_cast<uint64_t>(static_cast<int64_t>(t)));
}

inline double wasm_trunc_source(uint8_t form, const WasmValue& v) {
  return (form & 2) ? wasm_as_f64(v) : static_cast<double>(wasm_as_f32(v));
}

inline WasmValue wasm_trunc_saturating(uint8_t form, const WasmValue& v) {
  double x = wasm_trunc_source(form, v);
  WasmTruncRange range = wasm_trunc_range(form);
  bool is_i64 = form & 4;
  bool is_unsigned = form & 1;
  if (x != x) return is_i64 ? WasmValue::i64(0) : WasmValue::i32(0);
  if (x <= range.lo) {
    if (is_unsigned) return is_i64 ? WasmValue::i64(0) : WasmValue::i32(0);
    return is_i64 ? WasmValue::i64(0x8000000000000000ull) : WasmValue::i32(0x80000000u);
  }
  if (x >= range.hi) {
    if (is_unsigned) return is_i64 ? WasmValue::i64(~uint64_t{0}) : WasmValue::i32(0xFFFFFFFFu);
    return is_i64 ? WasmValue::i64(0x7FFFFFFFFFFFFFFFull) : WasmValue::i32(0x7FFFFFFFu);
  }
  return wasm_trunc_in_range(form, std::trunc(x));
}

// The trapping forms (opcodes 0xA8..0xAB, 0xAE..0xB1): nothing for NaN or
// a value whose truncation does not fit.
inline std::optional<WasmValue> wasm_trunc_checked(uint8_t opcode, const WasmValue& v) {
  uint8_t form = opcode <= 0xAB ? static_cast<uint8_t>(opcode - 0xA8) : static_cast<uint8_t>(4 + opcode - 0xAE);
  double x = wasm_trunc_source(form, v);
  WasmTruncRange range = wasm_trunc_range(form);
  if (!(x > range.lo && x < range.hi)) return std::nullopt;
  return wasm_trunc_in_range(form, std::trunc(x));
}

}  // namespace js
