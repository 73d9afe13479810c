// Number text: the shortest round-trip digits of std::to_chars in
// Number::toString's positional and exponent forms, the exact fixed,
// precision and exponent forms, radix text, and the formatting natives.
#include "js/number_text.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "builtins/argument_conversions.h"
#include "builtins/native_names.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/value.h"

namespace js {

namespace {

// The shortest round-trip digits of a finite, non-zero `d` (ECMA-262
// §6.1.6.1.20 step 5: n, k and s), without sign: `digits` holds k digits and
// the value is 0.digits × 10^point.
struct ShortestDigits {
  char digits[20];
  size_t count = 0;
  int point = 0;
};

ShortestDigits shortest_digits(double d) {
  ShortestDigits out;
  char sci[32];
  const char* end = std::to_chars(sci, sci + sizeof sci, std::fabs(d), std::chars_format::scientific).ptr;
  const char* p = sci;
  for (; *p != 'e'; ++p)
    if (*p != '.') out.digits[out.count++] = *p;
  int exponent = 0;
  std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
  out.point = exponent + 1;
  return out;
}

size_t write_exponent(int exponent, char* out) {
  size_t n = 0;
  out[n++] = 'e';
  out[n++] = exponent < 0 ? '-' : '+';
  return n + static_cast<size_t>(std::to_chars(out + n, out + n + 4, exponent < 0 ? -exponent : exponent).ptr - (out + n));
}

}  // namespace

size_t number_to_chars(double d, char* out) {
  if (d != d) return std::memcpy(out, "NaN", 3), 3;
  if (d == INFINITY) return std::memcpy(out, "Infinity", 8), 8;
  if (d == -INFINITY) return std::memcpy(out, "-Infinity", 9), 9;
  if (d == 0) return out[0] = '0', 1;  // negative zero too
  // An integer of magnitude at most 2^53: its neighbours are at most 1
  // apart, so the shortest round-trip digits are the integer's own.
  if (std::fabs(d) <= 9007199254740992.0 && d == std::trunc(d))
    return static_cast<size_t>(std::to_chars(out, out + kNumberTextMax, static_cast<int64_t>(d)).ptr - out);
  const ShortestDigits s = shortest_digits(d);
  const size_t k = s.count;
  const int point = s.point;
  size_t n = 0;
  if (d < 0) out[n++] = '-';
  // Number::toString (ECMA-262 §6.1.6.1.20 steps 6-12): positional from
  // 10^-6 up to 10^21, the exponent form outside.
  if (point > 21 || point <= -6) {
    out[n++] = s.digits[0];
    if (k > 1) {
      out[n++] = '.';
      std::memcpy(out + n, s.digits + 1, k - 1);
      n += k - 1;
    }
    return n + write_exponent(point - 1, out + n);
  }
  if (point <= 0) {
    out[n++] = '0';
    out[n++] = '.';
    std::memset(out + n, '0', static_cast<size_t>(-point));
    n += static_cast<size_t>(-point);
    std::memcpy(out + n, s.digits, k);
    return n + k;
  }
  if (static_cast<size_t>(point) >= k) {
    std::memcpy(out + n, s.digits, k);
    n += k;
    std::memset(out + n, '0', static_cast<size_t>(point) - k);
    return n + static_cast<size_t>(point) - k;
  }
  std::memcpy(out + n, s.digits, static_cast<size_t>(point));
  n += static_cast<size_t>(point);
  out[n++] = '.';
  std::memcpy(out + n, s.digits + point, k - static_cast<size_t>(point));
  return n + k - static_cast<size_t>(point);
}

std::string number_to_string(double d) {
  char buf[kNumberTextMax];
  return std::string(buf, number_to_chars(d, buf));
}

namespace {

// The exact decimal digits of a finite, positive `d` (a double's exact value
// has at most 767 significant digits): no trailing zeros, the value being
// 0.digits × 10^point.
struct ExactDigits {
  std::string digits;
  int point = 0;
};

ExactDigits exact_digits(double d) {
  char sci[800];
  const char* end = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific, 766).ptr;
  ExactDigits out;
  const char* p = sci;
  for (; *p != 'e'; ++p)
    if (*p != '.') out.digits += *p;
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  int exponent = 0;
  std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
  out.point = exponent + 1;
  return out;
}

// The first `keep` significant digits of `e` rounded half up, as the
// formatting natives round: of two candidates equally near they take the
// larger (ECMA-262 §21.1.3.2 step 10.a, §21.1.3.3 step 10.a, §21.1.3.5 step
// 10.a). A carry past the first digit moves the point. `keep` may be zero or
// less (nothing kept: the result is 0 or a single 1 one place up).
ExactDigits round_half_up(const ExactDigits& e, int keep) {
  ExactDigits out;
  out.point = e.point;
  if (keep <= 0) {
    const bool up = keep == 0 && e.digits[0] >= '5';
    out.digits = up ? "1" : "0";
    out.point = up ? e.point + 1 : e.point;
    return out;
  }
  const auto k = static_cast<size_t>(keep);
  out.digits = e.digits.substr(0, k);
  out.digits.resize(k, '0');
  if (e.digits.size() > k && e.digits[k] >= '5') {
    size_t i = k;
    while (i > 0 && out.digits[i - 1] == '9') out.digits[--i] = '0';
    if (i == 0) {
      out.digits.insert(out.digits.begin(), '1');
      out.digits.pop_back();
      ++out.point;
    } else {
      ++out.digits[i - 1];
    }
  }
  return out;
}

// Whether `d` (finite, not an integer) lies exactly half-way between two
// neighbours of `fraction_digits` decimal places: its exact expansion then
// ends in a 5 one place further, which happens when it has exactly
// fraction_digits + 1 binary fraction bits.
bool is_decimal_tie(double d, uint32_t fraction_digits) {
  int exponent = 0;
  const double m = std::frexp(std::fabs(d), &exponent);
  const auto significand = static_cast<uint64_t>(std::ldexp(m, 53));
  const int fraction_bits = 53 - exponent - std::countr_zero(significand);
  return fraction_bits == static_cast<int>(fraction_digits) + 1;
}

}  // namespace

