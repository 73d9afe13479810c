/*
 * Exercises the colour-space arithmetic beneath the text parser: mixing, transfer curves, and
 * conversions to and from Lab, Oklab, HWB and Display P3. Most tests pass numbers straight to the
 * conversions; only the hue tests parse texts, to obtain colours of a known hue. Round trips show
 * that each pair of conversions is inverse, and fixed coordinates for white and red pin the
 * absolute scale.
 */
#include "paint/color_spaces.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

namespace color_spaces_test {

using paint::ColorF;

constexpr ColorF kRedF{1, 0, 0, 1};
constexpr ColorF kBlueF{0, 0, 1, 1};
constexpr ColorF kBlackF{0, 0, 0, 1};
constexpr ColorF kWhiteF{1, 1, 1, 1};

// The builder's float-to-byte step: round half away from zero, clamp.
std::array<int, 3> bytes(const ColorF& c) {
  // `fmax` returns the other operand when one is NaN, so NaN becomes 0 and the cast to int stays
  // in range. For example, 0.5 × 255 = 127.5 gives 128. Alpha is left out.
  auto one = [](float v) { return static_cast<int>(std::fmin(255.0f, std::fmax(0.0f, roundf(v * 255.0f)))); };
  return {one(c.r), one(c.g), one(c.b)};
}

TEST(ColorSpaces, EqualWeightMixesInEachSpace) {
  struct Case {
    const char* space;
    ColorF a, b;
    std::array<int, 3> expected;
  };
  // In srgb-linear, red and blue each contribute 0.5 of linear light, which encodes to about
  // 0.7354, or 188; the encoded mix gives 128. Black and white in oklch meet at lightness 0.5,
  // whose cube 0.125 encodes to 99.
  const Case cases[] = {
      {"srgb-linear", kRedF, kBlueF, {188, 0, 188}},
      {"lab", kRedF, kBlueF, {193, 0, 136}},
      {"oklab", kRedF, kBlueF, {140, 83, 162}},
      {"oklch", kRedF, kBlueF, {186, 0, 194}},
      // Both operands are powerless: hue 0 and a chroma near 0.
      {"oklch", kBlackF, kWhiteF, {99, 99, 99}},
      {"srgb", kRedF, kBlueF, {128, 0, 128}},
      // Unknown space names mix the encoded channels.
      {"display-p3", kRedF, kBlueF, {128, 0, 128}},
  };
  for (const Case& c : cases) {
    ColorF mixed = paint::interpolate_color(c.space, c.a, c.b, 0.5f, 0.5f);
    EXPECT_EQ(bytes(mixed), c.expected) << c.space;
    EXPECT_FLOAT_EQ(mixed.a, 1.0f) << c.space;
  }
}

// The hue of a colour in Oklab's polar form, degrees in [0, 360).
float oklch_hue(const ColorF& c) {
  // Even for "oklch" the result holds the rectangular a and b, so the angle has to be worked out
  // here.
  paint::LabValues lab = paint::to_mix_space("oklch", c);
  float h = std::atan2(lab.b, lab.a) * 57.29578f;
  // `atan2` answers in -180..180 degrees; negative angles move up by a full turn.
  return h < 0 ? h + 360.0f : h;
}

TEST(ColorSpaces, PolarHuesTakeTheShorterArc) {
  auto identity = [](std::string_view) { return std::optional<ColorF>(); };
  // Dereferenced without a check, so these texts must stay readable.
  ColorF at350 = *paint::parse_color("oklch(0.6 0.1 350)", identity);
  ColorF at10 = *paint::parse_color("oklch(0.6 0.1 10)", identity);
  // The plain average of 350 and 10 would be 180. On the shorter arc 10 counts as 370, and the
  // middle is 360, the same as 0.
  float h = oklch_hue(paint::interpolate_color("oklch", at350, at10, 0.5f, 0.5f));
  // Through 0, not through 180.
  EXPECT_TRUE(h < 3.0f || h > 357.0f) << h;
  // A gray operand takes the other's hue.
  ColorF gray{0.5f, 0.5f, 0.5f, 1};
  ColorF at120 = *paint::parse_color("oklch(0.6 0.1 120)", identity);
  // A gray has no meaningful angle, so averaging it in would turn the hue. Both operand orders are
  // tried.
  EXPECT_NEAR(oklch_hue(paint::interpolate_color("oklch", gray, at120, 0.5f, 0.5f)), oklch_hue(at120), 1.0f);
  EXPECT_NEAR(oklch_hue(paint::interpolate_color("oklch", at120, gray, 0.5f, 0.5f)), oklch_hue(at120), 1.0f);
}

TEST(ColorSpaces, WeightsAreUsedUnnormalised) {
  // Dividing by the sum 1.2 would give channels of 0.5 and alpha 1. Getting 0.6 and 1.2 shows that
  // the caller has to normalise the weights.
  ColorF mixed = paint::interpolate_color("srgb", kRedF, kBlueF, 0.6f, 0.6f);
  EXPECT_FLOAT_EQ(mixed.a, 1.2f);
  EXPECT_EQ(mixed.r, 0.6f);
  EXPECT_EQ(mixed.b, 0.6f);
  // Channels clamp, alpha does not.
  ColorF over = paint::interpolate_color("oklab", kWhiteF, kWhiteF, 1.5f, 1.5f);
  EXPECT_EQ(over.r, 1.0f);
  EXPECT_FLOAT_EQ(over.a, 3.0f);
}

TEST(ColorSpaces, TransferFunctions) {
  EXPECT_NEAR(paint::encode_srgb(0.5f), 0.7354f, 1e-4f);
  EXPECT_NEAR(paint::decode_srgb(0.5f), 0.2140f, 1e-4f);
  // The linear segments on both sides of their thresholds.
  EXPECT_FLOAT_EQ(paint::decode_srgb(0.04045f), 0.04045f / 12.92f);
  EXPECT_FLOAT_EQ(paint::encode_srgb(0.0031308f), 0.0031308f * 12.92f);
  for (float v : {0.0f, 0.01f, 0.2f, 0.5f, 0.9f, 1.0f}) {
    EXPECT_NEAR(paint::decode_srgb(paint::encode_srgb(v)), v, 2e-6f) << v;
  }
  // The three colour channels are clamped, with NaN becoming 0, while alpha passes through
  // unchanged.
  ColorF clamped = paint::encode_srgb_clamped(-0.5f, 2.0f, NAN, 0.25f);
  EXPECT_EQ(clamped, (ColorF{0, 1, 0, 0.25f}));
}

TEST(ColorSpaces, LabAndOklabRoundTrips) {
  // Linear values: the three primaries, a mixed colour and white.
  const std::array<paint::LinearRgb, 5> samples{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.2f, 0.5f, 0.8f}, {1, 1, 1}}};
  for (const auto& s : samples) {
    paint::LabValues lab = paint::linear_srgb_to_lab(s.r, s.g, s.b);
    paint::LinearRgb back = paint::lab_to_linear_srgb(lab.l, lab.a, lab.b);
    EXPECT_NEAR(back.r, s.r, 1e-4f);
    EXPECT_NEAR(back.g, s.g, 1e-4f);
    EXPECT_NEAR(back.b, s.b, 1e-4f);
    paint::LabValues ok = paint::linear_srgb_to_oklab(s.r, s.g, s.b);
    back = paint::oklab_to_linear_srgb(ok.l, ok.a, ok.b);
    EXPECT_NEAR(back.r, s.r, 1e-4f);
    EXPECT_NEAR(back.g, s.g, 1e-4f);
    EXPECT_NEAR(back.b, s.b, 1e-4f);
  }
  // White is L 100 (Lab) and L 1 (Oklab) with no chroma.
  paint::LabValues white = paint::linear_srgb_to_lab(1, 1, 1);
  EXPECT_NEAR(white.l, 100.0f, 1e-3f);
  EXPECT_NEAR(white.a, 0.0f, 0.02f);
  EXPECT_NEAR(white.b, 0.0f, 0.02f);
  // Below L = 8.000001 the linear segment decides y.
  paint::LinearRgb dark = paint::lab_to_linear_srgb(8.0f, 0, 0);
  // With a and b at 0 the colour is neutral, so the green channel equals y, about 0.008857.
  EXPECT_NEAR(dark.g, 8.0f / 903.2963f, 1e-6f);
}

