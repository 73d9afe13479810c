#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "layout/grid_placement.h"
#include "styled_boxes.h"

namespace layout {
namespace {

// The leading flag tells a placed line from an automatic one. The start is 1-based and the span
// counts tracks, so "1 / 4" is expected as line(1, 3).
GridLine line(std::uint64_t start, std::uint64_t span) { return {true, start, span}; }
// An automatic placement has no start but still carries its span.
GridLine automatic(std::uint64_t span) { return {false, 0, span}; }

struct LineCase {
  std::optional<const char*> value;
  std::uint64_t count;
  GridLine expected;
};

class GridLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(GridLineTest, ReadsPlacement) {
  const LineCase& c = GetParam();
  std::optional<std::string_view> v;
  // A case without a value must reach the parser as an absent value, not as text.
  if (c.value) v = *c.value;
  EXPECT_EQ(parse_grid_line(v, c.count), c.expected) << c.value.value_or("(none)");
}

INSTANTIATE_TEST_SUITE_P(Values, GridLineTest,
                         ::testing::Values(LineCase{std::nullopt, 3, automatic(1)}, LineCase{" auto ", 3, automatic(1)},
                                           LineCase{"2", 3, line(2, 1)}, LineCase{"span 3", 3, automatic(3)},
                                           LineCase{"1 / 4", 3, line(1, 3)}, LineCase{"4 / 1", 3, line(1, 3)},
                                           LineCase{"2 / 2", 3, line(2, 1)}, LineCase{"2 / span 2", 3, line(2, 2)},
                                           LineCase{"span 2 / 4", 3, automatic(1)},
                                           LineCase{"x / span 2", 3, automatic(2)}, LineCase{"2 / x", 3, line(2, 1)},
                                           LineCase{"-1", 3, line(4, 1)}, LineCase{"-5", 3, automatic(1)},
                                           LineCase{"0", 3, automatic(1)}, LineCase{"span 0", 3, automatic(1)},
                                           LineCase{"span x", 3, automatic(1)},
                                           LineCase{"100000000", 3, line(10000, 1)},
                                           LineCase{"span 1000000000", 3, automatic(10000)},
                                           LineCase{"span 99999999999999999999999", 3, automatic(1)},
                                           LineCase{"1 / 100000000", 3, line(1, 9999)},
                                           LineCase{"-100000000 / 100000000", 3, automatic(1)}));

TEST(GridLineNumberTest, SignedLinesCountFromTheEnd) {
  EXPECT_EQ(parse_grid_line_number("+2", 3), 2u);
  EXPECT_EQ(parse_grid_line_number(" -2 ", 3), 3u);
  for (const char* bad : {"2.5", "x", "-", "+", "", "0", "99999999999999999999"})
    EXPECT_EQ(parse_grid_line_number(bad, 3), std::nullopt) << bad;
  // A negative number counts back from the line after the last track: 20000 + 2 - 10000 = 10002.
  EXPECT_EQ(parse_grid_line_number("-10000", 20000), 10002u);
  // That sum would overflow for the largest count. The expected value is what a count held at 2^62
  // gives: 2^62 + 2 - 1.
  EXPECT_EQ(parse_grid_line_number("-1", std::numeric_limits<std::uint64_t>::max()), (std::uint64_t{1} << 62) + 1);
}

TEST(GridPlacementTest, NamedLinesAndAreaNames) {
  std::vector<LineName> names{{"a", 1}, {"main-start", 2}, {"b", 3}, {"main-end", 4}, {"side-start", 2}};
  struct Case {
    const char* value;
    GridLine expected;
  } cases[] = {{"a / b", line(1, 2)},   {"b / a", line(1, 2)},  {"a / 5", line(1, 4)},
               {"main", line(2, 2)},    {"side", automatic(1)}, {"a / c", automatic(1)},
               {"2 / 3", line(2, 1)},   {"span 2", automatic(2)}, {"3", line(3, 1)}};
  for (const Case& c : cases) EXPECT_EQ(resolve_grid_placement(c.value, names, 3), c.expected) << c.value;
  EXPECT_EQ(resolve_grid_placement(std::nullopt, names, 3), automatic(1));
  // A reversed -start and -end pair is not swapped the way "b / a" is: the start stays at 5 and
  // the span becomes 1.
  std::vector<LineName> backwards{{"x-start", 5}, {"x-end", 2}};
  EXPECT_EQ(resolve_grid_placement("x", backwards, 3), line(5, 1));
  EXPECT_EQ(resolve_grid_placement("1 / 2", {}, 3), line(1, 1));
}

TEST(GridAreasTest, ReadsQuotedRows) {
  using Rows = GridAreas;
  EXPECT_EQ(parse_grid_template_areas("\"a a b\" \"c d d\""), (Rows{{"a", "a", "b"}, {"c", "d", "d"}}));
  EXPECT_EQ(parse_grid_template_areas("'a b' \"c d\""), (Rows{{"a", "b"}, {"c", "d"}}));
  // A string that is never closed adds no row.
  EXPECT_EQ(parse_grid_template_areas("\"a b\" \"c d"), (Rows{{"a", "b"}}));
  EXPECT_EQ(parse_grid_template_areas("\"\" \"   \""), Rows{});
  // Text outside quotes is skipped, and either quote mark ends a string, so the row stops at the
  // apostrophe and the b falls outside.
  EXPECT_EQ(parse_grid_template_areas("junk \"a'b"), (Rows{{"a"}}));
  EXPECT_EQ(parse_grid_template_areas("none"), Rows{});
}

TEST(GridItemAreaTest, AreasThenGridColumnThenAutomatic) {
  testing::StyledBoxes sb;
  GridAreas areas{{"a", "a", "b"}, {"c", "d", "d"}};
  std::vector<LayoutBox> children;
  children.push_back(sb.styled({{"grid-area", " d "}}));
  children.push_back(sb.styled({{"grid-area", "e"}, {"grid-column", "2 / 4"}}));
  children.push_back(sb.styled({{"grid-column", "2 / 4"}}));
  children.push_back(sb.styled({}));
  children.push_back(LayoutBox{});
  children.push_back(sb.styled({{"grid-area", "a"}}));
  children.push_back(sb.styled({{"grid-column", "span 2"}}));
  auto placed = grid_item_area(children, sb.styles, &areas, 3);
  // Area d fills columns 1 and 2 of its row. The unknown area e falls back to the child's
  // grid-column, and a bare span yields the default column because it names no line.
  std::vector<ItemColumn> expected{{true, 1, 2}, {true, 1, 2}, {true, 1, 2}, {}, {}, {true, 0, 2}, {}};
  EXPECT_EQ(placed, expected);
  // Without areas a grid-area name places nothing, but grid-column still does.
  auto without_areas = grid_item_area(children, sb.styles, nullptr, 3);
  EXPECT_EQ(without_areas[0], ItemColumn{});
  EXPECT_EQ(without_areas[2], (ItemColumn{true, 1, 2}));
}

}  // namespace
}  // namespace layout
