// Number text: the shortest round-trip digits of std::to_chars placed
// positionally (no exponent form), and the formatting natives of numbers.
#include "js/number_text.h"

#include <algorithm>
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

size_t number_to_chars(double d, char* out) {
  if (d != d) return std::memcpy(out, "NaN", 3), 3;
  if (d == INFINITY) return std::memcpy(out, "Infinity", 8), 8;
  if (d == -INFINITY) return std::memcpy(out, "-Infinity", 9), 9;
  if (d == 0) return out[0] = '0', 1;  // negative zero too
  // An integer of magnitude at most 2^53: its neighbours are at most 1
  // apart, so the shortest round-trip digits are the integer's own.
  if (std::fabs(d) <= 9007199254740992.0 && d == std::trunc(d))
    return static_cast<size_t>(std::to_chars(out, out + kNumberTextMax, static_cast<int64_t>(d)).ptr - out);
  // Scientific form: "-d.ddde-XX"; at most 17 digits and a 3-digit exponent.
  char sci[32];
  char* end = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific).ptr;
  const char* p = sci;
  size_t n = 0;
  if (*p == '-') out[n++] = '-', ++p;
  char digits[20];
  size_t nd = 0;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits[nd++] = *p;
  ++p;
  bool neg_exp = *p == '-';
  ++p;
  int exponent = 0;
  for (; p < end; ++p) exponent = exponent * 10 + (*p - '0');
  if (neg_exp) exponent = -exponent;
  int point = exponent + 1;  // digits before the decimal point
  if (point <= 0) {
    out[n++] = '0';
    out[n++] = '.';
    std::memset(out + n, '0', static_cast<size_t>(-point));
    n += static_cast<size_t>(-point);
    std::memcpy(out + n, digits, nd);
    n += nd;
  } else if (static_cast<size_t>(point) >= nd) {
    std::memcpy(out + n, digits, nd);
    n += nd;
    std::memset(out + n, '0', static_cast<size_t>(point) - nd);
    n += static_cast<size_t>(point) - nd;
  } else {
    std::memcpy(out + n, digits, static_cast<size_t>(point));
    n += static_cast<size_t>(point);
    out[n++] = '.';
    std::memcpy(out + n, digits + point, nd - static_cast<size_t>(point));
    n += nd - static_cast<size_t>(point);
  }
  return n;
}

std::string number_to_string(double d) {
  char buf[kNumberTextMax];
  return std::string(buf, number_to_chars(d, buf));
}

namespace {

// glibc's printf conversions work on the double's exact binary value and
// round half-way cases to even, which is the rounding these forms need.
std::string printf_number(const char* format, int digits, double d) {
  int size = std::snprintf(nullptr, 0, format, digits, d);
  std::string s(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(s.data(), s.size(), format, digits, d);
  s.pop_back();
  return s;
}

// Saturating conversion of a double to an unsigned 64-bit count (NaN: 0).
uint64_t saturate_u64(double d) {
  if (!(d > 0)) return 0;
  if (d >= 18446744073709551615.0) return UINT64_MAX;
  return static_cast<uint64_t>(d);
}

}  // namespace

std::string format_fixed(double d, uint32_t digits) {
  if (!std::isfinite(d)) return number_to_string(d);
  if (d == 0) d = 0;  // never negative zero
  // std::to_chars works on the exact value too, ties to even as printf
  // does, at a third of its time; the text has at most 309 integer digits.
  std::string out(kNumberTextMax + static_cast<size_t>(digits), '\0');
  const std::to_chars_result r =
      std::to_chars(out.data(), out.data() + out.size(), d, std::chars_format::fixed, static_cast<int>(digits));
  if (r.ec != std::errc()) return printf_number("%.*f", static_cast<int>(digits), d);
  out.resize(static_cast<size_t>(r.ptr - out.data()));
  return out;
}

std::string format_exponential(double d, uint16_t digits) {
  if (!std::isfinite(d)) return number_to_string(d);
  if (d == 0) d = 0;
  std::string s = printf_number("%.*e", digits, d);
  // "1.23e+04" → "1.23e+4": the exponent without leading zeros.
  size_t e = s.find('e');
  size_t first = e + 2;
  size_t nz = first;
  while (nz + 1 < s.size() && s[nz] == '0') ++nz;
  s.erase(first, nz - first);
  return s;
}

std::string number_to_radix_text(double x, uint32_t radix) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  if (!std::isfinite(x)) return number_to_string(x);
  double m = std::fabs(x);
  double ip = std::trunc(m);
  uint64_t whole = saturate_u64(ip);
  char buf[72];
  size_t n = sizeof buf;
  do {
    buf[--n] = kDigits[whole % radix];
    whole /= radix;
  } while (whole);
  std::string out;
  if (x < 0) out += '-';
  out.append(buf + n, sizeof buf - n);
  double f = m - ip;
  if (f > 0) {
    out += '.';
    for (int i = 0; i < 20 && f > 0; ++i) {
      f *= radix;
      int digit = static_cast<int>(std::trunc(f));
      out += kDigits[digit];
      f -= digit;
    }
  }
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
  const auto p = static_cast<uint32_t>(f);
  // ECMA-262's toFixed picks the larger n on a tie of n / 10^p - x; decided
  // on the double product, which is what scripts observe.
  double s = std::pow(10.0, static_cast<double>(p));
  double h = x * s;
  double v = x;
  if (std::fabs(h - std::trunc(h)) == 0.5) v = x >= 0 ? std::ceil(h) / s : std::floor(h) / s;
  return Completion::normal(Value::from_string(format_fixed(v, p)));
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
  const int g = static_cast<int>(pd);
  if (x == 0) return Completion::normal(Value::from_string(format_fixed(0, static_cast<uint32_t>(g - 1))));
  // The exponent of x rounded to g digits (9.99 at two digits is 1.0e1).
  std::string sci = printf_number("%.*e", g - 1, x);
  const int e = std::atoi(sci.c_str() + sci.find('e') + 1);
  if (e < -6 || e >= g) return Completion::normal(Value::from_string(format_exponential(x, static_cast<uint16_t>(g - 1))));
  return Completion::normal(Value::from_string(format_fixed(x, static_cast<uint32_t>(std::max(0, g - 1 - e)))));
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
  // The shortest digits that read back as x.
  char buf[40];
  char* end = std::to_chars(buf, buf + sizeof buf, x == 0 ? 0.0 : x, std::chars_format::scientific).ptr;
  const std::string_view shortest(buf, static_cast<size_t>(end - buf));
  const size_t point = shortest.find('.'), e = shortest.find('e');
  const int digits = point == std::string_view::npos ? 0 : static_cast<int>(e - point - 1);
  return Completion::normal(Value::from_string(format_exponential(x, static_cast<uint16_t>(digits))));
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
