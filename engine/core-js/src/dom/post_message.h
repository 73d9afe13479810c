#pragma once
// The intrinsic arm of `window.postMessage`.
#include <cstddef>

#include "js/value.h"

namespace js {

struct Vm;

// Clones the message (its DataCloneError thrown here), checks targetOrigin
// (SyntaxError when it does not parse; a message for another origin is
// dropped) and queues the message event for the receiver.
Completion post_message_arm(Vm& vm, const Value& self, const Value* args, size_t argc);

}  // namespace js
