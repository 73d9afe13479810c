// The CSS colour functions: oklch(), oklab(), lch(), lab(), hwb(), color()
// (CSS Color 4 §8-§10), color-mix() (CSS Color 5 §2) and relative colours
// (CSS Color 5 §4). Components are white-space separated only (the legacy
// comma syntax is refused), angles are degrees, and out-of-gamut results are
// clamped channel by channel.
#include <array>
#include <cmath>

#include "base/ascii.h"
#include "color/color_nesting.h"
#include "color/css_text.h"
#include "paint/color_spaces.h"

namespace paint {

namespace {

// Parses CSS colour functions into ColorF through two entry points: parse_color for the absolute
// forms and color-mix(), parse_color_function for the relative "from" syntax. Both lower-case the
// text, cut out the inner part and read the components against per-form references. Lab-like
// values then pass through linear sRGB to the encoded, clamped result. Nested colours go to the
// caller's resolver, and a ColorNestingScope opened first in each entry point can refuse the call.
constexpr float kFnDegToRad = 0.017453292f;
constexpr float kFnRadToDeg = 57.29578f;

// fmax returns its other operand when one is NaN, so a NaN channel comes out as 0.
float clamp_fraction(float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); }

// The first `N` white-space tokens of a text, and how many there were in all
// (counting stops at N + 1).
template <size_t N>
struct FirstTokens {
  std::array<std::string_view, N> token{};
  // May be N + 1, one more than `token` holds, so it is not a bound for indexing; the parsers here
  // only test it for too few tokens.
  size_t count = 0;
};

template <size_t N>
FirstTokens<N> first_tokens(std::string_view text) {
  FirstTokens<N> out;
  for_each_css_token(text, [&](std::string_view piece) {
    if (out.count < N) out.token[out.count] = piece;
    ++out.count;
    return out.count <= N;
  });
  return out;
}

// Hue is in degrees and turns into the a and b axes: chroma 0.1 at hue 90 gives a near 0 and b
// near 0.1.
LabValues polar_to_rectangular(float l, float chroma, float hue) {
  return {l, chroma * cosf(hue * kFnDegToRad), chroma * sinf(hue * kFnDegToRad)};
}

ColorF finish_lab(const LabValues& lab, float alpha) {
  LinearRgb rgb = lab_to_linear_srgb(lab.l, lab.a, lab.b);
  return encode_srgb_clamped(rgb.r, rgb.g, rgb.b, alpha);
}

ColorF finish_oklab(const LabValues& lab, float alpha) {
  LinearRgb rgb = oklab_to_linear_srgb(lab.l, lab.a, lab.b);
  return encode_srgb_clamped(rgb.r, rgb.g, rgb.b, alpha);
}

// One row of the absolute colour functions.
enum class ColorForm { Oklch, Oklab, Lch, Lab, Hwb, ColorSpace };

// `reference` is what 100% stands for in each of the three components, so "50%" as the chroma of
// lch() reads as 75. Plain numbers ignore it.
struct ColorFormRow {
  std::string_view prefix;
  ColorForm form;
  std::array<float, 3> reference;
};

// Each prefix carries its bracket and must match from the start, so "lab(" cannot match "oklab("
// nor "color(" match "color-mix(", and the order of the rows does not matter.
constexpr std::array<ColorFormRow, 6> kColorFormRows{{
    {"oklch(", ColorForm::Oklch, {1.0f, 0.4f, 360.0f}},
    {"oklab(", ColorForm::Oklab, {1.0f, 0.4f, 0.4f}},
    {"lch(", ColorForm::Lch, {100.0f, 150.0f, 360.0f}},
    {"lab(", ColorForm::Lab, {100.0f, 125.0f, 125.0f}},
    {"hwb(", ColorForm::Hwb, {360.0f, 1.0f, 1.0f}},
    {"color(", ColorForm::ColorSpace, {1.0f, 1.0f, 1.0f}},
}};

// The text between `prefix` and a final ")", when the text has both and is
// longer than the prefix.
std::optional<std::string_view> function_inner(std::string_view text, std::string_view prefix) {
  if (text.size() <= prefix.size() || text.back() != ')' || !text.starts_with(prefix)) return std::nullopt;
  return text.substr(prefix.size(), text.size() - prefix.size() - 1);
}

// The four Lab-like forms: polar ones through their rectangular form, then
// to linear sRGB, encoded and clamped.
ColorF finish_lab_form(ColorForm form, const std::array<float, 3>& v, float alpha) {
  // Two independent choices: whether the last two values are chroma and hue, and which of the two
  // Lab conversions finishes the colour.
  bool polar = form == ColorForm::Oklch || form == ColorForm::Lch;
  LabValues lab = polar ? polar_to_rectangular(v[0], v[1], v[2]) : LabValues{v[0], v[1], v[2]};
  bool ok = form == ColorForm::Oklch || form == ColorForm::Oklab;
  return ok ? finish_oklab(lab, alpha) : finish_lab(lab, alpha);
}

std::optional<ColorF> parse_color_form(const ColorFormRow& row, std::string_view inner) {
  // The alpha part is cut off first, otherwise the slash and its value would be counted as
  // components.
  auto [components, alpha] = split_alpha(inner);
  const bool named_space = row.form == ColorForm::ColorSpace;
  FirstTokens<4> tokens = first_tokens<4>(components);
  // color() needs the space name as well as three components. Tokens beyond those needed are
  // ignored, and too few refuse the whole colour.
  if (tokens.count < (named_space ? 4u : 3u)) return std::nullopt;
  const size_t first = named_space ? 1 : 0;
  std::array<float, 3> v{};
  for (size_t i = 0; i < 3; ++i) {
    auto value = parse_component(tokens.token[first + i], row.reference[i]);
    if (!value) return std::nullopt;
    v[i] = *value;
  }
  switch (row.form) {
    case ColorForm::Oklch:
    case ColorForm::Oklab:
    case ColorForm::Lch:
    case ColorForm::Lab:
      return finish_lab_form(row.form, v, alpha);
    case ColorForm::Hwb: {
      // Unlike the Lab-like forms, this result is clamped without an encoding step.
      LinearRgb rgb = hwb_to_srgb(v[0], v[1], v[2]);
      return ColorF{clamp_fraction(rgb.r), clamp_fraction(rgb.g), clamp_fraction(rgb.b), alpha};
    }
    case ColorForm::ColorSpace: {
      std::string_view space = tokens.token[0];
      // The two linear paths need encoding. Any other space name, "srgb" among them, has its
      // components taken as already encoded sRGB.
      if (space == "srgb-linear") return encode_srgb_clamped(v[0], v[1], v[2], alpha);
      if (space == "display-p3") {
        LinearRgb rgb = display_p3_to_linear_srgb(v[0], v[1], v[2]);
        return encode_srgb_clamped(rgb.r, rgb.g, rgb.b, alpha);
      }
      return ColorF{clamp_fraction(v[0]), clamp_fraction(v[1]), clamp_fraction(v[2]), alpha};
    }
  }
  return std::nullopt;
}

std::optional<ColorF> parse_color_mix(std::string_view inner, ColorResolver resolver) {
  std::vector<std::string_view> pieces = split_top_level_commas(inner);
  // The method and two operands are needed, as in "in srgb, red 30%, blue"; further pieces are not
  // read.
  if (pieces.size() < 3) return std::nullopt;
  std::string_view method = trim_css(pieces[0]);
  if (!method.starts_with("in ")) return std::nullopt;
  std::string_view space;
  // Returning false stops at the first word, the name of the space. If there is none, `space`
  // stays empty and the mix is refused.
  for_each_css_token(method.substr(3), [&](std::string_view word) {
    space = word;
    return false;
  });
  if (space.empty()) return std::nullopt;
  MixOperand first = parse_mix_operand(pieces[1]);
  MixOperand second = parse_mix_operand(pieces[2]);
  // An operand may itself be any colour the resolver understands, including another function; if
  // either fails, the mix fails.
  std::optional<ColorF> c1 = resolver(first.color);
  if (!c1) return std::nullopt;
  std::optional<ColorF> c2 = resolver(second.color);
  if (!c2) return std::nullopt;
  // Two percentages are normalised by their sum: 20% and 60% give 0.25 and 0.75. A single one
  // leaves the rest to the other operand, 30% giving 0.3 and 0.7. Without any, or when the two add
  // up to 0, the halves stand.
  float w1 = 0.5f, w2 = 0.5f;
  if (first.percentage && second.percentage) {
    float sum = *first.percentage + *second.percentage;
    if (sum > 0) {
      w1 = *first.percentage / sum;
      w2 = *second.percentage / sum;
    }
  } else if (first.percentage) {
    w1 = *first.percentage;
    w2 = 1.0f - w1;
  } else if (second.percentage) {
    w2 = *second.percentage;
    w1 = 1.0f - w2;
  }
  return interpolate_color(space, *c1, *c2, w1, w2);
}

bool is_mix_word_separator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// References of the relative forms' three channels, and how each finishes.
enum class RelativeForm { Rgb, Lab, Lch, Oklab, Oklch, Other };

// Names are compared in lower case, which parse_color_function provides. A function outside this
// list becomes Other and ends without a colour.
RelativeForm relative_form(std::string_view name) {
  if (name == "rgb" || name == "rgba") return RelativeForm::Rgb;
  if (name == "lab") return RelativeForm::Lab;
  if (name == "lch") return RelativeForm::Lch;
  if (name == "oklab") return RelativeForm::Oklab;
  if (name == "oklch") return RelativeForm::Oklch;
  return RelativeForm::Other;
}

std::array<float, 3> relative_references(RelativeForm form) {
  switch (form) {
    case RelativeForm::Rgb:
      return {255.0f, 255.0f, 255.0f};
    case RelativeForm::Lab:
      return {100.0f, 125.0f, 125.0f};
    case RelativeForm::Lch:
      return {100.0f, 150.0f, 360.0f};
    case RelativeForm::Oklab:
      return {1.0f, 0.4f, 0.4f};
    case RelativeForm::Oklch:
      return {1.0f, 0.4f, 360.0f};
    case RelativeForm::Other:
      break;
  }
  return {125.0f, 125.0f, 125.0f};
}

float polar_hue(const LabValues& lab) {
  // atan2 gives -180 to 180 degrees, so negative angles are moved up by a turn: a 0 and b -1 give
  // -90, returned as 270.
  float h = fmodf(atan2f(lab.b, lab.a) * kFnRadToDeg, 360.0f);
  return h < 0 ? h + 360.0f : h;
}

float polar_chroma(const LabValues& lab) { return sqrtf(lab.a * lab.a + lab.b * lab.b); }

// The Lab-like keywords "l", "a"/"c", "b"/"h" of one origin.
std::optional<float> lab_keyword(const LabValues& lab, bool polar, std::string_view token) {
  // Only the letters of the form in use are known: "c" and "h" for polar, "a" and "b" for
  // rectangular. An empty result lets the caller try the token as a number instead.
  if (token == "l") return lab.l;
  if (!polar && token == "a") return lab.a;
  if (!polar && token == "b") return lab.b;
  if (polar && token == "c") return polar_chroma(lab);
  if (polar && token == "h") return polar_hue(lab);
  return std::nullopt;
}

}  // namespace

