/*
 * Checks how a flex item gets its sort key from the order property and that sorting by that key is
 * stable. StyledBoxes makes the boxes and holds their styles, and both functions under test take
 * the item list together with sb.styles. An item is named by its index in that list, and the sort
 * rearranges a list of such indices.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "layout/flex.h"
#include "styled_boxes.h"

namespace layout {
namespace {

TEST(FlexOrderKeyTest, ReadsSigned32BitIntegers) {
  struct Case {
    std::optional<const char*> order;
    std::int32_t key;
  } cases[] = {{"+3", 3},           {" 5 ", 5},          {"3.0", 0},  {"1.5", 0}, {"5px", 0},     {"2px", 0},
               {"2147483648", 0},   {"2147483647", 2147483647},      {"-2147483648", INT32_MIN},
               {"-2147483649", 0},  {"initial", 0},     {"", 0},     {"+", 0},   {"-", 0},       {"1 2", 0},
               {"++1", 0},          {std::nullopt, 0}};
  testing::StyledBoxes sb;
  std::vector<LayoutBox> items;
  for (const Case& c : cases) items.push_back(c.order ? sb.styled({{"order", *c.order}}) : sb.styled({}));
  items.push_back(LayoutBox{});             // anonymous
  items.push_back(sb.unstyled_element());  // no style entry
  // The two boxes pushed after the table have no row in it, so the loop stops at the table's size
  // and they are checked by position from the end.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(flex_order_key(items, sb.styles, i), cases[i].key) << cases[i].order.value_or("(none)");
  EXPECT_EQ(flex_order_key(items, sb.styles, items.size() - 2), 0);
  EXPECT_EQ(flex_order_key(items, sb.styles, items.size() - 1), 0);
}

struct SortCase {
  const char* name;
  std::vector<std::optional<const char*>> orders;  // none: no "order"; "anon": an anonymous box
  // Indices into orders after sorting: keys 2, 0, -1, 0 give {2, 1, 3, 0}, where items 1 and 3 tie
  // and so keep document order.
  std::vector<std::size_t> expected;
};

class FlexOrderSortTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(FlexOrderSortTest, SortsStablyByKey) {
  const SortCase& c = GetParam();
  testing::StyledBoxes sb;
  std::vector<LayoutBox> items;
  for (const auto& o : c.orders) {
    if (o && std::string_view(*o) == "anon")
      items.push_back(LayoutBox{});
    else
      items.push_back(o ? sb.styled({{"order", *o}}) : sb.styled({}));
  }
  std::vector<std::size_t> order;
  // Starting from document order is what makes ties testable: a stable sort leaves equal keys as
  // they are listed here.
  for (std::size_t i = 0; i < items.size(); ++i) order.push_back(i);
  sort_flex_items(order, items, sb.styles);
  EXPECT_EQ(order, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlexOrderSortTest,
    ::testing::Values(SortCase{"2, none, -1, none", {"2", std::nullopt, "-1", std::nullopt}, {2, 1, 3, 0}},
                      SortCase{"-1, 0, 0, 1", {"1", "0", "-1", "0"}, {2, 1, 3, 0}},
                      SortCase{"equal keys keep document order", {"4", "4", "4"}, {0, 1, 2}},
                      SortCase{"anonymous boxes sort as 0", {"1", "anon", "-1", "anon"}, {2, 1, 3, 0}},
                      SortCase{"one item", {"5"}, {0}}, SortCase{"no items", {}, {}}));

}  // namespace
}  // namespace layout
