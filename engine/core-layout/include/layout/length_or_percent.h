#pragma once
// The small length reader the painter and the geometry queries share: px,
// em, percentages and bare numbers, nothing else.
#include <optional>
#include <string_view>

namespace layout {

// "N%" is N / 100 × `percent_base`, "Npx" N, "Nem" N × `em`, a bare number
// itself. The text is not trimmed (so "10px " fails); the number in front of
// a unit is. None for the empty text and for a number that does not read.
std::optional<float> resolve_length_or_percent(std::string_view text, float em, float percent_base);

}  // namespace layout
