#pragma once
// Float colours, the colour spaces that CSS colour functions name (sRGB and
// its linear form, Oklab, CIE Lab with the D50 white, display-p3, HWB), the
// mixing of two colours, and the parsers of the colour functions themselves
// (CSS Color 4 §8-§10, CSS Color 5 §2 color-mix() and §4 relative colours).
//
// All arithmetic is single precision with the platform's powf, cbrtf, atan2f,
// sinf and cosf, so results are the same bytes on every Linux build.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace paint {

// Red, green and blue are gamma-encoded sRGB in 0..1; alpha is straight.
struct ColorF {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 0;
  friend bool operator==(const ColorF&, const ColorF&) = default;
};

// Three channels of linear-light sRGB.
struct LinearRgb {
  float r = 0;
  float g = 0;
  float b = 0;
};

// L, a and b of CIE Lab or of Oklab.
struct LabValues {
  float l = 0;
  float a = 0;
  float b = 0;
};

// The sRGB transfer function in both directions.
float decode_srgb(float c);
float encode_srgb(float c);

// Encodes linear channels, clamps each to 0..1 and attaches the alpha.
ColorF encode_srgb_clamped(float r, float g, float b, float alpha);
// Hue in degrees, whiteness and blackness as fractions; encoded sRGB.
LinearRgb hwb_to_srgb(float hue, float whiteness, float blackness);
LinearRgb display_p3_to_linear_srgb(float r, float g, float b);
LinearRgb lab_to_linear_srgb(float l, float a, float b);
LabValues linear_srgb_to_lab(float r, float g, float b);
LinearRgb oklab_to_linear_srgb(float l, float a, float b);
LabValues linear_srgb_to_oklab(float r, float g, float b);

// The Oklab (space names beginning "ok") or CIE Lab coordinates of a colour.
LabValues to_mix_space(std::string_view space, const ColorF& color);

// Mixes `a` with weight `wa` and `b` with weight `wb` in the named space
// ("srgb", "srgb-linear", "lab", "lch", "oklab", "oklch"; any other name mixes
// the encoded channels). The weights are used as given; the result alpha is
// a.a * wa + b.a * wb, unclamped; polar hues take the shorter arc.
ColorF interpolate_color(std::string_view space, const ColorF& a, const ColorF& b, float wa, float wb);

// Reads a nested colour text (an operand of color-mix(), the origin of a
// relative colour). A non-owning reference to any callable: it must outlive
// the call it is passed to.
class ColorResolver {
  using Function = std::optional<ColorF> (*)(std::string_view);

 public:
  template <class F>
    requires(!std::is_function_v<F>)
  ColorResolver(const F& fn)  // NOLINT(google-explicit-constructor): a callable converts
      : call_(&call_object<F>) {
    target_.object = &fn;
  }
  ColorResolver(Function fn)  // NOLINT(google-explicit-constructor)
      : call_(&call_function) {
    target_.function = fn;
  }
  std::optional<ColorF> operator()(std::string_view text) const { return call_(target_, text); }

 private:
  union Target {
    const void* object;
    Function function;
  };
  template <class F>
  static std::optional<ColorF> call_object(Target target, std::string_view text) {
    return (*static_cast<const F*>(target.object))(text);
  }
  static std::optional<ColorF> call_function(Target target, std::string_view text) { return target.function(text); }

  Target target_{};
  std::optional<ColorF> (*call_)(Target, std::string_view);
};

// More colour functions than this many nested inside each other make the
// text not a colour (light-dark(), color-mix() and relative colours count).
inline constexpr int kMaxColorFunctionNesting = 16;

// oklch(), oklab(), lch(), lab(), hwb(), color() and color-mix().
std::optional<ColorF> parse_color(std::string_view text, ColorResolver resolver);
// Relative colours: "name(from ORIGIN c1 c2 c3 [/ alpha])" for rgb, rgba,
// lab, lch, oklab and oklch.
std::optional<ColorF> parse_color_function(std::string_view text, ColorResolver resolver);

// One channel or alpha: "none" is 0, "N%" is N / 100 * reference, otherwise a
// number with any trailing "deg" removed.
std::optional<float> parse_component(std::string_view text, float reference);
// The text before the first "/" and the alpha after it (1 when absent or
// unreadable), clamped to 0..1.
std::pair<std::string_view, float> split_alpha(std::string_view text);
// Pieces between the commas outside parentheses; the last piece only when it
// is not blank.
std::vector<std::string_view> split_top_level_commas(std::string_view text);

struct MixOperand {
  std::string color;
  std::optional<float> percentage;  // a fraction: "30%" is 0.3
};
// "red 30%" and "30% red" alike.
MixOperand parse_mix_operand(std::string_view text);

// What a relative colour's channel keywords read.
struct RelativeColorContext {
  std::string_view function;  // lower case, e.g. "oklch"
  ColorF origin;
  LinearRgb linear;  // the origin decoded to linear light
};
std::optional<float> channel_keyword(const RelativeColorContext& context, std::string_view token);

}  // namespace paint
