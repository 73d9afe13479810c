#pragma once
// The frame-scope native, shared by the realm's "__debug_frame_scope" and
// the scope of an evaluation in a stopped frame.
#include "js/value.h"

namespace js {

Completion debug_frame_scope(const Value& self, const Value* args, size_t argc);

}  // namespace js
