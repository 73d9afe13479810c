// BigInt(value): the text grammar into 128 bits, numbers that must be whole,
// the other conversions, asIntN/asUintN and the radix of toString.
#include <gtest/gtest.h>

#include "script_outcome.h"

namespace {

// Values fit a signed 128-bit range: 2^127 - 1 and -2^127 convert, while 2^127 and forty hex
// digits (160 bits) throw RangeError. Bad grammar outranks size, so fifty nines followed by x give
// SyntaxError even though the digits alone would overflow. Blank text is 0, but a bare 0x is
// malformed, and a sign is accepted on decimal digits yet refused before 0x. Objects convert to a
// primitive first: valueOf gives 7 and [12] becomes the text 12, hence 19.
TEST(BigIntText, ConversionTable) {
  js_test::expect_outcomes({
      {"BigInt('12345678901234567890')", "12345678901234567890"},
      {"BigInt('abc')", "Uncaught SyntaxError: Cannot convert abc to a BigInt"},
      {"BigInt('1n')", "Uncaught SyntaxError: Cannot convert 1n to a BigInt"},
      {"BigInt('1.5')", "Uncaught SyntaxError: Cannot convert 1.5 to a BigInt"},
      {"BigInt('-0x10')", "Uncaught SyntaxError: Cannot convert -0x10 to a BigInt"},
      {"BigInt('0x')", "Uncaught SyntaxError: Cannot convert 0x to a BigInt"},
      {"[BigInt(''), BigInt('  \\n'), BigInt(' -12 '), BigInt('+7'), BigInt('0xfF'), BigInt('0o17'), BigInt('0B101')].join()",
       "0,0,-12,7,255,15,5"},
      {"BigInt('170141183460469231731687303715884105727')", "170141183460469231731687303715884105727"},
      {"BigInt('-170141183460469231731687303715884105728')", "-170141183460469231731687303715884105728"},
      {"BigInt('170141183460469231731687303715884105728')", "Uncaught RangeError: Maximum BigInt size exceeded"},
      {"BigInt('0x' + 'f'.repeat(40))", "Uncaught RangeError: Maximum BigInt size exceeded"},
      {"BigInt('9'.repeat(50) + 'x')", "Uncaught SyntaxError: Cannot convert 99999999999999999999999999999999999999999999999999x to a BigInt"},
      {"[BigInt(-5), BigInt(2 ** 60), BigInt(-0), BigInt(true), BigInt(false), BigInt(10n)].join()",
       "-5,1152921504606846976,0,1,0,10"},
      {"BigInt(1.9)", "Uncaught RangeError: The number 1.9 cannot be converted to a BigInt because it is not an integer"},
      {"BigInt(NaN)", "Uncaught RangeError: The number NaN cannot be converted to a BigInt because it is not an integer"},
      {"BigInt(1e40)", "Uncaught RangeError: Maximum BigInt size exceeded"},
      {"BigInt(undefined)", "Uncaught TypeError: Cannot convert undefined to a BigInt"},
      {"BigInt(null)", "Uncaught TypeError: Cannot convert null to a BigInt"},
      {"BigInt({valueOf() { return 7; }}) + BigInt([12])", "19"},
      {"new BigInt(1)", "Uncaught TypeError: BigInt is not a constructor"},
      {"typeof BigInt('5')", "bigint"},
  });
}

// Both functions keep the value modulo 2^bits; asIntN then subtracts 2^bits when the top kept bit
// is set. So 255n at 8 bits becomes 255 - 256 = -1, while '10' at 3 bits leaves 2, below the sign
// bit's 4. A width over 128 is fine when the result fits, as with -3n at 200, but asUintN(128,
// -1n) needs 2^128 - 1 and throws. The Number 1 is refused here although BigInt(1.0) style whole
// numbers convert through the constructor. In radix 36, 255 is 7 * 36 + 3, giving -73 for -255n.
TEST(BigIntText, AsNAndRadix) {
  js_test::expect_outcomes({
      {"[BigInt.asIntN(8, 255n), BigInt.asIntN(8, 127n), BigInt.asUintN(8, -1n), BigInt.asIntN(0, 5n)].join()",
       "-1,127,255,0"},
      {"[BigInt.asIntN(64, 2n ** 63n), BigInt.asUintN(64, -1n), BigInt.asIntN(3, '10'), BigInt.asIntN(200, -3n)].join()",
       "-9223372036854775808,18446744073709551615,2,-3"},
      {"BigInt.asUintN(128, -1n)", "Uncaught RangeError: Maximum BigInt size exceeded"},
      {"BigInt.asIntN(-1, 0n)", "Uncaught RangeError: Invalid value: not (convertible to) a safe integer"},
      {"BigInt.asIntN(8, 1)", "Uncaught TypeError: Cannot convert 1 to a BigInt"},
      {"[(255n).toString(16), (-255n).toString(36), (5n).toString(2), BigInt.prototype.toString.call(Object(9n))].join()",
       "ff,-73,101,9"},
      {"(1n).toString(37)", "Uncaught RangeError: toString() radix must be between 2 and 36"},
      {"BigInt.prototype.valueOf.call(1)", "Uncaught TypeError: BigInt.prototype.valueOf requires that 'this' be a BigInt"},
  });
}

}  // namespace
