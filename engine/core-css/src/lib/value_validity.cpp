// Declaration values checked against the grammar parts that matter most for
// ignoring invalid declarations: hex colours (CSS Color 4 §5.2), the ranges
// of non-negative lengths and numbers (CSS 2.2 §8.4, §8.5.1, §10.2, §10.7,
// §10.8.1, §15.7; CSS Flexbox 1 §7.3; CSS Box Alignment 3 §8), lengths that
// need their unit (CSS Values 4 §6, §10.9) and the font shorthand's size
// and family (CSS Fonts 4 §2.8).
#include "css/value_validity.h"

#include <array>

#include "base/ascii.h"
#include "css/calc_expression.h"
#include "css/property_table.h"
#include "css/quirky_length.h"
#include "lib/number_token.h"
#include "lib/text_scan.h"

namespace css {

namespace {

bool is_hex_colour(std::string_view token) {
  const size_t digits = token.size() - 1;
  if (digits != 3 && digits != 4 && digits != 6 && digits != 8) return false;
  for (char c : token.substr(1))
    if (!base::is_ascii_hex(c)) return false;
  return true;
}

// A token that reads as a number, percentage or dimension below zero ("-0px"
// is zero, which is in range).
bool is_negative_quantity(std::string_view token) {
  if (token.size() < 2 || token[0] != '-') return false;
  bool digits = false, non_zero = false;
  for (char c : token.substr(1)) {
    if (base::is_ascii_digit(c)) {
      digits = true;
      non_zero = non_zero || c != '0';
    } else if (c != '.') {
      break;
    }
  }
  return digits && non_zero;
}

bool takes_colour(std::string_view p) {
  return p == "color" || p == "background" || p == "background-color" || p.starts_with("border") ||
         p.starts_with("outline") || p == "text-decoration" || p == "text-decoration-color" ||
         p == "column-rule" || p == "column-rule-color" || p == "caret-color" || p == "accent-color" ||
         p == "box-shadow" || p == "text-shadow" || p == "text-emphasis-color";
}

bool is_non_negative_only(std::string_view p) {
  static constexpr std::string_view kNames[] = {
      "padding", "padding-top", "padding-right", "padding-bottom", "padding-left", "padding-inline",
      "padding-block", "padding-inline-start", "padding-inline-end", "padding-block-start", "padding-block-end",
      "border-width", "border-top-width", "border-right-width", "border-bottom-width", "border-left-width",
      "outline-width", "width", "height", "min-width", "min-height", "max-width", "max-height", "inline-size",
      "block-size", "min-inline-size", "min-block-size", "max-inline-size", "max-block-size", "font-size",
      "line-height", "border-spacing", "border-radius", "border-top-left-radius", "border-top-right-radius",
      "border-bottom-right-radius", "border-bottom-left-radius", "column-width", "column-gap", "row-gap", "gap",
      "grid-gap", "grid-row-gap", "grid-column-gap", "flex-basis", "flex-grow", "flex-shrink", "flex",
      "border", "border-top", "border-right", "border-bottom", "border-left", "outline", "column-rule-width",
      "column-count", "orphans", "widows"};
  for (std::string_view n : kNames)
    if (n == p) return true;
  return false;
}

// Properties whose numbers are lengths (or percentages) and never plain
// numbers: a number there needs its unit, zero alone excepted, and a calc()
// must come out a length (CSS Values 4 §6.1, §10.9). "line-height" is not
// among them: it takes numbers.
bool takes_lengths_only(std::string_view p) {
  static constexpr std::string_view kNames[] = {
      "width", "height", "min-width", "min-height", "max-width", "max-height", "inline-size", "block-size",
      "min-inline-size", "min-block-size", "max-inline-size", "max-block-size", "margin", "margin-top",
      "margin-right", "margin-bottom", "margin-left", "margin-inline", "margin-block", "margin-inline-start",
      "margin-inline-end", "margin-block-start", "margin-block-end", "padding", "padding-top", "padding-right",
      "padding-bottom", "padding-left", "padding-inline", "padding-block", "padding-inline-start",
      "padding-inline-end", "padding-block-start", "padding-block-end", "top", "right", "bottom", "left", "inset",
      "inset-inline", "inset-block", "inset-inline-start", "inset-inline-end", "inset-block-start",
      "inset-block-end", "border", "border-top", "border-right", "border-bottom", "border-left", "border-width",
      "border-top-width", "border-right-width", "border-bottom-width", "border-left-width", "outline",
      "outline-width", "outline-offset", "column-rule", "column-rule-width", "border-radius",
      "border-top-left-radius", "border-top-right-radius", "border-bottom-right-radius",
      "border-bottom-left-radius", "font-size", "letter-spacing", "word-spacing", "text-indent", "vertical-align",
      "border-spacing", "background-position", "column-width", "column-gap", "row-gap", "gap", "grid-gap",
      "grid-row-gap", "grid-column-gap", "flex-basis"};
  for (std::string_view n : kNames)
    if (n == p) return true;
  return false;
}

// What a property's values are checked for, read once per known property
// from the name lists above.
struct Checks {
  bool colour = false;
  bool non_negative = false;
  // A calc() that comes out no length is invalid.
  bool math_is_length = false;
  // A bare number is invalid; the properties of the unitless length quirk
  // leave it to the document's mode (css::author_lengths_in_mode).
  bool bare_number_invalid = false;
  bool font_shorthand = false;

