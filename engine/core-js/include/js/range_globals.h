#pragma once
// The globals of ranges, the selection and DOMMatrix that the realm's
// global table binds.
#include <array>

#include "js/realm.h"
#include "js/value.h"

namespace js {

// The Range constructor with Range.prototype.
Value make_range_global(const GlobalBindings& built);
// window.getSelection / document.getSelection: the thread's Selection object.
Completion get_selection_native(const Value& self, const Value* args, size_t argc);
// The Selection interface object (not constructible).
Value make_selection_global(const GlobalBindings& built);
// Empties the thread's selection.
void reset_selection();

// A new DOMMatrix with members a, b, c, d, e, f.
Value make_dom_matrix(const std::array<double, 6>& m);
// The DOMMatrix constructor with DOMMatrix.prototype.
Value make_dom_matrix_global(const GlobalBindings& built);
// WebKitCSSMatrix, the legacy window alias of DOMMatrix (Geometry §6.1
// [LegacyWindowAlias]): the realm's DOMMatrix constructor itself.
Value make_dom_matrix_alias(const GlobalBindings& built);

}  // namespace js
