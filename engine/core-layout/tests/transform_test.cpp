/*
 * Feeds CSS transform strings to the layout library and compares the resulting matrices with
 * values worked out by hand. The 2D tests go through `transform_to_matrix` and the 3D ones through
 * `transform_to_matrix3d`; both return an optional, empty when the string yields no usable
 * transform. Each parser call also gets a font size for `em` and the box's width and height for
 * percentages. Table-driven tests first assert that result and expectation agree on being empty,
 * and only then dereference them.
 */
#include "layout/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace transform_test {

using layout::Matrix2D;
using layout::Matrix4;

// Treats the point as a column vector, so `a` and `b` are where the x axis lands, `c` and `d`
// where the y axis lands, and `e`, `f` the shift.
std::pair<float, float> apply(const Matrix2D& m, float x, float y) {
  return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
}

// The index printed on failure follows the order a, b, c, d, e, f, so [4] is the x translation.
void expect_near(const Matrix2D& got, const Matrix2D& want, const char* text) {
  const float g[] = {got.a, got.b, got.c, got.d, got.e, got.f};
  const float w[] = {want.a, want.b, want.c, want.d, want.e, want.f};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(g[i], w[i], 1e-5f) << text << " [" << i << "]";
}

TEST(TransformList, TwoDimensionalCases) {
  struct Case {
    const char* text;
    float w, h;
    std::optional<Matrix2D> want;
  };
  // Unreadable arguments vanish and later ones move up: `10vw` is dropped, so `20px` becomes the x
  // shift. Missing arguments fall back to defaults, as in `matrix(1, 2, 3)`, where d is 1. An
  // unknown function is skipped if another one works, but an unclosed parenthesis empties the
  // whole result.
  const Case cases[] = {
      {"translate(50%, 10px)", 200, 100, Matrix2D{1, 0, 0, 1, 100, 10}},
      {"translate(10vw, 20px)", 200, 100, Matrix2D{1, 0, 0, 1, 20, 0}},
      {"translateX(25%) translatey(50%)", 200, 100, Matrix2D{1, 0, 0, 1, 50, 50}},
      {"scale(2, 3)", 0, 0, Matrix2D{2, 0, 0, 3, 0, 0}},
      {"scale3d(2)", 0, 0, Matrix2D{2, 0, 0, 1, 0, 0}},
      {"matrix(1, 2, 3)", 0, 0, Matrix2D{1, 2, 3, 1, 0, 0}},
      {"skew(45deg)", 0, 0, Matrix2D{1, 0, 1, 1, 0, 0}},
      {"rotate(45deg", 0, 0, std::nullopt},
      {"scale(2) rotate(45deg", 0, 0, std::nullopt},
      {"foo(1) bar(2)", 0, 0, std::nullopt},
      {"none", 0, 0, std::nullopt},
      {"foo(1) scale(2)", 0, 0, Matrix2D{2, 0, 0, 2, 0, 0}},
      {"translate(1px), scale(2)", 0, 0, Matrix2D{2, 0, 0, 2, 1, 0}},
      {"matrix3d(2, 0, 0, 0) scalez(3)", 0, 0, std::nullopt},
      {"perspective(100px) translateZ(5px)", 0, 0, Matrix2D{}},
      {"rotateX(60deg)", 0, 0, Matrix2D{1, 0, 0, 0.5f, 0, 0}},
      {"rotate3d(1, 0, 0, 60deg)", 0, 0, Matrix2D{1, 0, 0, 0.5f, 0, 0}},
      {"rotate3d(0, 1, 0, 60deg)", 0, 0, Matrix2D{0.5f, 0, 0, 1, 0, 0}},
      {"rotate3d(1)", 0, 0, Matrix2D{}},
      {"scale(2em)", 0, 0, Matrix2D{20, 0, 0, 20, 0, 0}},
      {"translate(10rem)", 0, 0, Matrix2D{}},
  };
  for (const Case& c : cases) {
    // The font size of 10 is what turns `scale(2em)` into a factor of 20.
    auto got = layout::transform_to_matrix(c.text, 10, c.w, c.h);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got) expect_near(*got, *c.want, c.text);
  }
}

