/*
 * Checks debug_quoted against a table of inputs: control and zero-width characters come out
 * escaped, while the accented letter passes through unchanged.
 */
#include "base/debug_quote.h"

#include <gtest/gtest.h>

TEST(DebugQuote, EscapesLikeDiagnosticsExpect) {
  // The tab row passes its length, 4, because a view built from the bare literal would stop before
  // the NUL.
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"", R"("")"},
      {"navbar", R"("navbar")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {std::string_view("\t\r\n\0", 4), R"("\t\r\n\0")"},
      {"\x01\x7f", R"("\u{1}\u{7f}")"},
      {"caf\xc3\xa9 x", "\"caf\xc3\xa9 x\""},
      {"\xe2\x80\x8b", R"("\u{200b}")"},  // zero-width space (format)
  };
  for (const Case& c : cases) EXPECT_EQ(base::debug_quoted(c.in), c.out) << c.in;
}
