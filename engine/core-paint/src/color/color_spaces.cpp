// Colour-space conversions and two-colour mixing (CSS Color 4 §10 and
// Oklab's published matrices), in single precision throughout so that the
// bytes match on every build.
#include "paint/color_spaces.h"

#include <cmath>

namespace paint {

namespace {

constexpr float kSrgbDecodeThreshold = 0.04045f;
constexpr float kSrgbEncodeThreshold = 0.0031308f;
constexpr float kSrgbSlope = 12.92f;
constexpr float kSrgbOffset = 0.055f;
constexpr float kSrgbScale = 1.055f;
constexpr float kSrgbDecodeExponent = 2.4f;
constexpr float kSrgbEncodeExponent = 0.41666666f;
constexpr float kD50X = 0.96422f;
constexpr float kD50Z = 0.82521f;
constexpr float kLabEpsilon = 0.008856452f;
constexpr float kLabKappa = 903.2963f;
constexpr float kLabKappaEpsilon = 8.000001f;  // the float next above 8, as the L threshold
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
// At or below this chroma the angle from atan2f is rounding noise, so mix_polar ignores that
// point's hue.
constexpr float kPowerlessChroma = 0.0001f;

// Maximum with 0, then minimum with 1; a NaN channel comes out as 0.
float clamp_unit_channel(float c) { return std::fmin(std::fmax(c, 0.0f), 1.0f); }

float cube(float v) { return v * v * v; }

// The two branches meet at the threshold: 903.2963 * 0.008856452 is about 8, and (8 + 16) / 116 =
// 0.2069, which is also the cube root of 0.008856452. Negative input takes the straight line.
float lab_f(float t) { return t > kLabEpsilon ? cbrtf(t) : (kLabKappa * t + 16.0f) / 116.0f; }

LinearRgb decode_all(const ColorF& c) { return {decode_srgb(c.r), decode_srgb(c.g), decode_srgb(c.b)}; }

ColorF encode_clamped_rgb(const LinearRgb& rgb, float alpha) { return encode_srgb_clamped(rgb.r, rgb.g, rgb.b, alpha); }

// The shorter-arc hue mix of two points given in Lab-like rectangular form.
LabValues mix_polar(const LabValues& x, const LabValues& y, float wa, float wb) {
  float ca = sqrtf(x.a * x.a + x.b * x.b);
  float cb = sqrtf(y.a * y.a + y.b * y.b);
  float ha = atan2f(x.b, x.a) * kRadToDeg;
  float hb = atan2f(y.b, y.a) * kRadToDeg;
  float h1, delta;
  // A nearly grey point has no usable hue and borrows the other's, so mixing grey with blue fades
  // the chroma without sweeping through other hues. With two greys the hue is 0.
  if (ca <= kPowerlessChroma) {
    h1 = cb <= kPowerlessChroma ? 0.0f : hb;
    delta = 0;
  } else {
    h1 = ha;
    float h2 = cb <= kPowerlessChroma ? h1 : hb;
    delta = h2 - h1;
    // atan2f gives hues in [-180, 180], so each loop runs at most once (a NaN
    // difference runs neither).
    while (delta > 180.0f) delta -= 360.0f;
    while (delta < -180.0f) delta += 360.0f;
  }
  // From 170 to -170 degrees the raw difference of -340 becomes 20, so equal weights of 0.5 give
  // 180 and not 0. h may leave [-180, 180], which cosf and sinf accept.
  float h = h1 + delta * wb;
  float c = ca * wa + cb * wb;
  return {x.l * wa + y.l * wb, c * cosf(h * kDegToRad), c * sinf(h * kDegToRad)};
}

}  // namespace

// The straight segment also takes negative channels, for which powf with a fractional exponent
// could give NaN. An encoded 0.5 decodes to about 0.214.
float decode_srgb(float c) {
  if (c <= kSrgbDecodeThreshold) return c / kSrgbSlope;
  return powf((c + kSrgbOffset) / kSrgbScale, kSrgbDecodeExponent);
}

// Inverse of decode_srgb: about 0.214 comes back as 0.5. Negative channels stay on the straight
// segment and come out negative, leaving any clamping to the caller.
float encode_srgb(float c) {
  if (c <= kSrgbEncodeThreshold) return c * kSrgbSlope;
  return kSrgbScale * powf(c, kSrgbEncodeExponent) - kSrgbOffset;
}

// Clamps after encoding, so out-of-gamut channels are cut to 0 or 1 one by one; alpha passes
// through unchanged.
ColorF encode_srgb_clamped(float r, float g, float b, float alpha) {
  return {clamp_unit_channel(encode_srgb(r)), clamp_unit_channel(encode_srgb(g)), clamp_unit_channel(encode_srgb(b)),
          alpha};
}

// Takes linear channels, not encoded ones. Each row of the first matrix sums to 1, so white gives
// l = m = s = 1 and hence L = 1 with a and b near 0. cbrtf keeps the sign of negative input, where
// powf would yield NaN.
LabValues linear_srgb_to_oklab(float r, float g, float b) {
  float l = cbrtf(0.41222146f * r + 0.53633255f * g + 0.051445995f * b);
  float m = cbrtf(0.2119035f * r + 0.6806995f * g + 0.10739696f * b);
  float s = cbrtf(0.08830246f * r + 0.28171885f * g + 0.6299787f * b);
  return {0.21045426f * l + 0.7936178f * m - 0.004072047f * s, 1.9779985f * l - 2.4285922f * m + 0.4505937f * s,
          0.025904037f * l + 0.78277177f * m - 0.80867577f * s};
}

// Undoes linear_srgb_to_oklab by cubing where that took cube roots. The result is not clamped and
// can lie outside 0 to 1.
LinearRgb oklab_to_linear_srgb(float L, float a, float b) {
  float l = cube(L + 0.39633778f * a + 0.21580376f * b);
  float m = cube(L - 0.105561346f * a - 0.06385417f * b);
  float s = cube(L - 0.08948418f * a - 1.2914855f * b);
  // -0.004196086 lies one unit in the last place from the rounding of the
  // published -0.0041960863; the engine's colours are defined with it.
  return {4.0767417f * l - 3.3077116f * m + 0.23096994f * s, -1.268438f * l + 2.6097574f * m - 0.34131938f * s,
          -0.004196086f * l - 0.7034186f * m + 1.7076147f * s};
}

LabValues linear_srgb_to_lab(float r, float g, float b) {
  // sRGB straight to D50 XYZ: the chromatic adaptation is folded into the matrix.
  float x = (0.4360657f * r + 0.3851515f * g + 0.14307836f * b) / kD50X;
  // Y needs no division because the white point's Y is 1, unlike X and Z. White therefore gives y
  // = 1 and L = 116 - 16 = 100, so L here runs to 100 where Oklab's runs to 1.
  float y = 0.2224932f * r + 0.716887f * g + 0.06061936f * b;
  float z = (0.013923922f * r + 0.09708176f * g + 0.7140991f * b) / kD50Z;
  float fx = lab_f(x), fy = lab_f(y), fz = lab_f(z);
  return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

LinearRgb lab_to_linear_srgb(float L, float a, float b) {
  float fy = (L + 16.0f) / 116.0f;
  float fx = a / 500.0f + fy;
  float fz = fy - b / 200.0f;
  float fx3 = cube(fx), fz3 = cube(fz);
  // Inverts lab_f branch by branch. X and Z are tested on the cubed value, while Y is tested on L
  // itself, where the same threshold lies at 8.
  float x = fx3 > kLabEpsilon ? fx3 : (116.0f * fx - 16.0f) / kLabKappa;
  float y = L > kLabKappaEpsilon ? cube(fy) : L / kLabKappa;
  float z = fz3 > kLabEpsilon ? fz3 : (116.0f * fz - 16.0f) / kLabKappa;
  float X = kD50X * x, Y = y, Z = kD50Z * z;
  return {3.1341362f * X - 1.6173862f * Y - 0.49066228f * Z, -0.9787955f * X + 1.9162544f * Y + 0.03344229f * Z,
          0.07194516f * X - 0.22898857f * Y + 1.4053861f * Z};
}

// Takes encoded channels and decodes them with the sRGB curve before the matrix. Colours outside
// sRGB are kept unclamped: pure red (1, 0, 0) gives about (1.225, -0.042, -0.020).
LinearRgb display_p3_to_linear_srgb(float r, float g, float b) {
  float R = decode_srgb(r), G = decode_srgb(g), B = decode_srgb(b);
  return {1.2249402f * R - 0.22494018f * G, -0.042056955f * R + 1.0420569f * G,
          -0.019637555f * R - 0.07863604f * G + 1.0982736f * B};
}

LinearRgb hwb_to_srgb(float hue, float whiteness, float blackness) {
  float sum = whiteness + blackness;
  // Too much white and black is scaled to a sum of 1, which leaves no chroma: 0.9 and 0.6 become
  // 0.6 and 0.4, a grey of 0.6.
  if (sum > 1.0f) {
    whiteness /= sum;
    blackness /= sum;
  }
  float chroma = 1.0f - whiteness - blackness;
  auto channel = [&](float n) {
    // Hue is in degrees, 30 to a step on a circle of 12. fmodf keeps the sign of its input, so a
    // negative hue needs the extra turn: -60 gives -2, then 10.
    float k = fmodf(n + hue / 30.0f, 12.0f);
    if (k < 0) k += 12.0f;
    float t = std::fmin(k - 3.0f, 9.0f - k);
    t = t < -1.0f ? -1.0f : (t > 1.0f ? 1.0f : t);
    // t = -1 gives the full channel and t = 1 leaves only the whiteness. With hue 0 and whiteness
    // and blackness both 0.2, chroma is 0.6 and the channels are 0.8, 0.2, 0.2.
    return whiteness + chroma * (0.5f - 0.5f * t);
  };
  return {channel(0.0f), channel(8.0f), channel(4.0f)};
}

// Polar spaces also get rectangular values here, since mix_polar derives chroma and hue itself.
// Any name without the "ok" prefix is taken as Lab.
LabValues to_mix_space(std::string_view space, const ColorF& color) {
  LinearRgb linear = decode_all(color);
  if (space.starts_with("ok")) return linear_srgb_to_oklab(linear.r, linear.g, linear.b);
  return linear_srgb_to_lab(linear.r, linear.g, linear.b);
}

// The weights are used as given, without being normalised to a sum of 1, and alpha is mixed apart
// from the colour channels.
ColorF interpolate_color(std::string_view space, const ColorF& a, const ColorF& b, float wa, float wb) {
  float alpha = a.a * wa + b.a * wb;
  if (space == "lab" || space == "lch" || space == "oklab" || space == "oklch") {
    LabValues x = to_mix_space(space, a);
    LabValues y = to_mix_space(space, b);
    LabValues mixed = space.ends_with("ch") ? mix_polar(x, y, wa, wb)
                                            : LabValues{x.l * wa + y.l * wb, x.a * wa + y.a * wb, x.b * wa + y.b * wb};
    LinearRgb rgb = space.starts_with("ok") ? oklab_to_linear_srgb(mixed.l, mixed.a, mixed.b)
                                            : lab_to_linear_srgb(mixed.l, mixed.a, mixed.b);
    return encode_clamped_rgb(rgb, alpha);
  }
  if (space == "srgb-linear") {
    LinearRgb x = decode_all(a), y = decode_all(b);
    return encode_srgb_clamped(x.r * wa + y.r * wb, x.g * wa + y.g * wb, x.b * wa + y.b * wb, alpha);
  }
  // Every other space name ends here and mixes the encoded channels directly. Black and white at
  // 0.5 each give 0.5, whereas "srgb-linear" gives about 0.735.
  return {clamp_unit_channel(a.r * wa + b.r * wb), clamp_unit_channel(a.g * wa + b.g * wb),
          clamp_unit_channel(a.b * wa + b.b * wb), alpha};
}

}  // namespace paint
