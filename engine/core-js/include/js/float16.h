#pragma once
// IEEE 754 binary16 ("half precision") conversions, as Math.f16round and the
// DataView float16 accessors use them (ECMA-262 §21.3.2.17, §25.3.4).
#include <cmath>
#include <cstdint>

namespace js {

// The binary16 bits nearest to `d`, ties to even, rounded once from the
// double (going through float first would round twice). NaN gives the
// quiet NaN 0x7e00.
inline uint16_t float16_bits_of(double d) {
  const uint16_t sign = std::signbit(d) ? 0x8000 : 0;
  if (d != d) return 0x7e00;
  const double a = std::fabs(d);
  // 65520 lies halfway between 65504, the largest binary16, and 2^16;
  // ties go to the even neighbour, which is infinity.
  if (a >= 65520.0) return sign | 0x7c00;
  if (a < 0x1p-14) {
    // Subnormal (or zero): a whole number of 2^-24 steps. Scaling by a power
    // of two is exact, so the one rounding is nearbyint's (ties to even).
    // 1024 steps rounds up into the smallest normal, 0x0400, which is right.
    return sign | static_cast<uint16_t>(std::nearbyint(a * 0x1p24));
  }
  int exponent = 0;
  const double fraction = std::frexp(a, &exponent);  // a = fraction * 2^exponent, fraction in [0.5, 1)
  // 11 significant bits: the leading one and 10 stored ones.
  auto significand = static_cast<uint32_t>(std::nearbyint(std::ldexp(fraction, 11)));
  int biased = exponent - 1 + 15;
  if (significand == 2048) {  // rounded up to the next power of two
    significand = 1024;
    ++biased;
  }
  if (biased >= 31) return sign | 0x7c00;
  return static_cast<uint16_t>(sign | (biased << 10) | (significand & 0x3ff));
}

// The number a binary16 bit pattern holds, exactly.
inline double float16_value_of(uint16_t bits) {
  const bool negative = (bits & 0x8000) != 0;
  const int biased = (bits >> 10) & 0x1f;
  const int mantissa = bits & 0x3ff;
  double v;
  if (biased == 0) v = std::ldexp(static_cast<double>(mantissa), -24);
  else if (biased == 31) v = mantissa ? std::nan("") : INFINITY;
  else v = std::ldexp(static_cast<double>(mantissa | 0x400), biased - 25);
  return negative ? -v : v;
}

// Math.f16round: the nearest binary16 value, as a number.
inline double float16_round(double d) { return float16_value_of(float16_bits_of(d)); }

}  // namespace js
