/*
 * Checks the column pass of grid layout: layout_grid takes a styled box with its x and width, plus
 * content hints and placements, and gives back column positions, widths, gaps and line names. A
 * table drives the sizing rules, and separate tests cover line names, rounding, gap texts and the
 * trace line. Subgrid columns travel another way, through a slot kept per thread that a pass
 * empties when it uses the record.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "layout/grid_columns.h"
#include "styled_boxes.h"

namespace layout {
namespace {

using testing::Props;
using testing::StyledBoxes;

struct ColumnCase {
  const char* name;
  Props props;
  float x;
  float width;
  // One hint per item, not per track. Without placements the items are dealt over the tracks in
  // turn: 10, 20, 30, 40, 5 over three tracks give max(10, 40), max(20, 5) and 30.
  std::vector<float> max_content;
  // Acts as a floor: two 1fr columns in 400 would get 200 each, but a floor of 300 on the first
  // leaves 100 for the second.
  std::vector<float> min_content;
  // After the flag come a zero-based column and a span. With three tracks, the item spanning 2 and
  // the one at column 7 give no hint, while the one at column 2 sets 70.
  std::vector<ItemColumn> placements;
  std::vector<float> positions;
  std::vector<float> widths;
  // The gap shorthand names the row first: 10px 20px gives a row gap of 10 and puts the second 100
  // px column at 120. Percentages use the width, so 5% of 600 is 30.
  float column_gap;
  float row_gap;
};

class GridColumnPassTest : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(GridColumnPassTest, SizesAndPlacesColumns) {
  const ColumnCase& c = GetParam();
  StyledBoxes sb;
  LayoutBox grid = sb.styled(c.props);
  grid.x = c.x;
  grid.width = c.width;
  GridColumns cols = layout_grid(grid, sb.styles, 16, c.max_content, c.min_content, c.placements);
  EXPECT_EQ(cols.positions, c.positions) << c.name;
  EXPECT_EQ(cols.widths, c.widths) << c.name;
  EXPECT_EQ(cols.column_gap, c.column_gap) << c.name;
  EXPECT_EQ(cols.row_gap, c.row_gap) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridColumnPassTest,
    ::testing::Values(
        ColumnCase{"no template: one stretched auto column", {}, 10, 600, {}, {}, {}, {10}, {600}, 0, 0},
        ColumnCase{"none with grid-auto-columns",
                   {{"grid-template-columns", "none"}, {"grid-auto-columns", "50px 70px"}},
                   0, 600, {}, {}, {}, {0}, {50}, 0, 0},
        ColumnCase{"gap with two words",
                   {{"grid-template-columns", "100px 100px"}, {"gap", "10px 20px"}},
                   0, 600, {}, {}, {}, {0, 120}, {100, 100}, 20, 10},
        ColumnCase{"gap with one word", {{"grid-template-columns", "100px 100px"}, {"gap", "10px"}},
                   0, 600, {}, {}, {}, {0, 110}, {100, 100}, 10, 10},
        ColumnCase{"percentage gap of W", {{"grid-template-columns", "100px 100px"}, {"gap", "5%"}},
                   0, 600, {}, {}, {}, {0, 130}, {100, 100}, 30, 30},
        ColumnCase{"column-gap normal", {{"grid-template-columns", "100px 100px"}, {"gap", "8px"},
                   {"column-gap", "normal"}}, 0, 600, {}, {}, {}, {0, 100}, {100, 100}, 0, 8},
        ColumnCase{"max-content capped at half of W", {{"grid-template-columns", "auto"},
                   {"justify-content", "start"}}, 0, 600, {900}, {}, {}, {0}, {300}, 0, 0},
        ColumnCase{"auto-placed children cycle over the tracks",
                   {{"grid-template-columns", "auto auto auto"}, {"justify-content", "start"}},
                   0, 600, {10, 20, 30, 40, 5}, {}, {}, {0, 40, 60}, {40, 20, 30}, 0, 0},
        ColumnCase{"spanning or out-of-range items feed no hint",
                   {{"grid-template-columns", "auto auto auto"}, {"place-content", "normal start"}},
                   0, 600, {50, 60, 70}, {}, {{true, 0, 2}, {true, 7, 1}, {true, 2, 1}},
                   {0, 0, 0}, {0, 0, 70}, 0, 0},
        ColumnCase{"min-content hints floor fr tracks",
                   {{"grid-template-columns", "1fr 1fr"}}, 0, 400, {0, 0}, {300, 0}, {}, {0, 300}, {300, 100}, 0, 0},
        ColumnCase{"unclosed bracket keeps the tracks before it",
                   {{"grid-template-columns", "100px 50px [a"}, {"justify-content", "start"}},
                   0, 600, {}, {}, {}, {0, 100}, {100, 50}, 0, 0}));

TEST(GridColumnPassTest, LineNamesOfTheTemplate) {
  StyledBoxes sb;
  LayoutBox grid = sb.styled({{"grid-template-columns", "[full-start] 1fr [main-start] 2fr [main-end x]"}});
  grid.width = 300;
  GridColumns cols = layout_grid(grid, sb.styles, 16, {}, {}, {});
  // Line numbers start at 1, and one bracket may hold several names for the same line.
  std::vector<LineName> expected{{"full-start", 1}, {"main-start", 2}, {"main-end", 3}, {"x", 3}};
  EXPECT_EQ(cols.line_names, expected);
  EXPECT_EQ(cols.widths, (std::vector<float>{100, 200}));
  GridColumns reps = layout_grid(sb.styled({{"grid-template-columns", "[a] repeat(2, 10px [b]) [c] 5px"}}), sb.styles,
                                 16, {}, {}, {});
  // A bracket inside repeat() is no name group: it reads as an auto track.
  std::vector<LineName> rep_names{{"a", 1}, {"c", 5}};
  EXPECT_EQ(reps.line_names, rep_names);
  EXPECT_EQ(reps.widths.size(), 5u);
}

TEST(GridColumnPassTest, ColumnsThatFillTheWidthEndOnItsEdge) {
  StyledBoxes sb;
  LayoutBox grid = sb.styled({{"grid-template-columns", "repeat(3, 1fr)"}});
  grid.x = 0.1f;
  grid.width = 100;
  GridColumns cols = layout_grid(grid, sb.styles, 16, {}, {}, {});
  ASSERT_EQ(cols.positions.size(), 3u);
  // Compared exactly: a third of 100 has no exact float, yet the last column must end on x + width
  // with no rounding gap.
  EXPECT_EQ(cols.positions[2] + cols.widths[2], 0.1f + 100.0f);
}

TEST(GridColumnPassTest, SubgridRecordIsUsedOnce) {
  StyledBoxes sb;
  LayoutBox grid = sb.styled({{"grid-template-columns", " subgrid "}, {"row-gap", "7px"}});
  grid.x = 5;
  grid.width = 400;
  {
    // The inner block ends this mutable borrow before layout_grid turns to the same slot.
    auto slot = subgrid_columns_slot()->borrow_mut();
    *slot = SubgridColumns{{120, 230}, {100, 90}, 10};
  }
  GridColumns first = layout_grid(grid, sb.styles, 16, {}, {}, {});
  // The record's positions are used as they stand, without adding grid.x. Its column gap counts
  // too, while the row gap comes from the grid's own style.
  EXPECT_EQ(first.positions, (std::vector<float>{120, 230}));
  EXPECT_EQ(first.widths, (std::vector<float>{100, 90}));
  EXPECT_EQ(first.column_gap, 10);
  EXPECT_EQ(first.row_gap, 7);
  EXPECT_TRUE(first.line_names.empty());
  EXPECT_FALSE(subgrid_columns_slot()->borrow()->has_value());

  // The first pass emptied the slot, so the same subgrid value now falls back to one column across
  // the whole width.
  GridColumns second = layout_grid(grid, sb.styles, 16, {}, {}, {});
  EXPECT_EQ(second.positions, (std::vector<float>{5}));
  EXPECT_EQ(second.widths, (std::vector<float>{400}));
}

// Destroyed after the thread's subgrid slot when made before it: asks for the slot then.
struct SlotProbeAtExit {
  bool* slot_gone;
  ~SlotProbeAtExit() { *slot_gone = subgrid_columns_slot() == nullptr; }
};

TEST(GridColumnPassTest, SubgridSlotReadsAsAbsentAfterThreadTeardown) {
  bool slot_gone = false;
  std::thread worker([&] {
    // Order matters: thread locals are destroyed in reverse order of construction, so the probe,
    // made before the first request for the slot, outlives it.
    thread_local SlotProbeAtExit probe{&slot_gone};
    auto* slot = subgrid_columns_slot();
    ASSERT_NE(slot, nullptr);
    *slot->borrow_mut() = SubgridColumns{{1}, {2}, 3};
  });
  // The thread's locals are destroyed before join returns, so the probe has written its answer by
  // now.
  worker.join();
  EXPECT_TRUE(slot_gone);
}

// Percentages use the 500 and em the 16, so 10% is 50 and 2em is 32. A bare number counts as
// pixels and a negative length stays negative; a missing value, normal, rem and in give 0.
TEST(GridGapTest, ResolvesGapTexts) {
  struct Case {
    std::optional<const char*> value;
    float expected;
  } cases[] = {{std::nullopt, 0}, {"12px", 12}, {" 10% ", 50}, {"x%", 0}, {"2em", 32}, {"7", 7},
               {"-3px", -3},      {"normal", 0}, {"1rem", 0}, {"1in", 0}};
  for (const Case& c : cases) {
    std::optional<std::string_view> v;
    if (c.value) v = *c.value;
    EXPECT_EQ(resolve_grid_gap(v, 500, 16), c.expected) << c.value.value_or("(none)");
  }
}

TEST(GridTraceTest, WritesOneLinePerColumnPass) {
  StyledBoxes sb;
  LayoutBox grid =
      sb.styled({{"grid-template-columns", "120px 1.5fr auto min-content max-content minmax(10px, 1fr) 119.5px"},
                 {"column-gap", "2.5px"}});
  grid.width = 600.5f;
  std::vector<float> max_content{0, 0, 900, 0, 0, 0, 0};
  // Three values for seven tracks: the trace shows 0 for the rest. In the other list, 900 is
  // capped at half the width, 300.25.
  std::vector<float> min_content{0, 0, 80.5f};
  ::setenv("OMBRIX_TRACE_GRID", "1", 1);
  ::testing::internal::CaptureStderr();
  layout_grid(grid, sb.styles, 16, max_content, min_content, {});
  std::string trace = ::testing::internal::GetCapturedStderr();
  ::unsetenv("OMBRIX_TRACE_GRID");
  // Width, gap and px sizes are written as whole numbers, with 600.5 as 601 and 2.5 as 3, while
  // hints and fr factors keep their fractions.
  EXPECT_EQ(trace,
            "[grid] w=601 gap=3 n=7 kinds=px120,fr1.5,auto,minc,maxc,minmax,px120"
            " hints=[0.0, 0.0, 300.25, 0.0, 0.0, 0.0, 0.0] min_hints=[0.0, 0.0, 80.5, 0.0, 0.0, 0.0, 0.0]\n");

  ::testing::internal::CaptureStderr();
  // With the variable unset the same pass is silent, so the setting is not remembered from the
  // pass before.
  layout_grid(grid, sb.styles, 16, max_content, min_content, {});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace layout
