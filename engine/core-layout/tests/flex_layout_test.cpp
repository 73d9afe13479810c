/*
 * Lays out small flex containers with layout_flex and checks the resulting child boxes. Most
 * checks come from a table of cases: run_flex turns a case into styled boxes, lays them out in
 * place and reads the geometry back, which is then compared with no tolerance. The plain tests
 * after the table cover what one table row cannot hold: rounding at the container's end edge, a
 * forced height that lives outside the boxes and lasts for one call, extreme numbers, and the
 * alignment and auto margin helpers. All boxes of a layout must come from the same StyledBoxes
 * whose styles are passed along, except for anonymous ones, which have no style.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "layout/flex.h"
#include "layout/layout_state.h"
#include "styled_boxes.h"

namespace layout {
namespace {

using testing::Props;
using testing::StyledBoxes;

// An aggregate, so a case can write {kGrow1} for a styled child or {} for an anonymous one.
// {kNone} differs from {}: it is a styled box with an empty property list, not a box without a
// style.
struct Child {
  std::optional<Props> props;  // none: an anonymous box
  // Width and height of replaced content such as an image. With {40, 30} beside an item whose
  // cross size is 60, the box stays 30 high while its neighbour takes the full 60 of the line.
  std::optional<std::pair<float, float>> intrinsic = std::nullopt;
};

struct Box4 {
  float x, y, width, height;
  // Compares floats exactly, so an expected value has to be written as the same float arithmetic
  // the layout performs. The residue case expects 100.3f - 100.0f, which is not the same float as
  // 0.3f. A NaN in any field makes the boxes unequal.
  friend bool operator==(const Box4&, const Box4&) = default;
};

// GoogleTest finds this operator through the argument's namespace and prints boxes as numbers when
// a comparison fails, instead of falling back to a dump of their bytes.
std::ostream& operator<<(std::ostream& os, const Box4& b) {
  return os << "{" << b.x << ", " << b.y << ", " << b.width << ", " << b.height << "}";
}

// Filled by position in the table, so reordering or inserting a field shifts every later value of
// each case. The four float lists run parallel to children: entry i belongs to child i as written,
// whatever place the order property gives it.
struct FlexCase {
  const char* name;
  Props container;
  // The origin counts in the results: a column at y 10 with height 200 and end justification puts
  // a 50 high item at 10 + 200 - 50 = 160. A height of 0 goes with a container whose height is
  // left to its content; a fixed height is given both here and as a style property.
  Box4 frame;  // the container's x, y, width, height
  std::vector<Child> children;
  // Content size along the main axis, a width in a row and a height in a column. It is the base
  // size when the style names none. In a column without a height it is also a floor: a flex-basis
  // of 10px with 30 here gives a height of 30.
  std::vector<float> preferred;
  // A floor for items that shrink or are inflexible, not for ones that grow. Two bases of 200 in
  // 300 would become 150 each; with {160, 0} the first stops at 160 and the second takes 140. Two
  // growing items of base 100 still end at 150 each despite the 160.
  std::vector<float> min_content;
  // Added to a main size that comes from the style: 50% of 400 is 200, and an extra of 10 makes
  // 210. A border-box width adds its own margins instead, so 100px with 10px margins gives 120 and
  // the 55 listed there has no effect.
  std::vector<float> extra;
  // Content size across the main axis. It sets the line's size when the container has none, and
  // stretching may then replace it: two items of 10, the first with margins of 10 and 5, make a
  // line of 25, so the first stays 10 high and the second becomes 25.
  std::vector<float> cross;
  // Listed in the order of children, not in visual order. In the order case the last child has -1
  // and sits at x 0, while the first has +3 and sits at 40. The values 1.5 and 2147483648 and the
  // anonymous box all rank as 0 and keep their source order at 10, 20 and 30.
  std::vector<Box4> expected;
};

// The fallback stands in for missing preferred and cross entries, which is how two bare children
// with empty lists become 18 by 18. A missing min_content entry does not become a floor of 18: one
// shrink case expects a width of 0 with that list empty.
std::vector<Box4> run_flex(const FlexCase& c, float fallback = 18) {
  StyledBoxes sb;
  LayoutBox container = sb.styled(c.container);
  // The frame is set before the call because layout_flex takes the container's position and size
  // as input; it does not work them out from the style alone.
  container.x = c.frame.x;
  container.y = c.frame.y;
  container.width = c.frame.width;
  container.height = c.frame.height;
  for (const Child& ch : c.children) {
    // An absent property list gives a default box that was never registered with sb, so the layout
    // has to cope with a child that has no style.
    LayoutBox b = ch.props ? sb.styled(*ch.props) : LayoutBox{};
    b.intrinsic_size = ch.intrinsic;
    container.children.push_back(std::move(b));
  }
  // Writes the results into container.children, so the boxes read below are the ones built above,
  // still at their original indices.
  layout_flex(container, sb.styles, c.preferred, c.min_content, c.extra, c.cross, fallback);
  std::vector<Box4> out;
  for (const LayoutBox& b : container.children) out.push_back({b.x, b.y, b.width, b.height});
  return out;
}

// The table's instances run under the suite name Containers/FlexLayoutTest. The plain TESTs below
// reuse the name without that prefix, so GoogleTest does not see two fixture classes in one suite.
class FlexLayoutTest : public ::testing::TestWithParam<FlexCase> {};

TEST_P(FlexLayoutTest, PlacesItems) {
  const FlexCase& c = GetParam();
  // Comparing whole vectors also catches a wrong number of boxes. The name is streamed because the
  // instances are otherwise told apart by index alone.
  EXPECT_EQ(run_flex(c), c.expected) << c.name;
}

const Props kGrow1{{"flex", "1"}};
const Props kNone{};

// The float results the snapped and spaced cases must reach, bit for bit.
const float kEvenShare = 200.0f / 3.0f;

// Cases come in pairs that sit on both sides of a limit. Three items of 100 with two gaps of 10
// need 320, so at 310 the third wraps to y 20 + 10 = 30, and at 320 it still fits. In the
// wrap-reverse case the 200 wide item's line comes first, 20 high, so the other line starts at 20
// + 10 = 30. That line is 40 high and its flex-start is flipped to the bottom, which puts the
// first item at 30 + 40 - 20 = 50.
INSTANTIATE_TEST_SUITE_P(
    Containers, FlexLayoutTest,
    ::testing::Values(
        FlexCase{"grow in one pass",
                 {}, {0, 0, 300, 0}, {{kGrow1}, {kGrow1}, {kGrow1}}, {50, 50, 50}, {}, {}, {20, 20, 20},
                 {{0, 0, 100, 20}, {100, 0, 100, 20}, {200, 0, 100, 20}}},
        FlexCase{"shrink in proportion to the bases",
                 {}, {0, 0, 300, 0}, {{kNone}, {kNone}}, {200, 200}, {}, {}, {20, 20},
                 {{0, 0, 150, 20}, {150, 0, 150, 20}}},
        FlexCase{"shrink with a frozen minimum",
                 {}, {0, 0, 300, 0}, {{Props{{"min-width", "180px"}}}, {kNone}}, {200, 200}, {}, {}, {20, 20},
                 {{0, 0, 180, 20}, {180, 0, 120, 20}}},
        FlexCase{"min-content floors a shrinking item",
                 {}, {0, 0, 300, 0}, {{kNone}, {kNone}}, {200, 200}, {160, 0}, {}, {20, 20},
                 {{0, 0, 160, 20}, {160, 0, 140, 20}}},
        FlexCase{"min-content does not floor a growing item",
                 {}, {0, 0, 300, 0}, {{Props{{"flex-grow", "1"}}}, {Props{{"flex-grow", "1"}}}}, {100, 100},
                 {160, 0}, {}, {20, 20}, {{0, 0, 150, 20}, {150, 0, 150, 20}}},
        FlexCase{"flex none keeps its base, raised to min-content",
                 {}, {0, 0, 300, 0}, {{Props{{"flex", "none"}}}, {kNone}}, {200, 200}, {250, 0}, {}, {20, 20},
                 {{0, 0, 250, 20}, {250, 0, 50, 20}}},
        // CSS Flexbox 1 §9.7 steps 1 and 2: the line grows when the items'
        // hypothetical sizes (bases within min and max) leave room, and a
        // growing item that its max size holds below its base keeps that
        // size; the room it leaves stays free, not given to an item that
        // does not grow.
        FlexCase{"a growing item held by its max size leaves the room free",
                 {}, {0, 0, 800, 0}, {{kNone}, {Props{{"flex-grow", "1"}, {"max-width", "400px"}}}}, {200, 900},
                 {}, {}, {20, 20}, {{0, 0, 200, 20}, {200, 0, 400, 20}}},
        FlexCase{"and the other growing items share it",
                 {}, {0, 0, 800, 0}, {{kGrow1}, {Props{{"flex-grow", "1"}, {"max-width", "400px"}}}}, {200, 900},
                 {}, {}, {20, 20}, {{0, 0, 400, 20}, {400, 0, 400, 20}}},
        FlexCase{"a shrinking item held by its min size keeps it",
                 {}, {0, 0, 300, 0}, {{kNone}, {Props{{"min-width", "250px"}}}}, {200, 100}, {}, {}, {20, 20},
                 {{0, 0, 50, 20}, {50, 0, 250, 20}}},
        FlexCase{"wrap at 310", {{"flex-wrap", "wrap"}, {"gap", "10px"}}, {0, 0, 310, 0},
                 {{kNone}, {kNone}, {kNone}}, {100, 100, 100}, {}, {}, {20, 20, 20},
                 {{0, 0, 100, 20}, {110, 0, 100, 20}, {0, 30, 100, 20}}},
        FlexCase{"no wrap at 320", {{"flex-wrap", "wrap"}, {"gap", "10px"}}, {0, 0, 320, 0},
                 {{kNone}, {kNone}, {kNone}}, {100, 100, 100}, {}, {}, {20, 20, 20},
                 {{0, 0, 100, 20}, {110, 0, 100, 20}, {220, 0, 100, 20}}},
        FlexCase{"wrap-reverse takes the lines in reverse and flips cross alignment",
                 {{"flex-wrap", "wrap-reverse"}, {"gap", "10px"}, {"align-items", "flex-start"}}, {0, 0, 310, 0},
                 {{kNone}, {Props{{"align-self", "flex-end"}}}, {kNone}, {kNone}}, {90, 90, 90, 200}, {}, {},
                 {20, 20, 40, 20}, {{0, 50, 90, 20}, {100, 30, 90, 20}, {200, 30, 90, 40}, {0, 0, 200, 20}}},
        FlexCase{"row-reverse mirrors the placement", {{"flex-direction", "row-reverse"}}, {0, 0, 300, 0},
                 {{kNone}, {kNone}}, {50, 100}, {}, {}, {20, 20}, {{250, 0, 50, 20}, {150, 0, 100, 20}}},
        FlexCase{"auto margins beat justify-content", {{"justify-content", "center"}}, {0, 0, 300, 0},
                 {{kNone}, {Props{{"margin-left", "auto"}}}}, {50, 50}, {}, {}, {20, 20},
                 {{0, 0, 50, 20}, {250, 0, 50, 20}}},
        FlexCase{"auto margin from the shorthand", {}, {0, 0, 300, 0}, {{Props{{"margin", " auto "}}}}, {100}, {},
                 {}, {20}, {{100, 0, 100, 20}}},
        FlexCase{"space-between", {{"justify-content", "space-between"}}, {0, 0, 300, 0},
                 {{kNone}, {kNone}, {kNone}}, {50, 50, 50}, {}, {}, {20, 20, 20},
                 {{0, 0, 50, 20}, {125, 0, 50, 20}, {250, 0, 50, 20}}},
        FlexCase{"space-around", {{"justify-content", "space-around"}}, {0, 0, 300, 0}, {{kNone}, {kNone}},
                 {50, 50}, {}, {}, {20, 20}, {{50, 0, 50, 20}, {200, 0, 50, 20}}},
        FlexCase{"space-evenly", {{"justify-content", "space-evenly"}}, {0, 0, 300, 0}, {{kNone}, {kNone}},
                 {50, 50}, {}, {}, {20, 20},
                 {{kEvenShare, 0, 50, 20}, {kEvenShare + (50 + kEvenShare), 0, 50, 20}}},
        FlexCase{"justify-content end in a column",
                 {{"flex-direction", "column"}, {"height", "200px"}, {"justify-content", "flex-end"}},
                 {5, 10, 80, 200}, {{kNone}}, {50}, {}, {}, {30}, {{5, 160, 80, 50}}},
        // Grow factors whose sum overflows to infinity leave the free space undistributed.
        FlexCase{"grow residue of 0.3 goes to the last growable item",
                 {}, {0, 0, 100.3f, 0}, {{Props{{"flex-grow", "2e38"}}}, {Props{{"flex-grow", "2e38"}}}},
                 {100, 0}, {}, {}, {20, 20}, {{0, 0, 100, 20}, {100, 0, 100.3f - 100.0f, 20}}},
        FlexCase{"grow residue of 1.5 is left",
                 {}, {0, 0, 101.5f, 0}, {{Props{{"flex-grow", "2e38"}}}, {Props{{"flex-grow", "2e38"}}}},
                 {100, 0}, {}, {}, {20, 20}, {{0, 0, 100, 20}, {100, 0, 0, 20}}},
        // A shrinkable item of base 0 has no scaled factor: the pass stops at once.
        FlexCase{"shrink residue of 0.3 goes to the last shrinkable item",
                 {}, {0, 0, 100, 0}, {{Props{{"flex-shrink", "0"}}}, {kNone}}, {100.3f, 0}, {}, {}, {20, 20},
                 {{0, 0, 100.3f, 20}, {100.3f, 0, 100.0f - 100.3f, 20}}},
        FlexCase{"shrink residue of 0.7 is left",
                 {}, {0, 0, 100, 0}, {{Props{{"flex-shrink", "0"}}}, {kNone}}, {100.7f, 0}, {}, {}, {20, 20},
                 {{0, 0, 100.7f, 20}, {100.7f, 0, 0, 20}}},
        FlexCase{"order keys", {}, {0, 0, 300, 0},
                 {{Props{{"order", "+3"}}}, {Props{{"order", "1.5"}}}, {Props{{"order", "2147483648"}}}, {},
                  {Props{{"order", " -1 "}}}},
                 {10, 10, 10, 10, 10}, {}, {}, {20, 20, 20, 20, 20},
                 {{40, 0, 10, 20}, {10, 0, 10, 20}, {20, 0, 10, 20}, {30, 0, 10, 20}, {0, 0, 10, 20}}},
        FlexCase{"flex-basis percentage plus the main extra", {}, {0, 0, 400, 0},
                 {{Props{{"flex-basis", "50%"}}}}, {30}, {}, {10}, {20}, {{0, 0, 210, 20}}},
        FlexCase{"flex 2 3 10px", {}, {0, 0, 40, 0}, {{Props{{"flex", "2 3 10px"}}}, {Props{{"flex", "10px"}}}},
                 {99, 99}, {}, {}, {20, 20}, {{0, 0, 30, 20}, {30, 0, 10, 20}}},
        FlexCase{"flex 1 auto keeps the preferred size as basis", {}, {0, 0, 100, 0},
                 {{Props{{"flex", "1 auto"}}}, {kNone}}, {60, 20}, {}, {}, {20, 20},
                 {{0, 0, 80, 20}, {80, 0, 20, 20}}},
        FlexCase{"an indefinite column takes a length flex-basis", {{"flex-direction", "column"}, {"gap", "5px"}},
                 {0, 0, 50, 0}, {{Props{{"flex-basis", "100px"}}}, {Props{{"flex-basis", "100px"}}}}, {30, 40}, {},
                 {}, {10, 10}, {{0, 0, 50, 100}, {0, 105, 50, 100}}},
        FlexCase{"and keeps each item at least its content height", {{"flex-direction", "column"}},
                 {0, 0, 50, 0}, {{Props{{"flex-basis", "10px"}}}, {Props{{"flex", "1 1 0px"}}}}, {30, 40}, {},
                 {}, {10, 10}, {{0, 0, 50, 30}, {0, 30, 50, 40}}},
        FlexCase{"but not a percentage one", {{"flex-direction", "column"}},
                 {0, 0, 50, 0}, {{Props{{"flex-basis", "50%"}}}}, {30}, {},
                 {}, {10}, {{0, 0, 50, 30}}},
        FlexCase{"border-box width takes only the margins", {}, {0, 0, 500, 0},
                 {{Props{{"width", "100px"}, {"box-sizing", "border-box"}, {"margin", "10px"}, {"padding", "7px"}}}},
                 {0}, {}, {55}, {20}, {{0, 0, 120, 20}}},
        FlexCase{"aspect-ratio from the cross length", {}, {0, 0, 500, 0},
                 {{Props{{"aspect-ratio", "2 / 1"}, {"height", "50px"}}}}, {0}, {}, {4}, {20}, {{0, 0, 104, 50}}},
        FlexCase{"an image keeps its intrinsic cross size", {}, {0, 0, 500, 0},
                 {{std::nullopt, std::pair{40.0f, 30.0f}}, {kNone}}, {40, 40}, {}, {}, {0, 60},
                 {{0, 0, 40, 30}, {40, 0, 40, 60}}},
        FlexCase{"align-content center", {{"flex-wrap", "wrap"}, {"height", "100px"}, {"align-content", "center"}},
                 {0, 0, 100, 100}, {{kNone}, {kNone}}, {100, 100}, {}, {}, {30, 30},
                 {{0, 20, 100, 30}, {0, 50, 100, 30}}},
        FlexCase{"align-content normal stretches the lines", {{"flex-wrap", "wrap"}, {"height", "100px"}},
                 {0, 0, 100, 100}, {{kNone}, {kNone}}, {100, 100}, {}, {}, {30, 30},
                 {{0, 0, 100, 50}, {0, 50, 100, 50}}},
        FlexCase{"align-items center on the container's cross size",
                 {{"height", "100px"}, {"align-items", "center"}}, {0, 0, 100, 100}, {{kNone}}, {50}, {}, {}, {40},
                 {{0, 30, 50, 40}}},
        FlexCase{"stretch fills the line unless the item has a height", {{"height", "80px"}}, {0, 0, 100, 80},
                 {{kNone}, {Props{{"height", "40px"}}}}, {50, 50}, {}, {}, {10, 10},
                 {{0, 0, 50, 80}, {50, 0, 50, 40}}},
        FlexCase{"cross paddings are taken off the stretched height", {{"height", "80px"}}, {0, 0, 100, 80},
                 {{Props{{"padding-top", "5px"}, {"padding-bottom", "15px"}}}}, {50}, {}, {}, {10},
                 {{0, 0, 50, 60}}},
        FlexCase{"cross margins come off the stretched height", {{"height", "100px"}}, {0, 0, 100, 100},
                 {{Props{{"margin-top", "10px"}, {"margin-bottom", "5px"}}}}, {50}, {}, {}, {10},
                 {{0, 0, 50, 85}}},
        FlexCase{"cross margins count in the room to align in",
                 {{"height", "100px"}, {"align-items", "center"}}, {0, 0, 100, 100},
                 {{Props{{"height", "20px"}, {"margin-top", "10px"}}}}, {50}, {}, {}, {10}, {{0, 35, 50, 20}}},
        FlexCase{"cross margins make the line taller", {}, {0, 0, 100, 0},
                 {{Props{{"margin-top", "10px"}, {"margin-bottom", "5px"}}}, {kNone}}, {50, 50}, {}, {}, {10, 10},
                 {{0, 0, 50, 10}, {50, 0, 50, 25}}},
        FlexCase{"column items lose their main margins", {{"flex-direction", "column"}, {"height", "100px"}},
                 {0, 0, 60, 100}, {{Props{{"margin-top", "10px"}, {"margin-bottom", "5px"}, {"flex-grow", "1"}}}},
                 {15}, {}, {}, {10}, {{0, 0, 60, 85}}},
        FlexCase{"column items lose their main inset", {{"flex-direction", "column"}}, {0, 0, 60, 0},
                 {{Props{{"padding-top", "4px"}, {"border-bottom-width", "2px"}, {"border-bottom-style", "solid"}}}}, {30}, {}, {}, {20},
                 {{0, 0, 60, 24}}},
        FlexCase{"em lengths use the item's own font size", {{"font-size", "10px"}}, {0, 0, 500, 0},
                 {{Props{{"font-size", "20px"}, {"flex-basis", "2em"}, {"margin-left", "1em"}}}}, {0}, {}, {20},
                 {10}, {{0, 0, 60, 10}}},
        FlexCase{"a wrapping container aligns its one line",
                 {{"flex-wrap", "wrap"}, {"height", "100px"}, {"align-content", "flex-end"}}, {0, 0, 100, 100},
                 {{kNone}}, {50}, {}, {}, {30}, {{0, 70, 50, 30}}},
        FlexCase{"the one line of a row stays within the container's max-height",
                 {{"max-height", "100px"}, {"align-items", "center"}}, {0, 0, 100, 0},
                 {{Props{{"height", "50px"}}}, {Props{{"height", "150px"}}}}, {10, 10}, {}, {}, {50, 150},
                 {{0, 25, 10, 50}, {10, -25, 10, 150}}},
        FlexCase{"an aspect ratio passes a max height over to the width",
                 {{"height", "100px"}, {"align-items", "flex-start"}}, {0, 0, 100, 100},
                 {{Props{{"aspect-ratio", "2"}, {"max-height", "20px"}}}}, {80}, {}, {}, {10}, {{0, 0, 40, 20}}},
        FlexCase{"a stretched aspect item sizes its base from the cross size", {{"height", "100px"}},
                 {0, 0, 100, 100}, {{Props{{"aspect-ratio", "2"}, {"max-width", "40px"}}}}, {220}, {}, {}, {10},
                 {{0, 0, 40, 20}}},
        FlexCase{"a column's aspect item passes its min height over to the width",
                 {{"flex-direction", "column"}, {"height", "100px"}, {"align-items", "start"}}, {0, 0, 100, 100},
                 {{Props{{"aspect-ratio", "2"}, {"min-height", "40px"}}}}, {0}, {}, {}, {0}, {{0, 0, 80, 40}}},
        FlexCase{"a given width with a stretch keeps both", {{"height", "100px"}}, {0, 0, 100, 100},
                 {{Props{{"aspect-ratio", "2"}, {"width", "40px"}}}}, {40}, {}, {}, {10}, {{0, 0, 40, 100}}},
        FlexCase{"lines break by the sizes within each max", {{"flex-wrap", "wrap"}}, {0, 0, 600, 0},
                 {{Props{{"flex-basis", "600px"}, {"max-width", "300px"}}}, {kNone}}, {0, 300}, {}, {}, {10, 10},
                 {{0, 0, 300, 10}, {300, 0, 300, 10}}},
        FlexCase{"an auto-height wrapping row shares the room its min-height gives",
                 {{"flex-wrap", "wrap"}, {"min-height", "100px"}, {"align-items", "center"}}, {0, 0, 100, 0},
                 {{kNone}, {kNone}}, {10, 10}, {}, {}, {10, 20}, {{0, 45, 10, 10}, {10, 40, 10, 20}}},
        FlexCase{"unsafe end overflows the line, safe end keeps the start", {{"height", "100px"}},
                 {0, 0, 100, 100},
                 {{Props{{"align-self", "unsafe end"}, {"height", "150px"}}},
                  {Props{{"align-self", "safe end"}, {"height", "150px"}}}},
                 {50, 50}, {}, {}, {150, 150}, {{0, -50, 50, 150}, {50, 0, 50, 150}}},
        FlexCase{"self-end is not flipped by wrap-reverse, flex-end is",
                 {{"flex-wrap", "wrap-reverse"}, {"height", "100px"}}, {0, 0, 100, 100},
                 {{Props{{"align-self", "self-end"}, {"height", "10px"}}},
                  {Props{{"align-self", "flex-end"}, {"height", "10px"}}}},
                 {50, 50}, {}, {}, {10, 10}, {{0, 90, 50, 10}, {50, 0, 50, 10}}},
        FlexCase{"missing list entries use the fallback", {}, {0, 0, 500, 0}, {{kNone}, {kNone}}, {}, {}, {}, {},
                 {{0, 0, 18, 18}, {18, 0, 18, 18}}},
        FlexCase{"no children", {}, {0, 0, 100, 0}, {}, {}, {}, {}, {}, {}}));

// Three widths of a rounded third need not add up to exactly 100 in float, so the last item is
// fitted to the container's end edge.
TEST(FlexLayoutTest, EndSnapPutsTheLastItemOnTheEdge) {
  // An origin of 0.1 has no exact float value, so adding it rounds and a missing snap can show.
  // The expected list stays empty because run_flex does not read it.
  FlexCase c{"thirds", {}, {0.1f, 0, 100, 0}, {{kGrow1}, {kGrow1}, {kGrow1}}, {}, {}, {}, {20, 20, 20}, {}};
  auto boxes = run_flex(c);
  // Stops the test on a wrong count, since the next lines index the vector.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].x + boxes[2].width, 0.1f + 100.0f);
  // The grouping matters: width and the zero gap are summed first and the origin is added last.
  // Float addition is not associative, so another order could differ in the last bit. Items before
  // the last keep this plain sum.
  EXPECT_EQ(boxes[1].x, 0.1f + (100.0f / 3.0f + 0.0f));
  // Mirrored placement is not snapped.
  c.container = {{"flex-direction", "row-reverse"}};
  // Only a width is compared, because here the items are placed from the other end and their edges
  // need not land on exact sums. The item sizes must not depend on the direction.
  auto mirrored = run_flex(c);
  EXPECT_EQ(mirrored[0].width, boxes[0].width);
}

// The forced height is state outside the boxes: set_forced_height stores it and the next
// layout_flex call consumes it. If it stayed, it would leak into whichever container is laid out
// next.
TEST(FlexLayoutTest, ForcedCrossSizeIsUsedByOneCall) {
  StyledBoxes sb;
  LayoutBox container = sb.styled({});
  container.width = 100;
  container.children.push_back(sb.styled({}));
  std::vector<float> preferred{50}, cross{10};
  set_forced_height(70.0f);
  layout_flex(container, sb.styles, preferred, {}, {}, cross, 18);
  // The item's own cross size is 10, so 70 can only come from the stored height, which the
  // stretched item fills.
  EXPECT_EQ(container.children[0].height, 70);
  EXPECT_FALSE(forced_height().has_value());
  layout_flex(container, sb.styles, preferred, {}, {}, cross, 18);
  // The same container is laid out again, so this also shows that the 70 left in the child by the
  // first call is not taken as input by the second.
  EXPECT_EQ(container.children[0].height, 10);

  // A column container clears the cell too, without taking its size.
  LayoutBox column = sb.styled({{"flex-direction", "column"}});
  // The preferred and cross lists from above still match, as this container has one child too.
  column.children.push_back(sb.styled({}));
  set_forced_height(70.0f);
  layout_flex(column, sb.styles, preferred, {}, {}, cross, 18);
  EXPECT_FALSE(forced_height().has_value());
}

// Makes no claim about the geometry. It requires that the layout ends and returns for every value,
// and a build with sanitizers would also report undefined float to integer conversions or bad
// indexing on the way.
TEST(FlexLayoutTest, HostileNumbersStayDefined) {
  // The values cover separate paths: 1e39 is beyond the float range of about 3.4e38, 3e38 fits but
  // overflows once two are added, and the words may or may not be accepted as numbers by the
  // parser.
  const char* values[] = {"1e39", "inf", "-inf", "nan", "-1e39", "3e38"};
  for (const char* v : values) {
    StyledBoxes sb;
    // With wrapping on, the extreme gap takes part in breaking lines as well as in placing items.
    LayoutBox container = sb.styled({{"gap", std::string(v) + "px"}, {"flex-wrap", "wrap"}});
    container.width = 300;
    for (int i = 0; i < 4; ++i)
      container.children.push_back(sb.styled({{"flex", std::string(v) + " " + v + " " + v + "px"},
                                              {"min-width", std::string(v) + "px"},
                                              {"max-width", std::string(v) + "px"},
                                              {"order", v}}));
    // Four entries for four children, so each child meets a different extreme: a huge value, NaN,
    // a huge negative one and infinity. Passing the list for all four parameters combines them
    // with the style values above.
    std::vector<float> lists{1e38f, std::numeric_limits<float>::quiet_NaN(), -1e38f,
                             std::numeric_limits<float>::infinity()};
    layout_flex(container, sb.styles, lists, lists, lists, lists, std::numeric_limits<float>::infinity());
    // Records nothing that can fail; reaching it is the result.
    SUCCEED() << v;
  }
}

// The item's own value wins unless it is auto, blank or absent, in which case the container's
// value is used.
TEST(FlexAlignmentTest, AlignSelfOrTheContainersValue) {
  StyledBoxes sb;
  LayoutBox self = sb.styled({{"align-self", " center "}});
  LayoutBox automatic = sb.styled({{"align-self", "auto"}});
  LayoutBox blank = sb.styled({{"align-self", "  "}});
  EXPECT_EQ(item_alignment(self, sb.styles, "stretch"), "center");
  // The item's value comes back trimmed, but the container's is passed through as given, with its
  // leading space. A caller that needs it clean has to trim it first.
  EXPECT_EQ(item_alignment(automatic, sb.styles, " end"), " end");
  EXPECT_EQ(item_alignment(blank, sb.styles, "stretch"), "stretch");
  EXPECT_EQ(item_alignment(LayoutBox{}, sb.styles, "baseline"), "baseline");
}

// A side's longhand decides for that side and the shorthand fills in the others: top is 0 here
// despite margin being auto, while right has no longhand and becomes auto.
TEST(FlexAlignmentTest, AutoMarginSides) {
  StyledBoxes sb;
  LayoutBox longhand = sb.styled({{"margin-left", "auto"}, {"margin", "auto"}, {"margin-top", "0"}});
  EXPECT_TRUE(margin_is_auto(longhand, sb.styles, "left"));
  EXPECT_TRUE(margin_is_auto(longhand, sb.styles, "right"));
  EXPECT_FALSE(margin_is_auto(longhand, sb.styles, "top"));
  // In the two-value form the second value covers left and right, so left is 0 even though the
  // text begins with auto. Looking for the word anywhere in the shorthand would get this wrong.
  LayoutBox two_values = sb.styled({{"margin", "auto 0"}});
  EXPECT_FALSE(margin_is_auto(two_values, sb.styles, "left"));
  EXPECT_FALSE(margin_is_auto(LayoutBox{}, sb.styles, "left"));
}

}  // namespace
}  // namespace layout
