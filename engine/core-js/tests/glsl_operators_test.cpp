// GLSL operators and the 38 built-ins on ordinary and edge values: integer
// division saturating, the equality tolerance, the matrix products, the
// component-wise rules, constructors and their errors. Golden values of the
// transcendental functions come from this build's glibc (sinf, expf, powf).
#include <gtest/gtest.h>

#include <cmath>

#include "glsl_test_util.h"

namespace glsl_operators_test {

using glsl_test::value_of;

// A row pairs a GLSL expression with the exact text describe() gives for its value. A vector is
// printed with four lanes whatever its size, so the unused lanes belong to the expected text too.
// An expression that fails to compile, link or run is written as "error: " and the message.
struct Case {
  const char* expr;
  const char* result;
};

// Compiles and runs a separate shader for each row, with the prelude pasted into main ahead of the
// assignment, so declarations there are in scope and no state passes between rows. EXPECT keeps
// going after a mismatch, and the streamed expression names the row that failed.
void check(std::initializer_list<Case> cases, const char* prelude = "") {
  for (const Case& c : cases) EXPECT_EQ(value_of(c.expr, prelude), c.result) << c.expr;
}

// Int results clamp to the 32-bit range instead of wrapping, and 0 / 0 gives 0. The literal
// 2147483648 already wraps to -2147483648, so one negation clamps to 2147483647. The second gives
// -2147483648, not -2147483647, which fits arithmetic in single precision, where 2147483647 rounds
// up to 2147483648.
TEST(GlslOperators, ArithmeticAndIntegerSaturation) {
  // Mixed widths take the wider shape and read the missing lanes as 0, so vec2(1.0, 2.0) +
  // vec4(1.0) ends in 1, 1. Negating a vector also flips its unused lanes, hence the -0 that %g
  // prints. Matrices and bools come through a unary minus unchanged.
  check({
      {"7 / 2", "Int(3)"},
      {"-7 / 2", "Int(-3)"},
      {"1 / 0", "Int(2147483647)"},
      {"-1 / 0", "Int(-2147483648)"},
      {"0 / 0", "Int(0)"},
      {"2147483647 + 1", "Int(2147483647)"},
      {"7 / 2.0", "Float(3.5)"},
      {"3 + true", "Float(4)"},
      {"vec3(1.0, 2.0, 3.0) * 2.0", "Vec3(2, 4, 6, 0)"},
      {"2.0 - vec2(1.0, 3.0)", "Vec2(1, -1, 0, 0)"},
      {"vec2(1.0, 2.0) + vec4(1.0)", "Vec4(2, 3, 1, 1)"},
      {"1.0 / 0.0", "Float(inf)"},
      {"-(2147483648)", "Int(2147483647)"},
      {"-(-(2147483648))", "Int(-2147483648)"},
      {"-vec2(1.0, -2.0)", "Vec2(-1, 2, -0, -0)"},
      {"-mat2(1.0)", "Mat2(1, 0, 0, 1)"},
      {"-true", "Bool(true)"},
      {"+3", "Int(3)"},
  });
}

// A vector takes part in a comparison with its first lane alone, so vec3s that differ in y and z
// are equal. The equality tolerance lies between the two scalar cases: 1e-10 counts as equal to 0,
// while 1.0000001, which is about 1.19e-7 above 1 as a float, does not.
TEST(GlslOperators, ComparisonsUseLeadingFloatsAndTolerance) {
  check({
      {"vec3(1.0, 2.0, 3.0) == vec3(1.0, 5.0, 6.0)", "Bool(true)"},
      {"1e-10 == 0.0", "Bool(true)"},
      {"1.0 == 1.0000001", "Bool(false)"},
      {"1.0 != 1.0000001", "Bool(true)"},
      {"2 < 3", "Bool(true)"},
      {"3.0 <= 3.0", "Bool(true)"},
      {"vec2(4.0, 0.0) > vec2(3.0, 9.0)", "Bool(true)"},
      {"0.0 >= 1.0", "Bool(false)"},
      {"(0.0 > 1.0) || (2.0 > 1.0)", "Bool(true)"},
      {"1 && 0", "Bool(false)"},
  });
  // NaN on either side is false for all six.
  for (const char* op : {"<", ">", "<=", ">=", "==", "!="}) {
    // In C++ a NaN makes != true, but here it must be false as well, so != cannot be computed as
    // the negation of ==.
    EXPECT_EQ(value_of(std::string("n ") + op + " 1.0", "float n = sqrt(-1.0);"), "Bool(false)") << op;
    EXPECT_EQ(value_of(std::string("1.0 ") + op + " n", "float n = sqrt(-1.0);"), "Bool(false)") << op;
  }
}

// Only matrix by matrix and matrix by vector of the same size are true products. Other pairings
// work lane by lane on the leading floats and give a vector: v * m is (1*1, 0*2, 2*3) = (1, 0, 6),
// and a * m multiplies the flat values 1, 2, 3 of both operands.
TEST(GlslOperators, MatrixProducts) {
  const char* prelude =
      "mat2 a = mat2(vec2(1.0, 2.0), vec2(3.0, 4.0)); mat2 b = mat2(vec2(5.0, 6.0), vec2(7.0, 8.0));"
      "mat3 m = mat3(vec3(1.0, 2.0, 3.0), vec3(4.0, 5.0, 6.0), vec3(7.0, 8.0, 9.0)); vec3 v = vec3(1.0, 0.0, 2.0);";
  // Storage is column by column. The first column of a * b is 5*(1, 2) + 6*(3, 4) = (23, 34), and
  // m * v is 1*(1, 2, 3) + 0*(4, 5, 6) + 2*(7, 8, 9) = (15, 18, 21).
  check(
      {
          {"a * b", "Mat2(23, 34, 31, 46)"},
          {"m * v", "Vec3(15, 18, 21, 0)"},
          {"v * m", "Vec3(1, 0, 6, 0)"},
          {"a * m", "Vec3(1, 4, 9, 0)"},
          {"m * 2.0", "Vec3(2, 4, 6, 0)"},
          {"a + b", "Vec2(6, 8, 0, 0)"},
          {"mat4(1.0) * vec4(1.0, 2.0, 3.0, 4.0)", "Vec4(1, 2, 3, 4)"},
      },
      prelude);
  // The flat arrays hold columns one after another, so this is the same a * b as above, reached
  // without the parser.
  float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
  EXPECT_EQ(glsl_test::describe(js::glsl_mat_mul(2, a, b)), "Mat2(23, 34, 31, 46)");
  // The parser stops at % with a missing ';' error, so this message is reached by calling the
  // operator function directly.
  auto bad = js::glsl_binary_op("%", js::GlslValue::of_float(1), js::GlslValue::of_float(2));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "unsupported operator '%'");
  EXPECT_EQ(js::glsl_binary_op("<<", js::GlslValue{}, js::GlslValue{}).error(), "unsupported operator '<<'");
}

