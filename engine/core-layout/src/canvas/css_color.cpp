// Colour texts after CSS Color 4 §5 (hex notation), §4.1 (rgb() and rgba()
// in their legacy and space-separated forms) and §7 (hsl()), accepted
// leniently, with the named colours of §6.1.
#include "layout/css_color.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/ascii.h"
#include "base/numeric.h"
#include "base/unicode.h"
#include "css/length.h"
#include "css/named_colors.h"

namespace layout {

namespace {

std::optional<int> css_hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// round half away from zero, then clamped into a byte (NaN gives 0).
uint8_t color_rounded_byte(float v) { return base::saturating_cast<uint8_t>(std::round(v)); }

std::optional<float> color_decimal(std::string_view t) { return css::parse_number(base::trim_white_space(t), false); }

std::optional<PackedRgba> parse_hex_color(std::string_view s) {
  auto pair = [&](size_t i, size_t j) { return parse_hex_pair(s[i], s[j]); };
  std::optional<uint8_t> r, g, b, a = uint8_t{255};
  switch (s.size()) {
    case 4:
    case 5:
      r = pair(1, 1), g = pair(2, 2), b = pair(3, 3);
      if (s.size() == 5) a = pair(4, 4);
      break;
    case 7:
    case 9:
      r = pair(1, 2), g = pair(3, 4), b = pair(5, 6);
      if (s.size() == 9) a = pair(7, 8);
      break;
    default:
      return std::nullopt;
  }
  if (!r || !g || !b || !a) return std::nullopt;
  return pack_rgba(*r, *g, *b, *a);
}

// The arguments of a colour function after its "(", trailing ")" removed.
std::vector<std::string_view> function_arguments(std::string_view rest) {
  while (!rest.empty() && rest.back() == ')') rest.remove_suffix(1);
  return split_color_arguments(rest);
}

// The fourth argument as an alpha byte: a number or, as CSS Color 4 §4.2
// has it, a percentage of 1; anything unreadable is opaque.
uint8_t alpha_argument(const std::vector<std::string_view>& args) {
  if (args.size() < 4) return 255;
  std::string_view t = base::trim_white_space(args[3]);
  std::optional<float> a;
  if (t.ends_with('%')) {
    if (auto p = color_decimal(t.substr(0, t.size() - 1))) a = *p / 100.0f;
  } else {
    a = color_decimal(t);
  }
  return color_rounded_byte(std::clamp(a.value_or(1.0f), 0.0f, 1.0f) * 255.0f);
}

std::optional<PackedRgba> parse_rgb_function(std::string_view rest) {
  auto args = function_arguments(rest);
  if (args.size() < 3) return std::nullopt;
  uint8_t ch[3];
  for (int i = 0; i < 3; ++i) {
    std::string_view t = base::trim_white_space(args[i]);
    if (t.ends_with('%'))
      ch[i] = color_rounded_byte(color_decimal(t.substr(0, t.size() - 1)).value_or(0) * 2.55f);
    else
      ch[i] = color_rounded_byte(color_decimal(t).value_or(0));
  }
  return pack_rgba(ch[0], ch[1], ch[2], alpha_argument(args));
}

// CSS Values §7.1 <angle> as a hue: deg, grad, rad, turn, or a bare number
// of degrees.
std::optional<float> hue_degrees(std::string_view t) {
  t = base::trim_white_space(t);
  constexpr std::pair<std::string_view, float> kUnits[] = {
      {"deg", 1.0f}, {"grad", 0.9f}, {"rad", 57.29577951f}, {"turn", 360.0f}};
  for (auto [unit, factor] : kUnits)
    if (t.ends_with(unit)) {
      std::optional<float> v = color_decimal(t.substr(0, t.size() - unit.size()));
      if (!v) return std::nullopt;
      return *v * factor;
    }
  return color_decimal(t);
}

// CSS Syntax §4.3.12 a number: sign, digits with an optional fraction (or a
// fraction alone), an optional exponent; then the rest of the token.
bool css_number_prefix(std::string_view t, std::string_view& rest) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < t.size() && base::is_ascii_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    size_t fraction = 0;
    ++i;
    while (i < t.size() && base::is_ascii_digit(t[i])) ++i, ++fraction;
    if (fraction == 0) return false;
    digits += fraction;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    if (j < t.size() && base::is_ascii_digit(t[j])) {
      while (j < t.size() && base::is_ascii_digit(t[j])) ++j;
      i = j;
    }
  }
  rest = t.substr(i);
  return true;
}

enum class ColorToken { Number, Percentage, Angle, Other };

ColorToken color_token_kind(std::string_view t) {
  std::string_view rest;
  if (!css_number_prefix(t, rest)) return ColorToken::Other;
  if (rest.empty()) return ColorToken::Number;
  if (rest == "%") return ColorToken::Percentage;
  if (rest == "deg" || rest == "grad" || rest == "rad" || rest == "turn") return ColorToken::Angle;
  return ColorToken::Other;
}

