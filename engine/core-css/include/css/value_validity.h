#pragma once
// Whether a declaration's value belongs to its property's grammar, for the
// parts of the grammars that pages most often get wrong: a declaration that
// does not is ignored (CSS Syntax 3 §5.4.6, CSS 2.2 §4.2), so that an earlier
// valid declaration of the same property still applies.
#include <string_view>

namespace css {

// False for a hex colour that is not 3, 4, 6 or 8 hex digits where the
// property takes a colour; for a negative number or dimension where the
// property takes only non-negative ones (padding, border and outline widths,
// sizes, font-size, line-height, gaps, radii, flex factors and basis); for a
// bare non-zero number or a calc() that comes out a number where the
// property takes lengths but no numbers (sizes, margins, paddings, insets,
// the border and outline shorthands and widths, font-size, gaps and the
// like; the bare numbers of the unitless length quirk's properties are left
// to css::author_lengths_in_mode); and for a font shorthand without a size
// followed by a family ("10/20 serif", "12px").
// Values holding var() or env() are decided at computed-value time: true.
bool declaration_value_valid(std::string_view property, std::string_view value);

}  // namespace css
