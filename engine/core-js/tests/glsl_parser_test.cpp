// The GLSL front end: every compile-log text byte for byte, the shapes of
// the program model, the preprocessor (object-like macros and conditional
// sections obeyed, everything else refused by name), and the nesting and
// size bounds that keep hostile shaders from exhausting stack or memory.
#include <gtest/gtest.h>

#include <string>

#include "js/glsl.h"

namespace glsl_parser_test {

// Gives the compile log, or a marker that no log text equals, so a source that unexpectedly
// compiles shows up as an ordinary mismatch. Only parsing is run here; link errors do not appear.
std::string compile_error(const std::string& source) {
  auto p = js::glsl_parse(source);
  return p ? std::string("(compiled)") : p.error();
}

// The dump of main's body only (the lines after "  Main").
std::string main_dump(const std::string& source) {
  auto p = js::glsl_parse(source);
  // The prefix keeps a parse failure from passing as a dump and puts the log in the test output.
  if (!p) return "error: " + p.error();
  std::string d = js::glsl_dump(*p);
  size_t at = d.find("  Main\n");
  // The marker is seven characters long, two spaces, "Main" and the newline, so the text starts at
  // main's first statement. An empty main gives an empty string.
  return d.substr(at + 7);
}

// The body shares one line with the closing brace, so a // comment in it would swallow the brace,
// and a directive would not stand at the start of a line.
std::string in_main(const std::string& body) { return main_dump("void main() { " + body + " }"); }

// Compilation stops at the first error, so each source yields one message. "found None" means the
// input ended, while "found Some(...)" shows the offending token, and its spelling depends on the
// token's kind: Ident, Num, IntNum, Op or PunctOp.
TEST(GlslParser, EveryCompileErrorText) {
  struct Case {
    const char* source;
    const char* log;
  };
  const Case cases[] = {
      {"void main() { int x = 99999999999999999999; }", "bad int 99999999999999999999"},
      {"void main() { float x = 1e; }", "bad number 1e"},
      {"void main() { float x = 1.2.3; }", "bad number 1.2.3"},
      {"void main() { float x = 1e+; }", "bad number 1e+"},
      {"struct S { float a; };", "unsupported top-level construct near Ident(\"struct\")"},
      {";", "unsupported top-level construct near PunctOp(';')"},
      {"1.5", "unsupported top-level construct near Num(1.5)"},
      {"samplerCube s;", "unsupported top-level construct near Ident(\"samplerCube\")"},
      {"uniform float a", "unterminated global decl"},
      {"float x;", "expected '(', found Some(PunctOp(';'))"},
      {"vec3 c = vec3(1.0);", "expected '(', found Some(PunctOp('='))"},
      {"void main() { float x = 1.0 float y; }", "expected ';', found Some(Ident(\"float\"))"},
      {"void main() { x = 1.0 y = 2.0; }", "expected ';', found Some(Ident(\"y\"))"},
      {"void main() { gl_FragColor = vec4(1.0) }", "expected ';', found Some(PunctOp('}'))"},
      {"void main() { x = y.(; }", "expected identifier, found Some(PunctOp('('))"},
      {"void main() { x = y.1; }", "expected ';', found Some(Num(0.1))"},
      {"void 7", "expected identifier, found Some(IntNum(7))"},
      {"void f(", "expected a type, found None"},
      {"void f(float a[2]) {}", "expected a type, found Some(PunctOp('['))"},
      {"void f(int) {}", "expected identifier, found Some(PunctOp(')'))"},
      {"void f(foo a) {}", "expected a type, found Some(Ident(\"foo\"))"},
      {"void main() { ", "unterminated block"},
      {"void main() { if (a) { x = 1.0; ", "unterminated block"},
      {"void main() { x = !y; }", "unexpected token Some(PunctOp('!')) in expression"},
      {"void main() { for (;;) {} }", "unexpected token Some(PunctOp(';')) in expression"},
      {"void main() { x = ", "unexpected token None in expression"},
      {"void main() { x = f(a,); }", "unexpected token Some(PunctOp(')')) in expression"},
      {"void main() { x = a % b; }", "expected ';', found Some(PunctOp('%'))"},
      {"void main() { x += 1e16; x = a ^^ b; }", "expected ';', found Some(PunctOp('^'))"},
      {"void main() { x = 2.0 * 1e-5 <<; }", "unexpected token Some(PunctOp('<')) in expression"},
      {"void main() { x = y 1e16; }", "expected ';', found Some(Num(1e16))"},
      {"void main() { x = y 0.00001; }", "expected ';', found Some(Num(1e-5))"},
      {"void main() { x = y 3.0; }", "expected ';', found Some(Num(3.0))"},
      {"void main() { x = y '; }", "expected ';', found Some(PunctOp('\\''))"},
      {"void main() { x = y \\; }", "expected ';', found Some(PunctOp('\\\\'))"},
      {"void main() { x = y \v; }", "expected ';', found Some(PunctOp('\\u{b}'))"},
      {"void main() { x = y != z && w; x == 1 }", "expected ';', found Some(PunctOp('}'))"},
      {"void main() { x = y += 1.0; }", "expected ';', found Some(Op(\"+=\"))"},
      {"void main() { float a[-1]; }", "array size must be a non-negative integer literal"},
      {"void main() { float a[n]; }", "array size must be a non-negative integer literal"},
      {"void main() { float a[3] = float[3](1.0, 2.0, 3.0); }",
       "array initialisers (TYPE[](...)) are not supported yet"},
      {"void main() { float a, b; }", "expected ';', found Some(PunctOp(','))"},
      {"void main() { do { } while (true); }", "expected ';', found Some(PunctOp('{'))"},
      {"float f(float x);", "expected '{', found Some(PunctOp(';'))"},
  };
  // The whole message is compared, so changing its wording, quoting or number format breaks a row.
  for (const Case& c : cases) EXPECT_EQ(compile_error(c.source), c.log) << c.source;
}

// One source exercises the global declarations, overloaded function names and a repeated main
// together, so the checks below also show that they do not disturb each other's lists.
TEST(GlslParser, ProgramModelShapes) {
  auto p = js::glsl_parse(
      "#version 100\n"
      "precision mediump float;\n"
      "attribute vec3 a_pos; attribute vec2 a_uv;\n"
      "uniform float a, b; uniform highp vec4 v[4]; uniform mat4 u[2];\n"
      "varying vec2 v_uv;\n"
      "float f(void) { return 1.0; }\n"
      "float f(in float a, out vec2 b) { return a; }\n"
      "void main() { gl_FragColor = vec4(0.0); }\n"
      "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n");
  // Stops with the compile log as the message, since the lines below dereference p.
  ASSERT_TRUE(p) << p.error();
  ASSERT_EQ(p->attributes.size(), 2u);
  EXPECT_EQ(p->attributes[1].name, "a_uv");
  // Further declarators and array sizes of a global leave no trace.
  ASSERT_EQ(p->uniforms.size(), 3u);
  // "uniform float a, b" adds only a, which puts v at index 1 and u at index 2.
  EXPECT_EQ(p->uniforms[0].name, "a");
  EXPECT_EQ(p->uniforms[1].type, js::GlslType::Vec4);
  EXPECT_EQ(p->uniforms[2].type, js::GlslType::Mat4);
  ASSERT_EQ(p->varyings.size(), 1u);
  // Both functions named f are kept in source order; main is not among them.
  ASSERT_EQ(p->functions.size(), 2u);
  // A lone void in the parentheses means no parameters, not one unnamed parameter.
  EXPECT_TRUE(p->functions[0].param_names.empty());
  // Names and types are parallel lists with the same index for the same parameter. The in and out
  // qualifiers are accepted and do not become part of either.
  EXPECT_EQ(p->functions[1].param_names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(p->functions[1].param_types, (std::vector<js::GlslType>{js::GlslType::Float, js::GlslType::Vec2}));
  // The second main wins.
  EXPECT_EQ(js::glsl_dump(*p).substr(js::glsl_dump(*p).find("  Main\n")),
            "  Main\n"
            "    Assign =\n"
            "      Var gl_FragColor\n"
            "      Call vec4\n"
            "        FloatLit 1.0\n"
            "        FloatLit 0.0\n"
            "        FloatLit 0.0\n"
            "        FloatLit 1.0\n");
}

// A missing main is not a parse error; it gives an empty body. An unclosed block comment runs to
// the end of the input without a complaint, whether it is the entire source or follows a finished
// main.
TEST(GlslParser, EmptyAndCommentOnlySourcesCompileToEmptyMain) {
  for (const char* src : {"", "// nothing\n/* here */\n#version 100\n#pragma optimize(on)\n", "/* unclosed",
                          "void main() {} /* the rest is dropped"}) {
    auto p = js::glsl_parse(src);
    ASSERT_TRUE(p) << src << ": " << p.error();
    EXPECT_TRUE(p->main_body.empty());
    EXPECT_TRUE(p->functions.empty());
  }
}

// Each row compares the whole printed tree. Two spaces of indentation mark one level and main's
// statements start at four, so a wrong grouping changes the text even when the same nodes are
// present.
TEST(GlslParser, StatementShapes) {
  struct Case {
    const char* body;
    const char* dump;
  };
  // ++ and -- turn into += and -= with a float 1.0, even on an int variable, and the prefix and
  // postfix forms are the same tree. Integer literals wrap: 3000000000 - 4294967296 = -1294967296,
  // and 010 is decimal 10. Binary operators group to the left and the ternary to the right. An
  // "else if" is an If nested under Else. The comma between call arguments may be left out, and an
  // array size of 2.7 is cut to 2.
  const Case cases[] = {
      // Declarations keep their types.
      {"vec3 v;", "    Decl vec3 v\n"},
      {"highp vec3 v = vec3(0.0);", "    DeclInit vec3 v\n      Call vec3\n        FloatLit 0.0\n"},
      {"float a[2.7];", "    ArrayDecl float a[2]\n"},
      {"const float k = 1.0;", "    DeclInit float k\n      FloatLit 1.0\n"},
      // Increments and compound assignments.
      {"i++;", "    Assign +=\n      Var i\n      FloatLit 1.0\n"},
      {"++i;", "    Assign +=\n      Var i\n      FloatLit 1.0\n"},
      {"i--;", "    Assign -=\n      Var i\n      FloatLit 1.0\n"},
      {"i += 1.0;", "    Assign +=\n      Var i\n      FloatLit 1.0\n"},
      {"discard;", "    Discard\n"},
      {"return;", "    Return\n"},
      // Literals: f suffixes, integers wrapped to 32 bits, no octal or hex.
      {"x = 1.0f + 1.f + 5f;",
       "    Assign =\n      Var x\n      Binary +\n        Binary +\n          FloatLit 1.0\n          FloatLit 1.0\n"
       "        FloatLit 5.0\n"},
      {"x = 3000000000 + 010;", "    Assign =\n      Var x\n      Binary +\n        IntLit -1294967296\n        IntLit 10\n"},
      {"x = true || false;", "    Assign =\n      Var x\n      Binary ||\n        BoolLit true\n        BoolLit false\n"},
      // Grouping.
      {"x = a - b - c;", "    Assign =\n      Var x\n      Binary -\n        Binary -\n          Var a\n          Var b\n"
                         "        Var c\n"},
      {"x = -a * b;", "    Assign =\n      Var x\n      Binary *\n        Unary -\n          Var a\n        Var b\n"},
      {"x = a < b == c < d;",
       "    Assign =\n      Var x\n      Binary ==\n        Binary <\n          Var a\n          Var b\n"
       "        Binary <\n          Var c\n          Var d\n"},
      {"x = a ? b : c ? d : e;",
       "    Assign =\n      Var x\n      Ternary\n        Var a\n        Var b\n        Ternary\n          Var c\n"
       "          Var d\n          Var e\n"},
      {"x = m[1].y;", "    Assign =\n      Var x\n      Swizzle y\n        Index\n          Var m\n          IntLit 1\n"},
      {"if (a) x = 1.0; else if (b) x = 2.0; else x = 3.0;",
       "    If\n      Var a\n      Then\n        Assign =\n          Var x\n          FloatLit 1.0\n      Else\n"
       "        If\n          Var b\n          Then\n            Assign =\n              Var x\n"
       "              FloatLit 2.0\n          Else\n            Assign =\n              Var x\n"
       "              FloatLit 3.0\n"},
      {"for (int i = 0; i < 3; i++) { break; } while (c) continue;",
       "    For\n      DeclInit int i\n        IntLit 0\n      Binary <\n        Var i\n        IntLit 3\n"
       "      Assign +=\n        Var i\n        FloatLit 1.0\n      Body\n        Break\n    While\n      Var c\n"
       "      Body\n        Continue\n"},
      {"{ f(a b); }", "    Block\n      ExprStmt\n        Call f\n          Var a\n          Var b\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(in_main(c.body), c.dump) << c.body;
}

// Unlike uniforms, each declarator of a const is kept, because a later one may use an earlier one,
// as j uses k. Two from the first line and n from the second make three.
TEST(GlslParser, GlobalConstsAreKept) {
  auto p = js::glsl_parse("const float k = 2.0, j = k * 2.0; const int n = 3;");
  ASSERT_TRUE(p) << p.error();
  ASSERT_EQ(p->constants.size(), 3u);
  // Source order is kept, so j sits between k and n.
  EXPECT_EQ(p->constants[1].name, "j");
  EXPECT_EQ(p->constants[2].type, js::GlslType::Int);
  // A const must have an initialiser, so the parser asks for '=' where the declaration ends.
  EXPECT_EQ(compile_error("const float k;"), "expected '=', found Some(PunctOp(';'))");
}

// Directives are resolved before parsing, so the dump shows only what survived. The skipped
// branches hold text that would fail to compile, which makes a wrongly taken branch visible as an
// error.
TEST(GlslPreprocessor, DefinesAndConditionalsAreObeyed) {
  struct Case {
    const char* source;
    const char* dump;
  };
  // Replacement text is expanded where the macro is used, not where it is defined: A becomes B + 1
  // and then 2 + 1, although B is defined after it. GL_ES and __VERSION__ exist without a define.
  // Once a branch is taken, the following #elif and #else are skipped even if their condition
  // holds. Inside a skipped section a nested #if is still counted, so its #endif does not close
  // the outer one.
  const Case cases[] = {
      {"#define N 4\nvoid main() { x = N; }", "    Assign =\n      Var x\n      IntLit 4\n"},
      {"#define A B + 1\n#define B 2\nvoid main() { x = A; }",
       "    Assign =\n      Var x\n      Binary +\n        IntLit 2\n        IntLit 1\n"},
      // A macro is not expanded inside its own expansion.
      {"#define X X\nvoid main() { x = X; }", "    Assign =\n      Var x\n      Var X\n"},
      {"#define N 4\n#undef N\nvoid main() { x = N; }", "    Assign =\n      Var x\n      Var N\n"},
      {"#ifdef GL_ES\nprecision mediump float;\n#endif\nvoid main() { x = 1; }",
       "    Assign =\n      Var x\n      IntLit 1\n"},
      {"#ifndef GL_ES\nbroken(\n#else\nvoid main() { x = 2; }\n#endif\n", "    Assign =\n      Var x\n      IntLit 2\n"},
      {"#if __VERSION__ >= 100 && defined(GL_ES)\nvoid main() { x = 1; }\n#elif 1\nbad\n#else\nbad\n#endif\n",
       "    Assign =\n      Var x\n      IntLit 1\n"},
      {"#define M 0\n#if M\nbad\n#elif !M && (2 * 3 == 6)\nvoid main() { x = 3; }\n#endif\n",
       "    Assign =\n      Var x\n      IntLit 3\n"},
      {"#if 0\n#if 1\nbad\n#endif\n#else\nvoid main() { x = 4; }\n#endif\n", "    Assign =\n      Var x\n      IntLit 4\n"},
      {"#extension GL_OES_standard_derivatives : enable\nvoid main() { }", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(main_dump(c.source), c.dump) << c.source;
}

// Sources without a main compile on their own, so in those rows the error can only come from the
// directive being tested.
TEST(GlslPreprocessor, WhatItCannotObeyFailsByName) {
  struct Case {
    const char* source;
    const char* log;
  };
  // Asking for an extension with "require" fails when it is not supported. Conditions are
  // evaluated as integers, so a division by zero has to be caught before it is carried out. The
  // last row holds a two-byte UTF-8 character after a finished main, which shows that the check
  // covers text outside functions too.
  const Case cases[] = {
      {"#define SQ(x) ((x) * (x))\n", "function-like macro SQ is not supported"},
      {"#include \"a.glsl\"\n", "unsupported preprocessor directive #include"},
      {"#version 300 es\n", "unsupported #version (only 100 is)"},
      {"#extension GL_OES_texture_3D : require\n", "extension GL_OES_texture_3D is not supported"},
      {"#error stop here\n", "#error stop here"},
      {"#if 1\nvoid main() {}\n", "unterminated #if"},
      {"#endif\n", "#endif without #if"},
      {"#if 1 / 0\n#endif\n", "division by zero in #if"},
      {"#if (1\n#endif\n", "bad #if expression"},
      {"#define\n", "#define needs a macro name"},
      {"void main() { x = 1; } \xc3\xa9", "non-ASCII character in shader source"},
  };
  for (const Case& c : cases) EXPECT_EQ(compile_error(c.source), c.log) << c.source;
  // An inactive section may hold anything, a skipped #error included.
  EXPECT_EQ(compile_error("#if 0\n#error no\n\xc3\xa9 (((\n#endif\n"), "(compiled)");
}

// A recursive parser or tree walk without a depth bound would overflow the stack here and kill the
// test process instead of returning an error. The depth of 100000 applies to each way of nesting,
// as each can take its own path through the parser.
TEST(GlslParser, HostileNestingAndSizesFailCleanly) {
  const std::string deep_parens = "void main() { x = " + std::string(100000, '(') + "1.0" + std::string(100000, ')') + "; }";
  const std::string deep_blocks = "void main() " + std::string(100000, '{') + std::string(100000, '}');
  std::string deep_unary = "void main() { x = ";
  // The space after each minus matters: without it the pairs would read as "--" tokens rather than
  // stacked unary operators.
  for (int i = 0; i < 100000; ++i) deep_unary += "- ";
  deep_unary += "1.0; }";
  // Nothing is nested in this source, yet left grouping puts each sum inside the next, so the tree
  // grows one level per operator. Code that walks or frees such a tree recursively needs the bound
  // as much as the parser does.
  std::string long_chain = "void main() { x = 1.0";
  for (int i = 0; i < 100000; ++i) long_chain += " + 1.0";
  long_chain += "; }";
  std::string swizzles = "void main() { x = v";
  // The same holds for postfix chains: v.x.x wraps a swizzle around a swizzle, one level per
  // suffix.
  for (int i = 0; i < 100000; ++i) swizzles += ".x";
  swizzles += "; }";
  // The element type is spelled out because the addresses of const and non-const strings have
  // different pointer types, which a bare braced list could not reconcile. Pointers also avoid
  // copying the long sources.
  for (const std::string* src : std::initializer_list<const std::string*>{&deep_parens, &deep_blocks, &deep_unary, &long_chain, &swizzles})
    EXPECT_EQ(compile_error(*src), "shader nesting too deep");
  // Macros that double at every level stop at the token bound.
  std::string doubling = "#define M0 x x\n";
  // M0 is two tokens and each level doubles the one before, so M1 is 4 and M39 would be 2^40, over
  // a trillion, from a source of a few hundred bytes. Depth stays small, so only a limit on the
  // number of tokens stops it.
  for (int i = 1; i < 40; ++i)
    doubling += "#define M" + std::to_string(i) + " M" + std::to_string(i - 1) + " M" + std::to_string(i - 1) + "\n";
  // The defines alone are cheap; the expansion starts with this single use.
  doubling += "void main() { M39; }";
  EXPECT_EQ(compile_error(doubling), "shader too large");
  // The limit is inclusive: 4096 elements compile and 4097 do not.
  EXPECT_EQ(compile_error("void main() { float a[4096]; }"), "(compiled)");
  EXPECT_EQ(compile_error("void main() { float a[4097]; }"), "array size 4097 is over the limit of 4096");
  // 1e30 is beyond 64 bits, where a plain C++ conversion is undefined. The size is therefore
  // clamped to 2^64 - 1 before it is compared with the limit, and the message shows the clamped
  // number.
  EXPECT_EQ(compile_error("void main() { float a[1e30]; }"),
            "array size 18446744073709551615 is over the limit of 4096");
}

}  // namespace glsl_parser_test