// A percentage is scaled by `reference`, so "50%" against 0.4 gives 0.2. Any other number is taken
// as it stands, with an optional "deg" dropped, and "none" counts as 0.
std::optional<float> parse_component(std::string_view text, float reference) {
  text = trim_css(text);
  if (text == "none") return 0.0f;
  if (text.ends_with('%')) {
    auto number = read_number_before_unit(text, 1);
    if (!number) return std::nullopt;
    return *number / 100.0f * reference;
  }
  return read_css_number(strip_trailing(text, "deg"));
}

// A missing or unreadable alpha is 1, and a readable one is clamped, so "/ 50%" gives 0.5 and "/
// 3" gives 1. The returned view points into `text` and lasts only as long as the characters behind
// it.
std::pair<std::string_view, float> split_alpha(std::string_view text) {
  size_t slash = text.find('/');
  if (slash == std::string_view::npos) return {text, 1.0f};
  std::optional<float> alpha = parse_component(text.substr(slash + 1), 1.0f);
  return {text.substr(0, slash), clamp_fraction(alpha.value_or(1.0f))};
}

std::vector<std::string_view> split_top_level_commas(std::string_view text) {
  std::vector<std::string_view> pieces;
  split_at_depth_zero(
      text, [](char c) { return c == ','; }, [&](std::string_view piece) { pieces.push_back(piece); });
  // A trailing comma adds no piece. back() depends on the splitter having reported at least one
  // piece.
  if (trim_css(pieces.back()).empty()) pieces.pop_back();
  return pieces;
}

