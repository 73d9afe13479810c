/*
 * Formats floats from the shortest round-trip digits of std::to_chars. The plain form uses its
 * fixed notation directly, while the record form takes scientific notation apart and lays the
 * digits out again.
 */
#include "base/float_text.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace base {

namespace {

template <class F>
std::string format_plain(F v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  // Also catches negative zero, which loses its sign here but keeps it in the record form.
  if (v == 0) return "0";
  // The longest doubles in fixed notation, those near 5e-324, need fewer than 340 characters.
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  // Fixed notation of the shortest round-trip digits.
  std::string s(buf, r.ptr);
  return s;
}

template <class F>
std::string format_record(F v, int lowest_plain, int highest_plain) {
  if (!std::isfinite(v)) return "null";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
  const size_t e_at = text.find('e');
  const bool negative = text.front() == '-';
  std::string digits;
  // Drops the sign and the point: "-1.25e+01" leaves "125".
  for (char c : text.substr(negative ? 1 : 0, e_at - (negative ? 1 : 0)))
    if (c != '.') digits.push_back(c);
  int exponent = 0;
  const std::string_view exp_text = text.substr(e_at + 1);
  // from_chars accepts a leading "-" but not "+", so the plus is stepped over.
  std::from_chars(exp_text.data() + (exp_text.front() == '+' ? 1 : 0), exp_text.data() + exp_text.size(), exponent);
  std::string out = negative ? "-" : "";
  if (exponent < lowest_plain || exponent > highest_plain) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(exponent < 0 ? -exponent : exponent);
    return out;
  }
  // 0.001 has digits "1" and exponent -3, giving "0." + "00" + "1".
  if (exponent < 0) return out + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  const size_t whole = static_cast<size_t>(exponent) + 1;
  // 1500 has digits "15" and `whole` 4, giving "15" + "00" + ".0"; 12.5 has `whole` 2 and is split
  // below as "12" and "5".
  if (digits.size() <= whole) return out + digits + std::string(whole - digits.size(), '0') + ".0";
  return out + digits.substr(0, whole) + "." + digits.substr(whole);
}

}  // namespace

std::string format_record_f32(float v) { return format_record(v, -6, 12); }
std::string format_record_f64(double v) { return format_record(v, -5, 15); }

std::string format_f32(float v) { return format_plain(v); }
std::string format_f64(double v) { return format_plain(v); }

}  // namespace base
