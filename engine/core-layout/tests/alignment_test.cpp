/*
 * Checks how free space becomes a leading offset and a gap between items, and which keyword is
 * chosen for it. The first test feeds keyword, space and item count to the parser; the second
 * resolves the keyword from a longhand, a shorthand and a flag. Neither builds a layout tree.
 */
#include <gtest/gtest.h>

#include "layout/alignment.h"

namespace {

TEST(ContentAlignment, DistributesFreeSpace) {
  struct Case {
    const char* keyword;
    float free_space;
    std::size_t count;
    float offset;
    float gap;
  };
  // With 90 free, space-between over 4 items gives 90 / 3 = 30 per gap; space-around over 3 gives
  // 30 with half of it, 15, in front. With -40, center gives -20 but safe center stays at 0.
  const Case cases[] = {
      {"space-between", 90, 4, 0, 30},  {"space-between", 90, 1, 0, 0}, {"space-around", 90, 3, 15, 30},
      {"space-around", 90, 1, 45, 0},   {"space-evenly", 90, 2, 30, 30}, {"space-evenly", 90, 1, 45, 0},
      {"center", -40, 3, -20, 0},       {"unsafe center", -40, 3, -20, 0}, {"safe center", 40, 3, 20, 0},
      {"safe center", -40, 3, 0, 0},    {"end", -40, 2, -40, 0},          {"safe end", -40, 2, 0, 0},
      {"space-between", -40, 3, 0, 0},  {"space-around", -40, 3, 0, 0},   {"unsafe end", 40, 2, 40, 0},
      {" center ", 40, 3, 20, 0},       {"Center", 40, 3, 0, 0},         {"end", 40, 2, 40, 0},
      {"flex-end", 40, 2, 40, 0},       {"right", 40, 2, 40, 0},         {"start", 40, 2, 0, 0},
      {"stretch", 40, 2, 0, 0},         {"normal", 40, 2, 0, 0},         {"end", 40, 0, 0, 0},
      {"space-between", 0, 3, 0, 0},
  };
  for (const Case& c : cases) {
    layout::ContentAlignment a = layout::parse_content_alignment(c.keyword, c.free_space, c.count);
    EXPECT_FLOAT_EQ(a.offset, c.offset) << c.keyword << " " << c.free_space << " " << c.count;
    EXPECT_FLOAT_EQ(a.gap, c.gap) << c.keyword << " " << c.free_space << " " << c.count;
  }
}

TEST(ContentAlignment, KeywordFromLonghandOrShorthand) {
  using layout::alignment_keyword;
  EXPECT_EQ(alignment_keyword(std::nullopt, "center space-between", false), "center");
  EXPECT_EQ(alignment_keyword(std::nullopt, "center space-between", true), "space-between");
  EXPECT_EQ(alignment_keyword(std::nullopt, "end", false), "end");
  EXPECT_EQ(alignment_keyword(std::nullopt, "end", true), "end");
  EXPECT_EQ(alignment_keyword(std::nullopt, std::nullopt, true), "normal");
  EXPECT_EQ(alignment_keyword("  ", "  ", true), "normal");
  // A longhand that is not blank wins, and comes back with both its words.
  EXPECT_EQ(alignment_keyword(" safe center ", "end", true), "safe center");
  EXPECT_EQ(alignment_keyword("", "\tstart   end  ", true), "end");
  // The literal is split because a hex escape swallows the hex digits after it, and b is one.
  EXPECT_EQ(alignment_keyword(std::nullopt, "a\xE2\x80\x83" "b", true), "b");  // U+2003 separates words
}

}  // namespace
