// The per-thread one-shot layout cells.
#include "layout/layout_state.h"

#include <utility>

#include "base/thread_cell.h"

namespace layout {

namespace {

// The forced, definite and ignore fields are messages to a layout about to run: taking one clears
// it, so a nested layout does not see it again. The rtl, inline percent base and quirks fields are
// standing context, which reading leaves in place.
struct LayoutCells {
  std::optional<float> forced_width;
  std::optional<float> forced_percent_base;
  bool ignore_width = false;
  bool ignore_height_limits = false;
  std::optional<float> forced_height;
  std::optional<float> definite_height;
  bool rtl_context = false;
  std::optional<float> inline_percent_base;
  bool quirks_lines = false;
};

thread_local base::ThreadCell<LayoutCells> layout_cells;

}  // namespace

void set_forced_width(std::optional<float> width) { layout_cells.borrow_mut()->forced_width = width; }
// After set_forced_width(120) the first take returns 120 and the second returns nothing.
std::optional<float> take_forced_width() { return std::exchange(layout_cells.borrow_mut()->forced_width, std::nullopt); }
// Peeks without clearing, so a later take_forced_width still gets the value.
std::optional<float> forced_width() { return layout_cells.borrow()->forced_width; }

void set_forced_percent_base(std::optional<float> base) { layout_cells.borrow_mut()->forced_percent_base = base; }
std::optional<float> take_forced_percent_base() {
  return std::exchange(layout_cells.borrow_mut()->forced_percent_base, std::nullopt);
}

void set_ignore_width(bool ignore) { layout_cells.borrow_mut()->ignore_width = ignore; }
bool take_ignore_width() { return std::exchange(layout_cells.borrow_mut()->ignore_width, false); }

void set_ignore_height_limits(bool ignore) { layout_cells.borrow_mut()->ignore_height_limits = ignore; }
bool take_ignore_height_limits() { return std::exchange(layout_cells.borrow_mut()->ignore_height_limits, false); }

void set_forced_height(std::optional<float> height) { layout_cells.borrow_mut()->forced_height = height; }
std::optional<float> take_forced_height() {
  return std::exchange(layout_cells.borrow_mut()->forced_height, std::nullopt);
}
std::optional<float> forced_height() { return layout_cells.borrow()->forced_height; }

void set_definite_height(std::optional<float> height) { layout_cells.borrow_mut()->definite_height = height; }
std::optional<float> take_definite_height() {
  return std::exchange(layout_cells.borrow_mut()->definite_height, std::nullopt);
}

bool rtl_context() { return layout_cells.borrow()->rtl_context; }
// Hands back the previous value so that a caller can set its own for a subtree and put the old one
// back afterwards.
bool exchange_rtl_context(bool rtl) { return std::exchange(layout_cells.borrow_mut()->rtl_context, rtl); }

std::optional<float> inline_percent_base() { return layout_cells.borrow()->inline_percent_base; }
// The previous base may be empty, and passing that back restores the state of having no base.
std::optional<float> exchange_inline_percent_base(std::optional<float> base) {
  return std::exchange(layout_cells.borrow_mut()->inline_percent_base, base);
}

bool quirks_line_rules() { return layout_cells.borrow()->quirks_lines; }
void set_quirks_line_rules(bool on) { layout_cells.borrow_mut()->quirks_lines = on; }

// Drops standing context as well as untaken one-shot values, so whatever a layout needs must be
// set after this call.
void reset_layout_state() { *layout_cells.borrow_mut() = LayoutCells{}; }

}  // namespace layout
