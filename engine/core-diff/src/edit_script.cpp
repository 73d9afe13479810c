// The shortest edit script over words: the greedy forward pass of Myers'
// "An O(ND) Difference Algorithm and Its Variations" (1986, §2), stopped at
// 4,000 edits, and the backtrack through the furthest-reaching points.
//
// Iteration d only writes diagonals −d, −d + 2, …, d, and the choice on
// diagonal k reads diagonals k ± 1 of iteration d − 1. So each iteration keeps
// just its own 2d + 1 entries (32-bit positions: the store's cut keeps word
// counts far below 2^31), about 64 MiB at the bound instead of a full copy
// of the array per iteration.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "diff/word_diff.h"

namespace diff {

namespace {

using Words = std::vector<std::string_view>;

// The furthest x reached on each diagonal of every iteration so far: one
// row of 2d + 1 entries per iteration d, carved from chunks of 4 MiB. A
// thread keeps up to four chunks between calls: fresh pages cost a fault
// each, and a page diff of a few thousand edits fits in them.
class Frontiers {
 public:
  Frontiers() : chunks_(std::move(spare_chunks())) { spare_chunks().clear(); }
  ~Frontiers() {
    if (chunks_.size() > kKeptChunks) chunks_.resize(kKeptChunks);
    spare_chunks() = std::move(chunks_);
  }
  Frontiers(const Frontiers&) = delete;
  Frontiers& operator=(const Frontiers&) = delete;

  // Iteration d's row, indexed by k + d for diagonals −d ≤ k ≤ d.
  int32_t* row(int64_t d) { return rows_[static_cast<size_t>(d)]; }
  int32_t at(int64_t d, int64_t k) { return row(d)[k + d]; }
  int32_t* add_iteration(int64_t d) {
    const size_t size = static_cast<size_t>(2 * d + 1);  // at most 8,001 entries
    if (used_ + size > kChunk) ++chunk_, used_ = 0;
    if (chunk_ >= chunks_.size()) chunks_.push_back(std::make_unique_for_overwrite<int32_t[]>(kChunk));
    rows_.push_back(chunks_[chunk_].get() + used_);
    used_ += size;
    return rows_.back();
  }

 private:
  static constexpr size_t kChunk = size_t{1} << 20, kKeptChunks = 4;
  using Chunks = std::vector<std::unique_ptr<int32_t[]>>;
  static Chunks& spare_chunks() {
    thread_local Chunks spare;
    return spare;
  }
  Chunks chunks_;
  std::vector<int32_t*> rows_;
  size_t chunk_ = 0, used_ = 0;
};

// Whether the step onto diagonal k of iteration d came down (an insertion)
// rather than right (a deletion), from row `prev` of iteration d − 1; ties go
// to the deletion.
inline bool stepped_down(const int32_t* prev, int64_t d, int64_t k) {
  return k == -d || (k != d && prev[k - 1 + (d - 1)] < prev[k + 1 + (d - 1)]);
}

void append(std::vector<DiffEdit>& script, const DiffEdit& edit) {
  if (!script.empty() && script.back().kind == edit.kind) {
    script.back().length += edit.length;
    return;
  }
  script.push_back(edit);
}

// Each distinct word as a number, so that the diagonals compare integers.
void number_words(const Words& old_words, const Words& new_words, std::vector<uint32_t>& a, std::vector<uint32_t>& b) {
  std::unordered_map<std::string_view, uint32_t> ids;
  ids.reserve(old_words.size() + new_words.size());
  auto number = [&](const Words& words, std::vector<uint32_t>& out) {
    out.reserve(words.size());
    for (std::string_view w : words) out.push_back(ids.try_emplace(w, static_cast<uint32_t>(ids.size())).first->second);
  };
  number(old_words, a);
  number(new_words, b);
}

}  // namespace

std::vector<DiffEdit> edit_script(const Words& old_words, const Words& new_words) {
  const int64_t n = static_cast<int64_t>(old_words.size()), m = static_cast<int64_t>(new_words.size());
  std::vector<DiffEdit> script;
  const DiffEdit delete_all{DiffEdit::Kind::Delete, 0, 0, old_words.size()};
  const DiffEdit insert_all{DiffEdit::Kind::Insert, 0, 0, new_words.size()};
  if (n == 0 || m == 0) {
    if (n > 0) script.push_back(delete_all);
    if (m > 0) script.push_back(insert_all);
    return script;
  }
  std::vector<uint32_t> a, b;
  number_words(old_words, new_words, a, b);

  // Forward pass.
  const int64_t bound = std::min<int64_t>(n + m, static_cast<int64_t>(kEditBound));
  Frontiers f;
  int64_t depth = -1;
  for (int64_t d = 0; d <= bound && depth < 0; ++d) {
    int32_t* cur = f.add_iteration(d);
    const int32_t* prev = d > 0 ? f.row(d - 1) : nullptr;
    for (int64_t k = -d; k <= d; k += 2) {
      int64_t x = d == 0 ? 0 : stepped_down(prev, d, k) ? prev[k + 1 + (d - 1)] : prev[k - 1 + (d - 1)] + 1;
      int64_t y = x - k;
      while (x < n && y < m && a[static_cast<size_t>(x)] == b[static_cast<size_t>(y)]) ++x, ++y;
      cur[k + d] = static_cast<int32_t>(x);
      if (x >= n && y >= m) {
        depth = d;
        break;
      }
    }
  }
  if (depth < 0) return {delete_all, insert_all};

  // Backtrack from (n, m), the edits last first.
  std::vector<DiffEdit> reversed;
  int64_t x = n, y = m;
  for (int64_t d = depth; d >= 0; --d) {
    const int64_t k = x - y;
    const bool down = d > 0 ? stepped_down(f.row(d - 1), d, k) : true;
    const int64_t prev_k = down ? k + 1 : k - 1;
    const int64_t prev_x = d > 0 ? f.at(d - 1, prev_k) : 0;
    const int64_t prev_y = d > 0 ? prev_x - prev_k : -1;
    const int64_t mid_x = down ? prev_x : prev_x + 1, mid_y = down ? prev_y + 1 : prev_y;
    if (x > mid_x && y > mid_y)
      reversed.push_back({DiffEdit::Kind::Equal, size_t(mid_x), size_t(mid_y), size_t(x - mid_x)});
    if (d > 0) {
      if (down) reversed.push_back({DiffEdit::Kind::Insert, 0, size_t(prev_y), 1});
      else reversed.push_back({DiffEdit::Kind::Delete, size_t(prev_x), 0, 1});
    }
    x = prev_x, y = prev_y;
  }
  for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) append(script, *it);
  return script;
}

}  // namespace diff
