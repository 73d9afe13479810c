#pragma once
// Radio button groups (HTML §4.10.5.1.16).
#include <cstddef>
#include <vector>

#include "dom/document.h"
#include "dom/shared_document.h"

namespace js {

// The other members of the radio button group of `node`: input elements of
// type radio (ASCII case-insensitive) in the same tree with the same form
// owner (the nearest form ancestor, or none) and the same non-empty name,
// in tree order. None when `node` is no radio button with a name.
std::vector<size_t> radio_group_others(const dom::Document& doc, size_t node);

// Whether a radio button's checked attribute no longer checks it: a later
// member of its group in the document (tree order) carries one too, and
// its insertion unchecked this one (HTML §4.10.5.1.16).
bool checked_attribute_overridden(const dom::Document& doc, size_t node);

// The checked content attribute was added to `node`: a radio button whose
// checkedness no click or script has set becomes checked, and every other
// member of its group unchecked (HTML §4.10.5.1.16).
void note_checked_attribute_added(const dom::SharedDocument& doc, size_t node);

}  // namespace js
