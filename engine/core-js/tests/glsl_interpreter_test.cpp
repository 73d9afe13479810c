// The GLSL interpreter: the step budget and its two texts, name lookup and
// the gl_ slots, swizzle and element reads and writes, calls, typed
// declarations, literals, uniforms that were never set, discard as its own
// outcome, and what the linker refuses (recursion, discard in a vertex
// shader, nesting past the bound).
#include <gtest/gtest.h>

#include "base/thread.h"
#include "glsl_test_util.h"

namespace glsl_interpreter_test {

using glsl_test::run_shader;
using glsl_test::value_of;

std::string frag(const std::string& body) {
  auto o = run_shader("void main() { " + body + " }");
  if (!o.error.empty()) return "error: " + o.error;
  return o.color ? glsl_test::describe(*o.color) : "none";
}

TEST(GlslInterpreter, StepBudgetTexts) {
  const char* runaway = "shader step budget exceeded (runaway loop?)";
  EXPECT_EQ(frag("for (float i = 0.0; i < 1.0; i += 0.0) {}"), std::string("error: ") + runaway);
  EXPECT_EQ(frag("while (1.0 > 0.0) {}"), std::string("error: ") + runaway);
  // true is a literal now, so this loop runs until the budget ends it.
  EXPECT_EQ(frag("while (true) { }"), std::string("error: ") + runaway);
  // Calls in a loop spend the budget too; which text ends the run depends
  // on where the budget runs out: here every step is spent on a call.
  auto deep = run_shader(
      "float g() { return 1.0; }\n"
      "float f() { return g() + g() + g() + g() + g() + g() + g() + g(); }\n"
      "void main() { float x = 0.0; while (true) { x = f() + f() + f() + f() + f() + f() + f() + f(); } }");
  EXPECT_TRUE(deep.error == runaway || deep.error == "shader step budget exceeded (deep recursion?)") << deep.error;
  auto calls = run_shader(
      "float g() { return 1.0; }\n"
      "void main() { float x = 0.0; for (int i = 0; i < 10; i++) x = g() + g() + g() + g() + g() + g() + g() + g() "
      "+ g() + g() + g() + g() + g() + g() + g() + g() + g() + g() + g() + g() + g() + g() + g() + g() + g() + g(); }");
  EXPECT_EQ(calls.error, "");
  // Exactly counted: two statements of main, the call and its return.
  auto counted = run_shader("float g() { return 1.0; } void main() { float x = g(); gl_FragColor = vec4(x); }");
  EXPECT_EQ(counted.steps_left, js::kGlslStepBudget - 4);
}

TEST(GlslInterpreter, DeepCallsInsideLoopsReportDeepRecursion) {
  // Every statement costs one step and every call one more; a loop body of
  // one statement with many calls runs the budget out inside a call.
  std::string calls = "g()";
  for (int i = 0; i < 60; ++i) calls += " + g()";
  auto o = run_shader("float g() { return 1.0; } void main() { float x; while (true) x = " + calls + "; }");
  EXPECT_EQ(o.error, "shader step budget exceeded (deep recursion?)");
}

TEST(GlslInterpreter, NameLookupAndSlots) {
  struct Case {
    const char* body;
    const char* result;
  };
  const Case cases[] = {
      {"gl_FragColor += vec4(0.1);", "error: gl_FragColor read before write"},
      {"gl_FragColor = gl_FragCoord;", "Vec4(0.5, 0.5, 0.5, 1)"},
      {"gl_FragColor = vec4(y);", "error: undefined variable 'y'"},
      {"return; gl_FragColor = vec4(1.0);", "none"},
      // Blocks have no scope.
      {"{ float a = 1.0; } gl_FragColor = vec4(a);", "Vec4(1, 1, 1, 1)"},
      // Both operands of && and || are evaluated.
      {"bool b = (1.0 > 2.0) || (x > 0.0);", "error: undefined variable 'x'"},
      // Assigning an undeclared name declares a local.
      {"q = 2.0; gl_FragColor = vec4(q);", "Vec4(2, 2, 2, 2)"},
      {"float a = 1.0; float a2 = a; a = 3.0; gl_FragColor = vec4(a2, a, 0.0, 0.0);", "Vec4(1, 3, 0, 0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(frag(c.body), c.result) << c.body;
  auto vertex_coord = run_shader("void main() { gl_Position = gl_FragCoord; }", js::GlslStage::Vertex);
  EXPECT_EQ(vertex_coord.error, "gl_FragCoord unavailable");
}

TEST(GlslInterpreter, SwizzleAndElementReadsAndWrites) {
  struct Case {
    const char* body;
    const char* result;
  };
  const Case cases[] = {
      {"vec4 v = vec4(1.0, 2.0, 3.0, 4.0); gl_FragColor = v.wzyx;", "Vec4(4, 3, 2, 1)"},
      {"vec4 v = vec4(1.0, 2.0, 3.0, 4.0); gl_FragColor = v.xyzq;", "Vec4(1, 2, 3, 4)"},
      {"vec4 v = vec4(1.0, 2.0, 3.0, 4.0); gl_FragColor = v.rg.yx;", "Vec2(2, 1, 0, 0)"},
      {"vec4 v = vec4(1.0); gl_FragColor = v.xyzwx;", "error: swizzle too long"},
      {"vec4 v = vec4(1.0); gl_FragColor = v.xk;", "error: bad swizzle component 'k'"},
      {"gl_FragColor = vec4(2.0).y;", "Float(2)"},
      {"float f = 3.0; gl_FragColor = f.xxx;", "Vec3(3, 3, 3, 0)"},
      {"vec4 v = vec4(0.0); v.xz = vec2(1.0, 2.0); gl_FragColor = v;", "Vec4(1, 0, 2, 0)"},
      // A repeated component is refused when the shader links.
      {"vec4 v = vec4(0.0); v.xx = vec2(1.0, 2.0); gl_FragColor = v;", "error: swizzle write .xx repeats a component"},
      {"vec4 v = vec4(0.0); v.xyzwx = vec4(1.0);", "error: swizzle write .xyzwx repeats a component"},
      {"vec4 v = vec4(0.0); v.rgs = vec3(1.0);", "error: swizzle write .rgs repeats a component"},
      {"vec4 v = vec4(0.0); if (false) { v.yy = vec2(1.0); }", "error: swizzle write .yy repeats a component"},
      {"vec4 v = vec4(0.0); v.xy = 5.0; gl_FragColor = v;", "Vec4(5, 5, 0, 0)"},
      {"vec4 v = vec4(0.0); v.xq = vec2(1.0, 2.0); gl_FragColor = v;", "Vec4(1, 0, 0, 2)"},
      {"vec4 v = vec4(0.0); v.xk = vec2(1.0); gl_FragColor = v;", "error: bad swizzle component 'k'"},
      {"gl_FragColor.x = 1.0;", "error: gl_FragColor read before write"},
      {"vec3 v = vec3(1.0, 2.0, 3.0); gl_FragColor = vec4(v[7], v[-1], v[1], 0.0);", "Vec4(3, 1, 2, 0)"},
      {"mat2 m = mat2(1.0, 2.0, 3.0, 4.0); gl_FragColor = vec4(m[1].y);", "error: cannot construct mat2 from given args"},
      {"mat2 m = mat2(vec2(1.0, 2.0), vec2(3.0, 4.0)); gl_FragColor = vec4(m[1].y);", "Vec4(2, 2, 2, 2)"},
      {"float a[3]; a[1] = 2.0; gl_FragColor = vec4(a[0], a[1], a[2], 0.0);", "Vec4(0, 2, 0, 0)"},
      {"float a[3]; a[5] = 1.0;", "error: array index 5 out of bounds (len 3)"},
      {"float a[3]; gl_FragColor = vec4(a[-1]);", "error: array index -1 out of bounds (len 3)"},
      {"vec2 a[2]; a[1] = vec2(1.0, 2.0); gl_FragColor = vec4(a[1], a[0]);", "Vec4(1, 2, 0, 0)"},
      {"ivec3 a[2]; gl_FragColor = vec4(a[1], 1.0);", "Vec4(0, 0, 0, 1)"},
      {"float b[2]; float a[2]; a[0] = b;", "error: arrays of arrays are not supported"},
      {"float s = 1.0; s[0] = 2.0;", "error: 's' is not a local array"},
      {"(vec4(1.0)).x = 2.0;", "error: only simple swizzle writes are supported"},
      // A statement starting with a type keyword is a declaration.
      {"vec4(1.0).x = 2.0;", "error: expected identifier, found Some(PunctOp('('))"},
      // The target's shape is checked before its parts are evaluated.
      {"f()[0] = 2.0;", "error: only simple array element writes (name[i] = ...) are supported"},
      {"(vec4(1.0))[0] = 2.0;", "error: only simple array element writes (name[i] = ...) are supported"},
      {"1.0 = 2.0;", "error: invalid assignment target"},
      {"a + b = c;", "error: undefined variable 'c'"},
      {"float a = 1.0; float b = 1.0; float c = 1.0; a + b = c;", "error: invalid assignment target"},
  };
  for (const Case& c : cases) EXPECT_EQ(frag(c.body), c.result) << c.body;
  // A swizzle write to a uniform's name reads it (zero of its type) and
  // declares a local of the uniform's count.
  EXPECT_EQ(glsl_test::describe(*run_shader("uniform vec3 u; void main() { u.y = 1.0; gl_FragColor = vec4(u, 1.0); }")
                                     .color),
            "Vec4(0, 1, 0, 1)");
}

TEST(GlslInterpreter, TypedDeclarationsLiteralsAndUnsetUniforms) {
  struct Case {
    const char* body;
    const char* result;
  };
  const Case cases[] = {
      // An uninitialised variable is the zero of its type and keeps its type.
      {"vec3 v; v.x = 1.0; gl_FragColor = vec4(v * 2.0, 1.0);", "Vec4(2, 0, 0, 1)"},
      {"vec3 v; v.x = 1.0; gl_FragColor = v * 2.0;", "Vec3(2, 0, 0, 0)"},
      {"mat3 m; gl_FragColor = vec4(m[0]);", "Vec4(0, 0, 0, 0)"},
      {"float x; x++; gl_FragColor = vec4(x);", "Vec4(1, 1, 1, 1)"},
      {"int i = 0; i++; gl_FragColor = vec4(i / 2);", "Vec4(0, 0, 0, 0)"},
      {"int i = 7; i /= 2; gl_FragColor = vec4(float(i));", "Vec4(3, 3, 3, 3)"},
      {"bool b; gl_FragColor = vec4(b ? 1.0 : 2.0);", "Vec4(2, 2, 2, 2)"},
      {"bool b = true; bool c = false; gl_FragColor = vec4(b && !c);", "error: unexpected token Some(PunctOp('!')) in expression"},
      {"gl_FragColor = vec4(true ? 1.0 : 0.0, false ? 1.0 : 0.0, 0.0, 1.0);", "Vec4(1, 0, 0, 1)"},
      {"int n = 0; while (true) { n++; if (n == 3) break; } gl_FragColor = vec4(float(n));", "Vec4(3, 3, 3, 3)"},
  };
  for (const Case& c : cases) EXPECT_EQ(frag(c.body), c.result) << c.body;
  // Declared uniforms that were never set read as zeros of their types; a
  // sampler reads unit 0.
  struct Source : js::GlslTextureSource {
    std::array<float, 4> sample_texture(int32_t unit, float s, float t) const override {
      return {static_cast<float>(unit), s, t, 1.0f};
    }
  } source;
  auto o = run_shader(
      "uniform sampler2D tex; uniform vec2 off; uniform mat4 m; uniform int k;\n"
      "void main() { gl_FragColor = texture2D(tex, vec2(0.25, 0.5) + off) + m * vec4(float(k)); }",
      js::GlslStage::Fragment, {}, {}, &source);
  ASSERT_EQ(o.error, "");
  EXPECT_EQ(glsl_test::describe(*o.color), "Vec4(0, 0.25, 0.5, 1)");
  // A set sampler picks its unit; values set under other names are not read.
  o = run_shader("uniform sampler2D tex; void main() { gl_FragColor = texture2D(tex, vec2(0.75)); }",
                 js::GlslStage::Fragment, {{"tex", js::GlslValue::of_int(3)}, {"other", js::GlslValue::of_int(9)}}, {},
                 &source);
  EXPECT_EQ(glsl_test::describe(*o.color), "Vec4(3, 0.75, 0.75, 1)");
  // Vertex runs have no sampler: lookups give white.
  o = run_shader("uniform sampler2D tex; void main() { gl_Position = texture2D(tex, vec2(0.0)); }",
                 js::GlslStage::Vertex);
  EXPECT_EQ(glsl_test::describe(*o.color), "Vec4(1, 1, 1, 1)");
}

TEST(GlslInterpreter, GlobalConstsAndDefinesRun) {
  auto o = run_shader(
      "#define SCALE 0.5\n"
      "const float k = 2.0 * SCALE, j = k + 1.0;\n"
      "const int n = 3;\n"
      "void main() { float k2 = k; gl_FragColor = vec4(k2, j, float(n), sin(0.0)); }");
  ASSERT_EQ(o.error, "");
  EXPECT_EQ(glsl_test::describe(*o.color), "Vec4(1, 2, 3, 0)");
  // A const initialiser must be constant.
  EXPECT_EQ(run_shader("uniform float u; const float k = u * 2.0; void main() {}").error,
            "const k: undefined variable 'u'");
  EXPECT_EQ(run_shader("float f() { return 1.0; } const float k = f(); void main() {}").error,
            "const k: const initialiser calls function 'f'");
}

TEST(GlslInterpreter, CallsCopyArgumentsAndShareTheRecord) {
  struct Case {
    const char* source;
    const char* result;
  };
  const Case cases[] = {
      {"float f(float a, float b) { return a + b; } void main() { gl_FragColor = vec4(f(1.0)); }", "Vec4(1, 1, 1, 1)"},
      {"float f(float a) { return a; } void main() { gl_FragColor = vec4(f(1.0, 2.0, 3.0)); }", "Vec4(1, 1, 1, 1)"},
      {"vec3 f(float a, vec3 b) { return b; } void main() { gl_FragColor = vec4(f(1.0), 1.0); }", "Vec4(0, 0, 0, 1)"},
      {"float f(float a) { return 1.0; } float f(vec2 a) { return 2.0; } void main() { gl_FragColor = "
       "vec4(f(vec2(0.0))); }",
       "Vec4(1, 1, 1, 1)"},
      {"void f(float a) { a = 5.0; } void main() { float a = 1.0; f(a); gl_FragColor = vec4(a); }", "Vec4(1, 1, 1, 1)"},
      {"void f() { gl_FragColor = vec4(0.5); } void main() { f(); }", "Vec4(0.5, 0.5, 0.5, 0.5)"},
      {"float f() { } void main() { gl_FragColor = vec4(f()); }", "Vec4(0, 0, 0, 0)"},
      {"float f() { x = 1.0; return x; } void main() { float x = 2.0; gl_FragColor = vec4(f(), x, 0.0, 0.0); }",
       "Vec4(1, 2, 0, 0)"},
      {"float f() { return y; } void main() { float y = 2.0; gl_FragColor = vec4(f()); }",
       "error: undefined variable 'y'"},
      {"float sin(float x) { return 7.0; } void main() { gl_FragColor = vec4(sin(0.0)); }", "Vec4(7, 7, 7, 7)"},
      {"vec4 texture2D(sampler2D s, vec2 c) { return vec4(0.0); } void main() { gl_FragColor = texture2D(0, "
       "vec2(0.0)); }",
       "Vec4(1, 1, 1, 1)"},
      {"void main() { main(); }", "error: unsupported GLSL function 'main'"},
      {"void main() { gl_FragColor = smoothstep(0.0, 1.0, 0.5); }", "error: unsupported GLSL function 'smoothstep'"},
      {"int f(int i) { return i; } void main() { gl_FragColor = vec4(float(f(2.7))); }", "Vec4(2, 2, 2, 2)"},
  };
  for (const Case& c : cases) {
    auto o = run_shader(c.source);
    std::string got = o.error.empty() ? (o.color ? glsl_test::describe(*o.color) : "none") : "error: " + o.error;
    EXPECT_EQ(got, c.result) << c.source;
  }
}

// Built-in arguments are read in place where no later argument can run a
// user function; a user function that writes a value an earlier argument
// names must not change what the built-in sees.
TEST(GlslInterpreter, BuiltinArgumentsKeepTheirValues) {
  struct Case {
    const char* source;
    const char* result;
  };
  const Case cases[] = {
      {"float f() { gl_FragColor = vec4(3.0); return 0.0; } void main() { gl_FragColor = vec4(1.0); "
       "gl_FragColor = max(gl_FragColor, f()); }",
       "Vec4(1, 1, 1, 1)"},
      {"float f() { gl_FragColor = vec4(3.0); return 0.0; } void main() { gl_FragColor = vec4(1.0); "
       "gl_FragColor = max(vec4(f()), gl_FragColor); }",
       "Vec4(3, 3, 3, 3)"},
      {"void main() { float a = 4.0; vec2 b = vec2(0.25, 2.0); "
       "gl_FragColor = vec4(max(min(a, 2.0), clamp(b.y, 0.0, mix(1.0, 3.0, 0.5))), min(b, vec2(a)), sin(0.0)); }",
       "Vec4(2, 0.25, 2, 0)"},
      {"float g(float x) { return x * 2.0; } void main() { "
       "gl_FragColor = vec4(clamp(g(0.25), min(g(0.0), 0.1), g(g(1.0))), cos(0.0), abs(-2.0), 1.0); }",
       "Vec4(0.5, 1, 2, 1)"},
      {"float g(float x) { return x * 2.0; } void main() { float a = 1.0; "
       "gl_FragColor = vec4(a, g(a), g(1.5), a, g(4.0)); }",
       "Vec4(1, 2, 3, 1)"},
  };
  for (const Case& c : cases) {
    auto o = run_shader(c.source);
    std::string got = o.error.empty() ? (o.color ? glsl_test::describe(*o.color) : "none") : "error: " + o.error;
    EXPECT_EQ(got, c.result) << c.source;
  }
}

// A local stored to reads its own old value on the right-hand side, and
// keeps its declared scalar type.
TEST(GlslInterpreter, StoresReadTheOldValue) {
  struct Case {
    const char* source;
    const char* result;
  };
  const Case cases[] = {
      {"void main() { vec2 p = vec2(1.0, 2.0); p = p.yx * p.x + vec2(p.y); gl_FragColor = vec4(p, 0.0, 1.0); }",
       "Vec4(4, 3, 0, 1)"},
      {"void main() { float x = 2.0; x = max(x, 1.0) * x; vec3 c = vec3(x); c = -c.zyx; gl_FragColor = vec4(c, x); }",
       "Vec4(-4, -4, -4, 4)"},
      {"void main() { float r = 0.0; for (int i = 0; i < 2; i++) { float y = i == 0 ? 1.0 : y * 3.0; r = y; } "
       "gl_FragColor = vec4(r); }",
       "Vec4(3, 3, 3, 3)"},
      {"void main() { int k = 1; k = 2.7 + 0.0; float f = 1.0; f = k; gl_FragColor = vec4(float(k), f, 0.0, 0.0); }",
       "Vec4(2, 2, 0, 0)"},
      {"uniform float u; void main() { float u = u + 1.0; gl_FragColor = vec4(u); }", "Vec4(1, 1, 1, 1)"},
  };
  for (const Case& c : cases) {
    auto o = run_shader(c.source);
    std::string got = o.error.empty() ? (o.color ? glsl_test::describe(*o.color) : "none") : "error: " + o.error;
    EXPECT_EQ(got, c.result) << c.source;
  }
}

// Operators and built-ins on literals are computed once when linking; one
// that fails still fails only when it runs.
TEST(GlslInterpreter, LiteralExpressionsFoldAsTheyRun) {
  struct Case {
    const char* source;
    const char* result;
  };
  const Case cases[] = {
      {"void main() { gl_FragColor = vec4(-vec2(1.0, 2.0).yx * 2.0 + vec2(0.5), sin(0.0), clamp(3.0, 0.0, 1.0)); }",
       "Vec4(-3.5, -1.5, 0, 1)"},
      {"const float k = 2.0; void main() { gl_FragColor = vec4(k * 0.25 + max(k, 3.0), -k, 1 + 1, 0.0); }",
       "Vec4(3.5, -2, 2, 0)"},
      {"void main() { if (false) gl_FragColor = mat2(1.0, 2.0, 3.0)[0].xyxy; else gl_FragColor = vec4(1.0); }",
       "Vec4(1, 1, 1, 1)"},
      {"void main() { gl_FragColor = mat2(1.0, 2.0, 3.0)[0].xyxy; }", "error: cannot construct mat2 from given args"},
  };
  for (const Case& c : cases) {
    auto o = run_shader(c.source);
    std::string got = o.error.empty() ? (o.color ? glsl_test::describe(*o.color) : "none") : "error: " + o.error;
    EXPECT_EQ(got, c.result) << c.source;
  }
  // A lookup on literal coordinates reads the run's sampler.
  struct Source : js::GlslTextureSource {
    std::array<float, 4> sample_texture(int32_t, float s, float t) const override { return {s, t, 0.25f, 1}; }
  } source;
  auto o = run_shader("void main() { gl_FragColor = texture2D(0, vec2(0.5, 0.75)); }", js::GlslStage::Fragment, {}, {},
                      &source);
  ASSERT_TRUE(o.color) << o.error;
  EXPECT_EQ(glsl_test::describe(*o.color), "Vec4(0.5, 0.75, 0.25, 1)");
}

TEST(GlslInterpreter, VaryingsInBothStages) {
  const char* decl = "varying vec4 vColor; ";
  auto v = run_shader(std::string(decl) + "void main() { vColor = vec4(0.25); gl_Position = vColor; }",
                      js::GlslStage::Vertex);
  ASSERT_EQ(v.error, "");
  EXPECT_EQ(glsl_test::describe(v.varyings.at("vColor")), "Vec4(0.25, 0.25, 0.25, 0.25)");
  EXPECT_EQ(run_shader(std::string(decl) + "void main() { gl_Position = vColor; }", js::GlslStage::Vertex).error,
            "undefined variable 'vColor'");
  EXPECT_EQ(run_shader(std::string(decl) + "void main() { vColor.rgb = vec3(1.0); }", js::GlslStage::Vertex).error,
            "undefined variable 'vColor'");
  // A fragment shader reads the interpolated input even after writing the name.
  auto f = run_shader(std::string(decl) + "void main() { vColor = vec4(9.0); gl_FragColor = vColor; }",
                      js::GlslStage::Fragment, {}, {{"vColor", js::GlslValue::vec({0.5f, 0.5f, 0.5f, 1.0f}, 4)}});
  EXPECT_EQ(glsl_test::describe(*f.color), "Vec4(0.5, 0.5, 0.5, 1)");
  // Attributes are the vertex stage's inputs.
  auto a = run_shader("attribute vec2 a_pos; void main() { gl_Position = vec4(a_pos, 0.0, 1.0); gl_PointSize = 4.0; }",
                      js::GlslStage::Vertex, {}, {{"a_pos", js::GlslValue::vec({0.5f, -0.5f, 0, 0}, 2)}});
  EXPECT_EQ(glsl_test::describe(*a.color), "Vec4(0.5, -0.5, 0, 1)");
}

TEST(GlslInterpreter, DiscardIsItsOwnOutcome) {
  auto o = run_shader("void main() { gl_FragColor = vec4(1.0); discard; gl_FragColor = vec4(0.0); }");
  EXPECT_EQ(o.error, "");
  EXPECT_EQ(o.end, js::GlslRunEnd::Discarded);
  // From inside a function and a loop, too.
  o = run_shader("void f() { discard; } void main() { for (int i = 0; i < 3; i++) { f(); } gl_FragColor = vec4(1.0); }");
  EXPECT_EQ(o.end, js::GlslRunEnd::Discarded);
  EXPECT_FALSE(o.color);
  o = run_shader("void main() { gl_FragColor = vec4(1.0); return; }");
  EXPECT_EQ(o.end, js::GlslRunEnd::Completed);
  EXPECT_EQ(run_shader("void main() { discard; }", js::GlslStage::Vertex).error,
            "discard is only allowed in a fragment shader");
}

TEST(GlslLink, RecursionAndNestingAreRefused) {
  EXPECT_EQ(run_shader("float f(float x) { return f(x); } void main() {}").error,
            "function 'f' calls itself (recursion is not allowed)");
  EXPECT_EQ(run_shader("float g(float x); float f(float x) { return 1.0; } void main() {}").error,
            "expected '{', found Some(PunctOp(';'))");
  // Through others: a calls b calls c calls a (calls bind to the first of a name).
  EXPECT_EQ(run_shader("float a() { return 1.0; } float b() { return a(); } float c() { return b(); } "
                       "float a() { return c(); } void main() {}")
                .error,
            "");
  EXPECT_EQ(run_shader("float c(); void main() {}").error, "expected '{', found Some(PunctOp(';'))");
  std::string cycle = "float f0() { return f1(); } ";
  for (int i = 1; i < 5; ++i) cycle += "float f" + std::to_string(i) + "() { return f" + std::to_string(i + 1) + "(); } ";
  cycle += "float f5() { return f0(); } void main() {}";
  EXPECT_EQ(run_shader(cycle).error, "function 'f0' calls itself (recursion is not allowed)");
  // Arrays of all functions together are bounded, since each may be live.
  std::string arrays;
  for (int i = 0; i < 16; ++i) arrays += "void f" + std::to_string(i) + "() { float a[4096]; } ";
  EXPECT_EQ(run_shader(arrays + "void main() {}").error, "");
  EXPECT_EQ(run_shader(arrays + "void main() { vec2 b[1]; }").error,
            "the shader's arrays hold more than 65536 elements");
  // A chain of 3,000 functions each nesting a little passes the parser but
  // not the linker's bound on the run's depth.
  base::run_with_stack(size_t{64} << 20, [] {
    std::string chain;
    for (int i = 3000; i > 0; --i)
      chain += "float f" + std::to_string(i) + "() { return f" + std::to_string(i - 1) + "(); } ";
    chain = "float f0() { return 1.0; } " + chain;
    EXPECT_EQ(run_shader(chain + "void main() { gl_FragColor = vec4(f3000()); }").error, "shader nesting too deep");
    std::string short_chain = "float f0() { return 1.0; } ";
    for (int i = 1; i <= 100; ++i)
      short_chain += "float f" + std::to_string(i) + "() { return f" + std::to_string(i - 1) + "() + 1.0; } ";
    auto o = run_shader(short_chain + "void main() { gl_FragColor = vec4(f100()); }");
    ASSERT_EQ(o.error, "");
    EXPECT_EQ(glsl_test::describe(*o.color), "Vec4(101, 101, 101, 101)");
  });
}

TEST(GlslInvocationRecord, ReuseGivesTheSameResults) {
  auto p = js::glsl_parse(
      "uniform float u; varying vec2 v; void main() { float a[4]; a[1] = u; "
      "if (v.x > 0.5) discard; gl_FragColor = vec4(a[1], v, 1.0); }");
  ASSERT_TRUE(p);
  auto linked = js::glsl_link(*p, js::GlslStage::Fragment);
  ASSERT_TRUE(linked);
  js::GlslInvocation inv(**linked);
  inv.bind_uniforms({{"u", js::GlslValue::of_float(0.25f)}});
  for (int round = 0; round < 3; ++round) {
    inv.set_input(inv.input_slot("v"), js::GlslValue::vec({0.25f, 0.75f, 0, 0}, 2));
    auto r = js::glsl_run_main(**linked, inv);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, js::GlslRunEnd::Completed);
    EXPECT_EQ(glsl_test::describe(*inv.frag_color), "Vec4(0.25, 0.25, 0.75, 1)");
    inv.set_input(inv.input_slot("v"), js::GlslValue::vec({0.75f, 0.0f, 0, 0}, 2));
    r = js::glsl_run_main(**linked, inv);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, js::GlslRunEnd::Discarded);
    EXPECT_FALSE(inv.frag_color);
  }
  inv.clear_input(inv.input_slot("v"));
  EXPECT_EQ(js::glsl_run_main(**linked, inv).error(), "undefined variable 'v'");
  // A record made for another program is refused, not indexed out of range.
  auto other = js::glsl_link(*js::glsl_parse("void main() { float a; float b; float c; }"), js::GlslStage::Fragment);
  EXPECT_EQ(js::glsl_run_main(**other, inv).error(), "invocation record of another program");
}

}  // namespace glsl_interpreter_test
