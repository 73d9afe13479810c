// The page colour reader (CSS Color 4 §4-§7 for the forms it reads itself:
// hexadecimal, rgb(), hsl(), light-dark() and a short keyword table). The
// legacy and modern rgb()/hsl() syntaxes are read alike by splitting at
// spaces, commas and slashes; numbers that do not read count as 0.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "base/ascii.h"
#include "base/numeric.h"
#include "color/color_nesting.h"
#include "color/css_text.h"
#include "css/named_colors.h"
#include "css/style_settings.h"
#include "paint/color_parse.h"

namespace paint {

namespace {

// Clamped to 0..255 and truncated; NaN is 0.
std::uint8_t channel_byte(float v) { return base::saturating_cast<std::uint8_t>(v); }

// Rounded half away from zero first.
std::uint8_t rounded_channel_byte(float v) { return channel_byte(roundf(v)); }

Color bytes_of(const ColorF& c) {
  return {rounded_channel_byte(c.r * 255.0f), rounded_channel_byte(c.g * 255.0f), rounded_channel_byte(c.b * 255.0f),
          rounded_channel_byte(c.a * 255.0f)};
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

std::optional<Color> parse_hex_color(std::string_view digits) {
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return base::is_ascii_hex(c); })) return std::nullopt;
  auto nibble = [&](size_t i) { return static_cast<std::uint8_t>(hex_value(digits[i]) * 17); };
  auto pair = [&](size_t i) { return static_cast<std::uint8_t>(hex_value(digits[i]) * 16 + hex_value(digits[i + 1])); };
  switch (digits.size()) {
    case 3:
      return Color{nibble(0), nibble(1), nibble(2), 255};
    case 4:
      return Color{nibble(0), nibble(1), nibble(2), nibble(3)};
    case 6:
      return Color{pair(0), pair(2), pair(4), 255};
    case 8:
      return Color{pair(0), pair(2), pair(4), pair(6)};
    default:
      return std::nullopt;
  }
}

// The text between `prefix` and a final ")".
std::optional<std::string_view> between(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size() + 1 || !s.starts_with(prefix) || s.back() != ')') return std::nullopt;
  return s.substr(prefix.size(), s.size() - prefix.size() - 1);
}

// The arguments of rgb() and hsl(): pieces between spaces, commas and
// slashes, trimmed, empty ones dropped; the first four are kept.
struct LegacyArguments {
  std::array<std::string_view, 4> piece{};
  size_t count = 0;
};

LegacyArguments legacy_arguments(std::string_view inner) {
  LegacyArguments out;
  size_t start = 0;
  for (size_t i = 0; i <= inner.size(); ++i) {
    if (i < inner.size() && inner[i] != ' ' && inner[i] != ',' && inner[i] != '/') continue;
    std::string_view piece = trim_css(inner.substr(start, i - start));
    if (!piece.empty()) {
      if (out.count < out.piece.size()) out.piece[out.count] = piece;
      ++out.count;
    }
    start = i + 1;
  }
  return out;
}

float number_or_zero(std::string_view text) { return read_css_number(text).value_or(0.0f); }

float unit_fraction(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }

// A channel of rgb() on the 0..255 scale: "N%" is N / 100 * 255.
float rgb_channel(std::string_view piece) {
  if (piece.ends_with('%')) return read_number_before_unit(piece, 1).value_or(0.0f) / 100.0f * 255.0f;
  return number_or_zero(piece);
}

std::uint8_t legacy_alpha(const LegacyArguments& args) {
  if (args.count < 4) return 255;
  std::string_view piece = args.piece[3];
  if (piece.ends_with('%')) {
    return channel_byte(read_number_before_unit(piece, 1).value_or(0.0f) / 100.0f * 255.0f);
  }
  return channel_byte(number_or_zero(piece) * 255.0f);
}

Color rgb_from_arguments(const LegacyArguments& args) {
  return {channel_byte(rgb_channel(args.piece[0])), channel_byte(rgb_channel(args.piece[1])),
          channel_byte(rgb_channel(args.piece[2])), legacy_alpha(args)};
}

// CSS Color 4 §7.1's hsl-to-rgb, with the hue in degrees and saturation and
// lightness as fractions.
Color hsl_from_arguments(const LegacyArguments& args) {
  float h = number_or_zero(strip_trailing(args.piece[0], "deg"));
  // Saturation and lightness outside 0..100% clamp before the conversion
  // (CSS Color 4 §7.1); the formula assumes fractions in 0..1. NaN is 0.
  float s = unit_fraction(number_or_zero(strip_trailing(args.piece[1], "%")) / 100.0f);
  float l = unit_fraction(number_or_zero(strip_trailing(args.piece[2], "%")) / 100.0f);
  float hue = fmodf(fmodf(h, 360.0f) + 360.0f, 360.0f);
  float c = (1.0f - std::fabs(2.0f * l - 1.0f)) * s;
  float x = c * (1.0f - std::fabs(fmodf(hue / 60.0f, 2.0f) - 1.0f));
  float m = l - c / 2.0f;
  float r1, g1, b1;
  if (hue < 60.0f) {
    r1 = c, g1 = x, b1 = 0;
  } else if (hue < 120.0f) {
    r1 = x, g1 = c, b1 = 0;
  } else if (hue < 180.0f) {
    r1 = 0, g1 = c, b1 = x;
  } else if (hue < 240.0f) {
    r1 = 0, g1 = x, b1 = c;
  } else if (hue < 300.0f) {
    r1 = x, g1 = 0, b1 = c;
  } else {
    r1 = c, g1 = 0, b1 = x;
  }
  return {rounded_channel_byte((r1 + m) * 255.0f), rounded_channel_byte((g1 + m) * 255.0f),
          rounded_channel_byte((b1 + m) * 255.0f), legacy_alpha(args)};
}

