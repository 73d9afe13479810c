#include "base/float_text.h"

#include <charconv>
#include <cmath>

namespace base {

namespace {

template <class F>
std::string format_plain(F v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (v == 0) return "0";
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  // Fixed notation of the shortest round-trip digits.
  std::string s(buf, r.ptr);
  return s;
}

}  // namespace

std::string format_f32(float v) { return format_plain(v); }
std::string format_f64(double v) { return format_plain(v); }

}  // namespace base