TEST(TransformList, RotationKeepsItsTinyCosine) {
  auto m = layout::transform_to_matrix("rotate(90deg)", 16, 0, 0);
  ASSERT_TRUE(m);
  // Compared exactly, because a tolerance of 1e-5 would also accept a cosine rounded to zero. The
  // float nearest to a quarter turn is not exactly pi/2, so its cosine is tiny but not 0.
  EXPECT_EQ(m->a, std::cos(90 * 0.017453292f));
  EXPECT_NE(m->a, 0.0f);
  EXPECT_EQ(m->b, 1.0f);
  EXPECT_EQ(m->c, -1.0f);
}

TEST(TransformList, AngleUnitsAgree) {
  struct Case {
    const char* text;
    const char* same_as;
  };
  // A quarter turn is 0.25 * 360 = 90 degrees and 100 grad is 100 * 0.9 = 90. The zero axis in the
  // last row acts as a plain z rotation here, whereas the 3D parser gives the identity for the
  // same text.
  const Case cases[] = {
      {"rotate(0.25turn)", "rotate(90deg)"},
      {"rotate(1rad)", "rotate(57.29578deg)"},
      {"rotate(100grad)", "rotate(90deg)"},
      {"rotate(90)", "rotate(90deg)"},
      {"rotate( 90 deg )", "rotate(90deg)"},
      {"rotate3d(0, 0, 0, 30deg)", "rotate(30deg)"},
  };
  for (const Case& c : cases) {
    auto a = layout::transform_to_matrix(c.text, 16, 0, 0);
    auto b = layout::transform_to_matrix(c.same_as, 16, 0, 0);
    ASSERT_TRUE(a && b) << c.text;
    expect_near(*a, *b, c.text);
  }
}

TEST(TransformList, FunctionsApplyInWritingOrder) {
  auto ts = layout::transform_to_matrix("translate(10px) scale(2)", 16, 0, 0);
  auto st = layout::transform_to_matrix("scale(2) translate(10px)", 16, 0, 0);
  ASSERT_TRUE(ts && st);
  // The rightmost function reaches the point first: 1 * 2 + 10 = 12 here, and (1 + 10) * 2 = 22
  // with the order swapped.
  EXPECT_EQ(apply(*ts, 1, 0), (std::pair<float, float>{12, 0}));
  EXPECT_EQ(apply(*st, 1, 0), (std::pair<float, float>{22, 0}));
}

