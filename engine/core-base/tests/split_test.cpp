/*
 * Pins how the split helpers treat blanks, empty pieces and line ends.
 */
#include <gtest/gtest.h>

#include "base/split.h"

namespace {

TEST(Split, TrimmedPiecesAndLines) {
  EXPECT_EQ(base::split_trimmed(" a ; b;;c ", ';'), (std::vector<std::string_view>{"a", "b", "", "c"}));
  // Empty text still gives one empty piece here, whereas split_lines gives none.
  EXPECT_EQ(base::split_trimmed("", ','), std::vector<std::string_view>{""});
  EXPECT_EQ(base::split_lines("a\r\nb\n\nc"), (std::vector<std::string_view>{"a", "b", "", "c"}));
  // A final newline ends the last line and does not open another, empty one.
  EXPECT_EQ(base::split_lines("a\n"), std::vector<std::string_view>{"a"});
  EXPECT_TRUE(base::split_lines("").empty());
}

}  // namespace
