#pragma once
// Asking for a box's memory ahead of a walk over a children list. Releasing
// a laid-out tree and gathering a block's words read every box of each list
// in turn; on a page of many words those boxes left the cache long before,
// and a box spans several cache lines, so a walk that waits for each box in
// turn spends most of its time waiting. The walks ask for the box a few
// places ahead of the one they work on.
#include <cstddef>
#include <span>

#include "layout/layout_box.h"

namespace layout {

// How many boxes ahead a walk asks for: far enough that the memory read
// lies behind the work on the boxes in between, near enough that the box is
// still in cache when the walk reaches it.
inline constexpr std::size_t kBoxFetchAhead = 4;

// Every cache line of the box: a release reads the fields with something to
// release, and the word walk its text, tag and replaced content, which lie
// across the first lines.
inline void prefetch_box(const LayoutBox& box) {
  const char* bytes = reinterpret_cast<const char*>(&box);
  for (std::size_t offset = 0; offset < sizeof(LayoutBox); offset += 64) __builtin_prefetch(bytes + offset, 1);
}

// The box kBoxFetchAhead places after `i` in `list`, or none.
inline const LayoutBox* box_ahead(std::span<const LayoutBox> list, std::size_t i) {
  return i + kBoxFetchAhead < list.size() ? &list[i + kBoxFetchAhead] : nullptr;
}

// The box kBoxFetchAhead places before `i` in `list`, or none.
inline const LayoutBox* box_behind(std::span<const LayoutBox> list, std::size_t i) {
  return i >= kBoxFetchAhead && i < list.size() ? &list[i - kBoxFetchAhead] : nullptr;
}

}  // namespace layout
