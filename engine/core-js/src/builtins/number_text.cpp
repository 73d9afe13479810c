// Number text: the shortest round-trip digits of std::to_chars placed
// positionally (no exponent form), and the formatting natives of numbers.
#include "js/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "js/builtins.h"
#include "js/value.h"

namespace js {

size_t number_to_chars(double d, char* out) {
  if (d != d) return std::memcpy(out, "NaN", 3), 3;
  if (d == INFINITY) return std::memcpy(out, "Infinity", 8), 8;
  if (d == -INFINITY) return std::memcpy(out, "-Infinity", 9), 9;
  if (d == 0) return out[0] = '0', 1;  // negative zero too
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

Completion num_to_string(const Value& self, const Value* args, size_t argc) {
  const Value& r = arg_at(args, argc, 0);
  if (r.is_undefined()) return Completion::normal(Value::from_string(self.to_string()));
  if (is_symbol_argument(args, argc)) return symbol_count_error();
  double rd = r.to_number();
  uint32_t radix = rd != rd || rd <= 0 ? 0 : rd >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(rd);
  if (radix == 10) return Completion::normal(Value::from_string(self.to_string()));
  // ECMA-262 §21.1.3.6 step 4: a radix outside 2..36 is a RangeError.
  if (radix < 2 || radix > 36) return throw_error("RangeError: toString() radix must be between 2 and 36");
  return Completion::normal(Value::from_string(number_to_radix_text(self.to_number(), radix)));
}

Completion num_to_fixed(const Value& self, const Value* args, size_t argc) {
  if (is_symbol_argument(args, argc)) return symbol_count_error();
  uint64_t p = saturate_u64(arg_at(args, argc, 0).to_number());
  // Past 65535 digits the count is clamped: the text would be no different in
  // kind, only longer than any page needs.
  if (p > 65535) p = 65535;
  double x = self.to_number();
  if (!std::isfinite(x)) return Completion::normal(Value::from_string(number_to_string(x)));
  // ECMA-262's toFixed picks the larger n on a tie of n / 10^p - x; decided
  // on the double product, which is what scripts observe.
  double s = std::pow(10.0, static_cast<double>(p));
  double h = x * s;
  double v = x;
  if (std::fabs(h - std::trunc(h)) == 0.5) v = x >= 0 ? std::ceil(h) / s : std::floor(h) / s;
  return Completion::normal(Value::from_string(format_fixed(v, static_cast<uint32_t>(p))));
}

Completion num_to_precision(const Value& self, const Value* args, size_t argc) {
  if (is_symbol_argument(args, argc)) return symbol_count_error();
  double x = self.to_number();
  const Value& a = arg_at(args, argc, 0);
  if (a.is_undefined()) return Completion::normal(Value::from_string(number_to_string(x)));
  uint64_t p = saturate_u64(a.to_number());
  int g = p == 0 ? 1 : static_cast<int>(std::min<uint64_t>(p, 100));
  if (x == 0) return Completion::normal(Value::from_string(format_fixed(0, static_cast<uint32_t>(g - 1))));
  if (!std::isfinite(x)) return Completion::normal(Value::from_string(number_to_string(x)));
  double l = std::floor(std::log10(std::fabs(x)));
  int e = l != l ? 0 : static_cast<int>(l);
  if (e < -6 || e >= g) return Completion::normal(Value::from_string(format_exponential(x, static_cast<uint16_t>(g - 1))));
  return Completion::normal(Value::from_string(format_fixed(x, static_cast<uint32_t>(std::max(0, g - 1 - e)))));
}

Completion num_to_exponential(const Value& self, const Value* args, size_t argc) {
  if (is_symbol_argument(args, argc)) return symbol_count_error();
  double x = self.to_number();
  const Value& a = arg_at(args, argc, 0);
  uint64_t d = a.is_undefined() ? 6 : std::min<uint64_t>(saturate_u64(a.to_number()), 100);
  return Completion::normal(Value::from_string(format_exponential(x, static_cast<uint16_t>(d))));
}

}  // namespace

Value number_format_native(std::string_view name) {
  if (name == "toString") return shared_native(num_to_string);
  if (name == "toFixed") return shared_native(num_to_fixed);
  if (name == "toPrecision") return shared_native(num_to_precision);
  if (name == "toExponential") return shared_native(num_to_exponential);
  return Value();
}

}  // namespace js
