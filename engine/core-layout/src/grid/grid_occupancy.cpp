// The cells taken in a grid, as column ranges per row (CSS Grid 1 §8.5 needs
// only "is this run of cells free" and "where is the next free run").
#include "grid/grid_occupancy.h"

#include <algorithm>
#include <limits>

namespace layout {

namespace {

// Items spanning more rows than this are kept as one area instead of a range
// in every row they cover.
constexpr std::uint64_t kRowsMarkedOneByOne = 8;

}  // namespace

void GridOccupancy::insert_range(std::vector<Range>& ranges, Range r) {
  auto it = std::lower_bound(ranges.begin(), ranges.end(), r.begin,
                             [](const Range& a, std::uint64_t b) { return a.end < b; });
  // `it` is the first range that touches or follows r; merge every range r touches.
  auto last = it;
  while (last != ranges.end() && last->begin <= r.end) {
    r.begin = std::min(r.begin, last->begin);
    r.end = std::max(r.end, last->end);
    ++last;
  }
  it = ranges.erase(it, last);
  ranges.insert(it, r);
}

std::uint64_t GridOccupancy::tall_ranges_in(std::uint64_t row, std::vector<Range>& out) {
  out.clear();
  std::uint64_t next_end = std::numeric_limits<std::uint64_t>::max();
  for (const Area& a : tall_) {
    if (row < a.row_begin || row >= a.row_end) continue;
    out.push_back(a.columns);
    next_end = std::min(next_end, a.row_end);
  }
  spend(1 + tall_.size());
  std::sort(out.begin(), out.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
  std::size_t kept = 0;
  for (const Range& r : out) {
    if (kept > 0 && r.begin <= out[kept - 1].end)
      out[kept - 1].end = std::max(out[kept - 1].end, r.end);
    else
      out[kept++] = r;
  }
  out.resize(kept);
  return next_end;
}

std::uint64_t GridOccupancy::first_gap(const std::vector<Range>& ranges, std::uint64_t from, std::uint64_t span) {
  std::uint64_t candidate = from;
  for (const Range& r : ranges) {
    if (r.end <= candidate) continue;
    if (r.begin >= candidate + span) break;
    candidate = r.end;
  }
  return candidate;
}

bool GridOccupancy::row_ranges_free(std::uint64_t row, std::uint64_t column, std::uint64_t span) const {
  if (row >= rows_.size()) return true;
  const auto& ranges = rows_[row];
  auto it = std::lower_bound(ranges.begin(), ranges.end(), column,
                             [](const Range& a, std::uint64_t b) { return a.end <= b; });
  return it == ranges.end() || it->begin >= column + span;
}

std::optional<std::uint64_t> GridOccupancy::first_free_column(std::uint64_t row, std::uint64_t from,
                                                              std::uint64_t span, std::uint64_t columns) {
  if (exhausted()) return from + span <= columns ? std::optional<std::uint64_t>(from) : std::nullopt;
  std::vector<Range> ranges;
  tall_ranges_in(row, ranges);
  if (row < rows_.size()) {
    spend(rows_[row].size());
    for (const Range& r : rows_[row]) insert_range(ranges, r);
  }
  const std::uint64_t candidate = first_gap(ranges, from, span);
  if (candidate + span > columns) return std::nullopt;
  return candidate;
}

std::optional<std::uint64_t> GridOccupancy::first_free_row(std::uint64_t from, std::uint64_t column,
                                                           std::uint64_t span, std::uint64_t limit) {
  std::vector<Range> tall;
  std::uint64_t row = from;
  while (row < limit) {
    if (exhausted()) return row;
    const std::uint64_t tall_end = tall_ranges_in(row, tall);
    bool tall_block = false;
    for (const Range& r : tall)
      if (r.begin < column + span && column < r.end) tall_block = true;
    // Rows down to the first end of a covering tall area are covered by it too.
    if (tall_block) {
      row = tall_end;
      continue;
    }
    if (row_ranges_free(row, column, span)) return row;
    ++row;
  }
  return std::nullopt;
}

void GridOccupancy::mark(std::uint64_t row, std::uint64_t row_span, std::uint64_t column, std::uint64_t span) {
  if (row_span == 0 || span == 0) return;
  const Range columns{column, column + span};
  if (row_span > kRowsMarkedOneByOne) {
    tall_.push_back({row, row + row_span, columns});
    return;
  }
  if (rows_.size() < row + row_span) rows_.resize(row + row_span);
  for (std::uint64_t r = row; r < row + row_span; ++r) insert_range(rows_[r], columns);
}

}  // namespace layout
