#pragma once
// The DOMException interface object of a realm.
#include "js/value.h"

namespace js {

// Constructible (message, name), throwing when called, answering
// instanceof for every DOMException the engine throws, with the legacy code
// constants on it and on its prototype.
Value make_dom_exception_constructor();

}  // namespace js
