#pragma once
// Module-internal readings of the "position" property.
#include "css/computed_style.h"

namespace layout {

// "position", trimmed, is "absolute" or "fixed"; false without a style.
bool is_out_of_flow_position(const css::ComputedStyle* style);

}  // namespace layout
