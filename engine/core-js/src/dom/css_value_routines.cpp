/*
 * Takes CSS values apart and joins them again as text: it cuts off a trailing "!important", splits
 * a font shorthand into seven longhands and writes such longhands back as a shorthand. The split
 * reads words from left to right and sorts each with the small keyword and number tests, up to the
 * size, after which only a line height and the family may follow. A font text that fails a test
 * yields no longhands at all, not a partial set. No state is kept between calls.
 */
#include "dom/css_value_routines.h"

#include <array>

#include "base/ascii.h"
#include "base/unicode.h"
#include "css/length.h"

namespace js {

namespace {

constexpr std::string_view kImportant = "!important";

bool is_keyword_of(std::string_view word, std::initializer_list<std::string_view> list) {
  for (std::string_view w : list)
    if (base::equals_ignore_ascii_case(word, w)) return true;
  return false;
}

bool is_font_style(std::string_view w) { return is_keyword_of(w, {"italic", "oblique"}); }
bool is_font_variant(std::string_view w) { return is_keyword_of(w, {"small-caps"}); }
bool is_font_stretch(std::string_view w) {
  return is_keyword_of(w, {"ultra-condensed", "extra-condensed", "condensed", "semi-condensed", "semi-expanded", "expanded",
                    "extra-expanded", "ultra-expanded"});
}
bool is_font_weight(std::string_view w) {
  if (is_keyword_of(w, {"bold", "bolder", "lighter"})) return true;
  // A number from 1 to 1000 (CSS Fonts §2.2); digits only is enough here.
  if (w.empty() || w.size() > 4) return false;
  int n = 0;
  for (char c : w) {
    if (!base::is_ascii_digit(c)) return false;
    // At most four digits get here, so n stays below 10000. "0" and "1001" are refused by the
    // range test.
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 1000;
}
// A non-negative number followed by a length unit, "%" or (for a line
// height) nothing; "0" is a length without a unit.
bool is_dimension(std::string_view w, bool unitless) {
  static constexpr std::string_view kUnits[] = {"px", "em", "rem", "ex", "ch", "vw", "vh", "vmin", "vmax", "pt",
                                                "pc", "in", "cm", "mm", "q", "%"};
  size_t end = 0;
  while (end < w.size() && (base::is_ascii_digit(w[end]) || w[end] == '.')) ++end;
  const std::string_view number = w.substr(0, end), unit = w.substr(end);
  // The scan above takes any run of digits and dots, so a run like "1.2.3" is left for
  // parse_number to judge.
  if (!css::parse_number(number, false)) return false;
  // A bare "12" is a line height but no font size; "0" and "0.0" pass as both.
  if (unit.empty()) return unitless || number.find_first_not_of("0.") == std::string_view::npos;
  for (std::string_view u : kUnits)
    if (base::equals_ignore_ascii_case(unit, u)) return true;
  return false;
}

bool is_font_size(std::string_view w) {
  return is_keyword_of(w, {"xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large", "xxx-large", "larger",
                    "smaller"}) ||
         is_dimension(w, false);
}
bool is_line_height(std::string_view w) { return base::equals_ignore_ascii_case(w, "normal") || is_dimension(w, true); }

std::string font_word_lower(std::string_view w) { return base::to_ascii_lower(w); }

}  // namespace

ImportantSplit split_important(std::string_view value) {
  const std::string_view t = base::trim_white_space(value);
  const std::string folded = base::to_ascii_lower(t);
  // Lowering ASCII letters keeps the length, so a position in folded is also valid in t, from
  // which the result is cut in its own case. "red !IMPORTANT" gives "red" and true. The last
  // occurrence must end the value: in a quoted "!important" the closing quote follows, so nothing
  // is cut.
  const size_t p = folded.rfind(kImportant);
  if (p != std::string::npos && base::trim_white_space(t.substr(p + kImportant.size())).empty())
    return {std::string(base::trim_white_space(t.substr(0, p))), true};
  return {std::string(t), false};
}

std::optional<std::vector<std::pair<std::string, std::string>>> font_longhands(std::string_view font) {
  std::string_view rest = base::trim_white_space(font);
  // The slot numbers set in the loop index both arrays, and the returned list relies on the same
  // order.
  std::array<std::string, 4> pre{"normal", "normal", "normal", "normal"};  // style variant weight stretch
  std::array<bool, 4> seen{};
  std::string size, line_height = "normal";
  // The words before the size, each once; "normal" fills any of them.
  for (int words = 0; words < 5 && !rest.empty(); ++words) {
    size_t end = 0;
    while (end < rest.size() && !base::is_ascii_space(rest[end]) && rest[end] != '/') ++end;
    const std::string_view word = rest.substr(0, end);
    const std::string_view after = base::trim_white_space(rest.substr(end));
    int slot = -1;
    if (is_font_style(word)) slot = 0;
    else if (is_font_variant(word)) slot = 1;
    else if (is_font_weight(word)) slot = 2;
    else if (is_font_stretch(word)) slot = 3;
    // A repeated kind falls through to the size test and fails there: "bold bold 16px serif" gives
    // none.
    if (slot >= 0 && !seen[slot] && words < 4) {
      seen[slot] = true;
      pre[slot] = font_word_lower(word);
      rest = after;
      continue;
    }
    // Uses up one of the four words but marks no slot, since the slots start as "normal".
    if (base::equals_ignore_ascii_case(word, "normal") && words < 4) {
      rest = after;
      continue;
    }
    if (!is_font_size(word)) return std::nullopt;
    size = font_word_lower(word);
    rest = after;
    break;
  }
  // Reached without a size when the text was empty or ran out first, as in "italic bold".
  if (size.empty()) return std::nullopt;
  if (rest.starts_with('/')) {
    rest = base::trim_white_space(rest.substr(1));
    size_t end = 0;
    while (end < rest.size() && !base::is_ascii_space(rest[end])) ++end;
    if (!is_line_height(rest.substr(0, end))) return std::nullopt;
    line_height = font_word_lower(rest.substr(0, end));
    rest = base::trim_white_space(rest.substr(end));
  }
  if (rest.empty()) return std::nullopt;  // the family is required
  return std::vector<std::pair<std::string, std::string>>{
      {"font-style", pre[0]}, {"font-variant", pre[1]},    {"font-weight", pre[2]},       {"font-stretch", pre[3]},
      {"font-size", size},    {"line-height", line_height}, {"font-family", std::string(rest)}};
}

// Words before the size come out in the order of the input, which should therefore be that of
// font_longhands; any name other than the three tested counts as such a word. "normal" is left
// out, so italic, 16px, 1.5 and serif give "italic 16px / 1.5 serif".
std::string serialize_font_shorthand(const std::vector<std::pair<std::string, std::string>>& longhands) {
  std::string out, size, line_height, family;
  for (const auto& [name, value] : longhands) {
    if (name == "font-size") size = value;
    else if (name == "line-height") line_height = value;
    else if (name == "font-family") family = value;
    else if (value != "normal") out += value + ' ';
  }
  out += size;
  if (line_height != "normal") out += " / " + line_height;
  return out + ' ' + family;
}

}  // namespace js
