#pragma once
// The display list under construction, and the per-thread paint state the
// box painters share (the text fill of background-clip: text boxes, and the
// boxes whose transform is being painted).
#include <cstdint>
#include <optional>

#include "paint/display_item.h"

namespace paint {

// Items in painting order; painters only append, by move.
struct PaintSink {
  DisplayList items;
  void push(DisplayItem item) { items.push_back(std::move(item)); }
};

// This thread's text fill (absent outside background-clip: text boxes).
std::optional<Gradient> current_text_fill();
// Stores `fill` and returns what was there.
std::optional<Gradient> replace_text_fill(std::optional<Gradient> fill);
void set_text_fill(std::optional<Gradient> fill);

// Node ids of the boxes whose transform this thread is painting.
bool transform_guard_contains(std::uint64_t node);
void transform_guard_push(std::uint64_t node);
// Removes the last occurrence of `node`; nothing when absent.
void transform_guard_remove(std::uint64_t node);

}  // namespace paint
