/*
 * Counts, per thread, the colour function scopes that are open and remembers when one was turned
 * away at the limit. The destructor lowers the count only for a scope that raised it, so refused
 * scopes leave it balanced and nested scopes unwind back to 0.
 */
#include "color/color_nesting.h"

#include "base/thread_cell.h"
#include "paint/color_spaces.h"

namespace paint {

namespace {

struct ColorNesting {
  int open = 0;
  bool refused = false;
};

thread_local base::ThreadCell<ColorNesting> color_nesting;

}  // namespace

ColorNestingScope::ColorNestingScope() {
  auto nesting = color_nesting.borrow_mut();
  // An outermost colour function starts a new reading.
  if (nesting->open == 0) nesting->refused = false;
  if (nesting->open >= kMaxColorFunctionNesting) {
    nesting->refused = true;
    return;
  }
  ++nesting->open;
  entered_ = true;
}

ColorNestingScope::~ColorNestingScope() {
  if (entered_) --color_nesting.borrow_mut()->open;
}

int open_color_function_count() { return color_nesting.borrow()->open; }

bool color_nesting_was_refused() { return color_nesting.borrow()->refused; }

void forget_color_nesting_refusal() { color_nesting.borrow_mut()->refused = false; }

}  // namespace paint
