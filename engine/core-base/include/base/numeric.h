#pragma once
// Conversions and arithmetic whose results the engine defines everywhere:
// float-to-integer casts saturate (NaN gives 0) and integer arithmetic wraps,
// both of which are undefined behaviour in plain C++.
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace base {

template <std::integral To, std::floating_point From>
constexpr To saturating_cast(From v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<From>(std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
  // The largest value of To may not be representable in From; compare with >=
  // against its rounded form so that the cast below never overflows.
  if (v >= static_cast<From>(std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
  return static_cast<To>(v);
}

template <std::integral T>
constexpr T wrapping_add(T a, T b) {
  using U = std::make_unsigned_t<T>;
  return static_cast<T>(static_cast<U>(a) + static_cast<U>(b));
}

template <std::integral T>
constexpr T wrapping_sub(T a, T b) {
  using U = std::make_unsigned_t<T>;
  return static_cast<T>(static_cast<U>(a) - static_cast<U>(b));
}

template <std::integral T>
constexpr T wrapping_mul(T a, T b) {
  using U = std::make_unsigned_t<T>;
  // Promote narrow unsigned types to unsigned int first, so the product of two
  // uint16_t values is not computed in (signed) int.
  using W = std::conditional_t<(sizeof(U) < sizeof(unsigned)), unsigned, U>;
  return static_cast<T>(static_cast<U>(static_cast<W>(static_cast<U>(a)) * static_cast<W>(static_cast<U>(b))));
}

template <std::integral T>
constexpr T wrapping_neg(T a) {
  return wrapping_sub(T{0}, a);
}

// Shifts that take the count modulo the bit width, as script and bytecode expect.
template <std::integral T>
constexpr T wrapping_shl(T a, unsigned count) {
  using U = std::make_unsigned_t<T>;
  constexpr unsigned bits = sizeof(T) * 8;
  return static_cast<T>(static_cast<U>(static_cast<U>(a) << (count % bits)));
}

// ECMAScript ToInt32 / ToUint32 of a double: modulo 2^32, NaN and infinities give 0.
// Below 2^63 in magnitude the truncation to int64 is exact and its low 32 bits
// are the residue, which is every value bitwise script code meets; the rest
// (NaN, infinities, huge values) takes the general path.
uint32_t to_uint32_general(double v);
inline uint32_t to_uint32(double v) {
  if (v > -9223372036854775808.0 && v < 9223372036854775808.0)
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(v)));
  return to_uint32_general(v);
}
inline int32_t to_int32(double v) { return static_cast<int32_t>(to_uint32(v)); }

}  // namespace base
