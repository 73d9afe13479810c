// Tree rewrites and cursor lookaheads shared by the lowerings.
#include <gtest/gtest.h>

#include "parser/parser_state.h"

namespace {

// Checks parser helpers on hand-made input: tree rewrites, scans for uses of super or of a
// function's own name, and lookaheads from a token position. A super rewrite is checked by parsing
// the expected result as source too and comparing both dumps. The last test goes through
// parse_program instead, since it needs a long parse during which passed tokens are freed.
js::Expr parse_expr(std::string_view src) {
  js::Parser p(js::lex_source(src));
  // Read as a derived constructor's code, where super may stand.
  p.code.super_property = p.code.super_call = true;
  auto e = js::parse_expression(p);
  EXPECT_TRUE(e) << src;
  // EXPECT_TRUE does not stop the test, so a failed parse still has to return something; a default
  // expression avoids reading a missing value.
  return e ? *e : js::Expr{};
}

std::string dump(const js::Expr& e) {
  std::vector<js::Stmt> list;
  list.push_back(js::expr_stmt(e));
  return js::dump_ast(list);
}

TEST(JsRewrites, PathExpr) {
  EXPECT_EQ(js::path_expr("A.prototype"), js::member(js::ident("A"), "prototype"));
  EXPECT_EQ(js::path_expr("a.b.c"), js::member(js::member(js::ident("a"), "b"), "c"));
  EXPECT_EQ(js::path_expr("x"), js::ident("x"));
}

TEST(JsRewrites, SuperThroughTheHomeObject) {
  struct Case {
    const char* src;
    const char* rewritten;  // as the same expression written with the home object H
  };
  const Case cases[] = {
      {"super.m(1, 2)", "__super_get(this, H, 'm').call(this, 1, 2)"},
      {"super['m'](x)", "__super_get(this, H, 'm').call(this, x)"},
      {"super.x", "__super_get(this, H, 'x')"},
      {"super[k]", "__super_get(this, H, k)"},
      {"super.x = 1", "__super_set(this, H, 'x', 1)"},
      {"super[k] = v", "__super_set(this, H, k, v)"},
      {"super.m?.(1)", "__super_get(this, H, 'm')?.call(this, 1)"},
      {"super()", "super()"},
      {"() => super.y", "() => __super_get(this, H, 'y')"},
      {"f(super.a(super.b))", "f(__super_get(this, H, 'a').call(this, __super_get(this, H, 'b')))"},
  };
  for (const auto& c : cases) {
    js::Expr e = parse_expr(c.src);
    // The rewrite changes e in place and reaches into arguments and arrow bodies, so both lookups
    // in f(super.a(super.b)) are replaced. A method call goes through call with this, because the
    // function fetched by __super_get would otherwise lose its receiver. super() stays unchanged.
    js::rewrite_super_expr(e, js::ident("H"));
    EXPECT_EQ(dump(e), dump(parse_expr(c.rewritten))) << c.src;
  }
}

TEST(JsRewrites, BodiesThatUseSuper) {
  // The statements of a derived constructor's body, up to its "}".
  auto body_of = [](std::string_view src) {
    js::Parser p(js::lex_source(src));
    // Set up before the body is parsed, so that super() and super.x are read as a derived
    // constructor's code.
    js::FunctionContext method(p, js::CodeKind::DerivedConstructor, false, false);
    auto r = js::parse_block_body(p);
    EXPECT_TRUE(r) << src;
    return r ? *r : js::Stmts{};
  };
  EXPECT_FALSE(js::stmts_use_super(body_of("return 1; }")));
  EXPECT_TRUE(js::stmts_use_super(body_of("f(() => { super.z; }); }")));
  // A super() call alone does not count as a use; reading or assigning a super property does, also
  // inside an arrow function.
  EXPECT_FALSE(js::stmts_use_super(body_of("super(); }")));
  EXPECT_TRUE(js::stmts_use_super(body_of("super.x = 1; }")));
  EXPECT_TRUE(js::stmts_use_super(body_of("super[k] = 1; }")));
}

TEST(JsRewrites, FunctionRefersToName) {
  js::Parser p(js::lex_source("function f(f) { f(); } function f() { f(); }"));
  js::Expr with_param = js::expr::Function{{"f"}, {}, false, false};
  js::Expr plain = js::expr::Function{{}, {}, false, false};
  // Both function trees have empty bodies, so the answer comes from the tokens in the given range.
  // Tokens 5 to 10 are the first body, which does call f, but there the parameter f hides the
  // function's name. Tokens 15 to 20 are the second body, where f is the function itself; the
  // range 15 to 15 holds no use.
  EXPECT_FALSE(js::function_refers_to_name(with_param, "f", p, 5, 10));
  EXPECT_TRUE(js::function_refers_to_name(plain, "f", p, 15, 20));
  EXPECT_FALSE(js::function_refers_to_name(plain, "f", p, 15, 15));
}

TEST(JsCursor, ExpectIdent) {
  struct Case {
    const char* src;
    const char* result;
  };
  const Case cases[] = {
      {"async", "async"},
      {"of", "of"},
      // let, yield and await are names in sloppy scripts outside generators
      // and async functions.
      {"let", "let"},
      {"await", "await"},
      {"yield", "yield"},
      {"1", "expected identifier, got Number(1.0)"},
  };
  for (const auto& c : cases) {
    js::Parser p(js::lex_source(c.src));
    auto r = js::expect_ident(p);
    EXPECT_EQ(r ? *r : r.error(), c.result);
    EXPECT_EQ(p.pos, 1u);  // moves also when it fails
  }
}

TEST(JsCursor, BracketLookaheads) {
  struct Case {
    const char* src;
    bool in_of;
  };
  const Case cases[] = {{"[a] = b", false}, {"[a, b] of list", true}, {"{a} in o", true}, {"[a", false}};
  for (const auto& c : cases) {
    js::Parser p(js::lex_source(c.src));
    // The token after the pattern's matching bracket decides, and an unclosed pattern gives false.
    EXPECT_EQ(js::is_pattern_in_of(p), c.in_of) << c.src;
  }
  js::Parser q(js::lex_source("{a, b} = o; {a} == o"));
  EXPECT_TRUE(js::is_brace_pattern_assign(q, 0));
  EXPECT_FALSE(js::is_brace_pattern_assign(q, 7));
  js::Parser r(js::lex_source("(a, (b)) => 1; (a)(b)"));
  // Nested parentheses must be matched: the ")" after b is token 5, the outer one token 6, and
  // only then comes => as token 7.
  EXPECT_TRUE(js::is_arrow_after_paren(r, 0));
  EXPECT_FALSE(js::is_arrow_after_paren(r, 11));
}

// Tokens far behind the cursor are freed during the parse: a named function
// expression's body must still be scanned whole for its name, and error texts
// still show the tokens before the failure.
TEST(JsCursor, LongSourcesAfterPassedTokensAreFreed) {
  std::string filler;
  for (int i = 0; i < 20000; ++i) filler += "a;";
  auto value_of = [](std::string_view src) {
    auto r = js::parse_program(src);
    EXPECT_TRUE(r) << (r ? "" : r.error());
    // Element 0 is the line marker, so the assignment is at index 1.
    return r ? r->at(1).as<js::stmt::ExprStmt>().expr.as<js::expr::Assign>().value->kind() : js::ExprKind::Null;
  };
  // A function expression that uses its own name becomes a Call, one that does not stays a
  // Function. The name is tried before and after 40,000 filler tokens, so a scan that misses
  // either end of the body fails.
  EXPECT_EQ(value_of("x = function g() { g(); " + filler + " };"), js::ExprKind::Call);
  EXPECT_EQ(value_of("x = function g() { " + filler + " };"), js::ExprKind::Function);
  EXPECT_EQ(value_of("x = function g() { " + filler + " g(); };"), js::ExprKind::Call);

  auto error_of = [](std::string_view src) {
    auto r = js::parse_program(src);
    return r ? std::string("ok") : r.error();
  };
  // The short source ends in the same tokens, so equal messages show that the near part is
  // complete after the long parse.
  EXPECT_EQ(error_of(filler + "a b c )"), error_of("a;a;a;a;a;a;a;a;a;a;a b c )"));
  EXPECT_EQ(error_of("function f() {" + filler + "a b c )}"), error_of("function f() {a;a;a;a;a;a;a;a;a;a;a b c )}"));
}

}  // namespace