// The argument's kind decides the result's kind: abs of an Int stays Int, and a Bool or a matrix
// is handed back unchanged. fract subtracts the floor, so -1.25 gives -1.25 + 2 = 0.75 rather than
// a negative fraction.
TEST(GlslBuiltins, UnaryFamilyKeepsShapes) {
  check({
      {"sign(0.0)", "Float(0)"},
      {"sign(-0.0)", "Float(0)"},
      {"sign(-3.0)", "Float(-1)"},
      {"sign(vec2(2.0, -0.5))", "Vec2(1, -1, 0, 0)"},
      {"sin(vec2(0.0, 1.5708))", "Vec2(0, 1, 0, 0)"},
      {"sin(mat2(1.0))", "Mat2(1, 0, 0, 1)"},
      {"abs(-3)", "Int(3)"},
      {"floor(1.0 > 0.0)", "Bool(true)"},
      {"fract(-1.25)", "Float(0.75)"},
      {"ceil(1.2)", "Float(2)"},
      {"sqrt(-1.0)", "Float(nan)"},
      {"log(0.0)", "Float(-inf)"},
      {"radians(180.0)", "Float(3.14159)"},
      {"degrees(3.1415927)", "Float(180)"},
      {"exp(1.0)", "Float(2.71828)"},
      {"sin()", "error: missing arg"},
  });
  // The transcendental lanes are the C library's single-precision results.
  auto o = glsl_test::eval_expr("vec4(sin(0.5), cos(0.5), tan(0.5), exp(0.5))");
  // A failed run leaves color empty, so the test must stop here before dereferencing it.
  ASSERT_EQ(o.error, "");
  // The comparison is exact. Computing in double and rounding afterwards could differ in the last
  // bit, and 0.5 is exactly representable, so the literal itself adds no error.
  EXPECT_EQ(o.color->f[0], sinf(0.5f));
  EXPECT_EQ(o.color->f[1], cosf(0.5f));
  EXPECT_EQ(o.color->f[2], tanf(0.5f));
  EXPECT_EQ(o.color->f[3], expf(0.5f));
  o = glsl_test::eval_expr("vec2(pow(2.5, 1.5), log(7.0))");
  EXPECT_EQ(o.color->f[0], powf(2.5f, 1.5f));
  EXPECT_EQ(o.color->f[1], logf(7.0f));
}

