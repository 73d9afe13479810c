#pragma once
// Whether a declaration's value belongs to its property's grammar, for the
// parts of the grammars that pages most often get wrong: a declaration that
// does not is ignored (CSS Syntax 3 §5.4.6, CSS 2.2 §4.2), so that an earlier
// valid declaration of the same property still applies.
#include <string_view>

namespace css {

// False for a hex colour that is not 3, 4, 6 or 8 hex digits where the
// property takes a colour, and for a negative number or dimension where the
// property takes only non-negative ones (padding, border and outline widths,
// sizes, font-size, line-height, gaps, radii, flex factors and basis).
// Values holding var() or env() are decided at computed-value time: true.
bool declaration_value_valid(std::string_view property, std::string_view value);

}  // namespace css
