#pragma once
// The link between a generator object's property list and its saved state.
#include "js/value.h"

namespace js {

struct GeneratorSlot;

// The saved state linked to a list (with `generator_linked` set), or null.
GeneratorSlot* linked_generator_slot(const PropList* list);
// Moves a linked state out of its table entry, leaving it done and empty
// (a running generator's state belongs to its run and is left alone).
GeneratorSlot take_linked_generator_state(const PropList* list);

}  // namespace js
