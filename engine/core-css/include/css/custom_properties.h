#pragma once
// var() substitution (CSS Variables 1 §3) over custom-property scopes.
#include <string>
#include <string_view>
#include <utility>

#include "css/computed_style.h"

namespace css {

// A substituted value longer than this becomes guaranteed-invalid, so that a
// few nested custom properties cannot expand into gigabytes.
inline constexpr size_t kMaxSubstitutedBytes = size_t{1} << 20;

// Replaces every var() of the text from `scope` outwards; the flag is false
// when a reference found neither a value, a fallback nor a registered initial value.
std::pair<std::string, bool> substitute_vars(std::string_view value, const CustomPropertyScope& scope);

// Substitutes var() in the element's ordinary properties and rebuilds the
// longhands of shorthands that became concrete; unresolvable properties become
// invalid at computed-value time (inherited ones take the parent's value).
void resolve_property_vars(ComputedStyle& style, const ComputedStyle& parent);
inline void expand_shorthand(ComputedStyle& style, const ComputedStyle& parent) { resolve_property_vars(style, parent); }

}  // namespace css
