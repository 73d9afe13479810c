#pragma once
// The "vertical-align" keywords (CSS 2.2 §10.8.1) that place a box against
// the line box or the parent's text edges instead of on the baseline.
#include <string_view>

namespace layout {

// Whether a box's "vertical-align" keeps it on the baseline (shifted or
// not), as the line's ascent and descent count it, rather than at the
// line's or text's edges; `va` is the trimmed value.
inline bool sits_on_baseline(std::string_view va) {
  return va != "top" && va != "bottom" && va != "middle" && va != "text-top" && va != "text-bottom";
}

}  // namespace layout
