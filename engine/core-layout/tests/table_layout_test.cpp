#include <gtest/gtest.h>

#include <functional>

#include <optional>
#include <string>
#include <vector>

#include "laid_page.h"
#include "layout/table.h"
#include "layout/text_measure.h"
#include "styled_boxes.h"
#include "table/table_columns.h"
#include "table/table_occupancy.h"

namespace layout {
namespace {

using testing::Props;

// Tables built in the test: every cell holds one block of a known size.
struct TableBuilder {
  testing::StyledBoxes sb;
  AhemTextMeasure measure;

  LayoutBox table(const Props& props, float x = 10, float y = 20, float width = 600) {
    LayoutBox t = sb.styled(props);
    t.tag = "table";
    t.x = x;
    t.y = y;
    t.width = width;
    return t;
  }
  LayoutBox tagged(const char* tag, const Props& props = {}) {
    LayoutBox b = sb.styled(props);
    b.tag = tag;
    return b;
  }
  // A cell whose content is a block `w` wide and `h` high.
  LayoutBox cell(float w, float h, const Props& props = {}, std::uint64_t colspan = 1, std::uint64_t rowspan = 1) {
    LayoutBox c = tagged("td", props);
    c.colspan = colspan;
    c.rowspan = rowspan;
    LayoutBox content = tagged("div", {{"display", "block"},
                                      {"width", std::to_string(w) + "px"},
                                      {"height", std::to_string(h) + "px"}});
    c.children.push_back(std::move(content));
    return c;
  }
  // A cell holding one text run (Ahem: every character is `em` wide).
  LayoutBox text_cell(const char* text) {
    LayoutBox c = tagged("td");
    LayoutBox run;
    run.kind = BoxKind::Inline;
    run.text = text;
    c.children.push_back(std::move(run));
    return c;
  }
  LayoutBox row(std::vector<LayoutBox> cells, const Props& props = {}) {
    LayoutBox r = tagged("tr", props);
    r.children = std::move(cells);
    return r;
  }
  void lay_out(LayoutBox& t, float em = 10) { layout_table(t, em, sb.styles, measure); }
};

std::vector<LayoutBox> cells_of(std::initializer_list<LayoutBox> list) { return std::vector<LayoutBox>(list); }

const LayoutBox& cell_at(const LayoutBox& table, std::size_t row, std::size_t cell) {
  return table.children[row].children[cell];
}

struct WidthCase {
  const char* name;
  Props table_props;
  float available;
  std::vector<const char*> texts;  // one row of text cells
  std::vector<float> xs;            // each cell's x relative to the table
  std::vector<float> widths;
  float table_width;
};

class TableWidthTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(TableWidthTest, SizesColumns) {
  const WidthCase& c = GetParam();
  TableBuilder b;
  LayoutBox t = b.table(c.table_props, 10, 20, c.available);
  std::vector<LayoutBox> cells;
  for (const char* text : c.texts) cells.push_back(b.text_cell(text));
  t.children.push_back(b.row(std::move(cells)));
  b.lay_out(t);
  for (std::size_t i = 0; i < c.texts.size(); ++i) {
    EXPECT_EQ(cell_at(t, 0, i).x - 10, c.xs[i]) << c.name << " cell " << i;
    EXPECT_EQ(cell_at(t, 0, i).width, c.widths[i]) << c.name << " cell " << i;
  }
  EXPECT_EQ(t.width, c.table_width) << c.name;
}

// Preferred widths 100 and 300; min-content widths 50 and 100.
const char* kNarrowText = "aaaaa aaaa";
const char* kWideText = "aaaaaaaaaa aaaaaaaaa aaaaaaaaa";

INSTANTIATE_TEST_SUITE_P(
    Widths, TableWidthTest,
    ::testing::Values(
        WidthCase{"specified width spreads in proportion", {{"width", "600px"}}, 600, {kNarrowText, kWideText},
                  {0, 150}, {150, 450}, 600},
        WidthCase{"auto width shrinks to the columns", {}, 600, {kNarrowText, kWideText}, {0, 100}, {100, 300}, 400},
        WidthCase{"spacing adds the side extra", {{"border-spacing", "4px"}}, 600, {kNarrowText, kWideText},
                  {4, 108}, {100, 300}, 412},
        WidthCase{"spacing takes its room from a specified width", {{"width", "600px"}, {"border-spacing", "4px"}},
                  600, {kNarrowText, kWideText}, {4, 155}, {147, 441}, 600},
        WidthCase{"min and max interpolated", {}, 250, {kNarrowText, kWideText}, {0, 70}, {70, 180}, 250},
        WidthCase{"spacing takes its room before the columns shrink", {{"border-spacing", "4px"}}, 262,
                  {kNarrowText, kWideText}, {4, 78}, {70, 180}, 262},
        WidthCase{"overflow at the min-content widths", {}, 120, {kNarrowText, kWideText}, {0, 50}, {50, 100},
                  150}));

TEST(TableColumnWidthsTest, WidestCellAndSpanningCells) {
  TableBuilder b;
  LayoutBox t = b.table({});
  t.children.push_back(b.row(cells_of({b.cell(80, 5), b.cell(120, 5)})));
  t.children.push_back(b.row(cells_of({b.cell(100, 5), b.cell(90, 5)})));
  EXPECT_EQ(table_column_widths(t, 10, b.sb.styles, b.measure, false), (std::vector<float>{100, 120}));

  LayoutBox spread = b.table({});
  spread.children.push_back(b.row(cells_of({b.cell(100, 5), b.cell(50, 5)})));
  spread.children.push_back(b.row(cells_of({b.cell(300, 5, {}, 2)})));
  EXPECT_EQ(table_column_widths(spread, 10, b.sb.styles, b.measure, false), (std::vector<float>{200, 100}));

  LayoutBox equal = b.table({});
  equal.children.push_back(b.row(cells_of({b.tagged("td"), b.tagged("td")})));
  equal.children.push_back(b.row(cells_of({b.cell(300, 5, {}, 2)})));
  EXPECT_EQ(table_column_widths(equal, 10, b.sb.styles, b.measure, false), (std::vector<float>{150, 150}));
}

TEST(TableColumnWidthsTest, SpecifiedCellWidths) {
  struct Case {
    Props props;
    bool min_pass;
    float expected;
  } cases[] = {
      {{{"width", "40%"}, {"padding", "5px"}}, false, 200},
      {{{"width", "40%"}, {"padding", "5px"}}, true, 20},
      {{{"width", "40%"}, {"padding", "5px"}, {"box-sizing", "border-box"}}, false, 200},
      {{{"width", "120px"}, {"padding", "10px"}}, false, 140},
      {{{"width", "120px"}, {"padding-left", "10px"}, {"border-left-style", "solid"}, {"border-left-width", "3px"}},
       false, 133},
      {{{"width", "AUTO"}}, false, 10},
      {{{"width", "fit-content"}}, false, 10},
      {{{"font-size", "20px"}, {"padding-left", "1em"}}, false, 30},
      {{{"font-size", "1.5em"}, {"padding-left", "1em"}}, false, 20},
  };
  for (const Case& c : cases) {
    TableBuilder b;
    LayoutBox t = b.table({}, 0, 0, 500);
    t.children.push_back(b.row(cells_of({b.cell(10, 5, c.props)})));
    EXPECT_EQ(table_column_widths(t, 10, b.sb.styles, b.measure, c.min_pass), std::vector<float>{c.expected})
        << c.props.front().first << ": " << c.props.front().second << (c.min_pass ? " (min)" : "");
  }
}

// A cell's min-width length floors its column in both passes, with the
// cell's padding unless it is border-box; a percentage and max-width do not
// change the column. The cell's content is 10 wide.
TEST(TableColumnWidthsTest, CellMinWidths) {
  struct Case {
    Props props;
    float max_pass;
    float min_pass;
  } cases[] = {
      {{{"min-width", "100px"}, {"padding", "5px"}}, 110, 110},
      {{{"min-width", "100px"}, {"padding", "5px"}, {"box-sizing", "border-box"}}, 100, 100},
      {{{"min-width", "5px"}}, 10, 10},
      {{{"min-width", "2em"}}, 20, 20},
      {{{"min-width", "2em"}, {"font-size", "20px"}}, 40, 40},
      {{{"min-width", "50%"}}, 10, 10},
      {{{"min-width", "auto"}}, 10, 10},
      {{{"min-width", "100px"}, {"width", "50px"}}, 100, 100},
      {{{"max-width", "5px"}}, 10, 10},
  };
  for (const Case& c : cases) {
    for (bool min_pass : {false, true}) {
      TableBuilder b;
      LayoutBox t = b.table({}, 0, 0, 500);
      t.children.push_back(b.row(cells_of({b.cell(10, 5, c.props)})));
      EXPECT_EQ(table_column_widths(t, 10, b.sb.styles, b.measure, min_pass),
                std::vector<float>{min_pass ? c.min_pass : c.max_pass})
          << c.props.front().first << ": " << c.props.front().second << (min_pass ? " (min)" : "");
    }
  }
  // A spanning cell's min-width spreads over its columns as its content does.
  TableBuilder b;
  LayoutBox spread = b.table({});
  spread.children.push_back(b.row(cells_of({b.cell(100, 5), b.cell(50, 5)})));
  spread.children.push_back(b.row(cells_of({b.cell(10, 5, {{"min-width", "300px"}}, 2)})));
  EXPECT_EQ(table_column_widths(spread, 10, b.sb.styles, b.measure, false), (std::vector<float>{200, 100}));
}

TEST(TableColumnWidthsTest, RowspanShiftsLaterRows) {
  TableBuilder b;
  LayoutBox t = b.table({});
  t.children.push_back(b.row(cells_of({b.cell(30, 5, {}, 1, 3), b.cell(40, 5)})));
  t.children.push_back(b.row(cells_of({b.cell(50, 5)})));
  t.children.push_back(b.row(cells_of({b.cell(60, 5)})));
  t.children.push_back(b.row(cells_of({b.cell(70, 5)})));
  EXPECT_EQ(table_column_widths(t, 10, b.sb.styles, b.measure, false), (std::vector<float>{70, 60}));
}

TEST(TablePlacementTest, SpansSkipBusyColumnsAndStopAtTheLast) {
  TableBuilder b;
  LayoutBox t = b.table({});
  t.children.push_back(b.row(cells_of({b.cell(1, 1, {}, 1, 2), b.cell(1, 1)})));
  t.children.push_back(b.row(cells_of({b.cell(1, 1), b.cell(1, 1, {}, 5)})));
  t.children.push_back(b.row(cells_of({b.cell(1, 1, {}, 1, 2), b.cell(1, 1, {}, 1, 2), b.cell(1, 1, {}, 1, 2)})));
  t.children.push_back(b.row(cells_of({b.cell(1, 1)})));
  auto rows = collect_table_rows(t.children);
  auto slots = place_table_cells(t, rows, 3);
  std::vector<TableCellSlot> expected{{0, 0, 0, 1, 2, 0}, {0, 1, 1, 1, 1, 0}, {1, 0, 1, 1, 1, 1},
                                      {1, 1, 2, 1, 1, 1}, {2, 0, 0, 1, 2, 2}, {2, 1, 1, 1, 2, 2},
                                      {2, 2, 2, 1, 2, 2}, {3, 0, 3, 1, 1, 3}};
  EXPECT_EQ(slots, expected);
  auto clamped = place_table_cells(t, std::vector<TableRowRef>{rows[1]}, 3);
  EXPECT_EQ(clamped[1].colspan, 2u);
}

TEST(TableLayoutTest, RowspanPushesTheNextRowsCells) {
  TableBuilder b;
  LayoutBox t = b.table({}, 0, 0, 600);
  t.children.push_back(b.row(cells_of({b.cell(50, 10, {}, 1, 2), b.cell(70, 10)})));
  t.children.push_back(b.row(cells_of({b.cell(70, 10)})));
  b.lay_out(t);
  EXPECT_EQ(cell_at(t, 1, 0).x, 50);
  EXPECT_EQ(cell_at(t, 1, 0).width, 70);
}

TEST(TableLayoutTest, PastTheLastColumnCellsAreSixtyWide) {
  // A later row whose columns rowspans keep busy starts past the sized columns.
  TableBuilder b;
  LayoutBox t = b.table({}, 0, 0, 600);
  t.children.push_back(b.row(cells_of({b.cell(50, 10, {}, 1, 2), b.cell(70, 10, {}, 1, 2)})));
  t.children.push_back(b.row(cells_of({b.tagged("td")})));
  auto widths = table_column_widths(t, 10, b.sb.styles, b.measure, false);
  ASSERT_EQ(widths.size(), 3u);
  auto rows = collect_table_rows(t.children);
  EXPECT_EQ(place_table_cells(t, rows, 2)[2].column, 2u);
}

TEST(TableSpacingTest, BorderSpacingWords) {
  const std::pair<std::string_view, std::vector<float>> cases[] = {
      {"4px", {4}},
      {" 4px  8px ", {4, 8}},
      // A unitless zero is a length: the common "0 4px" spaces rows only.
      {"0 4px", {0, 4}},
      {"1em", {10}},
      {"0 0.25rem", {0, 4}},
      {"xpx 3px", {3}},
      {"-2px 3px", {3}},
      // Whole pixels: the fraction is dropped, a hair below a pixel is one.
      {"4.8px 0.48em", {4, 4}},
      {"4.999px 2.5px", {5, 2}},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(parse_border_spacing(text, 10), want) << text;
}

TEST(TableLayoutTest, SeparatedRowTopsAndHeight) {
  TableBuilder b;
  LayoutBox t = b.table({{"border-spacing", "4px"}}, 0, 100, 600);
  t.children.push_back(b.row(cells_of({b.cell(50, 20)})));
  t.children.push_back(b.row(cells_of({b.cell(50, 30)})));
  b.lay_out(t);
  EXPECT_EQ(t.children[0].y, 104);
  EXPECT_EQ(t.children[1].y, 128);
  EXPECT_EQ(cell_at(t, 1, 0).y, 128);
  EXPECT_EQ(t.height, 62);
  // A cell ends with its row: the spacing below it is not part of its box.
  EXPECT_EQ(cell_at(t, 0, 0).height, 20);
  EXPECT_EQ(cell_at(t, 1, 0).height, 30);
  // Rows span the columns of the shrunk table, inside its side spacing.
  EXPECT_EQ(t.children[0].x, 4);
  EXPECT_EQ(t.children[0].width, 50);
  EXPECT_EQ(t.width, 58);

  // A cell spanning both rows takes the spacing between them, not the one after.
  TableBuilder s;
  LayoutBox spanned = s.table({{"border-spacing", "4px"}}, 0, 100, 600);
  spanned.children.push_back(s.row(cells_of({s.cell(50, 10, {}, 1, 2), s.cell(50, 20)})));
  spanned.children.push_back(s.row(cells_of({s.cell(50, 30)})));
  s.lay_out(spanned);
  EXPECT_EQ(cell_at(spanned, 0, 0).height, 54);
}

TEST(TableLayoutTest, RowspanMakesItsLastRowTaller) {
  TableBuilder b;
  LayoutBox t = b.table({}, 0, 0, 600);
  t.children.push_back(b.row(cells_of({b.cell(50, 100, {}, 1, 2), b.cell(50, 30)})));
  t.children.push_back(b.row(cells_of({b.cell(50, 30)})));
  b.lay_out(t);
  EXPECT_EQ(t.children[0].height, 30);
  EXPECT_EQ(t.children[1].height, 70);
  EXPECT_EQ(cell_at(t, 0, 0).height, 100);
  EXPECT_EQ(t.height, 100);
}

TEST(TableLayoutTest, SpecifiedRowHeights) {
  TableBuilder b;
  LayoutBox t = b.table({}, 0, 0, 600);
  t.children.push_back(b.row(cells_of({b.cell(50, 10)}), {{"height", "40px"}}));
  t.children.push_back(b.row(cells_of({b.cell(50, 10)}), {{"height", "50%"}}));
  t.children.push_back(b.row(cells_of({b.cell(50, 10)}), {{"height", "auto"}}));
  EXPECT_EQ(table_row_heights(collect_table_rows(t.children), t, b.sb.styles, 10), (std::vector<float>{40, 0, 0}));
  b.lay_out(t);
  EXPECT_EQ(t.height, 60);
}

struct AlignCase {
  const char* name;
  Props cell_props;
  float row_height;
  std::uint64_t rowspan;
  float child_offset;
};

class TableCellAlignTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(TableCellAlignTest, MovesContentDown) {
  const AlignCase& c = GetParam();
  TableBuilder b;
  LayoutBox t = b.table({}, 0, 0, 600);
  const std::string h = std::to_string(c.row_height) + "px";
  t.children.push_back(b.row(cells_of({b.cell(50, 20, c.cell_props, 1, c.rowspan)}), {{"height", h}}));
  t.children.push_back(b.row(cells_of({b.cell(50, 0)}), {{"height", c.rowspan > 1 ? "30px" : "0px"}}));
  b.lay_out(t);
  const LayoutBox& cell = cell_at(t, 0, 0);
  EXPECT_EQ(cell.children[0].y - cell.y, c.child_offset) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Alignment, TableCellAlignTest,
    ::testing::Values(AlignCase{"middle", {{"vertical-align", "middle"}}, 50, 1, 15},
                      AlignCase{"bottom", {{"vertical-align", " bottom "}}, 50, 1, 30},
                      AlignCase{"top", {{"vertical-align", "top"}}, 50, 1, 0},
                      AlignCase{"none", {}, 50, 1, 0},
                      AlignCase{"half a pixel moves nothing", {{"vertical-align", "middle"}}, 21, 1, 0},
                      AlignCase{"baseline stays at the top", {{"vertical-align", "baseline"}}, 50, 1, 0},
                      AlignCase{"spanning cells are centred", {}, 50, 2, 30},
                      AlignCase{"spanning baseline is centred", {{"vertical-align", "baseline"}}, 50, 2, 30},
                      AlignCase{"spanning top stays", {{"vertical-align", "top"}}, 50, 2, 0}));

// A middle or bottom cell moves its content by the room below its line
// boxes, not below the text in them: text straight in the cell lands where
// the same text in a block does. Ahem 10px text in 30px lines sits 10px
// below its line's top; a 4px line reaches 3px above and below it.
TEST(TableLayoutTest, AlignedCellsMeasureTheirLineBoxes) {
  struct Case {
    const char* name;
    const char* cell_style;
    const char* content;
    float text_offset;  // the first text's top below the cell's content top
  };
  const Case cases[] = {
      {"middle, lines", "line-height:30px;vertical-align:middle", "Abc", 25},
      {"middle, lines in a block", "vertical-align:middle", "<div style=line-height:30px>Abc</div>", 25},
      {"bottom, lines", "line-height:30px;vertical-align:bottom", "Abc", 40},
      {"bottom, lines in a block", "vertical-align:bottom", "<div style=line-height:30px>Abc</div>", 40},
      {"middle, a line shorter than its text", "line-height:4px;vertical-align:middle", "Abc", 25},
      {"middle, two lines fill the cell", "line-height:30px;vertical-align:middle", "Abc<br>Abc", 10},
      {"middle, lines then a block", "line-height:30px;vertical-align:middle", "Abc<div style=height:20px></div>", 15},
      {"middle, a block then lines", "line-height:30px;vertical-align:middle", "<div style=height:20px></div>Abc", 35},
      {"bottom, a block with a bottom margin", "line-height:30px;vertical-align:bottom",
       "<div style='line-height:30px;margin-bottom:6px'>Abc</div>", 34},
  };
  for (const Case& c : cases) {
    for (const char* sizing : {"specified height", "stretched row"}) {
      const bool specified = sizing[0] == 's';
      const std::string html = std::string("<!DOCTYPE html><table><tr><td id=c style='") + c.cell_style +
                               (specified ? ";height:60px'>" : "'>") + c.content + "</td>" +
                               (specified ? "" : "<td><div style=height:60px></div></td>") + "</tr></table>";
      layout_test::Laid laid =
          layout_test::lay_out_page(html, "body{margin:0;font:10px/1 Ahem}td{padding:0}table{border-spacing:0}", 400);
      const LayoutBox* cell = layout_test::find_id(laid.doc, laid.result.root, "c");
      ASSERT_TRUE(cell) << c.name;
      EXPECT_FLOAT_EQ(cell->height, 60) << c.name << ", " << sizing;
      std::vector<const LayoutBox*> stack{cell};
      const LayoutBox* text = nullptr;
      while (!stack.empty() && !text) {
        const LayoutBox* b = stack.back();
        stack.pop_back();
        if (b->text) text = b;
        for (auto it = b->children.rbegin(); it != b->children.rend(); ++it) stack.push_back(&*it);
      }
      ASSERT_TRUE(text) << c.name;
      EXPECT_FLOAT_EQ(text->y - cell->y, c.text_offset) << c.name << ", " << sizing;
    }
  }
}

TEST(TableLayoutTest, CollapsingBorders) {
  TableBuilder b;
  const Props solid2{{"border-collapse", "collapse"}, {"border-left-style", "solid"}, {"border-left-width", "2px"},
                     {"padding-left", "3px"}};
  LayoutBox t = b.table(solid2, 100, 50, 600);
  t.border[kLeft] = 2;
  t.padding[kLeft] = 3;
  const Props thick{{"border-left-style", "solid"},  {"border-left-width", "4px"},  {"border-right-style", "solid"},
                    {"border-right-width", "4px"}, {"border-bottom-style", "solid"}, {"border-bottom-width", "6px"},
                    {"border-top-style", "solid"},  {"border-top-width", "8px"}};
  t.children.push_back(b.row(cells_of({b.cell(30, 10, thick), b.cell(30, 10, {{"width", "100px"}, {"padding", "5px"},
                                                                              {"border-left-style", "solid"},
                                                                              {"border-left-width", "1px"}})})));
  t.children.push_back(b.row(cells_of({b.cell(30, 10), b.cell(30, 10, thick)})));
  b.lay_out(t);
  const float border_box_left = 100 - 2 - 3;
  EXPECT_EQ(t.x, border_box_left);
  EXPECT_EQ(t.padding[kLeft], 0);
  EXPECT_EQ(t.border[kLeft], 0);
  // The cells draw each collapsed line whole, centred on its grid line: the
  // first column's starts at the table's edge, which lies half of L = 4
  // outside the grid line.
  EXPECT_EQ(cell_at(t, 1, 0).x, border_box_left);
  // The first column: 30 + the 4 px side borders of its widest cell; x is the content box.
  EXPECT_EQ(cell_at(t, 1, 1).x, border_box_left + 38 + 4);
  EXPECT_EQ(t.children[0].y, 50);  // T0 = 8, half of it above the grid line
  // The explicit column: 100 + 5 + 5 + 1; the outer halves of L and R are
  // the first and last cells' own.
  EXPECT_EQ(t.width, 38 + 111);
  // Edge cells take R and B.
  const LayoutBox& last = cell_at(t, 1, 1);
  EXPECT_EQ(last.border[kRight], 4);
  EXPECT_EQ(last.border[kBottom], 6);
  EXPECT_EQ(cell_at(t, 0, 1).border[kRight], 4);
  EXPECT_EQ(cell_at(t, 1, 0).border[kBottom], 6);
  // An edge cell laid out with its own 4 px right border keeps its content
  // width (111 - 4 - 4); one without gives the collapsed border's room (111 - 10 - 1 - 4).
  EXPECT_EQ(last.width, 103);
  EXPECT_EQ(cell_at(t, 0, 1).width, 96);
  // The last row's cells hold the whole bottom line B: the table ends with them.
  EXPECT_EQ(t.height, t.children[1].y + t.children[1].height - 50);
}

TEST(TableLayoutTest, CollapsingBorderBoxCellWidth) {
  TableBuilder b;
  LayoutBox t = b.table({{"border-collapse", " collapse "}}, 0, 0, 600);
  t.children.push_back(b.row(
      cells_of({b.cell(300, 10, {{"width", "100px"}, {"padding", "5px"}, {"box-sizing", "border-box"}})})));
  b.lay_out(t);
  EXPECT_EQ(t.width, 100);
}

TEST(TableLayoutTest, RowGroupsAndDocumentOrder) {
  TableBuilder b;
  LayoutBox t = b.table({}, 0, 0, 300);
  LayoutBox tbody = b.tagged("tbody");
  tbody.children.push_back(b.row(cells_of({b.cell(50, 10)})));
  tbody.children.push_back(b.row(cells_of({b.cell(50, 15)})));
  LayoutBox thead = b.tagged("thead");
  thead.children.push_back(b.row(cells_of({b.cell(50, 20)})));
  LayoutBox empty = b.tagged("thead");
  empty.x = 7;
  empty.y = 8;
  empty.width = 9;
  empty.height = 11;
  t.children.push_back(std::move(tbody));
  t.children.push_back(std::move(thead));
  t.children.push_back(std::move(empty));
  b.lay_out(t);
  EXPECT_EQ(t.children[0].y, 0);
  EXPECT_EQ(t.children[0].height, 25);
  EXPECT_EQ(t.children[0].width, 50);  // the table's, shrunk to its column
  EXPECT_EQ(t.children[1].y, 25);  // the header stays below the body that precedes it
  EXPECT_EQ(t.children[1].height, 20);
  EXPECT_EQ(t.children[2].x, 7);
  EXPECT_EQ(t.children[2].y, 8);
  EXPECT_EQ(t.children[2].width, 9);
  EXPECT_EQ(t.children[2].height, 11);
}

TEST(TableLayoutTest, TopAndBottomCaptions) {
  TableBuilder b;
  LayoutBox t = b.table({{"border-spacing", "2px"}}, 0, 0, 300);
  LayoutBox top = b.tagged("caption");
  top.children.push_back(b.cell(10, 30).children[0]);
  LayoutBox bottom = b.tagged("div", {{"display", "table-caption"}, {"caption-side", "BOTTOM"}});
  bottom.children.push_back(b.cell(10, 7).children[0]);
  t.children.push_back(std::move(bottom));
  t.children.push_back(b.row(cells_of({b.cell(50, 10)})));
  t.children.push_back(std::move(top));
  b.lay_out(t);
  // Rows: 2 + 10 + 2 = 14 high, moved down by the 30 px top caption.
  EXPECT_EQ(t.children[1].y, 32);
  EXPECT_EQ(t.children[2].y, 0);
  EXPECT_EQ(t.children[0].y, 30 + 14);
  EXPECT_EQ(t.height, 30 + 14 + 7);
  EXPECT_TRUE(is_table_caption(b.sb.styles, t.children[0]));
  EXPECT_FALSE(is_table_caption(b.sb.styles, t.children[1]));
}

TEST(TableLayoutTest, EmptyTablesHaveNoHeight) {
  TableBuilder b;
  LayoutBox no_rows = b.table({});
  no_rows.height = 50;
  b.lay_out(no_rows);
  EXPECT_EQ(no_rows.height, 0);
  LayoutBox no_cells = b.table({});
  no_cells.height = 50;
  no_cells.children.push_back(b.row({}));
  b.lay_out(no_cells);
  EXPECT_EQ(no_cells.height, 0);
}

TEST(TableLayoutTest, HugeSpansAreClamped) {
  TableBuilder b;
  LayoutBox t = b.table({}, 0, 0, 600);
  t.children.push_back(b.row(cells_of({b.cell(10, 10, {}, 4294967295u, 4294967295u)})));
  EXPECT_EQ(table_column_widths(t, 10, b.sb.styles, b.measure, false).size(), kMaxTableColspan);
  // Below a row of 65,534-row spans the next cell starts past the 1,000 columns.
  t.children.push_back(b.row(cells_of({b.cell(10, 10, {}, 0, 0)})));
  EXPECT_EQ(table_column_widths(t, 10, b.sb.styles, b.measure, false).size(), kMaxTableColspan + 1);
  b.lay_out(t);
  EXPECT_EQ(table_cell_spans(cell_at(t, 1, 0)).colspan, 1u);
  EXPECT_EQ(table_cell_spans(cell_at(t, 1, 0)).rowspan, 1u);
  EXPECT_EQ(table_cell_spans(cell_at(t, 0, 0)).rowspan, kMaxTableRowspan);
  EXPECT_NEAR(cell_at(t, 0, 0).width, 10, 0.001);  // 10 px shared equally over the 1,000 columns
}

}  // namespace
}  // namespace layout

namespace layout {
namespace {

TEST(TableOccupancyTest, FindsTheNextFreeColumnAcrossRows) {
  TableOccupancy occ(3);
  EXPECT_EQ(occ.first_free(0, 0), 0u);
  occ.occupy(0, 2, 2);  // columns 0 and 1 busy in rows 0 and 1
  EXPECT_EQ(occ.first_free(0, 0), 2u);
  EXPECT_EQ(occ.first_free(0, 1), 2u);
  EXPECT_EQ(occ.first_free(0, 2), 0u);
  occ.occupy(2, 1, 1);
  EXPECT_EQ(occ.first_free(0, 0), 3u);  // every column busy: the list's length
  EXPECT_EQ(occ.first_free(5, 0), 5u);  // from past the end: itself
  occ.occupy(7, 3, 4);                   // grows to 10 columns, 3 to 6 free
  EXPECT_EQ(occ.size(), 10u);
  EXPECT_EQ(occ.first_free(2, 1), 2u);
  EXPECT_EQ(occ.first_free(7, 3), 10u);
  EXPECT_EQ(occ.first_free(8, 4), 8u);
}

TEST(TableLayoutTest, ManyRowsBelowWideRowspans) {
  // One row of 100 cells spanning 1,000 columns and all the rows below: each
  // later row's cell finds the first free column without walking the busy ones.
  TableBuilder b;
  LayoutBox t = b.table({}, 0, 0, 600);
  std::vector<LayoutBox> wide;
  for (int i = 0; i < 100; ++i) wide.push_back(b.cell(1, 1, {}, 1000, 65534));
  t.children.push_back(b.row(std::move(wide)));
  for (int i = 0; i < 2000; ++i) t.children.push_back(b.row(cells_of({b.tagged("td")})));
  auto widths = table_column_widths(t, 10, b.sb.styles, b.measure, false);
  EXPECT_EQ(widths.size(), 100000u + 1);
  auto slots = place_table_cells(t, collect_table_rows(t.children), widths.size());
  ASSERT_EQ(slots.size(), 2100u);
  EXPECT_EQ(slots.back().column, 100000u);
}

// A table narrower than its container gives the rest to its auto margins.
TEST(TableLayoutTest, AutoMarginsCentreANarrowTable) {
  struct Case {
    const char* name;
    const char* table_css;
    float x;
    float margin_left;
  };
  const Case cases[] = {
      {"both margins auto centre it", "margin:auto", 150, 150},
      {"the block-axis shorthand form", "margin:0 auto", 150, 150},
      {"a left auto margin pushes it right", "margin-left:auto", 300, 300},
      {"no auto margin keeps it at the left", "", 0, 0},
      {"a fixed left margin with a right auto margin", "margin:0 auto 0 20px", 20, 20},
      {"a percentage width centres as before", "margin:auto;width:50%", 100, 100},
  };
  for (const Case& c : cases) {
    const std::string sheet = std::string("body{margin:0}table{border-spacing:0}td{padding:0;width:100px;height:20px}"
                                          "table{") + c.table_css + "}";
    layout_test::Laid laid = layout_test::lay_out_page("<table id=t><tr><td id=c></td></tr></table>", sheet, 400);
    const LayoutBox* t = layout_test::find_id(laid.doc, laid.result.root, "t");
    const LayoutBox* cell = layout_test::find_id(laid.doc, laid.result.root, "c");
    ASSERT_TRUE(t && cell) << c.name;
    EXPECT_FLOAT_EQ(t->x, c.x) << c.name;
    EXPECT_FLOAT_EQ(t->margin[kLeft], c.margin_left) << c.name;
    EXPECT_FLOAT_EQ(cell->x, c.x) << c.name;
  }
}

// A cell's own width sizes its column; the cell box is as wide as the
// column, like every other cell in it.
TEST(TableLayoutTest, ACellWithAWidthFillsItsColumn) {
  for (const char* width : {"25%", "30px", "10em"}) {
    const std::string html = std::string("<table style='width:400px'><tr><td id=a style='width:") + width +
                             "'>x</td><td>y</td></tr><tr><td id=c>zzzz</td><td>w</td></tr></table>";
    layout_test::Laid laid = layout_test::lay_out_page(
        html, "body{margin:0;font:10px/1 Ahem}table{border-spacing:0}td{padding:0 3px}", 800);
    const LayoutBox* a = layout_test::find_id(laid.doc, laid.result.root, "a");
    const LayoutBox* c = layout_test::find_id(laid.doc, laid.result.root, "c");
    ASSERT_TRUE(a && c) << width;
    EXPECT_FLOAT_EQ(a->x, c->x) << width;
    EXPECT_FLOAT_EQ(a->width, c->width) << width;
    EXPECT_GE(a->width, 40.0f - 6.0f) << width;  // at least the content of the column's widest cell
  }
}

// Margins do not apply to table cells (CSS 2.2 §8.3): a cell's margin
// neither moves its box nor makes its row taller.
TEST(TableLayoutTest, CellsHaveNoMargins) {
  layout_test::Laid laid = layout_test::lay_out_page(
      "<!DOCTYPE html><table><tr><td id=a>x</td><td id=b>y</td></tr><tr><td id=c>z</td></tr></table>",
      "body{margin:0;font:10px/1 Ahem}table{border-spacing:0}td{padding:0;margin:4px}#b{margin:-3px 7px}", 800);
  const LayoutBox* a = layout_test::find_id(laid.doc, laid.result.root, "a");
  const LayoutBox* b = layout_test::find_id(laid.doc, laid.result.root, "b");
  const LayoutBox* c = layout_test::find_id(laid.doc, laid.result.root, "c");
  ASSERT_TRUE(a && b && c);
  for (const LayoutBox* cell : {a, b, c})
    for (float m : cell->margin) EXPECT_EQ(m, 0);
  EXPECT_FLOAT_EQ(a->border_box().x, 0);
  EXPECT_FLOAT_EQ(a->border_box().y, 0);
  EXPECT_FLOAT_EQ(a->border_box().height, 10);
  EXPECT_FLOAT_EQ(b->border_box().x, 10);
  EXPECT_FLOAT_EQ(b->border_box().y, 0);
  EXPECT_FLOAT_EQ(c->border_box().y, 10);
}

}  // namespace
}  // namespace layout

namespace layout {
namespace {

// Room left in a table with a width goes to the columns without one; a
// percentage column keeps its share (its border box), its cells offering only
// their min-content widths.
TEST(TableLayoutTest, ColumnsWithWidthsKeepTheirShare) {
  // Content widths of the cells, each 3 px of padding a side.
  struct Case {
    const char* name;
    const char* row;
    std::vector<float> widths;
  };
  const Case cases[] = {
      {"percentages beside an auto column",
       "<td style='width:20%'>aaaaaaaaaa aaaaaaaaaa</td><td>b</td><td style='width:30%'>c</td>", {100, 168, 114}},
      {"a length column keeps its length", "<td style='width:50px'>a</td><td>b</td>", {50, 338}},
      {"without auto columns the lengths share the room",
       "<td style='width:50px'>a</td><td style='width:150px'>b</td>", {99.66f, 288.34f}},
      {"a percentage short of its min-content", "<td style='width:5%'>aaaaaaaaaa</td><td>b</td>", {100, 288}},
      {"empty columns share the room equally", "<td></td><td><div></div></td>", {194, 194}},
  };
  for (const Case& c : cases) {
    const std::string html = std::string("<table style='width:400px'><tr>") + c.row + "</tr></table>";
    layout_test::Laid laid = layout_test::lay_out_page(
        html, "body{margin:0}table{border-spacing:0}td{padding:0 3px;font:10px/1 Ahem}", 800);
    std::vector<float> got;
    std::function<void(const LayoutBox&)> walk = [&](const LayoutBox& box) {
      if (box.tag && *box.tag == "td") got.push_back(box.width);
      for (const LayoutBox& child : box.children) walk(child);
    };
    walk(laid.result.root);
    ASSERT_EQ(got.size(), c.widths.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.widths[i], 0.01) << c.name << " cell " << i;
  }
}


// A table that shrinks to fit (here in a float) is as wide as its columns
// and the border spacing around them, so no cell wraps.
TEST(TableLayoutTest, ShrinkToFitWidthHoldsTheSpacing) {
  layout_test::Laid laid = layout_test::lay_out_page(
      "<div id=f style='float:left'><table style='border-spacing:4px'><tr><td>aaaaa</td><td id=b>bb bb</td></tr>"
      "</table></div>",
      "body{margin:0}td{padding:0;font:10px/1 Ahem}", 800);
  const LayoutBox* f = layout_test::find_id(laid.doc, laid.result.root, "f");
  const LayoutBox* b = layout_test::find_id(laid.doc, laid.result.root, "b");
  ASSERT_TRUE(f && b);
  EXPECT_FLOAT_EQ(f->width, 50 + 50 + 3 * 4);
  EXPECT_FLOAT_EQ(b->x, 4 + 50 + 4);
  EXPECT_FLOAT_EQ(b->width, 50);
  EXPECT_FLOAT_EQ(b->height, 10);
}

}  // namespace
}  // namespace layout

namespace layout {
namespace {

// The widths of the td boxes (content boxes) and of the table, in page order.
struct LaidColumns {
  std::vector<float> cells;
  float table = 0;
};

LaidColumns lay_out_columns(const std::string& html) {
  layout_test::Laid laid = layout_test::lay_out_page(
      html, "body{margin:0}table{border-spacing:0}td{padding:0 3px;font:10px/1 Ahem}", 800);
  LaidColumns out;
  std::function<void(const LayoutBox&)> walk = [&](const LayoutBox& box) {
    if (box.tag && *box.tag == "td") out.cells.push_back(box.width);
    if (box.tag && *box.tag == "table") out.table = box.width;
    for (const LayoutBox& child : box.children) walk(child);
  };
  walk(laid.result.root);
  return out;
}

// A column whose width is given, by a column element or a cell, offers that
// width (or its min-content width when wider) as its max-content width, and
// in narrow room it reaches it before the auto columns grow past their
// min-content widths (CSS Tables 3 §3.9.1, §3.9.3; HTML §15.3.10 maps `width`
// of col and colgroup). Cells have 3 px of padding a side.
TEST(TableLayoutTest, GivenColumnWidthsHoldAgainstLongText) {
  const std::string kLong = "<td>aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa</td>";
  const std::string kOther = "<td>bb bb bb bb bb bb bb bb bb bb bb bb bb bb bb bb</td>";
  struct Case {
    const char* name;
    std::string html;
    std::vector<float> cells;
    float table;
  };
  const Case cases[] = {
      {"a col keeps its width in a wide table", "<table style='width:400px'><col width=150><tr>" + kLong + kOther,
       {144, 244}, 400},
      {"narrow room takes the col towards its width first",
       "<table style='width:100px'><col width=150><tr>" + kLong + kOther, {68, 20}, 100},
      {"below the min-content widths the table overflows",
       "<table style='width:50px'><col width=150><tr>" + kLong + kOther, {40, 20}, 72},
      {"a colgroup's width sizes its cols without one",
       "<table><colgroup width=70><col><col width=30></colgroup><tr><td>a</td><td>b</td><td>c</td>", {64, 24, 10},
       116},
      {"an empty colgroup spans its columns", "<table><colgroup span=2 width=90></colgroup><tr><td>a<td>b<td>c",
       {84, 84, 10}, 196},
      {"cols without cells still make columns", "<table><col width=100><col width=50><tr><td>a", {94}, 150},
      {"a col's own width beats its group's",
       "<table><colgroup width=20><col width=60><col></colgroup><tr><td>a<td>b", {54, 14}, 80},
      {"a cell's length holds against its text", "<table><tr><td style='width:100px'>aaaa aaaa aaaa aaaa</td><td>b",
       {100, 10}, 122},
      {"a col narrower than its words", "<table><col width=40><tr><td>aaaaaaaa aaaaaaa</td><td>b", {80, 10}, 102},
  };
  for (const Case& c : cases) {
    const LaidColumns got = lay_out_columns(c.html + "</table>");
    ASSERT_EQ(got.cells.size(), c.cells.size()) << c.name;
    for (std::size_t i = 0; i < got.cells.size(); ++i)
      EXPECT_NEAR(got.cells[i], c.cells[i], 0.01) << c.name << " cell " << i;
    EXPECT_NEAR(got.table, c.table, 0.01) << c.name;
  }
}

// A percentage column asks for its percentage of the room inside the border
// spacing, or its min-content width when wider, never its max-content width;
// room left over goes to the auto columns, else to the percentage columns by
// their percentages; percentages past 100 keep what is left of the whole; a
// table without a width is wide enough that its percentage columns' content
// fits their percentages (CSS Tables 3 §3.9.1, §3.9.3). Cells have 3 px of
// padding a side.
TEST(TableLayoutTest, PercentageColumnsTakeTheirShareOfTheRoom) {
  struct Case {
    const char* name;
    std::string html;
    std::vector<float> cells;
    float table;
  };
  const Case cases[] = {
      {"columns wider than their percentages share the rest by percentage",
       "<table style='width:400px'><tr><td style='width:25%'>aaaaaaaaaaaaaaa<td style='width:25%'>b", {222, 166},
       400},
      {"a long text keeps to its percentage beside an auto column",
       "<table style='width:400px'><tr><td style='width:25%'>aaaa aaaa aaaa aaaa<td>b", {94, 294}, 400},
      {"narrow room takes a percentage column only to its share",
       "<table style='width:100px'><tr><td style='width:50%'>aaaa aaaa aaaa aaaa<td>bb bb bb bb bb", {44, 44},
       100},
      {"percentages past the whole keep what is left",
       "<table style='width:400px'><tr><td style='width:60%'>a<td style='width:60%'>b", {234, 154}, 400},
      {"the percentage is of the room inside the spacing",
       "<table style='width:420px;border-spacing:10px'><tr><td style='width:50%'>a<td>b", {189, 189}, 420},
      {"a table without a width fits its percentage column's content",
       "<table><tr><td style='width:50%'>aaaaa", {106}, 112},
      {"a table without a width leaves the auto columns their share",
       "<table><tr><td style='width:25%'>aaaaa<td>bbbbbbbbb", {50, 162}, 224},
  };
  for (const Case& c : cases) {
    const LaidColumns got = lay_out_columns(c.html + "</table>");
    ASSERT_EQ(got.cells.size(), c.cells.size()) << c.name;
    for (std::size_t i = 0; i < got.cells.size(); ++i)
      EXPECT_NEAR(got.cells[i], c.cells[i], 0.01) << c.name << " cell " << i;
    EXPECT_NEAR(got.table, c.table, 0.01) << c.name;
  }
}

// A cell spanning percentage columns gives each its percentage of the cell's
// width, or its share of the percentages it covers when it covers no other
// column; the columns without one take what is left, in both passes, as
// browsers size them. Cells have 3 px of padding a side.
TEST(TableLayoutTest, ASpanningCellIsSharedByThePercentagesItCovers) {
  const std::string kPercentsOnly =
      "<col width=48%><col width=52%><tr><td><div style='width:294px'></div><td><div style='width:94px'></div>"
      "<tr><td colspan=2><div style='width:694px'></div>";
  const std::string kBesideOthers =
      "<col width=20%><col><col><tr><td><div style='width:44px'></div><td><div style='width:44px'></div>"
      "<td><div style='width:4px'></div><tr><td colspan=2><div style='width:394px'></div><td>";
  struct Case {
    const char* name;
    std::string html;
    std::vector<float> cells;
    float table;
  };
  const Case cases[] = {
      {"over percentage columns only", "<table>" + kPercentsOnly, {330, 358, 694}, 700},
      {"over percentage columns only, at the min-content widths", "<table style='width:1px'>" + kPercentsOnly,
       {330, 358, 694}, 700},
      {"beside a column without one", "<table>" + kBesideOthers, {76.5f, 314, 4, 396.5f, 4}, 412.5f},
      {"beside a column without one, at the min-content widths", "<table style='width:1px'>" + kBesideOthers,
       {74, 314, 4, 394, 4}, 410},
  };
  for (const Case& c : cases) {
    const LaidColumns got = lay_out_columns(c.html + "</table>");
    ASSERT_EQ(got.cells.size(), c.cells.size()) << c.name;
    for (std::size_t i = 0; i < got.cells.size(); ++i)
      EXPECT_NEAR(got.cells[i], c.cells[i], 0.01) << c.name << " cell " << i;
    EXPECT_NEAR(got.table, c.table, 0.01) << c.name;
  }
}

// A column element stands for `span` columns; past a bound the rest are not
// read, so spans cannot make the table size millions of columns.
TEST(TableColumnWidthsTest, ColumnElementsAreBounded) {
  TableBuilder b;
  LayoutBox t = b.table({});
  for (int i = 0; i < 20; ++i) {
    LayoutBox group = b.tagged("colgroup", {{"width", "5px"}});
    group.colspan = 1000;
    t.children.push_back(std::move(group));
  }
  t.children.push_back(b.row(cells_of({b.cell(30, 5)})));
  const std::vector<float> widths = table_column_widths(t, 10, b.sb.styles, b.measure, false);
  ASSERT_EQ(widths.size(), kMaxTableColumnElements);
  EXPECT_EQ(widths.front(), 30);
  EXPECT_EQ(widths.back(), 5);
}

}  // namespace
}  // namespace layout

namespace layout {
namespace {

// nowrap text offers no soft wrap opportunity (CSS Text 3 §5.1), so its
// whole run is the min-content width of the cell holding it.
TEST(TableLayoutTest, NowrapTextIsItsCellsMinContentWidth) {
  struct Case {
    const char* name;
    const char* first_cell;
    std::vector<float> cells;
    float table;
  };
  const Case cases[] = {
      {"wrapping text", "<td>aaaa aaaa</td>", {40, 20}, 72},
      {"a nowrap cell", "<td style='white-space:nowrap'>aaaa aaaa</td>", {90, 20}, 122},
      {"a nowrap span inside", "<td><span style='white-space:nowrap'>aaaa aaaa</span> b</td>", {90, 20}, 122},
      {"a nowrap link", "<td style='white-space:nowrap'><a href=x>aaaa</a> aaaa</td>", {90, 20}, 122},
      // The break before an atomic inline is its parent's, whatever its own white-space.
      {"nowrap inline blocks side by side",
       "<td><span style='display:inline-block;white-space:nowrap'>aaaa</span> "
       "<span style='display:inline-block;white-space:nowrap'>aaaa</span></td>",
       {40, 20}, 72},
  };
  for (const Case& c : cases) {
    const LaidColumns got =
        lay_out_columns(std::string("<table style='width:50px'><tr>") + c.first_cell + "<td>bb bb</td></table>");
    ASSERT_EQ(got.cells.size(), c.cells.size()) << c.name;
    for (std::size_t i = 0; i < got.cells.size(); ++i)
      EXPECT_NEAR(got.cells[i], c.cells[i], 0.01) << c.name << " cell " << i;
    EXPECT_NEAR(got.table, c.table, 0.01) << c.name;
  }
}

}  // namespace
}  // namespace layout

namespace layout {
namespace {

struct LaidCells {
  std::vector<float> xs;  // border-box left edges of the cells, in document order
  std::vector<float> widths;
  float table = 0;  // the table's border-box width
};

LaidCells lay_out_cells(const std::string& html, const std::string& sheet) {
  layout_test::Laid laid = layout_test::lay_out_page(
      html, "body{margin:0}table{border-spacing:0}td{padding:0;font:10px/1 Ahem}" + sheet, 800);
  LaidCells out;
  std::function<void(const LayoutBox&)> walk = [&](const LayoutBox& box) {
    if (box.tag && *box.tag == "td") {
      out.xs.push_back(box.border_box().x);
      out.widths.push_back(box.border_box().width);
    }
    if (box.tag && *box.tag == "table") out.table = box.border_box().width;
    for (const LayoutBox& child : box.children) walk(child);
  };
  walk(laid.result.root);
  return out;
}

// The fixed table layout (CSS 2.2 §17.5.2.1): the column elements and the
// first row's cells give the widths, later rows and the cells' content do
// not count, the columns without a width share the rest equally and, where
// every column has one, the length columns take the rest in proportion. An
// auto width keeps the automatic layout. The figures are chromium's.
TEST(TableLayoutTest, FixedLayoutTakesTheFirstRowsWidths) {
  const std::string kWide(80, 'x');
  struct Case {
    const char* name;
    std::string html;
    std::vector<float> xs;
    std::vector<float> widths;
    float table;
  };
  const Case cases[] = {
      {"the auto columns share the rest", "<table style=width:600px><tr><td style=width:100px>a<td>b<td>c",
       {0, 100, 350}, {100, 250, 250}, 600},
      {"length columns take the rest in proportion",
       "<table style=width:600px><tr><td style=width:100px>a<td style=width:200px>b", {0, 200}, {200, 400}, 600},
      {"a column element beats the cell", "<table style=width:600px><col style=width:50px><tr><td style=width:100px>a<td>b",
       {0, 50}, {50, 550}, 600},
      {"content does not count",
       "<table style=width:600px><tr><td>a<td>b<tr><td>" + kWide + "<td>b", {0, 300, 0, 300}, {300, 300, 300, 300},
       600},
      {"a later row's width does not count",
       "<table style=width:600px><tr><td>a<td>b<tr><td style=width:100px>a<td>b", {0, 300, 0, 300},
       {300, 300, 300, 300}, 600},
      {"a percentage is of the table",
       "<table style=width:600px><tr><td style=width:50%>a<td>b<td style=width:100px>c", {0, 300, 500},
       {300, 200, 100}, 600},
      {"percentages take the rest when no column is auto",
       "<table style=width:600px><tr><td style=width:10%>a<td style=width:20%>b", {0, 200}, {200, 400}, 600},
      {"lengths before percentages",
       "<table style=width:600px><tr><td style=width:100px>a<td style=width:50px>b<td style=width:20%>c",
       {0, 320, 480}, {320, 160, 120}, 600},
      {"a spanning cell shares its width equally",
       "<table style=width:600px><tr><td colspan=2 style=width:200px>a<td>b<tr><td>1<td>2<td>3",
       {0, 200, 0, 100, 200}, {200, 400, 100, 100, 400}, 600},
      {"a later row's extra columns are auto",
       "<table style=width:600px><tr><td style=width:100px>a<tr><td>1<td>2<td>3", {0, 0, 100, 350},
       {100, 100, 250, 250}, 600},
      {"a cell's width is of its content box",
       "<table style=width:600px><tr><td style='width:100px;padding:0 10px;border:2px solid'>a<td>b", {0, 124},
       {124, 476}, 600},
      {"columns wider than the table widen it",
       "<table style=width:100px><tr><td style=width:100px>a<td style=width:100px>b", {0, 100}, {100, 100}, 200},
      {"spacing comes off the width first",
       "<table style='width:600px;border-spacing:10px;padding:20px'><tr><td style=width:50%>a<td>b", {30, 305},
       {265, 265}, 600},
      {"collapsing borders: a later row's width does not count",
       "<table style='width:600px;border-collapse:collapse'><tr><td>a<td>b<tr><td style=width:100px>c<td>d",
       {0, 300, 0, 300}, {300, 300, 300, 300}, 600},
      {"an auto width keeps the automatic layout", "<table><tr><td style=width:100px>a<td>bbbb bbbb", {0, 100},
       {100, 90}, 190},
  };
  for (const Case& c : cases) {
    const LaidCells got = lay_out_cells(c.html + "</table>", "table{table-layout:fixed}");
    ASSERT_EQ(got.widths.size(), c.widths.size()) << c.name;
    for (std::size_t i = 0; i < got.widths.size(); ++i) {
      EXPECT_NEAR(got.xs[i], c.xs[i], 0.01) << c.name << " cell " << i;
      EXPECT_NEAR(got.widths[i], c.widths[i], 0.01) << c.name << " cell " << i;
    }
    EXPECT_NEAR(got.table, c.table, 0.01) << c.name;
  }
}


// CSS 2.2 §17.2.1: "table-*" displays make table parts of any element, and
// the parts missing around them are anonymous boxes, so the cells line up
// in columns wherever they sit. Ahem at 10 px: a word is 10 px a letter.
TEST(TableLayoutTest, DisplayPartsOnAnyElementFormATable) {
  struct Case {
    const char* name;
    const char* html;  // the box with id b is checked
    float x;
    float y;
    float width;
  };
  const Case cases[] = {
      {"rows of cells share their columns",
       "<div class=t><div class=r><div class=c>aa</div><div class=c>bbb</div></div>"
       "<div class=r><div class=c>cccc</div><div class=c id=b>d</div></div></div>",
       40, 10, 30},
      {"cells outside a row and a table", "<div><span class=c>aa</span> <span class=c id=b>b</span></div>", 20, 0, 10},
      {"list items as cells", "<ul><li class=c>aa</li><li class=c id=b>b</li></ul>", 20, 0, 10},
      {"a definition list as a table", "<dl class=t><div class=r><dt class=c>aa</dt><dd class=c id=b>b</dd></div></dl>",
       20, 0, 10},
      {"a row without a table", "<div class=r><div class=c>aa</div><div class=c id=b>b</div></div>", 20, 0, 10},
      {"cells right in a table", "<div class=t><div class=c>aa</div><div class=c id=b>b</div></div>", 20, 0, 10},
      {"text right in a table takes a cell of its own", "<div class=t>aa<div class=c id=b>b</div></div>", 20, 0, 10},
      {"a block between cells parts two tables",
       "<div><div class=c>aaa</div><p>x</p><div class=c id=b>b</div></div>", 0, 20, 10},
      {"a row group's cells", "<div class=t><div class=g><div class=c>aa</div><div class=c id=b>b</div></div></div>", 20,
       0, 10},
      {"an inline table in a line", "<div>x<span class=it><span class=c>aa</span><span class=c id=b>b</span></span></div>",
       30, 0, 10},
      {"a table shrinks to its columns", "<div class=t id=b><div class=c>aa</div></div>", 0, 0, 20},
      {"a floated cell is a block", "<div><div class=c style=float:left>aa</div><div class=c id=b>b</div></div>", 20, 0,
       10},
  };
  const std::string sheet =
      "body{margin:0;font:10px/1 Ahem}p,ul,dl,dd{margin:0;padding:0}.t{display:table}.r{display:table-row}"
      ".c{display:table-cell}.g{display:table-row-group}.it{display:inline-table}";
  for (const Case& c : cases) {
    const std::string html = std::string("<!DOCTYPE html>") + c.html;
    layout_test::Laid laid = layout_test::lay_out_page(html, sheet, 400);
    const LayoutBox* b = layout_test::find_id(laid.doc, laid.result.root, "b");
    ASSERT_TRUE(b) << c.name;
    EXPECT_FLOAT_EQ(b->x, c.x) << c.name;
    EXPECT_FLOAT_EQ(b->y, c.y) << c.name;
    EXPECT_FLOAT_EQ(b->width, c.width) << c.name;
  }
}


// CSS 2.2 §17.6.2.1: in the collapsing model a row's or row group's border
// takes part in its grid line's conflict (the wider wins, a cell over a row
// over a row group when as wide) and the winner takes its room between the
// rows; in the separated model (§17.6.1) rows and groups have no borders.
// Heights as chromium gives them, Ahem at 10 px.
TEST(TableLayoutTest, RowAndRowGroupBordersOnTheGridLines) {
  struct Case {
    const char* name;
    const char* html;  // the table has id t; the box with id w should win its line, the box with id l lose it
    float table_height;
    int won_side;
    float won;
    int lost_side;
  };
  const Case cases[] = {
      {"a group's top border above its first row",
       "<table id=t><tbody id=w style='border-top:4px solid'><tr id=l><td>a</td></tr></tbody></table>", 14, kTop, 4, kTop},
      {"a group's bottom border below its last row",
       "<table id=t><tbody id=w style='border-bottom:4px solid'><tr><td>a</td></tr><tr id=l><td>b</td></tr></tbody>"
       "</table>",
       24, kBottom, 4, kBottom},
      {"a row's top border between rows",
       "<table id=t><tr><td>a</td></tr><tr id=w style='border-top:3px solid'><td id=l>b</td></tr></table>", 23, kTop,
       3, kTop},
      {"between two groups the wider border wins",
       "<table id=t><tbody id=l style='border-bottom:3px solid'><tr><td>a</td></tr></tbody>"
       "<tbody id=w style='border-top:5px solid'><tr><td>b</td></tr></tbody></table>",
       25, kTop, 5, kBottom},
      {"a row over its group when as wide",
       "<table id=t><tbody id=l style='border-top:3px solid'><tr id=w style='border-top:3px solid'><td>a</td></tr>"
       "</tbody></table>",
       13, kTop, 3, kTop},
      {"a wider cell border beats the group's",
       "<table id=t><tbody id=l style='border-top:2px solid'><tr><td id=w style='border-top:5px solid'>a</td></tr>"
       "</tbody></table>",
       15, kTop, 5, kTop},
      {"a row group made by display",
       "<div id=t style=display:table><div id=w style='display:table-row-group;border-top:3px solid'>"
       "<div style=display:table-row><div id=l style=display:table-cell></div></div></div></div>",
       3, kTop, 3, kTop},
      {"no group borders in the separated model",
       "<table id=t style='border-collapse:separate;border-spacing:0'><tbody id=l style='border-top:4px solid'><tr>"
       "<td id=w style='border-top:0'>a</td></tr></tbody></table>",
       10, kTop, 0, kTop},
  };
  for (const Case& c : cases) {
    layout_test::Laid laid = layout_test::lay_out_page(std::string("<!DOCTYPE html>") + c.html,
                                                       "body{margin:0;font:10px/1 Ahem}td{padding:0}"
                                                       "table,#t{border-collapse:collapse}",
                                                       400);
    const LayoutBox* t = layout_test::find_id(laid.doc, laid.result.root, "t");
    const LayoutBox* w = layout_test::find_id(laid.doc, laid.result.root, "w");
    const LayoutBox* l = layout_test::find_id(laid.doc, laid.result.root, "l");
    ASSERT_TRUE(t && w && l) << c.name;
    EXPECT_FLOAT_EQ(t->border_box().height, c.table_height) << c.name;
    EXPECT_FLOAT_EQ(w->border[c.won_side], c.won) << c.name;
    EXPECT_FLOAT_EQ(l->border[c.lost_side], 0) << c.name;
  }
}

// A table narrower than its room keeps its rows and row groups to its own
// width, inside the border spacing at its sides.
TEST(TableLayoutTest, RowsSpanTheTableNotItsRoom) {
  layout_test::Laid laid = layout_test::lay_out_page(
      "<!DOCTYPE html><table id=t style='border-spacing:2px'><tbody id=g><tr id=r><td>aa</td><td>b</td></tr></tbody>"
      "</table>",
      "body{margin:0;font:10px/1 Ahem}td{padding:0}", 400);
  const LayoutBox* t = layout_test::find_id(laid.doc, laid.result.root, "t");
  ASSERT_TRUE(t);
  EXPECT_FLOAT_EQ(t->width, 36);
  for (const char* id : {"g", "r"}) {
    const LayoutBox* b = layout_test::find_id(laid.doc, laid.result.root, id);
    ASSERT_TRUE(b) << id;
    EXPECT_FLOAT_EQ(b->x, t->x + 2) << id;
    EXPECT_FLOAT_EQ(b->width, 32) << id;
  }
}

// An inline table sits in its line on its first row's baseline (CSS 2.2
// §10.8.1), so the line reaches no higher than its text's ascent and the
// rows below hang under the baseline.
TEST(TableLayoutTest, AnInlineTableSitsOnItsFirstRowsBaseline) {
  for (const char* rows : {"<span class=r><span class=c>a</span></span>",
                           "<span class=r><span class=c>a</span></span><span class=r><span class=c>b</span></span>"}) {
    layout_test::Laid laid = layout_test::lay_out_page(
        std::string("<!DOCTYPE html><p id=p>x<span id=t class=it>") + rows + "</span></p>",
        "body{margin:0;font:10px/1 Ahem}p{margin:0}.it{display:inline-table}.r{display:table-row}"
        ".c{display:table-cell}",
        400);
    const LayoutBox* p = layout_test::find_id(laid.doc, laid.result.root, "p");
    const LayoutBox* t = layout_test::find_id(laid.doc, laid.result.root, "t");
    ASSERT_TRUE(p && t) << rows;
    EXPECT_FLOAT_EQ(t->y, 0) << rows;
    EXPECT_FLOAT_EQ(p->height, t->height) << rows;  // 8 px above the baseline, the rest below
  }
}

// CSS 2.2 §17.4: a table without a width is as wide as its widest caption's
// longest word at least, its column taking the rest; a wider grid keeps its
// width and wraps the caption.
TEST(TableLayoutTest, ACaptionsMinContentWidthWidensTheTable) {
  struct Case {
    const char* caption;
    float table_width;
    float cell_width;
  };
  const Case cases[] = {
      {"captions here", 80, 80},  // "captions" is 80 px; the cell of 10 grows
      {"a b", 10, 10},            // the cell's 10 px hold the caption's words
  };
  for (const Case& c : cases) {
    layout_test::Laid laid = layout_test::lay_out_page(
        std::string("<!DOCTYPE html><table id=t><caption>") + c.caption + "</caption><tr><td id=c>x</td></tr></table>",
        "body{margin:0;font:10px/1 Ahem}table{border-spacing:0}td{padding:0}", 400);
    const LayoutBox* t = layout_test::find_id(laid.doc, laid.result.root, "t");
    const LayoutBox* cell = layout_test::find_id(laid.doc, laid.result.root, "c");
    ASSERT_TRUE(t && cell) << c.caption;
    EXPECT_FLOAT_EQ(t->width, c.table_width) << c.caption;
    EXPECT_FLOAT_EQ(cell->width, c.cell_width) << c.caption;
  }
}

// CSS Tables 3 §3.9.3: a table is never narrower than its columns' minimum
// widths side by side, so a table inside a cell, or inside a box sized to
// its min-content width, asks for all its columns' room, not its widest
// cell's. Words of Ahem at 10 px: ten letters are 100 px.
TEST(TableLayoutTest, ANestedTablesMinContentWidthIsItsColumnsTogether) {
  struct Case {
    const char* name;
    const char* html;  // #o the box whose border-box width is checked
    float width;
  };
  const std::string a30(30, 'a');
  const std::string b30(30, 'b');
  const std::string two_words = "<td>" + a30 + "</td><td>" + b30 + "</td>";
  const std::string outer = "<table id=o width=100%><tr><td>";
  const std::string outer_end = "</td></tr></table>";
  const std::string cases_html[] = {
      outer + "<table width=100%><tr>" + two_words + "</tr></table>" + outer_end,
      outer + "<table width=100% style=border-spacing:2px><tr>" + two_words + "</tr></table>" + outer_end,
      outer + "<table style=width:100px><tr>" + two_words + "</tr></table>" + outer_end,
      outer + "<table width=100%><tr><td>aaaaaaaaaa</td><td>bbbbbbbbbb</td></tr></table>" + outer_end,
      "<div id=o style=width:min-content><table><tr><td>aaa</td><td>bbbb</td></tr></table></div>",
      "<div id=o style=width:min-content><table style=width:10px><tr><td>aaa</td><td>bbbb</td></tr></table></div>",
      "<div id=o style=width:min-content><table style=width:200px><tr><td>aaa</td><td>bbbb</td></tr></table></div>",
  };
  const Case cases[] = {
      {"two columns of long words widen the cell around them", cases_html[0].c_str(), 600},
      {"with the border spacing before, between and after them", cases_html[1].c_str(), 606},
      {"a width under the columns' minimum does not narrow them", cases_html[2].c_str(), 600},
      {"columns that fit leave the outer table at its width", cases_html[3].c_str(), 400},
      {"a min-content box holds the table's columns side by side", cases_html[4].c_str(), 70},
      {"and a table given less than that", cases_html[5].c_str(), 70},
      {"but a table given more keeps its width", cases_html[6].c_str(), 200},
  };
  for (const Case& c : cases) {
    layout_test::Laid laid = layout_test::lay_out_page(
        std::string("<!DOCTYPE html>") + c.html, "body{margin:0;font:10px/1 Ahem}table{border-spacing:0}td{padding:0}",
        400);
    const LayoutBox* o = layout_test::find_id(laid.doc, laid.result.root, "o");
    ASSERT_TRUE(o) << c.name;
    EXPECT_FLOAT_EQ(o->border_box().width, c.width) << c.name;
  }
}

// CSS 2.2 §17.5.3: a table's height is a least height its rows grow to
// (held to its max-height, §10.7), the border box's for the table element
// (box-sizing: border-box) and the content box's for a display: table
// element; a min-width widens its columns.
TEST(TableLayoutTest, ATablesHeightAndMinWidthAreLeastSizes) {
  struct Case {
    const char* name;
    const char* html;  // #t the table, #c a cell
    float table_height;
    float cell_height;
    float table_width;
  };
  const Case cases[] = {
      {"the rows grow to the table's height", "<table id=t style='height:100px'><tr><td id=c>x</td></tr></table>", 100,
       100, 10},
      {"two rows share it by their heights",
       "<table id=t style='height:60px'><tr><td id=c>x</td></tr><tr><td style='height:20px'>y</td></tr></table>", 60, 20,
       10},
      {"a shorter height leaves the rows", "<table id=t style='height:5px'><tr><td id=c>x</td></tr></table>", 10, 10, 10},
      {"held to its max-height",
       "<table id=t style='height:100px;max-height:50px'><tr><td id=c>x</td></tr></table>", 50, 50, 10},
      {"the table element's border box",
       "<table id=t style='height:40px;padding:5px;border:5px solid'><tr><td id=c>x</td></tr></table>", 20, 20, 10},
      {"a display: table element's content box",
       "<div id=t style='display:table;height:40px;padding:5px'><div id=c style='display:table-cell'>x</div></div>", 40,
       40, 10},
      {"an empty table keeps its height", "<div id=t style='display:table;height:30px'></div><i id=c></i>", 30, 0, 0},
      {"a min-width widens the columns", "<table id=t style='min-width:50px'><tr><td id=c>x</td></tr></table>", 10, 10,
       50},
  };
  for (const Case& c : cases) {
    layout_test::Laid laid = layout_test::lay_out_page(std::string("<!DOCTYPE html>") + c.html,
                                                       "body{margin:0;font:10px/1 Ahem}table{border-spacing:0}td{padding:0}", 400);
    const LayoutBox* t = layout_test::find_id(laid.doc, laid.result.root, "t");
    const LayoutBox* cell = layout_test::find_id(laid.doc, laid.result.root, "c");
    ASSERT_TRUE(t && cell) << c.name;
    EXPECT_FLOAT_EQ(t->height, c.table_height) << c.name;
    EXPECT_FLOAT_EQ(cell->height, c.cell_height) << c.name;
    EXPECT_FLOAT_EQ(t->width, c.table_width) << c.name;
  }
}
}  // namespace
}  // namespace layout

namespace layout {
namespace {

// Columns and column groups lie under the rows over the columns they stand
// for, from the first row's top to the last row's bottom, so their
// backgrounds show through the cells; where one box would reach into the
// border spacing it keeps no size (CSS 2.2 §17.5.1, §17.6.1). Cells are
// 20 px square content boxes with 5 px of padding a side.
TEST(TableLayoutTest, ColumnBoxesCoverTheirColumns) {
  struct Case {
    const char* name;
    const char* table;
    const char* columns;
    const char* id;
    Rect expected;
  };
  const char* kRows = "<tr><td></td><td></td><td></td></tr><tr><td></td><td></td><td></td></tr>";
  const Case cases[] = {
      {"a col in a collapsed table", "border-collapse:collapse", "<col><col id=c>", "c", {30, 0, 30, 60}},
      {"a col's span", "border-collapse:collapse", "<col span=2 id=c>", "c", {0, 0, 60, 60}},
      {"a group over its cols", "border-spacing:0", "<col><colgroup id=c><col><col></colgroup>", "c",
       {30, 0, 60, 60}},
      {"an empty group's span", "border-spacing:0", "<colgroup span=2></colgroup><colgroup id=c></colgroup>", "c",
       {60, 0, 30, 60}},
      {"a col past the cells makes an empty column", "border-spacing:0", "<col span=3><col id=c>", "c",
       {90, 0, 0, 60}},
      {"one column between the spacing", "border-spacing:4px 0", "<col><col id=c>", "c", {38, 0, 30, 60}},
      {"a span over the spacing", "border-spacing:4px 0", "<col span=2 id=c>", "c", {0, 0, 0, 0}},
      {"spacing between the rows", "border-spacing:0 4px", "<col id=c>", "c", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const std::string html =
        std::string("<table style='") + c.table + "'>" + c.columns + kRows + "</table>";
    layout_test::Laid laid =
        layout_test::lay_out_page(html, "body{margin:0}td{padding:5px;width:20px;height:20px}", 800);
    const LayoutBox* box = layout_test::find_id(laid.doc, laid.result.root, c.id);
    ASSERT_TRUE(box) << c.name;
    EXPECT_FLOAT_EQ(box->x, c.expected.x) << c.name;
    EXPECT_FLOAT_EQ(box->y, c.expected.y) << c.name;
    EXPECT_FLOAT_EQ(box->width, c.expected.width) << c.name;
    EXPECT_FLOAT_EQ(box->height, c.expected.height) << c.name;
  }
}

}  // namespace
}  // namespace layout

namespace layout {
namespace {

// A table whose borders collapse has no padding and draws its outer borders
// on its grid lines from the edge cells, so its columns share its whole
// border box (CSS 2.2 §17.6.2). The cells are border boxes here.
TEST(TableLayoutTest, CollapsedColumnsShareTheBorderBox) {
  struct Case {
    const char* name;
    const char* table;
    std::vector<float> cells;
    float table_width;
  };
  const Case cases[] = {
      {"a length", "width:400px;border:3px solid;padding:5px", {200, 200}, 400},
      {"a percentage", "width:50%;border:1px solid", {200, 200}, 400},
      {"auto and wider than the room", "border:4px solid", {400, 400}, 800},
  };
  const auto words = [](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "aaaa ";
    return text;
  };
  for (const Case& c : cases) {
    const std::string html = std::string("<table style='border-collapse:collapse;") + c.table +
                             "'><tr><td style='width:50%'>" + words(c.table_width > 400 ? 100 : 1) + "</td><td style='width:50%'>b</td></tr></table>";
    layout_test::Laid laid = layout_test::lay_out_page(html, "body{margin:0}td{padding:0;font:10px/1 Ahem}", 800);
    std::vector<float> got;
    float table_width = 0;
    std::function<void(const LayoutBox&)> walk = [&](const LayoutBox& box) {
      if (box.tag && *box.tag == "td") got.push_back(box.border_box().width);
      if (box.tag && *box.tag == "table") table_width = box.border_box().width;
      for (const LayoutBox& child : box.children) walk(child);
    };
    walk(laid.result.root);
    ASSERT_EQ(got.size(), c.cells.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.cells[i], 0.01) << c.name << " cell " << i;
    EXPECT_NEAR(table_width, c.table_width, 0.01) << c.name;
  }
}

// In the collapsing model two cells that meet on a grid line share it: the
// wider of the upper (left) cell's bottom (right) and the lower (right)
// cell's top (left) is drawn once, by the lower or right cell, and a row or
// row group wider on the line than both wins it (CSS 2.2 §17.6.2.1). Each
// table has 20 px rows or 50 px columns; the figures are chromium's.
TEST(TableLayoutTest, CollapsedCellsShareTheLinesBetweenThem) {
  struct Case {
    const char* name;
    const char* sheet;
    const char* rows;
    float width, height;
    const char* second_top;  // the side the second row's (or column's) first cell draws the line with
  };
  const char* three_rows = "<tr><td>a</td></tr><tr><td>b</td></tr><tr><td>c</td></tr>";
  const Case cases[] = {
      {"a bottom alone", "td{border-bottom:1px solid red}", three_rows, 50, 63, "1px solid red"},
      {"a wider bottom", "td{border-bottom:3px solid red;border-top:1px solid blue}", three_rows, 50, 70,
       "3px solid red"},
      {"a wider top", "td{border-top:3px solid blue;border-bottom:1px solid red}", three_rows, 50, 70,
       "3px solid blue"},
      {"as wide: solid over dotted", "td{border-bottom:2px dotted red;border-top:2px solid blue}", three_rows, 50,
       68, "2px solid blue"},
      {"as wide, same style: the upper colour",
       "td{border-top:2px solid blue;border-bottom:2px solid red}", three_rows, 50, 68, "2px solid red"},
      {"a wider row", "td{border-bottom:1px solid red} tr{border-top:2px solid blue}", three_rows, 50, 67,
       "none"},
      {"hidden wins", "td{border-bottom:1px hidden;border-top:4px solid blue}", three_rows, 50, 64, "1px hidden"},
      {"across groups", "th{border-bottom:2px solid red}",
       "<thead><tr><th>a</th></tr></thead><tbody><tr><td>b</td></tr></tbody>", 50, 42, "2px solid red"},
      {"the widest of the cells over a spanning one", "td{border-bottom:1px solid red} td.t{border-bottom:4px solid red}",
       "<tr><td class=t>a</td><td>b</td></tr><tr><td colspan=2>c</td></tr>", 100, 45, "4px solid red"},
      // The outer right edge apart, which the table's own rules settle.
      {"right sides", "td{border-right:2px solid red}", "<tr><td>a</td><td>b</td><td>c</td></tr>", 0, 20,
       "2px solid red"},
  };
  for (const Case& c : cases) {
    const std::string html = std::string("<table>") + c.rows + "</table>";
    const std::string sheet = std::string("body{margin:0}table{border-collapse:collapse}"
                                          "td,th{padding:0;height:20px;width:50px;font:10px/1 Ahem}") +
                              c.sheet;
    layout_test::Laid laid = layout_test::lay_out_page(html, sheet, 800);
    const LayoutBox* table = nullptr;
    std::vector<const LayoutBox*> cells;
    std::function<void(const LayoutBox&)> walk = [&](const LayoutBox& box) {
      if (box.tag && *box.tag == "table") table = &box;
      if (box.tag && (*box.tag == "td" || *box.tag == "th")) cells.push_back(&box);
      for (const LayoutBox& child : box.children) walk(child);
    };
    walk(laid.result.root);
    ASSERT_NE(table, nullptr) << c.name;
    const bool across = std::string_view(c.name) == "right sides";
    if (!across) EXPECT_NEAR(table->border_box().width, c.width, 0.01) << c.name;
    EXPECT_NEAR(table->border_box().height, c.height, 0.01) << c.name;
    ASSERT_GE(cells.size(), 2u) << c.name;
    const LayoutBox* second = cells.back();
    if (across) {
      // Each line between two columns is 2 px wide, as chromium draws them.
      ASSERT_EQ(cells.size(), 3u);
      EXPECT_NEAR(cells[1]->border_box().x, 50, 0.01);
      EXPECT_NEAR(cells[2]->border_box().x, 102, 0.01);
      second = cells[1];
    } else {
      for (const LayoutBox* cell : cells)
        if (cell->y > cells.front()->y) {
          second = cell;
          break;
        }
    }
    auto it = laid.result.styles.find(second->node.value());
    ASSERT_NE(it, laid.result.styles.end()) << c.name;
    auto side = [&](const char* part) {
      auto v = it->second.get(std::string("border-") + (across ? "left-" : "top-") + part);
      return v ? std::string(*v) : std::string();
    };
    const std::string style = side("style");
    std::string drawn = style.empty() || style == "none" ? "none" : side("width") + " " + style;
    if (style == "solid") drawn += " " + side("color");
    EXPECT_EQ(drawn, c.second_top) << c.name;
  }
}

}  // namespace
}  // namespace layout
