// Numbers and dimensions read from value tokens (CSS Syntax 3 §4.3.12).
#include "lib/number_token.h"

#include "base/ascii.h"

namespace css {

namespace {

// Finds where the number at the front of a token ends and classifies the token by what is left
// after it. number_prefix_end does the scan and the predicates build on its result, so a change to
// what counts as a number reaches all of them.
size_t digits_from(std::string_view t, size_t i) {
  while (i < t.size() && base::is_ascii_digit(t[i])) ++i;
  return i;
}

bool is_zero(std::string_view t) {
  for (char c : t) {
    // The exponent's digits say nothing about zero: "0e5" is zero although it holds a 5.
    if (c == 'e' || c == 'E') break;
    if (base::is_ascii_digit(c) && c != '0') return false;
  }
  return true;
}

}  // namespace

size_t number_prefix_end(std::string_view t) {
  size_t i = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
  const size_t whole = digits_from(t, i);
  size_t end = whole;
  // The dot joins the number only with a digit behind it, so "1." ends at 1. ".5" passes here
  // although it has no whole digits.
  if (end + 1 < t.size() && t[end] == '.' && base::is_ascii_digit(t[end + 1])) {
    end = digits_from(t, whole + 1);
  } else if (whole == i) {
    return 0;
  }
  if (end < t.size() && (t[end] == 'e' || t[end] == 'E')) {
    size_t e = end + 1;
    if (e < t.size() && (t[e] == '+' || t[e] == '-')) ++e;
    const size_t exponent = digits_from(t, e);
    if (exponent > e) end = exponent;
  }
  return end;
}

bool is_number_token(std::string_view t) {
  const size_t end = number_prefix_end(t);
  return end > 0 && end == t.size();
}

bool is_non_zero_number_token(std::string_view t) { return is_number_token(t) && !is_zero(t); }

bool is_dimension_token(std::string_view t) {
  const size_t end = number_prefix_end(t);
  if (end == 0 || end == t.size()) return false;
  if (t.substr(end) == "%") return true;
  for (char c : t.substr(end))
    if (!base::is_ascii_alpha(c)) return false;
  return true;
}

}  // namespace css