TEST(TransformList, ThreeDimensionalCases) {
  struct Case {
    const char* text;
    std::optional<Matrix4> want;
  };
  Matrix4 translated = layout::kIdentity4;
  translated[12] = 100;
  translated[13] = 10;
  // Depth has no box size to refer to, so `7%` ends up as plain 7, while `50%` in x is half of the
  // width 200.
  translated[14] = 7;
  Matrix4 partial = layout::kIdentity4;
  partial[0] = 2;
  partial[1] = 3;
  Matrix4 perspective = layout::kIdentity4;
  // Perspective stores -1 / distance, here -1 / 100. Distances of zero or below leave the
  // identity, which also avoids dividing by zero.
  perspective[11] = -0.01f;
  Matrix4 scaled = layout::kIdentity4;
  scaled[0] = 2;
  scaled[5] = 2;
  scaled[10] = 3;
  const Case cases[] = {
      {"perspective(0)", layout::kIdentity4},
      {"perspective(-5px)", layout::kIdentity4},
      {"perspective(100px)", perspective},
      {"rotate3d(0, 0, 0, 30deg)", layout::kIdentity4},
      {"matrix3d(2, 3)", partial},
      {"translate3d(50%, 10px, 7%)", translated},
      {"scale(2) scaleZ(3)", scaled},
      {"foo(1)", std::nullopt},
      {"scale(2", std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = layout::transform_to_matrix3d(c.text, 16, 200, 100);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (!got) continue;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR((*got)[i], (*c.want)[i], 1e-6f) << c.text << " [" << i << "]";
  }
}

TEST(TransformList, SingleAxisRotationsMatchTheAxisAngleForm) {
  struct Case {
    const char* single;
    const char* axis;
  };
  // The axes have lengths 2 and 5 on purpose: the results match only if the axis is normalised
  // before use.
  const Case cases[] = {{"rotateX(30deg)", "rotate3d(2, 0, 0, 30deg)"},
                        {"rotateY(30deg)", "rotate3d(0, 5, 0, 30deg)"},
                        {"rotate(30deg)", "rotate3d(0, 0, 1, 30deg)"}};
  for (const Case& c : cases) {
    auto a = layout::transform_to_matrix3d(c.single, 16, 0, 0);
    auto b = layout::transform_to_matrix3d(c.axis, 16, 0, 0);
    ASSERT_TRUE(a && b);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR((*a)[i], (*b)[i], 1e-6f) << c.single << " [" << i << "]";
  }
  auto x = layout::transform_to_matrix3d("rotateX(90deg)", 16, 0, 0);
  ASSERT_TRUE(x);
  EXPECT_NEAR((*x)[6], 1, 1e-6f);  // y axis turns into z
  EXPECT_NEAR((*x)[9], -1, 1e-6f);
}

TEST(TransformList, AboutOriginIsTheHandBuiltProduct) {
  auto m = layout::transform_to_matrix3d("rotate(30deg) scale(2, 3) translate(4px, 5px)", 16, 0, 0);
  ASSERT_TRUE(m);
  Matrix4 to = layout::kIdentity4, back = layout::kIdentity4;
  to[12] = 10, to[13] = 20, to[14] = 30;
  back[12] = -10, back[13] = -20, back[14] = -30;
  // Read from right to left: move the origin to zero, apply the matrix, move back.
  const Matrix4 want = layout::mat4_mul(layout::mat4_mul(to, *m), back);
  const Matrix4 got = layout::transform_about_origin(*m, 10, 20, 30);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << i;
  // A point at the origin stays put.
  const float x = got[0] * 10 + got[4] * 20 + got[8] * 30 + got[12];
  const float y = got[1] * 10 + got[5] * 20 + got[9] * 30 + got[13];
  // The shift by -origin turns this point into zero, so the matrix can add only its own
  // translation, slots 12 and 13, to 10 and 20.
  EXPECT_NEAR(x, 10 + (*m)[12], 1e-4f);
  EXPECT_NEAR(y, 20 + (*m)[13], 1e-4f);
  // Column-major: the translation of B lands in column 3 scaled by A.
  Matrix4 a = layout::kIdentity4, b = layout::kIdentity4;
  a[0] = 2;
  b[12] = 5;
  // Multiplying a by b scales b's shift, 2 * 5 = 10; the other way round the shift comes after the
  // scale and stays 5.
  EXPECT_EQ(layout::mat4_mul(a, b)[12], 10.0f);
  EXPECT_EQ(layout::mat4_mul(b, a)[12], 5.0f);
}

TEST(TransformList, ArgumentsThatDoNotReadAreDropped) {
  // With a font size of 4, `2em` reads as 8. `10r` and the blank entry disappear without leaving a
  // gap, which is why the percentage sits at index 2.
  auto args = layout::parse_transform_arguments(" 10px , 2em, 10r, 50%, , 1e1deg", 4);
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[0].value, 10);
  EXPECT_EQ(args[1].value, 8);
  EXPECT_TRUE(args[2].percent);
  EXPECT_EQ(args[2].value, 50);
  EXPECT_EQ(args[3].value, 10);
  // Text that spells infinity is refused, as is a unit without a number.
  EXPECT_FALSE(layout::parse_transform_argument("inf", 1));
  EXPECT_FALSE(layout::parse_transform_argument("px", 1));
}

}  // namespace transform_test
