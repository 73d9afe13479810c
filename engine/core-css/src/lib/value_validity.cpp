// Declaration values checked against the grammar parts that matter most for
// ignoring invalid declarations: hex colours (CSS Color 4 §5.2) and the
// ranges of non-negative lengths and numbers (CSS 2.2 §8.4, §8.5.1, §10.2,
// §10.7, §10.8.1, §15.7; CSS Flexbox 1 §7.3; CSS Box Alignment 3 §8).
#include "css/value_validity.h"

#include <array>

#include "base/ascii.h"
#include "css/property_table.h"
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

// What a property's values are checked for, read once per known property
// from the name lists above.
struct Checks {
  bool colour = false;
  bool non_negative = false;
};

Checks checks_by_name(std::string_view property) { return {takes_colour(property), is_non_negative_only(property)}; }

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

}  // namespace

bool declaration_value_valid(std::string_view property, std::string_view value) {
  if (property.starts_with("--")) return true;
  const Checks checks = checks_of(property);
  if (!checks.colour && !checks.non_negative) return true;
  if (has_substitution(value)) return true;
  // The token tests read hex digits and signs, which case does not change.
  return all_top_level_tokens(value, [&](std::string_view token) {
    if (checks.colour && token[0] == '#' && !is_hex_colour(token)) return false;
    if (checks.non_negative && is_negative_quantity(token)) return false;
    return true;
  });
}

}  // namespace css
