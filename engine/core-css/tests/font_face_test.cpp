/*
 * Checks how @font-face rules are collected from a sheet and how their descriptors are read. A
 * face is kept only if it has a family and at least one url() source; style and weight fall back
 * to normal and 400. Unicode ranges go through a parser of their own, which drops invalid entries.
 */
#include "css/font_face.h"

#include <gtest/gtest.h>

namespace {

using Ranges = std::vector<css::UnicodeRange>;

TEST(FontFace, FamilyAndSources) {
  auto faces = css::parse_font_face(
      "@FONT-FACE{font-family:\"A B\";src:url('a.woff2') format(\"woff2\"), url(a.ttf)}");
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].family, "A B");
  ASSERT_EQ(faces[0].sources.size(), 2u);
  EXPECT_EQ(faces[0].sources[0], (css::FontFaceSource{"a.woff2", "woff2"}));
  EXPECT_EQ(faces[0].sources[1], (css::FontFaceSource{"a.ttf", std::nullopt}));
  EXPECT_EQ(faces[0].style, "normal");
  EXPECT_EQ(faces[0].weight, 400);

  // A local() source is skipped; a face with nothing else is dropped, while one that also has a
  // url() keeps that.
  EXPECT_TRUE(css::parse_font_face("@font-face { font-family: A; src: local(Foo) }").empty());
  EXPECT_TRUE(css::parse_font_face("@font-face { src: url(a.ttf) }").empty());
  faces = css::parse_font_face("@font-face { font-family: A; src: local(Foo), url(x.ttf) }");
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].sources, (std::vector<css::FontFaceSource>{{"x.ttf", std::nullopt}}));
  // The comma inside the quotes belongs to the url and does not start a second source.
  faces = css::parse_font_face("@font-face { font-family: A; src: url(\"a,b.woff\") }");
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].sources[0].url, "a,b.woff");
  // The enclosing @media is not evaluated: the face is collected even under print.
  faces = css::parse_font_face("@media print { @font-face { font-family: A; src: url(a) } }");
  EXPECT_EQ(faces.size(), 1u);
  // A later src replaces the earlier one whole, and the format name is unquoted, trimmed and
  // lower-cased.
  faces = css::parse_font_face("@font-face { font-family: A; src: url(a); src: url(b) FORMAT( 'TrueType' ) }");
  ASSERT_EQ(faces[0].sources.size(), 1u);
  EXPECT_EQ(faces[0].sources[0], (css::FontFaceSource{"b", "truetype"}));
  // The second rule is never closed, so only the first face comes back.
  faces = css::parse_font_face(
      "@font-face { font-family: A; src: url(a) } @font-face { font-family: B; src: url(b)");
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].family, "A");
}

TEST(FontFace, StyleAndWeight) {
  struct Case {
    const char* declaration;
    int weight;
  };
  // A range gives its first number, a fraction is cut off (350.7 becomes 350), and a number too
  // large for an int stops at the largest one. A relative or empty weight leaves the default 400.
  const Case cases[] = {{"font-weight: bold", 700}, {"font-weight: 100 900", 100}, {"font-weight: 350.7", 350},
                        {"font-weight: bolder", 400}, {"font-weight: 1e20", 2147483647}, {"font-weight: ", 400}};
  for (const Case& c : cases) {
    auto faces = css::parse_font_face(std::string("@font-face{font-family:A;src:url(a);") + c.declaration + "}");
    ASSERT_EQ(faces.size(), 1u) << c.declaration;
    EXPECT_EQ(faces[0].weight, c.weight) << c.declaration;
  }
  auto faces = css::parse_font_face("@font-face{font-family:A;src:url(a);font-style: Italic}");
  EXPECT_EQ(faces[0].style, "italic");
}

TEST(FontFace, UnicodeRanges) {
  EXPECT_EQ(css::parse_unicode_range("U+0000-00FF, u+0131, U+4??"),
            (Ranges{{0x0, 0xFF}, {0x131, 0x131}, {0x400, 0x4FF}}));
  // In order: reversed ends, a value past 10FFFF, a wildcard whose upper end 1FFFFF is past it, no
  // digits, a non-hex digit, and no "U+" prefix.
  EXPECT_TRUE(css::parse_unicode_range("U+00FF-0000, U+110000, U+1?????, U+, U+G, 20-30").empty());
  EXPECT_EQ(css::parse_unicode_range("U+10????, U+ +41 - 5A"), (Ranges{{0x100000, 0x10FFFF}, {0x41, 0x5A}}));
  // Nine hex digits need 36 bits, more than a 32-bit integer holds.
  EXPECT_TRUE(css::parse_unicode_range("U+FFFFFFFFF").empty());
}

}  // namespace
