// Numbers and absolute lengths (CSS Values 4 §6.2 absolute lengths; 96 px per inch).
#include <charconv>
#include <cmath>
#include <limits>

#include "base/ascii.h"
#include "css/length.h"
#include "lib/text_scan.h"

namespace css {

namespace {

bool is_number_word(std::string_view s) {
  return base::equals_ignore_ascii_case(s, "inf") || base::equals_ignore_ascii_case(s, "infinity") ||
         base::equals_ignore_ascii_case(s, "nan");
}

// Digits with an optional fraction (one digit at least), then an optional exponent.
bool is_decimal_syntax(std::string_view s) {
  // Checks the whole text, because from_chars() would stop at the first foreign character and
  // would also read words such as "inf". "1." and ".5" pass, while "." and "1e" fail.
  size_t i = 0, digits = 0;
  while (i < s.size() && base::is_ascii_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && base::is_ascii_digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponent_digits = 0;
    while (i < s.size() && base::is_ascii_digit(s[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == s.size();
}

// Nearest float of a syntactically valid decimal text without sign.
float decimal_to_float(std::string_view s) {
  float f = 0;
  // When the value is out of range, from_chars() reports an error without storing a number, so the
  // direction has to be found in another way.
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), f);
  if (ec == std::errc()) return f;
  // Out of float range: overflow goes to infinity, underflow to zero.
  double d = 0;
  // The wider type settles most such cases: "1e39" fits a double but exceeds the largest float and
  // gives infinity, while "1e-50" narrows to 0.
  auto [dptr, dec] = std::from_chars(s.data(), s.data() + s.size(), d);
  if (dec == std::errc())
    return std::fabs(d) > std::numeric_limits<float>::max() ? std::numeric_limits<float>::infinity()
                                                            : static_cast<float>(d);
  // Past double range as well, the sign of the exponent decides: "1e999" gives infinity and
  // "1e-999" gives 0.
  size_t e = s.find_first_of("eE");
  bool negative_exponent = e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-';
  return negative_exponent ? 0.0f : std::numeric_limits<float>::infinity();
}

}  // namespace

// The text must be trimmed already, since a blank fails the syntax check. One sign is taken off
// here, so "+-5" is refused.
std::optional<float> parse_number(std::string_view text, bool allow_words) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  float v;
  if (allow_words && is_number_word(text)) {
    // "inf" has three letters too, so the first letter tells it from "nan".
    v = (text.size() == 3 && (text[0] | 0x20) == 'n') ? std::numeric_limits<float>::quiet_NaN()
                                                      : std::numeric_limits<float>::infinity();
  } else if (is_decimal_syntax(text)) {
    v = decimal_to_float(text);
  } else {
    return std::nullopt;
  }
  return negative ? -v : v;
}

// Apart from "Q", units must come in lower case, as parse_length() passes them. 72pt gives 72 * 96
// / 72 = 96. Relative units and "%" give nullopt, and parse_dimension() then goes on to its own
// suffix tests.
std::optional<float> unit_to_px(float value, std::string_view unit) {
  if (unit == "px") return value;
  if (unit == "in") return value * 96.0f;
  if (unit == "pc") return value * 16.0f;
  if (unit == "pt") return value * 96.0f / 72.0f;
  if (unit == "cm") return value * 96.0f / 2.54f;
  if (unit == "mm") return value * 96.0f / 25.4f;
  if (unit == "q" || unit == "Q") return value * 96.0f / 101.6f;
  return std::nullopt;
}

std::optional<float> parse_length(std::string_view text) {
  text = trim(text);
  size_t unit_start = text.size();
  // Walking back from the end keeps an exponent with the number: "1e3px" splits into "1e3" and
  // "px".
  while (unit_start > 0 && (base::is_ascii_alpha(text[unit_start - 1]) || text[unit_start - 1] == '%'))
    --unit_start;
  std::string_view unit = text.substr(unit_start);
  // A bare number is no length here, not even 0; parse_dimension() deals with those before it
  // calls this.
  if (unit.empty()) return std::nullopt;
  std::string_view number = trim(text.substr(0, unit_start));
  if (number.empty()) return std::nullopt;
  auto value = parse_number(number);
  if (!value) return std::nullopt;
  return unit_to_px(*value, base::to_ascii_lower(unit));
}

}  // namespace css
