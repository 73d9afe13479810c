#pragma once
// Array.fromAsync, the static Array's constructor carries.
#include "js/value.h"

namespace js {

// A new native cell of Array.fromAsync (name "fromAsync", length 1).
Value array_from_async_native();

}  // namespace js
