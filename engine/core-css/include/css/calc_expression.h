#pragma once
// calc(), min(), max() and clamp() over lengths (CSS Values 4 §10), their
// units resolved by the caller: the cascade (font sizes) and layout (every
// other length) know different bases.
#include <optional>
#include <string_view>

namespace css {

// Nesting bound of calc() groups and functions, so page CSS cannot exhaust the stack.
inline constexpr int kMaxCalcDepth = 32;

// A number with a unit in px, none for a unit the caller does not resolve.
using CalcUnitResolver = std::optional<float> (*)(float number, std::string_view unit, const void* context);

// The value in px of a calc(), min(), max() or clamp() text (or a bare sum
// of terms); none when it does not parse or a unit does not resolve.
std::optional<float> eval_calc_expression(std::string_view text, CalcUnitResolver units, const void* context);

// What a calc(), min(), max() or clamp() text resolves to (CSS Values 4
// §10.9), every unit counted as a length: Invalid when its terms do not
// combine ("100 - 20px", "min(1, 2px)", "1px * 2px") or it is malformed;
// none when it holds a function or character this engine does not read.
enum class CalcType { Number, Length, Invalid };
std::optional<CalcType> calc_expression_type(std::string_view text);

}  // namespace css