std::string format_fixed(double d, uint32_t digits) {
  if (!std::isfinite(d)) return number_to_string(d);
  if (d == 0) d = 0;  // never negative zero
  const bool tie = d != std::trunc(d) && is_decimal_tie(d, digits);
  if (!tie) {
    // std::to_chars works on the exact value; away from a tie its rounding
    // to nearest is the one wanted. The text has at most 309 integer digits.
    std::string out(kFixedTextMax + static_cast<size_t>(digits), '\0');
    const std::to_chars_result r =
        std::to_chars(out.data(), out.data() + out.size(), d, std::chars_format::fixed, static_cast<int>(digits));
    out.resize(static_cast<size_t>(r.ptr - out.data()));
    return out;
  }
  const ExactDigits e = exact_digits(std::fabs(d));
  const ExactDigits r = round_half_up(e, e.point + static_cast<int>(digits));
  // r.digits × 10^(r.point - size) is the rounded value; write it with
  // `digits` places after the point.
  std::string whole = r.digits;
  const int trailing = r.point - static_cast<int>(r.digits.size()) + static_cast<int>(digits);
  if (trailing > 0) whole.append(static_cast<size_t>(trailing), '0');
  if (whole.size() <= digits) whole.insert(0, digits + 1 - whole.size(), '0');
  if (digits > 0) whole.insert(whole.size() - digits, 1, '.');
  return d < 0 ? "-" + whole : whole;
}

namespace {

// d.ddd followed by "e±E" for digits × 10^(point - 1).
std::string exponential_text(bool negative, const std::string& digits, int point) {
  std::string out;
  if (negative) out += '-';
  out += digits[0];
  if (digits.size() > 1) (out += '.').append(digits, 1);
  char exp[8];
  out.append(exp, write_exponent(point - 1, exp));
  return out;
}

}  // namespace

std::string format_exponential(double d, uint16_t digits) {
  if (!std::isfinite(d)) return number_to_string(d);
  if (d == 0) return digits == 0 ? "0e+0" : "0." + std::string(digits, '0') + "e+0";
  const ExactDigits r = round_half_up(exact_digits(std::fabs(d)), digits + 1);
  return exponential_text(d < 0, r.digits, r.point);
}

std::string format_precision(double d, uint16_t precision) {
  if (!std::isfinite(d)) return number_to_string(d);
  if (d == 0) return format_fixed(0, static_cast<uint32_t>(precision - 1));
  const ExactDigits r = round_half_up(exact_digits(std::fabs(d)), precision);
  const int e = r.point - 1;
  // ECMA-262 §21.1.3.5 steps 10.c-13: the exponent form below 10^-6 and
  // from 10^precision, positional between.
  if (e < -6 || e >= precision) return exponential_text(d < 0, r.digits, r.point);
  std::string out = d < 0 ? "-" : "";
  if (e < 0) return (out += "0.").append(static_cast<size_t>(-e - 1), '0').append(r.digits);
  out.append(r.digits, 0, static_cast<size_t>(e) + 1);
  if (e + 1 < precision) (out += '.').append(r.digits, static_cast<size_t>(e) + 1);
  return out;
}

