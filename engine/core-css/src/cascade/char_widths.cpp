// The per-thread source of font character widths.
#include "css/char_widths.h"

#include <cmath>
#include <utility>

#include "base/thread_cell.h"

namespace css {

namespace {

thread_local base::ThreadCell<CharWidthSource> char_width_source;

}  // namespace

// The replaced source is kept in previous_, so nested scopes each put back the one they found,
// provided they end in reverse order.
CharWidthScope::CharWidthScope(CharWidthSource source)
    : previous_(std::exchange(*char_width_source.borrow_mut(), std::move(source))) {}

CharWidthScope::~CharWidthScope() { *char_width_source.borrow_mut() = std::move(previous_); }

std::optional<CharWidths> char_widths(std::string_view families, float size) {
  const auto source = char_width_source.borrow();
  if (!*source) return std::nullopt;
  const CharWidths w = (*source)(families, size);
  // Written as a negated comparison so that a NaN average is refused along with zero and negative
  // ones.
  if (!(w.average > 0) || !std::isfinite(w.average) || !std::isfinite(w.glyph_box)) return std::nullopt;
  return w;
}

}  // namespace css