TEST(ColorSpaces, RedMatchesThePublishedCoordinates) {
  // The Lab tolerances further down are wider because its lightness runs to 100, not to 1.
  paint::LabValues red = paint::linear_srgb_to_oklab(1, 0, 0);
  EXPECT_NEAR(red.l, 0.62796f, 1e-4f);
  EXPECT_NEAR(red.a, 0.22486f, 1e-4f);
  EXPECT_NEAR(red.b, 0.12585f, 1e-4f);
  paint::LabValues lab = paint::linear_srgb_to_lab(1, 0, 0);
  EXPECT_NEAR(lab.l, 54.29f, 0.05f);
  EXPECT_NEAR(lab.a, 80.80f, 0.1f);
  EXPECT_NEAR(lab.b, 69.89f, 0.1f);
}

TEST(ColorSpaces, HwbAndDisplayP3) {
  struct Case {
    float h, w, b;
    paint::LinearRgb expected;
  };
  // Hue 60 is yellow (1, 1, 0). Scaled by 1 - 0.2 - 0.2 = 0.6 and raised by the whiteness 0.2, it
  // gives 0.8, 0.8, 0.2. Whiteness and blackness of 0.6 each exceed 1 together, so only gray 0.6 /
  // 1.2 remains.
  const Case cases[] = {
      {0, 0, 0, {1, 0, 0}},
      {120, 0, 0, {0, 1, 0}},
      {240, 0, 0, {0, 0, 1}},
      {-120, 0, 0, {0, 0, 1}},
      {0, 0.6f, 0.6f, {0.5f, 0.5f, 0.5f}},
      {60, 0.2f, 0.2f, {0.8f, 0.8f, 0.2f}},
  };
  for (const Case& c : cases) {
    paint::LinearRgb rgb = paint::hwb_to_srgb(c.h, c.w, c.b);
    EXPECT_NEAR(rgb.r, c.expected.r, 1e-6f) << c.h;
    EXPECT_NEAR(rgb.g, c.expected.g, 1e-6f) << c.h;
    EXPECT_NEAR(rgb.b, c.expected.b, 1e-6f) << c.h;
  }
  // This red lies outside sRGB. The conversion keeps the red above 1 and the negative green;
  // clamping is left to a later step.
  paint::LinearRgb p3red = paint::display_p3_to_linear_srgb(1, 0, 0);
  EXPECT_NEAR(p3red.r, 1.2249402f, 1e-6f);
  EXPECT_NEAR(p3red.g, -0.042056955f, 1e-6f);
  // White must map to white, so the weights for each output channel sum to 1.
  paint::LinearRgb p3white = paint::display_p3_to_linear_srgb(1, 1, 1);
  EXPECT_NEAR(p3white.r, 1.0f, 1e-5f);
  EXPECT_NEAR(p3white.g, 1.0f, 1e-5f);
  EXPECT_NEAR(p3white.b, 1.0f, 1e-5f);
}

}  // namespace color_spaces_test
