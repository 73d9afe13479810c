// The box painter's value readers (CSS Backgrounds 3 §3.6 background-position
// components and §5.1 border-radius), px, em and percentages only.
#include "paint/paint_values.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"
#include "color/css_text.h"
#include "paint/gradient_geometry.h"
#include "paint/length_readers.h"

namespace paint {

namespace {

// Turns short CSS texts into px against a reference length. The single-length readers test the
// suffix, cut it off and pass the rest to read_css_number, with percentages scaled by their
// reference. An optional result is empty when the text gives no usable length, while positions and
// radii fall back to 0. Radius lists are expanded to four corners for each axis before being
// paired, and the origin area is worked out from border and padding widths alone.
std::optional<float> percent_of(std::string_view number, float reference) {
  auto n = read_css_number(trim_css(number));
  if (!n) return std::nullopt;
  return reference * (*n / 100.0f);
}

// The corners run top-left, top-right, bottom-right, bottom-left, and a missing one copies the
// corner diagonally opposite, or the first value if that is missing too: "10px 20px" becomes 10,
// 20, 10, 20. Returning false from the callback ends the scan at the fourth value, so later tokens
// are ignored.
std::array<float, 4> expand_radius_list(std::string_view list, float basis, float em) {
  std::vector<float> values;
  for_each_css_token(list, [&](std::string_view token) {
    values.push_back(resolve_length_or_zero(token, em, basis));
    return values.size() < 4;
  });
  switch (values.size()) {
    case 0: return {0, 0, 0, 0};
    case 1: return {values[0], values[0], values[0], values[0]};
    case 2: return {values[0], values[1], values[0], values[1]};
    case 3: return {values[0], values[1], values[2], values[1]};
    default: return {values[0], values[1], values[2], values[3]};
  }
}

}  // namespace

std::vector<std::string> split_css_list(std::string_view text) {
  std::vector<std::string> out = split_arguments(text);
  // A blank last piece, as a trailing comma may leave, is dropped, and at most one of them.
  if (!out.empty() && trim_css(out.back()).empty()) out.pop_back();
  return out;
}

std::optional<float> parse_length_opt(std::optional<std::string_view> text, float reference) {
  if (!text) return std::nullopt;
  const std::string_view t = trim_css(*text);
  // "auto" yields no value rather than 0, so the caller can tell it from a real zero length.
  if (t == "auto") return std::nullopt;
  if (t.ends_with('%')) return percent_of(t.substr(0, t.size() - 1), reference);
  if (t.ends_with("px")) return read_css_number(trim_css(t.substr(0, t.size() - 2)));
  return read_css_number(t);
}

std::optional<float> parse_length_em(std::string_view text, float reference, float em) {
  const std::string_view t = trim_css(text);
  if (t.ends_with('%')) return percent_of(t.substr(0, t.size() - 1), reference);
  if (t.ends_with("px")) return read_css_number(trim_css(t.substr(0, t.size() - 2)));
  // A font-relative length is multiplied by `em`, not by `reference`: "1.5em" with em 16 gives 24.
  if (t.ends_with("em")) {
    auto n = read_css_number(trim_css(t.substr(0, t.size() - 2)));
    if (!n) return std::nullopt;
    return em * *n;
  }
  return read_css_number(t);
}

std::optional<float> bg_size_component(std::optional<std::string_view> token, float base) {
  // The token is compared untrimmed, so it has to arrive without surrounding white space for
  // "auto" and the suffixes to match. An empty result covers a missing, "auto" or unreadable
  // component alike.
  if (!token || token->empty() || *token == "auto") return std::nullopt;
  const std::string_view t = *token;
  if (t.ends_with('%')) {
    auto n = read_css_number(trim_css(t.substr(0, t.size() - 1)));
    if (!n) return std::nullopt;
    return base * *n / 100.0f;
  }
  if (t.ends_with("px")) return read_css_number(trim_css(t.substr(0, t.size() - 2)));
  return read_css_number(t);
}

float resolve_background_position(std::string_view text, float area, float size, bool horizontal) {
  const std::string_view t = trim_css(text);
  // Percentages and "center" share out the space left over, not the area: area 100 and size 40
  // leave 60, so "25%" gives 15. A larger image leaves negative space, and size 140 centred starts
  // at -20.
  const float free_space = area - size;
  // An edge keyword counts only on its own axis; on the other one it falls through to the number
  // reader at the end.
  if ((t == "top" && !horizontal) || (t == "left" && horizontal)) return 0;
  if ((t == "right" && horizontal) || (t == "bottom" && !horizontal)) return free_space;
  if (t == "center") return free_space * 0.5f;
  if (t.ends_with('%')) return percent_of(t.substr(0, t.size() - 1), free_space).value_or(0.0f);
  if (t.ends_with("px")) return read_css_number(trim_css(t.substr(0, t.size() - 2))).value_or(0.0f);
  // A bare number is that many px.
  return read_css_number(t).value_or(0.0f);
}

Radii parse_border_radius(std::string_view text, float width, float height, float em) {
  const std::string_view t = trim_css(text);
  Radii out;
  if (t.empty() || t == "0") return out;
  // Without a slash the same list is read twice, against the width and then the height, so "50%"
  // on a 200 by 100 box gives corners of 100 by 50. With one, the part before it holds the
  // horizontal radii and the part after it the vertical ones.
  std::string_view horizontal = t, vertical = t;
  if (const std::size_t slash = t.find('/'); slash != std::string_view::npos) {
    horizontal = trim_css(t.substr(0, slash));
    vertical = trim_css(t.substr(slash + 1));
  }
  const auto h = expand_radius_list(horizontal, width, em);
  const auto v = expand_radius_list(vertical, height, em);
  for (int k = 0; k < 4; ++k) out.c[k] = {h[k], v[k]};
  return out;
}

Rect background_origin_area(const Rect& border_box, const float (&border)[4], const float (&padding)[4],
                            std::optional<std::string_view> origin) {
  std::string_view text = origin ? trim_css(*origin) : std::string_view("padding-box");
  // Only the first entry of a comma-separated list decides the area.
  if (const size_t comma = text.find(','); comma != std::string_view::npos) text = trim_css(text.substr(0, comma));
  if (base::equals_ignore_ascii_case(text, "border-box")) return border_box;
  const bool content = base::equals_ignore_ascii_case(text, "content-box");
  // Both arrays run top, right, bottom, left. An origin other than "border-box" or "content-box"
  // leaves just the borders taken off, which is the padding box.
  float top = border[0], right = border[1], bottom = border[2], left = border[3];
  if (content) {
    top += padding[0];
    right += padding[1];
    bottom += padding[2];
    left += padding[3];
  }
  // Sizes stop at 0 when the edges exceed the box: two 10px borders on a width of 15 give 0
  // instead of -5, while x still moves in by the left edge.
  return Rect{border_box.x + left, border_box.y + top, std::max(0.0f, border_box.width - left - right),
              std::max(0.0f, border_box.height - top - bottom)};
}

}  // namespace paint