// The first operand sets the shape of mix, so mix(0.0, vec3(1.0), 0.5) is a Float, while max(2.0,
// vec3) takes the vector's shape. A scalar operand is spread over the lanes: dot(vec2(1.0, 2.0),
// 2.0) is 2 + 4 = 6. int() truncates toward zero and passes through a float, which is why 16777217
// loses its last unit.
TEST(GlslBuiltins, GeometryAndTwoOperandFamily) {
  // mod is x - y * floor(x / y), so the result takes the sign of the divisor: for 5 and -3 the
  // floor of -1.67 is -2, and 5 - 6 = -1.
  check({
      {"int(2.9)", "Int(2)"},
      {"int(-2.9)", "Int(-2)"},
      {"int(1e20)", "Int(2147483647)"},
      {"int(16777217)", "Int(16777216)"},
      {"int()", "Int(0)"},
      {"float(vec2(3.0, 4.0))", "Float(3)"},
      {"length(vec3(3.0, 4.0, 0.0))", "Float(5)"},
      {"length(mat3(2.0))", "Float(2)"},
      {"normalize(vec3(0.0))", "Vec3(0, 0, 0, 0)"},
      {"normalize(vec2(3.0, 4.0))", "Vec2(0.6, 0.8, 0, 0)"},
      {"normalize(-2.0)", "Float(-1)"},
      {"dot(vec3(1.0, 2.0, 3.0), vec3(1.0))", "Float(6)"},
      {"dot(vec2(1.0, 2.0), 2.0)", "Float(6)"},
      {"cross(vec3(1.0, 0.0, 0.0), vec3(0.0, 1.0, 0.0))", "Vec3(0, 0, 1, 0)"},
      {"reflect(vec3(1.0, -1.0, 0.0), vec3(0.0, 1.0, 0.0))", "Vec3(1, 1, 0, 0)"},
      {"mod(-1.0, 3.0)", "Float(2)"},
      {"mod(5.5, 2.0)", "Float(1.5)"},
      {"mod(vec2(-5.0, 5.0), -3.0)", "Vec2(-2, -1, 0, 0)"},
      {"step(0.5, 0.5)", "Float(1)"},
      {"step(0.5, vec2(0.2, 0.7))", "Vec2(0, 1, 0, 0)"},
      {"min(2, 3)", "Float(2)"},
      {"min(vec3(1.0, 5.0, 3.0), 2.0)", "Vec3(1, 2, 2, 0)"},
      {"max(2.0, vec3(1.0, 5.0, 3.0))", "Vec3(2, 5, 3, 0)"},
      {"pow(2.0, 10.0)", "Float(1024)"},
      {"pow(-8.0, 1.0 / 3.0)", "Float(nan)"},
      {"pow(-2.0, 2.0)", "Float(4)"},
      {"mix(vec3(0.0), vec3(10.0), 0.25)", "Vec3(2.5, 2.5, 2.5, 0)"},
      {"mix(0.0, vec3(1.0), 0.5)", "Float(0.5)"},
      {"clamp(vec2(-1.0, 2.0), 0.0, 1.0)", "Vec2(0, 1, 0, 0)"},
      {"clamp(vec2(0.5, 3.0), vec2(0.0, 1.0), vec2(1.0, 2.0))", "Vec2(0.5, 2, 0, 0)"},
      // min > max: the upper bound wins, and the run goes on.
      {"clamp(0.5, 1.0, 0.0)", "Float(0)"},
      {"clamp(5.0, 1.0, 0.0)", "Float(0)"},
      {"dot(vec2(1.0))", "error: dot"},
      {"cross(vec3(1.0))", "error: cross"},
      {"reflect(vec3(1.0))", "error: reflect"},
      {"clamp(1.0, 2.0)", "error: clamp"},
      {"mix(1.0, 2.0)", "error: mix"},
      {"pow(1.0)", "error: pow"},
      {"step(1.0)", "error: step"},
      {"length()", "error: length needs an arg"},
      {"normalize()", "error: normalize needs an arg"},
  });
}

