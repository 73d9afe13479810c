/*
 * Finds the next free column of a row by keeping, for each column, the first row where it is free
 * again, as the leaves of a min-tree held in one vector. Callers alternate first_free and occupy
 * while walking the cells, and occupy widens the tree through grow_to before it writes. A search
 * drops a whole subtree once its smallest value is above the row asked for.
 */
#include "table/table_occupancy.h"

#include <algorithm>

namespace layout {

TableOccupancy::TableOccupancy(std::uint64_t columns) : tree_(2, 0) { grow_to(columns); }

void TableOccupancy::grow_to(std::uint64_t columns) {
  if (columns > size_) size_ = columns;
  if (columns <= capacity_) return;
  std::uint64_t capacity = capacity_;
  while (capacity < columns) capacity *= 2;
  std::vector<std::uint64_t> tree(2 * capacity, 0);
  // Leaves start at index capacity_, so doubling moves them; the inner nodes are then rebuilt from
  // them, children before parents.
  std::copy(tree_.begin() + static_cast<std::ptrdiff_t>(capacity_),
            tree_.begin() + static_cast<std::ptrdiff_t>(2 * capacity_), tree.begin() + static_cast<std::ptrdiff_t>(capacity));
  for (std::uint64_t i = capacity - 1; i >= 1; --i) tree[i] = std::min(tree[2 * i], tree[2 * i + 1]);
  tree_ = std::move(tree);
  capacity_ = capacity;
}

void TableOccupancy::occupy(std::uint64_t start, std::uint64_t count, std::uint64_t free_row) {
  if (count == 0) return;
  grow_to(start + count);
  std::uint64_t lo = capacity_ + start;
  std::uint64_t hi = capacity_ + start + count - 1;
  for (std::uint64_t i = lo; i <= hi; ++i) tree_[i] = free_row;
  // Parents of the changed leaves, level by level.
  while (lo > 1) {
    lo /= 2;
    hi /= 2;
    for (std::uint64_t i = lo; i <= hi; ++i) tree_[i] = std::min(tree_[2 * i], tree_[2 * i + 1]);
  }
}

std::uint64_t TableOccupancy::find_from(std::uint64_t node, std::uint64_t lo, std::uint64_t hi, std::uint64_t from,
                                        std::uint64_t row) const {
  // [lo, hi) is the node's column range; the depth is log2 of the capacity.
  if (hi <= from || tree_[node] > row) return capacity_;
  if (node >= capacity_) return lo;
  const std::uint64_t mid = lo + (hi - lo) / 2;
  std::uint64_t left = find_from(2 * node, lo, mid, from, row);
  if (left != capacity_) return left;
  return find_from(2 * node + 1, mid, hi, from, row);
}

std::uint64_t TableOccupancy::first_free(std::uint64_t from, std::uint64_t row) const {
  if (from >= size_) return from;
  // Leaves past size_ hold 0 and look free, so the result is cut to size_: with 5 busy columns and
  // 8 leaves the answer is 5.
  return std::min(find_from(1, 0, capacity_, from, row), size_);
}

}  // namespace layout
