/*
 * Checks tag removal, white space collapsing and the length limit.
 */
#include <gtest/gtest.h>

#include <string>

#include "news/plain_text_excerpt.h"

namespace {

TEST(PlainTextExcerpt, MarkupAndWhiteSpace) {
  // A lone > is dropped like a tag, so "1 > 0" becomes "1 0", and an unclosed < swallows the rest.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<p>Hello <b>world</b></p>", "Hello world"},
      {"  a \n\n\t b\r\n  c  ", "a b c"},
      {"1 > 0 and <i>x</i>", "1 0 and x"},
      {"kept <a href='x' unclosed rest", "kept"},
      {"<br/>\u00a0\u2003lead", "lead"},
      {"a<x>b", "ab"},
      {"", ""},
      {"<><>", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(news::plain_text_excerpt(c.in), c.out) << c.in;
}

TEST(PlainTextExcerpt, CutAt280Characters) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "\u00e9";
  const std::string cut = news::plain_text_excerpt(text);
  // Each letter takes two bytes, so 280 characters are 560 bytes.
  EXPECT_EQ(cut.size(), 280u * 2);
  std::string exact(280, 'x');
  EXPECT_EQ(news::plain_text_excerpt(exact), exact);
  EXPECT_EQ(news::plain_text_excerpt(exact + "y"), exact);
  // A space that would be the 280th character stays; nothing is added at a cut.
  std::string words = std::string(279, 'a') + "   b";
  // The b releases the pending space, which is the 280th character, and is itself left out.
  EXPECT_EQ(news::plain_text_excerpt(words), std::string(279, 'a') + " ");
}

}  // namespace
