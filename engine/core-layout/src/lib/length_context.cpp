// The per-thread record that relative units refer to.
#include <algorithm>

#include "base/thread_cell.h"
#include "css/style_settings.h"
#include "lib/length_context_cell.h"

namespace layout {

namespace {
// Keeps one record per thread of the sizes and styles that relative units resolve against, so
// layouts on different threads do not disturb each other. The setters write single fields and
// length_context() hands out a copy. The two scope classes swap a pointer in their constructor and
// put the old one back in their destructor, so nested scopes must end in the reverse order of
// their creation.
thread_local base::ThreadCell<LengthContext> length_context_cell;
}  // namespace

LengthContext length_context() { return *length_context_cell.borrow(); }

void set_viewport(float width) { set_viewport_size(width, css::viewport_height_for(width)); }

void set_viewport_size(float width, float height) {
  auto ctx = length_context_cell.borrow_mut();
  ctx->viewport_width = width;
  ctx->viewport_height = height;
}

std::pair<float, float> viewport_size() {
  auto ctx = length_context_cell.borrow();
  return {ctx->viewport_width, ctx->viewport_height};
}

// Only the address is stored, so the measure must outlive the scope.
ChMeasureScope::ChMeasureScope(const TextMeasure& measure) : previous_(length_context_cell.borrow()->measure) {
  length_context_cell.borrow_mut()->measure = &measure;
}

ChMeasureScope::~ChMeasureScope() { length_context_cell.borrow_mut()->measure = previous_; }

ChStyleScope::ChStyleScope(const css::ComputedStyle* style) : previous_(length_context_cell.borrow()->ch_style) {
  // A null style leaves the enclosing style in force, and the destructor then writes back the same
  // pointer.
  if (style) length_context_cell.borrow_mut()->ch_style = style;
}

ChStyleScope::~ChStyleScope() { length_context_cell.borrow_mut()->ch_style = previous_; }

float root_font_size() { return length_context_cell.borrow()->root_font_size; }

void set_root_font_size(float px) { length_context_cell.borrow_mut()->root_font_size = px; }

void set_calc_bases(float em_base, float percent_base) {
  auto ctx = length_context_cell.borrow_mut();
  ctx->calc_em_base = em_base;
  ctx->calc_percent_base = percent_base;
}

}  // namespace layout
