#pragma once
// What the realm's Object.prototype holds under a name of its own. Objects
// here do not link to Object.prototype, so reads that end at the built-in
// tables and conversions that end at the default text ask it first: a
// script that replaces one of its methods (`Object.prototype.toString = …`)
// is answered for every object that inherits it.
#include <optional>
#include <string_view>

#include "js/value.h"

namespace js {

struct Vm;

// None when the realm has no Object.prototype or it holds nothing (or
// undefined) under the name.
std::optional<Value> object_prototype_own(const Vm& vm, std::string_view name);

}  // namespace js