// A colour read, with the float channels of a colour function before
// their conversion to bytes.
struct ReadColor {
  Color color;
  std::optional<ColorF> unrounded;
};

ReadColor from_floats(const ColorF& c) { return {bytes_of(c), c}; }

std::optional<ReadColor> parse_lowered_color(std::string_view s);

std::optional<ReadColor> parse_light_dark(std::string_view inner, bool& decided) {
  size_t comma = find_at_depth_zero(inner, ',');
  if (comma == std::string_view::npos) return std::nullopt;
  decided = true;
  ColorNestingScope nesting;
  if (nesting.refused()) return std::nullopt;
  std::string_view side = css::preferred_color_scheme() ? inner.substr(comma + 1) : inner.substr(0, comma);
  return parse_lowered_color(trim_css(side));
}

std::optional<ReadColor> bytes_only(std::optional<Color> color) {
  if (!color) return std::nullopt;
  return ReadColor{*color, std::nullopt};
}

// Steps after the hexadecimal form, on trimmed lower-case text.
std::optional<ReadColor> parse_lowered_color(std::string_view s) {
  if (s.empty()) return std::nullopt;
  if (s.front() == '#') return bytes_only(parse_hex_color(s.substr(1)));
  if (auto inner = between(s, "light-dark(")) {
    bool decided = false;
    std::optional<ReadColor> side = parse_light_dark(*inner, decided);
    if (decided) return side;
  }
  if (s.find("(from ") != std::string_view::npos) {
    if (auto color = parse_color_function(s, parse_color_floats)) return from_floats(*color);
    if (color_nesting_was_refused()) return std::nullopt;
  }
  std::optional<std::string_view> rgb = between(s, "rgb(");
  if (!rgb) rgb = between(s, "rgba(");
  if (rgb) {
    LegacyArguments args = legacy_arguments(*rgb);
    if (args.count >= 3) return ReadColor{rgb_from_arguments(args), std::nullopt};
  }
  std::optional<std::string_view> hsl = between(s, "hsl(");
  if (!hsl) hsl = between(s, "hsla(");
  if (hsl) {
    LegacyArguments args = legacy_arguments(*hsl);
    if (args.count >= 3) return ReadColor{hsl_from_arguments(args), std::nullopt};
  }
  if (s.find('(') != std::string_view::npos) {
    if (auto color = parse_color(s, parse_color_floats)) return from_floats(*color);
    if (color_nesting_was_refused()) return std::nullopt;
  }
  if (const css::NamedColor* named = css::find_named_color(s)) {
    return ReadColor{Color{named->r, named->g, named->b, named->a}, std::nullopt};
  }
  return std::nullopt;
}

}  // namespace

namespace {

std::optional<ReadColor> read_css_color(std::string_view text) {
  text = trim_css(text);
  if (text.empty()) return std::nullopt;
  // The hexadecimal form never reaches the later steps, so it needs no copy.
  if (text.front() == '#') return bytes_only(parse_hex_color(text.substr(1)));
  LowerCopy lower(text);
  // A text nested too deeply is not a colour, even where a shallower step
  // would read what is left of it (rgb() reads unreadable numbers as 0).
  if (open_color_function_count() == 0) forget_color_nesting_refusal();
  std::optional<ReadColor> color = parse_lowered_color(lower.view());
  if (color_nesting_was_refused()) return std::nullopt;
  return color;
}

ColorF floats_of(Color c) { return ColorF{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

}  // namespace

std::optional<Color> parse_css_color(std::string_view text) {
  std::optional<ReadColor> read = read_css_color(text);
  if (!read) return std::nullopt;
  return read->color;
}

std::optional<ColorF> parse_color_floats(std::string_view text) {
  std::optional<Color> c = parse_css_color(text);
  if (!c) return std::nullopt;
  return floats_of(*c);
}

std::optional<ColorF> parse_css_color_unrounded(std::string_view text) {
  std::optional<ReadColor> read = read_css_color(text);
  if (!read) return std::nullopt;
  return read->unrounded ? *read->unrounded : floats_of(read->color);
}

}  // namespace paint
