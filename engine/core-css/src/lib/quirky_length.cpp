// The unitless length quirk of quirks-mode documents (Quirks Mode §3.9).
#include "css/quirky_length.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"
#include "lib/text_scan.h"

namespace css {

namespace {

// Quirks Mode §3.9's list, sorted.
constexpr std::array<std::string_view, 33> kQuirkyProperties = {
    "background-position", "border-bottom-width", "border-left-width", "border-right-width", "border-spacing",
    "border-top-width",    "border-width",        "bottom",            "clip",               "font-size",
    "height",              "left",                "letter-spacing",    "margin",             "margin-bottom",
    "margin-left",         "margin-right",        "margin-top",        "max-height",         "max-width",
    "min-height",          "min-width",           "padding",           "padding-bottom",     "padding-left",
    "padding-right",       "padding-top",         "right",             "text-indent",        "top",
    "vertical-align",      "width",               "word-spacing",
};
static_assert(std::is_sorted(kQuirkyProperties.begin(), kQuirkyProperties.end()));

size_t digits_from(std::string_view t, size_t i) {
  while (i < t.size() && base::is_ascii_digit(t[i])) ++i;
  return i;
}

// A number token of CSS Syntax 3 §4.3.12 and nothing else: a sign, digits
// with a fraction of at least one digit, and an exponent, each but the
// digits optional ("5", "-1.5", ".5", "1e2"; not "1.", "1px" or "\31").
bool is_number_token(std::string_view t) {
  size_t i = !t.empty() && (t[0] == '+' || t[0] == '-') ? 1 : 0;
  const size_t whole = digits_from(t, i);
  size_t end = whole;
  if (end < t.size() && t[end] == '.') {
    end = digits_from(t, whole + 1);
    if (end == whole + 1) return false;
  } else if (whole == i) {
    return false;
  }
  if (end < t.size() && (t[end] == 'e' || t[end] == 'E')) {
    size_t e = end + 1;
    if (e < t.size() && (t[e] == '+' || t[e] == '-')) ++e;
    const size_t exponent = digits_from(t, e);
    if (exponent == e) return false;
    end = exponent;
  }
  return end == t.size();
}

bool is_zero(std::string_view t) {
  for (char c : t) {
    if (c == 'e' || c == 'E') break;
    if (base::is_ascii_digit(c) && c != '0') return false;
  }
  return true;
}

}  // namespace

bool takes_quirky_length(std::string_view property) {
  return std::binary_search(kQuirkyProperties.begin(), kQuirkyProperties.end(), property);
}

std::optional<std::string> quirky_lengths_in_px(std::string_view property, std::string_view value) {
  if (!takes_quirky_length(property)) return std::nullopt;
  std::string out;
  size_t copied = 0;
  all_top_level_tokens(value, [&](std::string_view token) {
    if (is_number_token(token) && !is_zero(token)) {
      const auto end = static_cast<size_t>(token.data() - value.data()) + token.size();
      out.append(value.substr(copied, end - copied)).append("px");
      copied = end;
    }
    return true;
  });
  if (copied == 0) return std::nullopt;
  out.append(value.substr(copied));
  return out;
}

}  // namespace css