// Vector constructors fill lanes from the arguments in order, cut off the excess and leave a
// shortfall at 0, while a lone scalar is repeated. Matrix constructors take one argument per
// column, so mat2(1.0, 2.0) spreads each scalar down its column and four scalars are refused.
TEST(GlslBuiltins, Constructors) {
  check({
      {"vec4(1.0)", "Vec4(1, 1, 1, 1)"},
      {"vec3(vec4(1.0, 2.0, 3.0, 4.0))", "Vec3(1, 2, 3, 0)"},
      {"vec4(vec2(1.0, 2.0), 1.0)", "Vec4(1, 2, 1, 0)"},
      {"vec3()", "Vec3(0, 0, 0, 0)"},
      {"ivec2(1.7, 2.2)", "Vec2(1.7, 2.2, 0, 0)"},
      {"vec2(true, 3)", "Vec2(1, 3, 0, 0)"},
      {"vec4(mat2(vec2(1.0, 2.0), vec2(3.0, 4.0)))", "Vec4(1, 2, 0, 0)"},
      {"mat3(2.0)", "Mat3(2, 0, 0, 0, 2, 0, 0, 0, 2)"},
      {"mat2(1.0, 2.0)", "Mat2(1, 1, 2, 2)"},
      {"mat2(vec2(1.0, 2.0), vec2(3.0, 4.0))", "Mat2(1, 2, 3, 4)"},
      {"mat2(1.0, 2.0, 3.0, 4.0)", "error: cannot construct mat2 from given args"},
      {"mat3(mat4(1.0))", "error: cannot construct mat3 from given args"},
      {"mat4()", "error: cannot construct mat4 from given args"},
      {"bvec2(true, false)", "error: unsupported GLSL function 'bvec2'"},
  });
  // These shaders run with no texture source, and a lookup then gives opaque white even without
  // arguments.
  check({
      {"textureCube(0, vec3(0.5))", "Vec4(1, 1, 1, 1)"},
      {"texture2D()", "Vec4(1, 1, 1, 1)"},
  });
  // An array gives its length in components, all read from its first element.
  EXPECT_EQ(value_of("vec3(a)", "float a[3]; a[0] = 4.0; a[1] = 5.0;"), "Vec3(4, 4, 4, 0)");
  // Six elements are capped at four lanes, each read from a[0] = 1 and doubled.
  EXPECT_EQ(value_of("a * 2.0", "float a[6]; a[0] = 1.0;"), "Vec4(2, 2, 2, 2)");
  // With four lanes of 1 the terms are length 2, dot 4 and clamped x 1, which add up to 7.
  EXPECT_EQ(value_of("length(a) + dot(a, a) + clamp(a, 0.0, 1.0).x", "float a[6]; a[0] = 1.0;"),
            "Float(7)");
}

TEST(GlslBuiltins, LookupsReachTheTexelSource) {
  struct Texels : js::GlslTextureSource {
    // Echoes its arguments into the lanes, so the result shows exactly which unit and coordinates
    // the built-in passed on.
    std::array<float, 4> sample_texture(int32_t unit, float s, float t) const override {
      return {static_cast<float>(unit), s, t, 0.5f};
    }
  } texels;
  // The third component, 0.125, must not turn up in any result.
  js::GlslValue coord = js::GlslValue::vec({0.25f, 0.75f, 0.125f, 0.0f}, 3);
  auto p = js::glsl_parse("void main() {}");
  auto linked = js::glsl_link(*p, js::GlslStage::Fragment);
  js::GlslInvocation inv(**linked);
  // The invocation keeps only a pointer, so texels has to outlive the calls below.
  inv.sampler = &texels;
  struct Case {
    const char* name;
    std::vector<js::GlslValue> args;
    const char* result;
  };
  // A float unit is truncated, 1.9 to 1, a negative unit is passed through as it is, and a missing
  // coordinate reads as (0, 0).
  const Case cases[] = {
      // textureCube reads x and y of the direction; a bias is ignored.
      {"textureCube", {js::GlslValue::of_int(2), coord}, "Vec4(2, 0.25, 0.75, 0.5)"},
      {"texture2D", {js::GlslValue::of_float(1.9f), coord, js::GlslValue::of_float(3.0f)}, "Vec4(1, 0.25, 0.75, 0.5)"},
      {"texture2D", {js::GlslValue::of_int(-4)}, "Vec4(-4, 0, 0, 0.5)"},
  };
  for (const Case& c : cases) {
    auto r = js::glsl_call_builtin(c.name, c.args, inv);
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(glsl_test::describe(*r), c.result) << c.name;
  }
  // Names are matched exactly, case included, and an unknown one is an error result rather than a
  // default value.
  EXPECT_EQ(js::glsl_call_builtin("atan", {}, inv).error(), "unsupported GLSL function 'atan'");
  EXPECT_EQ(js::glsl_call_builtin("Sin", {}, inv).error(), "unsupported GLSL function 'Sin'");
}

}  // namespace glsl_operators_test