std::string number_to_radix_text(double x, uint32_t radix) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  if (!std::isfinite(x)) return number_to_string(x);
  const double m = std::fabs(x);
  double integer = std::floor(m);
  double fraction = m - integer;
  // Fraction digits only as far as the double's own precision: half the gap
  // to the next double, scaled up with each digit, bounds what is left.
  double delta = std::max(0.5 * (std::nextafter(m, INFINITY) - m), std::numeric_limits<double>::denorm_min());
  std::string fraction_text;
  if (fraction >= delta) {
    do {
      fraction *= radix;
      delta *= radix;
      const auto digit = static_cast<uint32_t>(fraction);
      fraction_text += kDigits[digit];
      fraction -= digit;
      // Past half a digit (or at half, on an odd digit) and within the
      // precision bound: the digits end here, rounded up with its carry.
      if ((fraction > 0.5 || (fraction == 0.5 && (digit & 1))) && fraction + delta > 1) {
        while (true) {
          if (fraction_text.empty()) {
            integer += 1;
            break;
          }
          const char c = fraction_text.back();
          fraction_text.pop_back();
          const uint32_t last = c > '9' ? static_cast<uint32_t>(c - 'a' + 10) : static_cast<uint32_t>(c - '0');
          if (last + 1 < radix) {
            fraction_text += kDigits[last + 1];
            break;
          }
        }
        break;
      }
    } while (fraction >= delta);
  }
  // Integer digits: those below the double's precision are zeros, the rest
  // come exactly from the remainders.
  std::string integer_text;
  while (integer / radix >= 9007199254740992.0) {
    integer /= radix;
    integer_text += '0';
  }
  do {
    const double remainder = std::fmod(integer, radix);
    integer_text += kDigits[static_cast<int>(remainder)];
    integer = (integer - remainder) / radix;
  } while (integer > 0);
  std::string out = x < 0 ? "-" : "";
  out.append(integer_text.rbegin(), integer_text.rend());
  if (!fraction_text.empty()) (out += '.') += fraction_text;
  return out;
}