// The percentage may stand before or after the colour: "30% red" and "red 30%" read alike.
// Splitting outside brackets only keeps "rgb(1 2 3)" one word, and remaining words are rejoined
// with single spaces. A percentage that cannot be read stays in the colour text.
MixOperand parse_mix_operand(std::string_view text) {
  MixOperand out;
  split_at_depth_zero(trim_css(text), is_mix_word_separator, [&](std::string_view word) {
    // Several separators in a row give empty words between them.
    if (word.empty()) return;
    if (word.ends_with('%') && word.find('(') == std::string_view::npos) {
      if (auto value = read_css_number(strip_trailing(word, "%"))) {
        out.percentage = *value / 100.0f;
        return;
      }
    }
    if (!out.color.empty()) out.color += ' ';
    out.color += word;
  });
  return out;
}

std::optional<float> channel_keyword(const RelativeColorContext& context, std::string_view token) {
  // "alpha" is known to every form and is already a fraction, so it is answered before the form is
  // looked at.
  if (token == "alpha") return context.origin.a;
  switch (relative_form(context.function)) {
    case RelativeForm::Rgb:
      // Scaled to 0-255 so that keywords and plain numbers in the same rgb() share one unit;
      // parse_color_function divides by 255 at the end.
      if (token == "r") return context.origin.r * 255.0f;
      if (token == "g") return context.origin.g * 255.0f;
      if (token == "b") return context.origin.b * 255.0f;
      return std::nullopt;
    case RelativeForm::Lab:
    case RelativeForm::Lch:
      // The Lab conversions take linear channels, hence `linear` and not the encoded `origin`. The
      // flag picks the polar letters for lch() and oklch().
      return lab_keyword(linear_srgb_to_lab(context.linear.r, context.linear.g, context.linear.b),
                         relative_form(context.function) == RelativeForm::Lch, token);
    case RelativeForm::Oklab:
    case RelativeForm::Oklch:
      return lab_keyword(linear_srgb_to_oklab(context.linear.r, context.linear.g, context.linear.b),
                         relative_form(context.function) == RelativeForm::Oklch, token);
    case RelativeForm::Other:
      break;
  }
  return std::nullopt;
}

