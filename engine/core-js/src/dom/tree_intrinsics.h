#pragma once
// The intrinsic arms of the DOM built-ins that change the tree.
#include <cstddef>

#include "js/value.h"

namespace js {

struct Vm;

Completion call_dom_intrinsic(Vm& vm, IntrinsicId id, const Value& self, const Value* args, size_t argc);

}  // namespace js
