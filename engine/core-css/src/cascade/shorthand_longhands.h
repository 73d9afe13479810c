#pragma once
// The longhands a shorthand sets: what a CSS-wide keyword on the shorthand
// or a failed var() in it (CSS Cascade 4 §7.3, CSS Variables 1 §3) reaches.
#include <string>
#include <string_view>
#include <vector>

namespace css {

std::vector<std::string> longhands_of(std::string_view name);

}  // namespace css
