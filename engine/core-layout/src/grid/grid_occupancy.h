#pragma once
// Which cells of a grid its placed items take. Each row keeps the merged
// column ranges of the items that cover it; an item taller than a few rows is
// kept once as an area, so memory grows with the items placed, never with
// rows times columns. Searches spend from a budget: a hostile grid whose
// searches would run into billions of cells stops searching once the budget
// is gone, and its remaining items take the first cell tried.
#include <cstdint>
#include <optional>
#include <vector>

namespace layout {

class GridOccupancy {
 public:
  // The first column c >= from with c + span <= columns whose `span` cells of
  // `row` are all free; none when there is no such column.
  std::optional<std::uint64_t> first_free_column(std::uint64_t row, std::uint64_t from, std::uint64_t span,
                                                 std::uint64_t columns);
  // The first row r with from <= r < limit whose `span` cells from `column`
  // are all free; none when there is no such row.
  std::optional<std::uint64_t> first_free_row(std::uint64_t from, std::uint64_t column, std::uint64_t span,
                                              std::uint64_t limit);
  // Takes rows [row, row + row_span) × columns [column, column + span).
  void mark(std::uint64_t row, std::uint64_t row_span, std::uint64_t column, std::uint64_t span);
  // Whether the search budget is spent.
  bool exhausted() const { return budget_ == 0; }

 private:
  struct Range {
    std::uint64_t begin;
    std::uint64_t end;  // one past the last column
  };
  struct Area {
    std::uint64_t row_begin;
    std::uint64_t row_end;
    Range columns;
  };
  // The column ranges of the tall areas covering `row`, sorted and merged, and
  // the first row below `row` at which one of them ends.
  std::uint64_t tall_ranges_in(std::uint64_t row, std::vector<Range>& out);
  // The first free run of `span` columns from `from` among the sorted ranges.
  static std::uint64_t first_gap(const std::vector<Range>& ranges, std::uint64_t from, std::uint64_t span);
  bool row_ranges_free(std::uint64_t row, std::uint64_t column, std::uint64_t span) const;
  void spend(std::uint64_t units) { budget_ = units >= budget_ ? 0 : budget_ - units; }
  static void insert_range(std::vector<Range>& ranges, Range r);

  std::vector<std::vector<Range>> rows_;  // items spanning few rows, per row
  std::vector<Area> tall_;                // items spanning many rows
  std::uint64_t budget_ = 50'000'000;
};

}  // namespace layout
