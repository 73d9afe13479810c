#pragma once
// Colour hints turned into plain stops, and stop texts read into StopSpecs.
#include <optional>
#include <string>
#include <vector>

#include "paint/gradient_stops.h"

namespace paint {

// Each hint (a bare position between two stops) becomes fifteen stops
// approximating the hinted transition, or one midpoint stop when stops are
// placed in px or deg or the hint sits at the midpoint; colour stops are
// copied unchanged. At most fifteen texts per hint.
std::vector<std::string> expand_color_hints(const std::vector<std::string>& texts);

// One StopSpec per position word (percentages; with `angle_mode` "deg" and
// bare numbers as turns, otherwise "px" and a bare 0), or one without a
// position. None when a colour does not read or fewer than two stops result.
std::optional<std::vector<StopSpec>> parse_color_stop_list(const std::vector<std::string>& texts, bool angle_mode);

}  // namespace paint