std::optional<ColorF> parse_color(std::string_view text, ColorResolver resolver) {
  // Must stay alive until the function returns, because color-mix() calls the resolver, which may
  // come back here for a nested colour.
  ColorNestingScope nesting;
  if (nesting.refused()) return std::nullopt;
  // `s` and every view cut from it point into this copy, so none may outlive it; the results
  // returned are plain values.
  LowerCopy lower(trim_css(text));
  std::string_view s = lower.view();
  for (const ColorFormRow& row : kColorFormRows) {
    if (auto inner = function_inner(s, row.prefix)) {
      if (auto color = parse_color_form(row, *inner)) return color;
    }
  }
  if (auto inner = function_inner(s, "color-mix(")) return parse_color_mix(*inner, resolver);
  return std::nullopt;
}

std::optional<ColorF> parse_color_function(std::string_view text, ColorResolver resolver) {
  ColorNestingScope nesting;
  if (nesting.refused()) return std::nullopt;
  LowerCopy lower(trim_css(text));
  std::string_view s = lower.view();
  size_t open = s.find('(');
  if (open == std::string_view::npos || s.back() != ')' || open == s.size() - 1) return std::nullopt;
  std::string_view name = s.substr(0, open);
  // The length leaves out both brackets: "rgb(x)" has size 6 and the bracket at 3, so one
  // character remains.
  std::string_view inner = trim_css(s.substr(open + 1, s.size() - open - 2));
  if (!inner.starts_with("from ")) return std::nullopt;
  std::string_view rest = inner.substr(5);
  if (rest.empty()) return std::nullopt;

  // The origin ends at the first space outside brackets, so in "from rgb(1 2 3) r g b" the nested
  // colour is taken whole.
  size_t space = find_at_depth_zero(rest, ' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::optional<ColorF> origin = resolver(trim_css(rest.substr(0, space)));
  if (!origin) return std::nullopt;

  std::string_view after = rest.substr(space + 1);
  // Only the components are used from this split. The alpha is read again further down, since it
  // may be a keyword that split_alpha does not know.
  FirstTokens<3> tokens = first_tokens<3>(split_alpha(after).first);
  if (tokens.count < 3) return std::nullopt;
  // Carries the origin both encoded, for the rgb keywords, and decoded to linear, for the Lab-like
  // ones.
  RelativeColorContext context{name, *origin, {decode_srgb(origin->r), decode_srgb(origin->g), decode_srgb(origin->b)}};
  RelativeForm form = relative_form(name);
  std::array<float, 3> reference = relative_references(form);
  std::array<float, 3> v{};
  for (size_t i = 0; i < 3; ++i) {
    // Keywords are tried before numbers: with origin red, "r 128 50%" in rgb() gives 255, 128 and
    // 127.5. A token that is neither refuses the colour.
    std::optional<float> value = channel_keyword(context, tokens.token[i]);
    if (!value) value = parse_component(tokens.token[i], reference[i]);
    if (!value) return std::nullopt;
    v[i] = *value;
  }

  // Without a slash the origin's alpha carries over, whereas the absolute forms default to 1. A
  // slash followed by something unreadable does give 1.
  float alpha = origin->a;
  if (size_t slash = after.find('/'); slash != std::string_view::npos) {
    std::string_view alpha_text = trim_css(after.substr(slash + 1));
    std::optional<float> value = channel_keyword(context, alpha_text);
    if (!value) value = parse_component(alpha_text, 1.0f);
    alpha = value.value_or(1.0f);
  }
  alpha = clamp_fraction(alpha);

  switch (form) {
    case RelativeForm::Rgb:
      // Brings the channels back from 0-255 to fractions; they are encoded values already, so
      // clamping is all that remains.
      return ColorF{clamp_fraction(v[0] / 255.0f), clamp_fraction(v[1] / 255.0f), clamp_fraction(v[2] / 255.0f), alpha};
    case RelativeForm::Lab:
      // From here on a relative colour is finished by the same conversion as the absolute function
      // of that name.
      return finish_lab_form(ColorForm::Lab, v, alpha);
    case RelativeForm::Lch:
      return finish_lab_form(ColorForm::Lch, v, alpha);
    case RelativeForm::Oklab:
      return finish_lab_form(ColorForm::Oklab, v, alpha);
    case RelativeForm::Oklch:
      return finish_lab_form(ColorForm::Oklch, v, alpha);
    case RelativeForm::Other:
      break;
  }
  return std::nullopt;
}

}  // namespace paint
