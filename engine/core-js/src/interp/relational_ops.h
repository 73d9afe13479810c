#pragma once
// The "instanceof" and "in" operators as the interpreter answers them: by
// the hidden slots that construction and the built-in constructors leave,
// not by a prototype walk.
#include "js/value.h"

namespace js {

struct Vm;

// `value instanceof ctor`: only a "@@hasInstance" method may throw.
Completion instance_of(Vm& vm, const Value& value, const Value& ctor);
// `key in object`: only a proxy's "has" trap may throw.
Completion in_operator(Vm& vm, const Value& key, const Value& object);

}  // namespace js
