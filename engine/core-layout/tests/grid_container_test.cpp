/*
 * Checks grid containers at two levels. Some tests call single steps directly on styled boxes:
 * placing items in cells, turning track positions into offsets, handing tracks to a subgrid.
 * Others send a whole page through lay_out_grid, which parses, styles and lays it out, and then
 * read border boxes by element id from the returned GridPage. Text is measured as 10 px squares
 * under the base sheet, so expected widths can be counted from the letters. Multi-column boxes are
 * tested with the same helpers.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "html/parser.h"
#include "layout/driver.h"
#include "layout/grid_columns.h"
#include "layout/grid_container.h"
#include "layout/text_measure.h"
#include "styled_boxes.h"

namespace layout {
namespace {

using testing::Props;
using testing::StyledBoxes;

}  // namespace

// Lets gtest print a placement in a failure message. It is found by argument-dependent lookup, so
// it has to sit in namespace layout itself and not in the unnamed one, which is closed above and
// opened again below.
void PrintTo(const GridPlacement& p, std::ostream* os) {
  *os << "{row " << p.row << ", column " << p.column << ", spans " << p.column_span << " x " << p.row_span << "}";
}

namespace {

// Keeps the document beside the layout because boxes refer to nodes, and the document is needed to
// read their attributes. References returned by by_id point into laid_out, so the page must
// outlive them.
struct GridPage {
  dom::Document doc;
  StyledLayout laid_out;

  // Searches the box tree depth first with an explicit stack. Boxes without a node and text boxes
  // are passed over; the test for a node comes first because *b->node is read after it.
  const LayoutBox& by_id(std::string_view id) const {
    std::vector<const LayoutBox*> stack{&laid_out.root};
    while (!stack.empty()) {
      const LayoutBox* b = stack.back();
      stack.pop_back();
      if (b->node && !b->text && doc.get_attribute(*b->node, "id") == std::optional<std::string_view>(id)) return *b;
      for (const LayoutBox& c : b->children) stack.push_back(&c);
    }
    ADD_FAILURE() << "no box #" << id;
    // Gives the caller a valid reference once the failure is recorded, so the test can run on to
    // its other checks.
    static const LayoutBox none;
    return none;
  }
  Rect border(std::string_view id) const { return by_id(id).border_box(); }
};

// Ahem text: every glyph a 10 px square.
constexpr std::string_view kGridSheet = "body{margin:0;font-size:10px;line-height:1}";

// The base sheet goes first, so a test's own rule wins over it at equal specificity. EXPECT is
// used because ASSERT cannot return from a function that yields a value; if layout fails, laid_out
// keeps its default state.
GridPage lay_out_grid(std::string_view html, std::string_view css = "", float width = 800) {
  GridPage page;
  page.doc = html::parse_document(html);
  const AhemTextMeasure ahem;
  auto result = style_and_layout(page.doc, std::string(kGridSheet) + std::string(css), width, ahem);
  EXPECT_TRUE(result) << html;
  if (result) page.laid_out = std::move(*result);
  return page;
}

// --- placement ---------------------------------------------------------------

struct PlacementCase {
  const char* name;
  GridFlow flow;
  std::vector<Props> items;
  // The numbers stand for row, column, column span and row span, in that order. Rows and columns
  // count from 0 but CSS lines from 1, so grid-column 2 is column 1.
  std::vector<GridPlacement> expected;
};

class GridPlacementFlowTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(GridPlacementFlowTest, PlacesItemsInCells) {
  const PlacementCase& c = GetParam();
  StyledBoxes sb;
  std::vector<LayoutBox> items;
  for (const Props& p : c.items) items.push_back(sb.styled(p));
  EXPECT_EQ(place_grid_items(items, sb.styles, c.flow), c.expected) << c.name;
}

// One number serves as both the row hint and the row track count. In column flow it is the depth
// at which items move on to the next column: with two rows, five items land in columns 0, 0, 1, 1
// and 2.
GridFlow flow_of(std::uint64_t columns, std::uint64_t rows = 1, bool column_flow = false) {
  GridFlow f;
  f.columns = columns;
  f.row_hint = rows;
  f.row_tracks = rows;
  f.column_flow = column_flow;
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GridPlacementFlowTest,
    ::testing::Values(
        PlacementCase{"row flow fills rows", flow_of(2), {{}, {}, {}}, {{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}}},
        PlacementCase{"one column stacks the items", flow_of(1), {{}, {}, {}, {}},
                      {{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}, {3, 0, 1, 1}}},
        PlacementCase{"column flow of five items in two rows", flow_of(3, 2, true), {{}, {}, {}, {}, {}},
                      {{0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}, {0, 2, 1, 1}}},
        PlacementCase{"a span of 3 in 2 columns is held to 2", flow_of(2), {{{"grid-column", "span 3"}}},
                      {{0, 0, 2, 1}}},
        PlacementCase{"a wide item moves to the next row", flow_of(3), {{}, {}, {{"grid-column", "span 2"}}},
                      {{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 2, 1}}},
        PlacementCase{"definite cells are skipped by later auto items",
                      flow_of(2),
                      {{{"grid-row", "1"}, {"grid-column", "1"}}, {}, {}},
                      {{0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1}}},
        PlacementCase{"definite row, first free column", flow_of(3),
                      {{{"grid-row", "2"}, {"grid-column", "1 / 3"}}, {{"grid-row", "2"}}},
                      {{1, 0, 2, 1}, {1, 2, 1, 1}}},
        PlacementCase{"definite column, first free row from the cursor", flow_of(2),
                      {{{"grid-column", "2"}, {"grid-row", "span 2"}}, {{"grid-column", "2"}}},
                      {{0, 1, 1, 2}, {2, 1, 1, 1}}},
        PlacementCase{"a line past the columns is held to the last column", flow_of(2), {{{"grid-column", "7"}}},
                      {{0, 1, 1, 1}}},
        PlacementCase{"huge lines and spans stay within the limits", flow_of(3),
                      {{{"grid-row", "100000000"}, {"grid-column", "span 1000000000"}}, {{"grid-row", "span 99999999"}}},
                      {{9999, 0, 3, 1}, {10000, 0, 1, 10000}}}));

// Items d and a take their areas without moving the cursor. The name nowhere matches no area, so
// only its column counts and it gets the free cell at row 0, column 2. The plain item then finds
// row 0 full and takes row 1, column 0, ahead of the cells of d.
TEST(GridPlacementFlowTest, NamedAreasTakeTheirCellsAndLeaveTheCursor) {
  StyledBoxes sb;
  GridAreas areas = parse_grid_template_areas("'a a b' 'c d d'");
  GridFlow flow = flow_of(3, 2);
  // The flow holds a pointer, so areas must live until the placement is done.
  flow.areas = &areas;
  std::vector<LayoutBox> items;
  items.push_back(sb.styled({{"grid-area", "d"}}));
  items.push_back(sb.styled({{"grid-area", "a"}}));
  items.push_back(sb.styled({{"grid-area", "nowhere"}, {"grid-column", "3"}}));
  items.push_back(sb.styled({}));
  const std::vector<GridPlacement> expected{{1, 1, 2, 1}, {0, 0, 2, 1}, {0, 2, 1, 1}, {1, 0, 1, 1}};
  EXPECT_EQ(place_grid_items(items, sb.styles, flow), expected);
}

TEST(GridPlacementFlowTest, RandomHugePlacementsStayBounded) {
  StyledBoxes sb;
  std::vector<LayoutBox> items;
  std::uint64_t seed = 12345;
  auto next = [&] {
    // The fixed seed gives the same placements on every run. The shift keeps the top 31 bits, so
    // spans can reach about two billion.
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return seed >> 33;
  };
  for (int i = 0; i < 10000; ++i) {
    const std::string row = std::to_string(static_cast<std::int64_t>(next() % 40000) - 20000);
    const std::string span = "span " + std::to_string(next() % 3000000000ull);
    // Mixes the kinds: i = 3 has a definite row and column, i = 2 spans on both axes, and i = 0
    // has a row span in a definite column.
    items.push_back(sb.styled({{"grid-row", i % 2 ? row : span}, {"grid-column", i % 3 ? span : row}}));
  }
  const auto placed = place_grid_items(items, sb.styles, flow_of(10000, 10000, false));
  ASSERT_EQ(placed.size(), items.size());
  for (const GridPlacement& p : placed) {
    // The row bound is the end that the huge-line case above reaches, 10000 + 10000. Columns must
    // stay within the 10000 given in the flow.
    EXPECT_LE(p.row + p.row_span, 20000u);
    EXPECT_LE(p.column + p.column_span, 10000u);
  }
}

TEST(GridTrackOffsetsTest, AddsTheOffsetAndOneGapPerTrack) {
  const std::vector<float> positions{0, 100, 200};
  // Track i moves by both offsets plus i gaps: in the second check the last track goes to 200 + 5
  // + 2 × 10 = 225.
  EXPECT_EQ(grid_track_offsets(positions, 0, 50, 0), (std::vector<float>{50, 150, 250}));
  EXPECT_EQ(grid_track_offsets(positions, 0, 5, 10), (std::vector<float>{5, 115, 225}));
  EXPECT_EQ(grid_track_offsets(positions, 2, 0, 1), (std::vector<float>{2, 103, 204}));
}

TEST(SubgridOfferTest, TheSpannedColumnsAreHandedOverOnce) {
  StyledBoxes sb;
  const LayoutBox sub = sb.styled({{"grid-template-columns", " subgrid "}});
  const LayoutBox plain = sb.styled({{"grid-template-columns", "1fr"}});
  const std::vector<float> positions{0, 110, 220};
  const std::vector<float> sizes{100, 100, 100};
  // The slot is shared by whatever runs on this thread, so it is emptied first; a leftover record
  // would upset the check after the plain box, which must offer nothing.
  subgrid_columns_slot()->borrow_mut()->reset();
  offer_subgrid_tracks(plain, sb.styles, 0, 2, positions, sizes, 10);
  EXPECT_FALSE(subgrid_columns_slot()->borrow()->has_value());
  // A span of 5 from column 1 runs past the three tracks and is held to columns 1 and 2. Their
  // positions are handed over unchanged, not counted from the first spanned column.
  offer_subgrid_tracks(sub, sb.styles, 1, 5, positions, sizes, 10);
  {
    // This borrow ends with the block, before layout_grid takes the record out of the slot.
    auto held = subgrid_columns_slot()->borrow();
    ASSERT_TRUE(held->has_value());
    EXPECT_EQ((*held)->positions, (std::vector<float>{110, 220}));
    EXPECT_EQ((*held)->widths, (std::vector<float>{100, 100}));
    EXPECT_EQ((*held)->column_gap, 10);
  }
  LayoutBox grid = sb.styled({{"grid-template-columns", "subgrid"}});
  grid.width = 300;
  GridColumns first = layout_grid(grid, sb.styles, 16, {}, {}, {});
  EXPECT_EQ(first.positions, (std::vector<float>{110, 220}));
  GridColumns second = layout_grid(grid, sb.styles, 16, {}, {}, {});
  EXPECT_EQ(second.widths, (std::vector<float>{300}));
  // An offer past the last column hands nothing over.
  offer_subgrid_tracks(sub, sb.styles, 3, 1, positions, sizes, 10);
  EXPECT_FALSE(subgrid_columns_slot()->borrow()->has_value());
}

// --- the container in block layout ---------------------------------------------

TEST(GridContainerTest, ColumnFlowDealsItemsIntoColumnsAsWideAsTheirWidestItem) {
  // With two rows, a and b fill the first column, c and d the second, and e opens the third. The
  // four letters of b make the first column 40 wide and a is stretched to it; d makes the second
  // 30 wide, so e starts at 70.
  GridPage page = lay_out_grid(
      "<div id=g><div id=a>XX</div><div id=b>XXXX</div><div id=c>X</div><div id=d>XXX</div>"
      "<div id=e>XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX</div></div>",
      "#g{display:grid;grid-auto-flow:column;grid-template-rows:repeat(2,auto);justify-content:start;width:400px}");
  EXPECT_EQ(page.border("a").x, 0);
  EXPECT_EQ(page.border("b").x, 0);
  EXPECT_EQ(page.border("a").width, 40);
  EXPECT_EQ(page.border("c").x, 40);
  EXPECT_EQ(page.border("d").x, 40);
  EXPECT_EQ(page.border("c").width, 30);
  EXPECT_EQ(page.border("e").x, 70);
  EXPECT_EQ(page.border("e").width, 610);  // an auto track holds its item's min-content width, overflowing the grid
  EXPECT_EQ(page.border("b").y, 10);
  EXPECT_EQ(page.border("e").y, 0);
}

TEST(GridContainerTest, ASpanningItemGrowsItsRowsEvenly) {
  GridPage page = lay_out_grid(
      "<div id=g><div id=a><div style='height:30px'></div></div><div id=s></div>"
      "<div id=b><div style='height:40px'></div></div></div>",
      "#g{display:grid;grid-template-columns:100px 100px;row-gap:10px;width:200px}"
      "#s{grid-column:2;grid-row:1 / span 2;height:100px}");
  // The rows begin as 30 and 40, which with the gap makes 80. The spanning item of 100 lacks 20,
  // split evenly into 10 for each row, so they end as 40 and 50 and the second starts at 40 + 10 =
  // 50.
  EXPECT_EQ(page.border("a").y, 0);
  EXPECT_EQ(page.border("a").height, 40);  // 30 + 10, stretched
  EXPECT_EQ(page.border("b").y, 50);
  EXPECT_EQ(page.border("b").height, 50);  // 40 + 10
  EXPECT_EQ(page.border("g").height, 100);
}

TEST(GridContainerTest, JustifyContentCenterMovesTheColumns) {
  GridPage page = lay_out_grid("<div id=g><div id=a></div><div id=b></div><div id=c></div></div>",
                               "#g{display:grid;grid-template-columns:100px 100px 100px;justify-content:center;"
                               "width:400px}");
  // The columns take 300 of the 400, and half of the remaining 100 goes before the first one.
  EXPECT_EQ(page.border("a").x, 50);
  EXPECT_EQ(page.border("b").x, 150);
  EXPECT_EQ(page.border("c").x, 250);
}

TEST(GridContainerTest, AlignContentWithoutAHeightLeavesRowsAtTheTop) {
  // Without a height the container is just as tall as its rows, so there is no space to share out.
  // With a height of 100, the spare 80 goes between the two rows and b starts at 10 + 80.
  GridPage page = lay_out_grid("<div id=g><div id=a style='height:10px'></div><div id=b style='height:10px'></div></div>",
                               "#g{display:grid;align-content:space-between}");
  EXPECT_EQ(page.border("a").y, 0);
  EXPECT_EQ(page.border("b").y, 10);
  GridPage tall = lay_out_grid("<div id=g><div id=a style='height:10px'></div><div id=b style='height:10px'></div></div>",
                               "#g{display:grid;align-content:space-between;height:100px}");
  EXPECT_EQ(tall.border("b").y, 90);
}

struct SelfCase {
  const char* name;
  const char* item_style;
  Rect expected;  // border box
};

class GridSelfAlignmentTest : public ::testing::TestWithParam<SelfCase> {};

// One 200 × 50 area; the item holds 80 px of text.
TEST_P(GridSelfAlignmentTest, PlacesTheItemInItsArea) {
  const SelfCase& c = GetParam();
  GridPage page = lay_out_grid(std::string("<div id=g><div id=i style='") + c.item_style + "'>XXXXXXXX</div></div>",
                               "#g{display:grid;grid-template-columns:200px;grid-template-rows:50px;width:200px}");
  const Rect r = page.border("i");
  EXPECT_EQ(r.x, c.expected.x) << c.name;
  EXPECT_EQ(r.y, c.expected.y) << c.name;
  EXPECT_EQ(r.width, c.expected.width) << c.name;
  EXPECT_EQ(r.height, c.expected.height) << c.name;
}

// Centring 80 px of text in 200 gives x 60 and end gives 120. A 70 px item centred in 50 gives y
// -10, since negative space is halved too. Stretching subtracts the margins: 50 - 10 - 5 = 35
// high, 200 - 15 - 5 = 180 wide. With an end margin of 20 the box starts at 200 - 20 - 80 = 100. A
// ratio of 2 makes a 40 px width 20 high unless stretch is asked for by name.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridSelfAlignmentTest,
    ::testing::Values(SelfCase{"stretched both ways", "", {0, 0, 200, 50}},
                      SelfCase{"justify-self center", "justify-self:center", {60, 0, 80, 50}},
                      SelfCase{"justify-self start", "justify-self:start", {0, 0, 80, 50}},
                      SelfCase{"justify-self end", "justify-self:end", {120, 0, 80, 50}},
                      SelfCase{"align-self center moves a tall item up", "align-self:center;height:70px",
                               {0, -10, 200, 70}},
                      SelfCase{"an explicit height is not stretched", "align-self:stretch;height:10px",
                               {0, 0, 200, 10}},
                      SelfCase{"align-self end", "align-self:end;height:20px", {0, 30, 200, 20}},
                      SelfCase{"stretching leaves room for the vertical margins", "margin:10px 0 5px",
                               {0, 10, 200, 35}},
                      SelfCase{"and for the horizontal ones", "margin:0 15px 0 5px", {5, 0, 180, 50}},
                      SelfCase{"percentage margins resolve against the area", "width:50%;margin-left:10%",
                               {20, 0, 100, 50}},
                      SelfCase{"a border-box width keeps its paddings inside",
                               "width:100px;padding:0 10px;box-sizing:border-box", {0, 0, 100, 50}},
                      SelfCase{"a width wider than the area overflows it", "width:300px", {0, 0, 300, 50}},
                      SelfCase{"normal stretches", "align-self:normal;justify-self:normal", {0, 0, 200, 50}},
                      SelfCase{"an aspect ratio keeps its height under normal", "width:40px;aspect-ratio:2",
                               {0, 0, 40, 20}},
                      SelfCase{"an aspect ratio is stretched on request", "width:40px;aspect-ratio:2;align-self:stretch",
                               {0, 0, 40, 50}},
                      SelfCase{"end alignment moves the margin box", "justify-self:end;margin-right:20px",
                               {100, 0, 80, 50}}));

TEST(GridContainerTest, OutOfFlowChildrenOnlyGiveTheSpecifiedHeight) {
  // The absolute child adds nothing to the rows, so the grid is 30 high as specified, or 0 with no
  // height, despite the child's 10 px of text. The insets count from the grid because it is
  // position:relative.
  GridPage page = lay_out_grid("<div id=g><div id=p>X</div></div>",
                               "#g{display:grid;position:relative;height:30px}#p{position:absolute;top:5px;left:7px}");
  EXPECT_EQ(page.border("g").height, 30);
  EXPECT_EQ(page.border("p").x, 7);
  EXPECT_EQ(page.border("p").y, 5);
  GridPage bare = lay_out_grid("<div id=g><div id=p>X</div></div>",
                               "#g{display:grid;position:relative}#p{position:absolute}");
  EXPECT_EQ(bare.border("g").height, 0);
}

TEST(GridContainerTest, HostileTemplatesAndPlacementsLayOut) {
  std::string items;
  // Row lines start at -15000 and pass to the positive side as i grows, and the column span and
  // repeat count are 4294967295. Reaching the height check shows that the layout came to an end;
  // the check would also fail on NaN, for which no comparison holds.
  for (int i = 0; i < 200; ++i)
    items += "<div style='grid-row:" + std::to_string(i * 7919 % 30000 - 15000) + " / span " +
             std::to_string(i * 104729 % 2000000000) + ";grid-column:span 4294967295'>X</div>";
  GridPage page = lay_out_grid("<div id=g>" + items + "</div>",
                               "#g{display:grid;grid-template-columns:repeat(4294967295,1px);"
                               "grid-template-rows:repeat(100000000,auto);grid-auto-rows:1px}");
  EXPECT_GE(page.border("g").height, 0);
}

}  // namespace
}  // namespace layout

namespace layout {
namespace {

TEST(MultiColumnTest, ColumnWidthFromTheCountAndTheDefaultGap) {
  // The default gap follows the font size of the element, 16 px here rather than the 10 px of the
  // body.
  GridPage page = lay_out_grid("<div id=m><div id=a style='height:10px'></div></div>",
                               "#m{column-count:3;font-size:16px;width:620px}");
  EXPECT_EQ(page.border("a").width, 196);  // (620 - 2 × 16) / 3
}

TEST(MultiColumnTest, ChildrenAreDealtIntoColumnsOfEqualHeight) {
  // Each column is (420 - 20) / 2 = 200 wide, so the second starts at 220. The children add up to
  // 400, which makes two columns 200 high, a and b in the first and c and d in the second.
  GridPage page = lay_out_grid(
      "<div id=m><div id=a></div><div id=b></div><div id=c></div><div id=d></div></div>",
      "#m{column-count:2;column-gap:20px;width:420px}#m>div{height:100px}");
  EXPECT_EQ(page.border("m").height, 200);
  EXPECT_EQ(page.border("b").y, 100);
  EXPECT_EQ(page.border("c").x, 220);
  EXPECT_EQ(page.border("c").y, 0);
  EXPECT_EQ(page.border("d").y, 100);
}

TEST(MultiColumnTest, HostileCountsAndWidthsGiveOneOrMoreColumns) {
  // A count that is huge, zero or not a number, and a column wider than the 800 px page, must
  // still leave the child at least 1 px wide.
  for (const char* css : {"#m{column-count:4294967295}", "#m{column-count:0}", "#m{column-count:abc;column-width:NaNpx}",
                          "#m{column-width:5000px}"}) {
    GridPage page = lay_out_grid("<div id=m><div id=a style='height:10px'></div></div>", css);
    EXPECT_GE(page.border("a").width, 1) << css;
  }
}

}  // namespace
}  // namespace layout

namespace layout {
namespace {

// Whole containers through the cascade: order, the grid shorthand, relative
// items and a spanning item over fr tracks. Each row: the page, its sheet,
// then an element's expected border box.
TEST(GridContainerTest, OrderShorthandRelativeItemsAndSpansOverFrTracks) {
  struct Case {
    const char* name;
    const char* html;
    const char* css;
    // Names the one element compared with want, so a page with two items of interest, like the
    // first, takes two rows of the table.
    const char* id;
    Rect want;
  };
  // Order 2 puts a behind b, so b takes the 10 px column and a the 20 px one at x 10. The relative
  // item's top of 10% is 10 of the grid's 100, and the move leaves its size at 50 × 100. In the
  // last row 1fr and 3fr share 40 as 10 and 30; the spanning minimum of 80 lacks 40, split 1 to 3,
  // which gives 20 and 60, so c starts at 20.
  const Case cases[] = {
      {"order moves an item later in the placement", "<div id=g><div id=a style='order:2'></div><div id=b></div></div>",
       "#g{display:grid;grid-template-columns:10px 20px;width:100px}", "a", {10, 0, 20, 0}},
      {"the item before it in order takes the first cell", "<div id=g><div id=a style='order:2'></div><div id=b></div></div>",
       "#g{display:grid;grid-template-columns:10px 20px;width:100px}", "b", {0, 0, 10, 0}},
      {"the grid shorthand sets rows and columns", "<div id=g><div id=a></div><div id=b></div></div>",
       "#g{display:grid;grid:20px / 30px 40px;width:100px}", "b", {30, 0, 40, 20}},
      {"a relative item moves by its insets, percentages of the area's grid", "<div id=g><div id=a></div></div>",
       "#g{display:grid;grid-template-columns:50px;height:100px;width:100px}"
       "#a{position:relative;left:5px;top:10%}",
       "a", {5, 10, 50, 100}},
      {"a spanning minimum grows fr tracks by their factors",
       "<div id=g><div id=s></div><div id=b></div><div id=c></div></div>",
       "#g{display:grid;grid-template-columns:1fr 3fr;width:40px}#s{grid-column:1 / span 2;min-width:80px}", "c",
       {20, 0, 60, 0}},
  };
  for (const Case& c : cases) {
    GridPage page = lay_out_grid(c.html, c.css);
    const Rect r = page.border(c.id);
    // EXPECT_FLOAT_EQ allows a few units in the last place, which the arithmetic with fr factors
    // and percentages can cost.
    EXPECT_FLOAT_EQ(r.x, c.want.x) << c.name;
    EXPECT_FLOAT_EQ(r.y, c.want.y) << c.name;
    EXPECT_FLOAT_EQ(r.width, c.want.width) << c.name;
    EXPECT_FLOAT_EQ(r.height, c.want.height) << c.name;
  }
}

}  // namespace
}  // namespace layout
