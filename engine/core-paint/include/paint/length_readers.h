#pragma once
// The painter's readers of lengths, positions and gradient colour stops in
// computed-style text. They know px, em and percentages only; each member
// differs in whether it trims and what it gives on failure, and is used by
// fixed callers.
#include <optional>
#include <string_view>

#include "layout/length_or_percent.h"
#include "paint/display_item.h"

namespace paint {

// "N%" is N / 100 * percent_base, "Npx" N, "Nem" N * em, a bare number
// itself. The text is not trimmed (the number before a unit is). Layout's
// transform geometry reads transform origins with the same rule.
inline std::optional<float> resolve_length(std::string_view text, float em, float percent_base) {
  return layout::resolve_length_or_percent(text, em, percent_base);
}
// The same after trimming the text.
std::optional<float> resolve_length_trimmed(std::string_view text, float em, float percent_base);
// Trimmed; 0 when the text is not a length.
float resolve_length_or_zero(std::string_view text, float em, float percent_base);

// One axis of a position: "top"/"left" 0, "right"/"bottom" the size,
// "center" and the empty text half the size, otherwise a length against the
// size (half the size when it does not read).
float resolve_position_offset(float em, std::string_view text, float size);
// A position keyword pair ("left"/"right" or "top"/"bottom"), percentages
// and px; anything else, and no text, is half the size.
float resolve_position_keyword(std::optional<std::string_view> text, float size, std::string_view start_keyword,
                               std::string_view end_keyword);

// One word ending in "%", "px" or "deg" whose number reads, and not a colour.
bool is_stop_position(std::string_view text);
// The colour of one gradient stop, its trailing positions dropped.
std::optional<Color> stop_color(std::string_view text);

}  // namespace paint
