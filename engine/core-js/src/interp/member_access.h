#pragma once
// Member and index access as the interpreter performs it: the property error
// of undefined and null, accessors along the prototype chain, then the
// built-in tables.
#include <string_view>

#include "js/value.h"

namespace js {

struct Vm;

Completion read_member(Vm& vm, const Value& object, std::string_view name);
Completion write_member(Vm& vm, const Value& object, std::string_view name, const Value& v);
Completion read_index(Vm& vm, const Value& object, const Value& key);
Completion write_index(Vm& vm, const Value& object, const Value& key, const Value& v);
Completion delete_member(const Value& object, std::string_view name);
// `key in object` and `value instanceof ctor`.
Completion has_property(const Value& key, const Value& object);
Completion instance_of(const Value& v, const Value& ctor);
// The array index a key names, or -1.
int64_t array_index_of(const Value& key);

}  // namespace js
