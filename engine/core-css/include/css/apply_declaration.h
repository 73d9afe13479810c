#pragma once
// Writes one winning declaration into an element's property map: longhands
// as they are, shorthands and logical properties as the longhands they
// stand for, so that of several declarations applied in turn the last wins.
#include <string_view>

#include "css/computed_style.h"

namespace css {

void apply_declaration(PropertyMap& props, std::string_view name, std::string_view value);
// The same for a parsed declaration: a longhand the parser numbered is
// stored by its number, without a name lookup.
// Makes what the declaration above stores, for the compiled rules
// (Declaration::stored): a longhand's value as one shared text, or the
// longhands a shorthand sets.
void hold_declaration_text(Declaration& declaration);
void apply_declaration(PropertyMap& props, const Declaration& declaration);
// The same into gathered writes, which it leaves as they were and answers
// false where the declaration must be applied to the map itself (a value
// not held as one shared text, a name outside the property table).
bool gather_declaration(PropertyWrites& writes, const Declaration& declaration);
inline void apply_declaration(ComputedStyle& style, std::string_view name, std::string_view value) {
  apply_declaration(style.props, name, value);
}

}  // namespace css