namespace {

// ECMA-262 §7.1.4: a Symbol has no number form; a digit count or radix given
// as one is a TypeError.
bool is_symbol_argument(const Value* args, size_t argc) { return arg_at(args, argc, 0).is_heap_kind(HeapKind::Symbol); }
Completion symbol_count_error() { return throw_error("TypeError: Cannot convert a Symbol value to a number"); }

// thisNumberValue (ECMA-262 §21.1.3): a number, a Number wrapper, or
// Number.prototype itself (whose value is +0); anything else is a TypeError
// naming the method.
std::optional<Completion> this_number_value(const Value& self, const char* method, double& out) {
  if (self.is_number()) {
    out = self.as_number();
    return std::nullopt;
  }
  if (self.is_object()) {
    if (auto p = get_own(self, "__primitive__"); p && p->is_number()) {
      out = p->as_number();
      return std::nullopt;
    }
    if (auto k = get_own(self, "__proto_kind__"); k && k->is_str() && k->str() == "number") {
      out = 0;
      return std::nullopt;
    }
  }
  return throw_error(std::string("TypeError: Number.prototype.") + method + " requires that 'this' be a Number");
}

// ToIntegerOrInfinity of a digit count or radix (ECMA-262 §7.1.5), running
// an object's valueOf; a Symbol is a TypeError.
std::optional<Completion> integer_of_arg(const Value* args, size_t argc, double& out) {
  if (is_symbol_argument(args, argc)) return symbol_count_error();
  double d = 0;
  if (std::optional<Completion> failed = number_of_arg(arg_at(args, argc, 0), d)) return failed;
  out = d != d ? 0 : std::trunc(d);
  if (out == 0) out = 0;  // -0 counts as 0
  return std::nullopt;
}

Completion num_to_string(const Value& self, const Value* args, size_t argc) {
  double x = 0;
  if (std::optional<Completion> failed = this_number_value(self, "toString", x)) return *failed;
  const Value& r = arg_at(args, argc, 0);
  if (r.is_undefined()) return Completion::normal(Value::from_string(number_to_string(x)));
  double rd = 0;
  if (std::optional<Completion> failed = integer_of_arg(args, argc, rd)) return *failed;
  // ECMA-262 §21.1.3.6 step 4: a radix outside 2..36 is a RangeError.
  if (rd < 2 || rd > 36) return throw_error("RangeError: toString() radix must be between 2 and 36");
  const auto radix = static_cast<uint32_t>(rd);
  if (radix == 10) return Completion::normal(Value::from_string(number_to_string(x)));
  return Completion::normal(Value::from_string(number_to_radix_text(x, radix)));
}

// Number.prototype.toFixed (ECMA-262 §21.1.3.3): 0 to 100 digits, else a
// RangeError; magnitudes from 10^21 print as ToString does.
Completion num_to_fixed(const Value& self, const Value* args, size_t argc) {
  double x = 0;
  if (std::optional<Completion> failed = this_number_value(self, "toFixed", x)) return *failed;
  double f = 0;
  if (std::optional<Completion> failed = integer_of_arg(args, argc, f)) return *failed;
  if (!(f >= 0 && f <= 100)) return throw_error("RangeError: toFixed() digits argument must be between 0 and 100");
  if (!std::isfinite(x) || std::fabs(x) >= 1e21) return Completion::normal(Value::from_string(number_to_string(x)));
  return Completion::normal(Value::from_string(format_fixed(x, static_cast<uint32_t>(f))));
}

// Number.prototype.toPrecision (ECMA-262 §21.1.3.5): 1 to 100 significant
// digits, checked after the non-finite values print.
Completion num_to_precision(const Value& self, const Value* args, size_t argc) {
  double x = 0;
  if (std::optional<Completion> failed = this_number_value(self, "toPrecision", x)) return *failed;
  if (arg_at(args, argc, 0).is_undefined()) return Completion::normal(Value::from_string(number_to_string(x)));
  double pd = 0;
  if (std::optional<Completion> failed = integer_of_arg(args, argc, pd)) return *failed;
  if (!std::isfinite(x)) return Completion::normal(Value::from_string(number_to_string(x)));
  if (!(pd >= 1 && pd <= 100)) return throw_error("RangeError: toPrecision() argument must be between 1 and 100");
  return Completion::normal(Value::from_string(format_precision(x, static_cast<uint16_t>(pd))));
}

// Number.prototype.valueOf (ECMA-262 §21.1.3.7).
Completion num_value_of(const Value& self, const Value*, size_t) {
  double x = 0;
  if (std::optional<Completion> failed = this_number_value(self, "valueOf", x)) return *failed;
  return Completion::normal(Value::number(x));
}

// Number.prototype.toExponential (ECMA-262 §21.1.3.2): 0 to 100 digits
// after the point, or as many as the value needs when none is given.
Completion num_to_exponential(const Value& self, const Value* args, size_t argc) {
  double x = 0;
  if (std::optional<Completion> failed = this_number_value(self, "toExponential", x)) return *failed;
  const bool given = !arg_at(args, argc, 0).is_undefined();
  double f = 0;
  if (std::optional<Completion> failed = integer_of_arg(args, argc, f)) return *failed;
  if (!std::isfinite(x)) return Completion::normal(Value::from_string(number_to_string(x)));
  if (!(f >= 0 && f <= 100)) return throw_error("RangeError: toExponential() argument must be between 0 and 100");
  if (given) return Completion::normal(Value::from_string(format_exponential(x, static_cast<uint16_t>(f))));
  if (x == 0) return Completion::normal(Value::from_string("0e+0"));
  // The shortest digits that read back as x (step 10.b: f as small as can be).
  const ShortestDigits d = shortest_digits(x);
  return Completion::normal(Value::from_string(exponential_text(x < 0, std::string(d.digits, d.count), d.point)));
}

}  // namespace

Value number_format_native(std::string_view name) {
  if (name == "toString") return shared_named_native(num_to_string, "toString", 1);
  if (name == "toFixed") return shared_named_native(num_to_fixed, "toFixed", 1);
  if (name == "toPrecision") return shared_named_native(num_to_precision, "toPrecision", 1);
  if (name == "toExponential") return shared_named_native(num_to_exponential, "toExponential", 1);
  if (name == "valueOf") return shared_named_native(num_value_of, "valueOf", 0);
  return Value();
}

}  // namespace js
