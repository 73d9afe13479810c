// The per-thread paint state: each cell is borrowed for one accessor call only.
#include "paint/paint_sink.h"

#include <algorithm>
#include <vector>

#include "base/thread_cell.h"

namespace paint {

namespace {

// Keeps a text fill and a list of node ids for each thread, reached through small functions that
// release their borrow on return. The fill is handed out by copy, so no reference into a cell
// outlives a call.
thread_local base::ThreadCell<std::optional<Gradient>> text_fill_cell;
thread_local base::ThreadCell<std::vector<std::uint64_t>> transform_guard_cell;

}  // namespace

std::optional<Gradient> current_text_fill() { return *text_fill_cell.borrow(); }

// After the swap the parameter holds the previous fill, which is returned so that the caller can
// put it back later.
std::optional<Gradient> replace_text_fill(std::optional<Gradient> fill) {
  auto cell = text_fill_cell.borrow_mut();
  std::swap(*cell, fill);
  return fill;
}

void set_text_fill(std::optional<Gradient> fill) { *text_fill_cell.borrow_mut() = std::move(fill); }

bool transform_guard_contains(std::uint64_t node) {
  auto guard = transform_guard_cell.borrow();
  return std::find(guard->begin(), guard->end(), node) != guard->end();
}

void transform_guard_push(std::uint64_t node) { transform_guard_cell.borrow_mut()->push_back(node); }

// Takes out the latest entry equal to `node` and leaves earlier duplicates; an absent node changes
// nothing. std::next(it).base() is the forward iterator to the element the reverse iterator names.
void transform_guard_remove(std::uint64_t node) {
  auto guard = transform_guard_cell.borrow_mut();
  auto it = std::find(guard->rbegin(), guard->rend(), node);
  if (it != guard->rend()) guard->erase(std::next(it).base());
}

}  // namespace paint
