#pragma once
// Objects as insertion-ordered property lists. "__proto__" is stored under
// "__proto_override__"; accessors are "__get_NAME" / "__set_NAME" entries.
#include <optional>
#include <string>
#include <string_view>

#include "js/value.h"

namespace js {

// Position of an own key, or none.
std::optional<size_t> find_own_property(const PropList& props, std::string_view key);
// A new reference to an own value, or none.
std::optional<Value> get_own(const Value& object, std::string_view key);
bool has_own(const Value& object, std::string_view key);
// Replaces an own entry in place, or appends it.
void set_property(const Value& object, std::string_view key, Value v);
bool delete_property(const Value& object, std::string_view key);
// Keys that enumeration, JSON and reflection show.
bool is_public_key(std::string_view key);
// The prototype of a value: its own "__proto_override__" Object, else the
// "prototype" of its "__ctor__" function; none for every other value.
std::optional<Value> get_prototype(const Value& v);
// Own entry of the object or of an object along its prototype chain (at most
// 64 links); none when absent.
std::optional<Value> proto_chain_lookup(const Value& object, std::string_view key);
// The "prototype" property of a function (made on first read).
Value function_prototype(const Value& fn);

}  // namespace js