  bool any() const { return colour || non_negative || math_is_length || font_shorthand; }
};

Checks checks_by_name(std::string_view property) {
  const bool lengths = takes_lengths_only(property);
  return {takes_colour(property), is_non_negative_only(property), lengths,
          lengths && !takes_quirky_length(property), property == "font"};
}

Checks checks_of(std::string_view property) {
  static const std::array<Checks, kPropertyCount> table = [] {
    std::array<Checks, kPropertyCount> t{};
    for (std::size_t i = 0; i < kPropertyCount; ++i) t[i] = checks_by_name(property_name(static_cast<PropertyId>(i)));
    return t;
  }();
  if (auto id = find_property_id(property)) return table[static_cast<std::size_t>(*id)];
  return checks_by_name(property);
}

// Whether the value calls var() or env(), in any case of letters.
bool has_substitution(std::string_view value) {
  for (size_t i = 0; i + 4 <= value.size(); ++i) {
    if (value[i + 3] != '(') continue;
    std::string_view name = value.substr(i, 3);
    if (base::equals_ignore_ascii_case(name, "var") || base::equals_ignore_ascii_case(name, "env")) return true;
  }
  return false;
}

bool is_math_function(std::string_view token) {
  return base::starts_with_ignore_ascii_case(token, "calc(") || base::starts_with_ignore_ascii_case(token, "min(") ||
         base::starts_with_ignore_ascii_case(token, "max(") || base::starts_with_ignore_ascii_case(token, "clamp(");
}

// A math function that comes out no length: a plain number, or terms that
// do not combine. One this engine cannot read is given the benefit of the
// doubt.
bool is_math_outside_lengths(std::string_view token) {
  if (!is_math_function(token)) return false;
  const std::optional<CalcType> type = calc_expression_type(token);
  return type && type != CalcType::Length;
}

template <size_t N>
bool one_of_ignore_case(std::string_view s, const std::string_view (&list)[N]) {
  for (std::string_view n : list)
    if (base::equals_ignore_ascii_case(s, n)) return true;
  return false;
}

// A <font-size>: a keyword, a length or percentage (zero alone without a
// unit) or a math function that comes out a length.
bool is_font_size(std::string_view token) {
  static constexpr std::string_view kKeywords[] = {"xx-small", "x-small",   "small",  "medium",  "large",
                                                   "x-large",  "xx-large", "xxx-large", "larger", "smaller"};
  if (is_math_function(token)) return !is_math_outside_lengths(token);
  return is_dimension_token(token) || (is_number_token(token) && !is_non_zero_number_token(token)) ||
         one_of_ignore_case(token, kKeywords);
}

// Whether the token of the value stands right after a "/".
bool follows_slash(std::string_view value, std::string_view token) {
  size_t at = static_cast<size_t>(token.data() - value.data());
  while (at > 0 && is_ascii_white_space_byte(value[at - 1])) --at;
  return at > 0 && value[at - 1] == '/';
}

// CSS Fonts 4 §2.8: a system font or CSS-wide keyword, or the optional
// style, variant, weight and stretch, then the size with an optional
// "/ line-height", then the families. A bare number before the size is a
// weight, so "10/20 serif" has no size and "12px" no family.
bool is_font_shorthand(std::string_view value) {
  static constexpr std::string_view kKeywords[] = {"inherit", "initial", "unset",       "revert",
                                                   "revert-layer", "caption", "icon", "menu",
                                                   "message-box", "small-caption", "status-bar"};
  if (one_of_ignore_case(trim(value), kKeywords)) return true;
  bool sized = false, family = false;
  all_top_level_tokens(value, [&](std::string_view token) {
    const bool line_height = follows_slash(value, token);
    if (!sized) {
      if (line_height) return false;
      sized = is_font_size(token);
      return true;
    }
    if (line_height) return true;
    family = true;
    return false;
  });
  return family;
}

}  // namespace

bool declaration_value_valid(std::string_view property, std::string_view value) {
  if (property.starts_with("--")) return true;
  const Checks checks = checks_of(property);
  if (!checks.any()) return true;
  if (has_substitution(value)) return true;
  if (checks.font_shorthand && !is_font_shorthand(value)) return false;
  // The token tests read hex digits, signs and numbers, which case does not change.
  return all_top_level_tokens(value, [&](std::string_view token) {
    if (checks.colour && token[0] == '#' && !is_hex_colour(token)) return false;
    if (checks.non_negative && is_negative_quantity(token)) return false;
    if (checks.bare_number_invalid && is_non_zero_number_token(token)) return false;
    if (checks.math_is_length && is_math_outside_lengths(token)) return false;
    return true;
  });
}

}  // namespace css
