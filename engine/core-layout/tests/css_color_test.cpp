/*
 * Checks the colour parser against packed RGBA values, with an empty optional standing for text
 * that is no colour. A table sends whole strings through parse_css_color, and a second test calls
 * the hex and argument-splitting helpers directly, which tells a wrong split from a wrong
 * conversion.
 */
#include "layout/css_color.h"

#include <gtest/gtest.h>

#include <optional>

namespace css_color_test {

using layout::pack_rgba;

TEST(CssColor, Table) {
  struct Case {
    const char* text;
    std::optional<layout::PackedRgba> want;
  };
  // Fractions round to the nearest byte: 0.5 × 255 = 127.5 gives 128, and 0.25 × 255 = 63.75 gives
  // 64. An unreadable third channel counts as 0 but an unreadable alpha as 255, and too few
  // channels give no colour.
  const Case cases[] = {
      {"  RED ", pack_rgba(255, 0, 0, 255)},
      {"grey", pack_rgba(128, 128, 128, 255)},
      {"LightGrey", pack_rgba(211, 211, 211, 255)},
      {"transparent", pack_rgba(0, 0, 0, 0)},
      {"currentColor", std::nullopt},
      {"rebeccapurple", pack_rgba(102, 51, 153, 255)},
      {"AliceBlue", pack_rgba(240, 248, 255, 255)},
      {"lightbluee", std::nullopt},
      {"", std::nullopt},
      {"#0F8", pack_rgba(0, 255, 136, 255)},
      {"#0f88", pack_rgba(0, 255, 136, 136)},
      {"#12345", std::nullopt},
      {"#11223344", pack_rgba(0x11, 0x22, 0x33, 0x44)},
      {"#ABCDEF", pack_rgba(0xab, 0xcd, 0xef, 255)},
      {"#ggg", std::nullopt},
      {"rgb(255,0,0", pack_rgba(255, 0, 0, 255)},
      {"rgb(255 0 0))", pack_rgba(255, 0, 0, 255)},
      {"rgba(255, 0, 0, 0.5)", pack_rgba(255, 0, 0, 128)},
      {"rgba(255, 0, 0, 50%)", pack_rgba(255, 0, 0, 128)},
      {"rgb(255 0 0 / 50%)", pack_rgba(255, 0, 0, 128)},
      {"rgba(1, 2, 3, x)", pack_rgba(1, 2, 3, 255)},
      {"rgba(1, 2, 3, 7)", pack_rgba(1, 2, 3, 255)},
      {"rgb(100%, 50%, x)", pack_rgba(255, 128, 0, 255)},
      {"rgb(300, -5, 1.5)", pack_rgba(255, 0, 2, 255)},
      {"rgb(1, 2)", std::nullopt},
      {"rgb()", std::nullopt},
      {"hsl(120, 100%, 50%)", pack_rgba(0, 255, 0, 255)},
      {"hsl(-120deg, 100%, 50%)", pack_rgba(0, 0, 255, 255)},
      {"hsl(0, 0%, 50%)", pack_rgba(128, 128, 128, 255)},
      {"hsla(0, 100%, 50%, 0.25)", pack_rgba(255, 0, 0, 64)},
      {"hsl(1e39, 100%, 50%)", pack_rgba(255, 0, 0, 255)},
      {"hsl(x)", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(layout::parse_css_color(c.text), c.want) << c.text;
}

TEST(CssColor, Helpers) {
  EXPECT_EQ(layout::parse_hex_pair('f', 'F'), 255);
  EXPECT_EQ(layout::parse_hex_pair('0', 'a'), 10);
  EXPECT_EQ(layout::parse_hex_pair('g', '0'), std::nullopt);
  // Commas, spaces and slashes separate, and empty pieces are dropped, while a tab stays inside
  // its piece. The count is asserted before pieces[2] is read.
  const auto pieces = layout::split_color_arguments("1,, 2 /\t3\t, ");
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0], "1");
  EXPECT_EQ(pieces[2], "\t3\t");
}

}  // namespace css_color_test
