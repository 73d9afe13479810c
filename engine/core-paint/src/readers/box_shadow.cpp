// The box-shadow tokenizer: shadows split at commas and tokens at white
// space, both outside parentheses, so a colour function stays one token.
#include "paint/box_shadow.h"

#include "base/ascii.h"
#include "color/css_text.h"
#include "paint/color_parse.h"

namespace paint {

namespace {

// A length token's px, or none when the token is not one.
std::optional<float> shadow_length(std::string_view token, float em) {
  if (token.ends_with('%')) {
    if (read_css_number(token.substr(0, token.size() - 1))) return 0.0f;
    return std::nullopt;
  }
  if (token == "0") return 0.0f;
  if (token.ends_with("px")) return read_css_number(token.substr(0, token.size() - 2));
  if (token.ends_with("em")) {
    auto n = read_css_number(token.substr(0, token.size() - 2));
    if (!n) return std::nullopt;
    return *n * em;
  }
  return std::nullopt;
}

}  // namespace

std::vector<ShadowValue> parse_box_shadows(std::string_view value, float em) {
  std::vector<ShadowValue> out;
  const std::string_view v = trim_css(value);
  if (v.empty() || v == "none") return out;
  split_at_depth_zero(v, [](char c) { return c == ','; }, [&](std::string_view shadow) {
    float lengths[4] = {0, 0, 0, 0};
    int count = 0;
    std::optional<Color> color;
    bool inset = false;
    for_each_token_at_depth_zero(trim_css(shadow), [&](std::string_view token) {
      if (token.size() == 5 && base::equals_ignore_ascii_case(token, "inset")) {
        inset = true;
        return;
      }
      const std::string_view t = trim_css(token);
      if (auto length = shadow_length(t, em)) {
        if (count < 4) lengths[count] = *length;
        ++count;
      } else if (auto c = parse_css_color(t)) {
        color = c;
      }
    });
    if (count == 0 && !color) return;
    ShadowValue parsed{lengths[0], lengths[1], lengths[2], lengths[3], Color{0, 0, 0, 128}, inset};
    if (color) parsed.color = *color;
    out.push_back(parsed);
  });
  return out;
}

}  // namespace paint
