#pragma once
// The per-thread custom-property scope that var() references in the
// attributes of an inline SVG resolve against while it is laid out.
#include "css/computed_style.h"

namespace layout {

// Replaces the slot's content (a scope, or nothing with nullptr) and
// releases the previous reference.
void set_svg_property_scope(css::ScopeRef scope);
// The scope in the slot, or nullptr.
const css::ScopeRef& svg_property_scope();

}  // namespace layout
