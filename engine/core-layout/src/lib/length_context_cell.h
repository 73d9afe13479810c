#pragma once
// Module-internal access to the per-thread length record.
#include "layout/length.h"

namespace layout {

// Stores the bases that "em" and "%" use inside calc().
void set_calc_bases(float em_base, float percent_base);

// A number in the engine's plain decimal form, surrounding white space trimmed.
std::optional<float> parse_trimmed_number(std::string_view text);

// The advance of "0" at a font size, and the x-height per em, of the first
// available font of the style being laid out (CSS Values 4 §6.1.1 "ch" and
// "ex").
float ch_px(float font_size);
float ex_per_em();

}  // namespace layout
