#pragma once
// Which columns rowspans from earlier rows still cover: per column, the first
// row that is free again, with a min-tree so that finding the next free
// column does not walk every busy one.
#include <cstdint>
#include <vector>

namespace layout {

class TableOccupancy {
 public:
  explicit TableOccupancy(std::uint64_t columns = 0);

  std::uint64_t size() const { return size_; }
  // The first column at or after `from` that is free in `row`; size() when
  // every column from there to the end is busy (and `from` itself when from >= size()).
  std::uint64_t first_free(std::uint64_t from, std::uint64_t row) const;
  // Marks `count` columns from `start` busy until `free_row`, growing the list as needed.
  void occupy(std::uint64_t start, std::uint64_t count, std::uint64_t free_row);

 private:
  void grow_to(std::uint64_t columns);
  std::uint64_t find_from(std::uint64_t node, std::uint64_t lo, std::uint64_t hi, std::uint64_t from,
                          std::uint64_t row) const;

  std::uint64_t size_ = 0;
  std::uint64_t capacity_ = 1;       // leaves, a power of two
  std::vector<std::uint64_t> tree_;  // node i covers its children 2i and 2i + 1; leaves from capacity_
};

}  // namespace layout
