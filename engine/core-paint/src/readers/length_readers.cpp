// Lengths, positions and colour stops of the painter (px, em and
// percentages only; CSS Values 4 §5-§6 restricted to those units).
#include "paint/length_readers.h"

#include <string>
#include <vector>

#include "base/ascii.h"
#include "color/css_text.h"
#include "paint/color_parse.h"

namespace paint {

namespace {

// Ends in "%", "px" or "deg".
bool has_stop_unit(std::string_view word) {
  return word.ends_with('%') || word.ends_with("px") || word.ends_with("deg");
}

// The word with every trailing "%" and ASCII letter removed reads as a number.
bool stop_number_reads(std::string_view word) {
  while (!word.empty() && (word.back() == '%' || base::is_ascii_alpha(word.back()))) word.remove_suffix(1);
  return read_css_number(trim_css(word)).has_value();
}

}  // namespace

std::optional<float> resolve_length_trimmed(std::string_view text, float em, float percent_base) {
  return resolve_length(trim_css(text), em, percent_base);
}

// Unreadable text and a real zero look the same to the caller; use resolve_length_trimmed where
// the difference matters.
float resolve_length_or_zero(std::string_view text, float em, float percent_base) {
  return resolve_length_trimmed(text, em, percent_base).value_or(0.0f);
}

// The keywords of both axes are accepted whichever axis size belongs to. Empty or unreadable text
// lands in the centre.
float resolve_position_offset(float em, std::string_view text, float size) {
  text = trim_css(text);
  if (text == "top" || text == "left") return 0;
  if (text == "right" || text == "bottom") return size;
  if (text == "center" || text.empty()) return size * 0.5f;
  return resolve_length_trimmed(text, em, size).value_or(size * 0.5f);
}

// The caller names the start and end keywords, so one function serves either axis, and the other
// axis's keywords fall back to half. Missing, empty or unreadable text also gives half.
float resolve_position_keyword(std::optional<std::string_view> text, float size, std::string_view start_keyword,
                               std::string_view end_keyword) {
  const float half = size * 0.5f;
  if (!text) return half;
  std::string_view t = trim_css(*text);
  if (t == "center" || t.empty()) return half;
  if (t == start_keyword) return 0;
  if (t == end_keyword) return size;
  if (t.ends_with('%')) {
    auto n = read_css_number(t.substr(0, t.size() - 1));
    // With size 200, "25%" gives 25 / 100 * 200 = 50.
    return n ? *n / 100.0f * size : half;
  }
  // No em size is passed in, so "2em" ends up at half, unlike in resolve_position_offset.
  if (t.ends_with("px")) return read_css_number(t.substr(0, t.size() - 2)).value_or(half);
  return half;
}

bool is_stop_position(std::string_view text) {
  text = trim_css(text);
  if (text.empty()) return false;
  size_t width = 0;
  // A position is a single word, so "10px 20px" is refused.
  if (find_white_space(text, 0, width) != std::string_view::npos) return false;
  if (!has_stop_unit(text) || !stop_number_reads(text)) return false;
  // Text that also parses as a colour is not a position.
  return !parse_css_color(text).has_value();
}

// For "red 10% 20%" the two positions are popped from the end and "red" is parsed. The remaining
// words are rejoined with single spaces.
std::optional<Color> stop_color(std::string_view text) {
  std::vector<std::string_view> words;
  for_each_css_token(text, [&](std::string_view word) {
    words.push_back(word);
    return true;
  });
  // Trailing positions go; a single word always stays.
  while (words.size() >= 2 && has_stop_unit(words.back()) && stop_number_reads(words.back())) words.pop_back();
  std::string joined;
  for (std::string_view word : words) {
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  return parse_css_color(joined);
}

}  // namespace paint
