// Hostile input: nesting is bounded with an error text, long chains parse,
// and releasing very deep trees does not recurse.
#include <gtest/gtest.h>

#include <string>

#include "parser_test_util.h"

namespace {

// Builds sources by repeating a fragment and checks how the parser copes with their size. Nesting
// past the bound must give an error, while nesting 900 deep and chains of 7000 operators must
// parse. These parses run inside on_engine_stack; the last test builds its trees by hand and lets
// their destructors run.
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(JsLimits, DeepNestingFailsWithItsText) {
  // Several sources are never closed, such as the 20000 opening brackets, so the depth error has
  // to come before the parser meets the end of input.
  const std::string cases[] = {
      repeat("(", 1200) + "a" + repeat(")", 1200), repeat("[", 20000), repeat("{", 5000),
      repeat("new ", 5000) + "a", repeat("`${", 2000), repeat("if (a) ", 3000) + ";",
      "var " + repeat("[", 3000) + "a" + repeat("]", 3000) + " = v", repeat("[", 3000) + "a" + repeat("]", 3000) + " = v",
      repeat("a => ", 3000) + "a", repeat("!", 3000) + "a", repeat("function f(){", 2000),
  };
  js_test::on_engine_stack([&] {
    for (const auto& src : cases) {
      std::string err = js_test::error_of(src);
      // "nesting too deep" is 16 characters long; whatever follows it in the message is ignored.
      EXPECT_EQ(err.substr(0, 16), "nesting too deep") << src.substr(0, 40);
    }
  });
}

TEST(JsLimits, NestingWithinTheBoundParses) {
  const std::string cases[] = {
      repeat("(", 900) + "a" + repeat(")", 900),
      repeat("function f(){", 900) + repeat("}", 900),
      repeat("{", 900) + repeat("}", 900),
      "x = " + repeat("a + ", 7000) + "a",
      "x = a" + repeat(".b", 7000),
      "x = `" + repeat("${a}", 3000) + "`",
  };
  js_test::on_engine_stack([&] {
    for (const auto& src : cases) EXPECT_EQ(js_test::error_of(src), "ok") << src.substr(0, 40);
  });
}

TEST(JsLimits, LongChainsCopyCompareAndRelease) {
  js_test::on_engine_stack([&] {
    auto r = js::parse_program("x = " + repeat("a + ", 7000) + "a");
    ASSERT_TRUE(r);
    auto copy = *r;
    EXPECT_TRUE(copy == *r);
    EXPECT_FALSE(js::dump_ast(copy).empty());
  });
}

TEST(JsLimits, ReleasingAVeryDeepTreeDoesNotRecurse) {
  js::Stmt s = js::stmt::Empty{};
  for (int i = 0; i < 200000; ++i) {
    std::vector<js::Stmt> body;
    // The tree is moved at each level, since a braced list of elements would copy it into the
    // vector.
    body.push_back(std::move(s));
    js::Stmt block = js::stmt::Block{std::move(body)};
    s = std::move(block);
  }
  js::Expr e = js::expr::Number{1};
  for (int i = 0; i < 200000; ++i) {
    js::Expr wrapped = js::expr::Unary{"-", std::move(e)};
    e = std::move(wrapped);
  }
  // Leaving the scope releases both chains of 200,000 levels each.
}

}  // namespace
