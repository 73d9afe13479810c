// Lengths of flex properties and the gaps of a flex container.
#include <cmath>

#include "base/unicode.h"
#include "css/length.h"
#include "layout/flex.h"
#include "layout/length.h"
#include "words/white_space_words.h"

namespace layout {

namespace {

// `suffix` is the unit's length in bytes and must not exceed the text's, or the subtraction wraps.
// White space before the unit is trimmed too, so "50 %" reads as 50.
std::optional<float> number_before(std::string_view text, std::size_t suffix) {
  return css::parse_number(base::trim_white_space(text.substr(0, text.size() - suffix)));
}

}  // namespace

// Percentages resolve against `base_size`: "25%" of 400 gives 100. Text that fits no form yields
// none, which lets callers keep a fallback.
std::optional<float> flex_length(std::string_view text, float em, float base_size) {
  std::string_view t = base::trim_white_space(text);
  if (t.starts_with("calc(") || t.starts_with("min(") || t.starts_with("max(") || t.starts_with("clamp("))
    return eval_calc(t, em, base_size);
  if (t.ends_with("%")) {
    auto n = number_before(t, 1);
    if (!n) return std::nullopt;
    return base_size * (*n / 100.0f);
  }
  if (t.size() >= 2 && t.ends_with("px")) return number_before(t, 2);
  if (auto v = css::parse_length(t)) return v;
  // Tested before "em", since "2rem" ends with both and the "em" branch would try to read "2r" as
  // a number.
  if (t.size() >= 3 && t.ends_with("rem")) {
    auto n = number_before(t, 3);
    if (!n) return std::nullopt;
    return *n * root_font_size();
  }
  if (t.size() >= 2 && t.ends_with("em")) {
    auto n = number_before(t, 2);
    if (!n) return std::nullopt;
    return *n * em;
  }
  if (t == "0") return 0.0f;
  // Other units (ch, ex, viewport units) as every length reads them.
  if (!t.empty() && ((t.back() | 0x20) >= 'a' && (t.back() | 0x20) <= 'z')) return eval_length(t, em, base_size);
  return std::nullopt;
}

// Returns the main-axis gap first, then the cross-axis gap. Row gaps take percentages of `height`,
// column gaps of `width`.
std::pair<float, float> resolve_gaps(const css::ComputedStyle* style, float em, bool is_row, float width,
                                     float height) {
  if (!style) return {0.0f, 0.0f};
  float row_gap = 0;
  float column_gap = 0;
  if (auto gap = style->get(css::PropertyId::kGap)) {
    auto words = words::split_white_space(*gap);
    if (!words.empty()) {
      row_gap = flex_length(words[0], em, height).value_or(0.0f);
      column_gap = row_gap;
      if (words.size() >= 2) {
        // An unreadable second word leaves the column gap equal to the row gap, whereas an
        // unreadable first word counts as 0.
        if (auto c = flex_length(words[1], em, width)) column_gap = *c;
      }
    }
  }
  // The legacy grid-row-gap and grid-column-gap are aliases of the gaps
  // (CSS Box Alignment 3 §8.3.1).
  auto row = style->get(css::PropertyId::kRowGap);
  if (!row) row = style->get("grid-row-gap");
  if (row) {
    // A longhand overrides `gap` only when it parses; otherwise the shorthand's value stays.
    if (auto r = flex_length(*row, em, height)) row_gap = *r;
  }
  auto column = style->get(css::PropertyId::kColumnGap);
  if (!column) column = style->get("grid-column-gap");
  if (column) {
    if (auto c = flex_length(*column, em, width)) column_gap = *c;
  }
  if (is_row) return {column_gap, row_gap};
  return {row_gap, column_gap};
}

}  // namespace layout