// The arguments of rgb(), rgba(), hsl() or hsla() checked against CSS Color
// 4 §4.1 and §7: the comma form with three or four arguments, or the space
// form with an optional "/ alpha"; rgb channels all numbers or all
// percentages, hsl a hue and two percentages, the alpha a number or a
// percentage.
bool color_function_well_formed(std::string_view inner, bool hsl) {
  if (inner.ends_with(')')) inner.remove_suffix(1);
  if (inner.find_first_of("()") != std::string_view::npos) return false;
  std::vector<std::string_view> tokens;
  bool alpha_slash = false;
  if (inner.find(',') != std::string_view::npos) {
    if (inner.find('/') != std::string_view::npos) return false;
    size_t start = 0;
    for (size_t i = 0; i <= inner.size(); ++i) {
      if (i < inner.size() && inner[i] != ',') continue;
      std::string_view piece = base::trim_white_space(inner.substr(start, i - start));
      if (piece.empty() || piece.find_first_of(" \t\n\r\f") != std::string_view::npos) return false;
      tokens.push_back(piece);
      start = i + 1;
    }
    if (tokens.size() != 3 && tokens.size() != 4) return false;
  } else {
    size_t start = 0;
    for (size_t i = 0; i <= inner.size(); ++i) {
      const bool split = i == inner.size() || inner[i] == '/' || base::is_ascii_space(inner[i]);
      if (!split) continue;
      if (i > start) tokens.push_back(inner.substr(start, i - start));
      if (i < inner.size() && inner[i] == '/') {
        if (alpha_slash || tokens.size() != 3) return false;
        alpha_slash = true;
      }
      start = i + 1;
    }
    if (tokens.size() != (alpha_slash ? 4u : 3u)) return false;
  }
  ColorToken kinds[4];
  for (size_t i = 0; i < tokens.size(); ++i) kinds[i] = color_token_kind(tokens[i]);
  if (tokens.size() == 4 && kinds[3] != ColorToken::Number && kinds[3] != ColorToken::Percentage) return false;
  if (hsl)
    return (kinds[0] == ColorToken::Number || kinds[0] == ColorToken::Angle) && kinds[1] == ColorToken::Percentage &&
           kinds[2] == ColorToken::Percentage;
  if (kinds[0] != ColorToken::Number && kinds[0] != ColorToken::Percentage) return false;
  return kinds[1] == kinds[0] && kinds[2] == kinds[0];
}

// A saturation or lightness: trailing "%" signs removed, divided by 100.
float hsl_fraction(std::string_view t) {
  t = base::trim_white_space(t);
  while (t.ends_with('%')) t.remove_suffix(1);
  return color_decimal(t).value_or(0) / 100.0f;
}

std::optional<PackedRgba> parse_hsl_function(std::string_view rest) {
  auto args = function_arguments(rest);
  if (args.size() < 3) return std::nullopt;
  const float h = hue_degrees(args[0]).value_or(0);
  const float s = hsl_fraction(args[1]), l = hsl_fraction(args[2]);
  // CSS Color 4 §7.1: chroma, the hue's sector and the lightness offset.
  const float c = (1 - std::fabs(2 * l - 1)) * s;
  float hr = std::fmod(h, 360.0f);
  if (hr < 0) hr += 360;
  hr /= 60;
  const float x = c * (1 - std::fabs(std::fmod(hr, 2.0f) - 1));
  const float m = l - c / 2;
  float r = c, g = 0, b = x;
  switch (base::saturating_cast<int>(hr)) {
    case 0: r = c, g = x, b = 0; break;
    case 1: r = x, g = c, b = 0; break;
    case 2: r = 0, g = c, b = x; break;
    case 3: r = 0, g = x, b = c; break;
    case 4: r = x, g = 0, b = c; break;
    default: break;
  }
  return pack_rgba(color_rounded_byte((r + m) * 255), color_rounded_byte((g + m) * 255), color_rounded_byte((b + m) * 255),
                   alpha_argument(args));
}

}  // namespace

std::optional<uint8_t> parse_hex_pair(char high, char low) {
  auto h = css_hex_digit(high), l = css_hex_digit(low);
  if (!h || !l) return std::nullopt;
  return static_cast<uint8_t>(*h * 16 + *l);
}

std::vector<std::string_view> split_color_arguments(std::string_view text) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ',' && text[i] != '/' && text[i] != ' ') continue;
    std::string_view piece = text.substr(start, i - start);
    if (!base::trim_white_space(piece).empty()) pieces.push_back(piece);
    start = i + 1;
  }
  return pieces;
}

std::optional<PackedRgba> parse_css_color(std::string_view text) {
  const std::string lower = base::to_ascii_lower(base::trim_white_space(text));
  const std::string_view s = lower;
  if (s.empty()) return std::nullopt;
  if (s[0] == '#') return parse_hex_color(s);
  if (s.size() > 3) {
    if (s.starts_with("rgba(")) return parse_rgb_function(s.substr(5));
    if (s.starts_with("rgb(")) return parse_rgb_function(s.substr(4));
    if (s.starts_with("hsla(")) return parse_hsl_function(s.substr(5));
    if (s.starts_with("hsl(")) return parse_hsl_function(s.substr(4));
  }
  if (const css::NamedColor* c = css::find_named_color(s)) return pack_rgba(c->r, c->g, c->b, c->a);
  return std::nullopt;
}

std::optional<PackedRgba> parse_css_color_strict(std::string_view text) {
  const std::string lower = base::to_ascii_lower(base::trim_white_space(text));
  const std::string_view s = lower;
  for (auto [name, hsl] : {std::pair<std::string_view, bool>{"rgba(", false}, {"rgb(", false}, {"hsla(", true},
                           {"hsl(", true}})
    if (s.starts_with(name) && !color_function_well_formed(s.substr(name.size()), hsl)) return std::nullopt;
  return parse_css_color(s);
}

}  // namespace layout
