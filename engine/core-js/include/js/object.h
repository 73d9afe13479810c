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

// Script cannot forge engine slots: a key that comes from script (a name or
// string key in source, a computed key, a JSON key) and lies in the engine's
// namespace (not public, or a public-looking name the engine reads such as
// "__promise") is stored behind a leading 0xFF byte, which no UTF-8 text and
// so no engine key begins with. Listings show it as written.
inline constexpr char kScriptKeyMark = '\xFF';
bool is_reserved_key(std::string_view key);
std::string script_key(std::string_view key);
// An accessor key built by the front end ("__get_" or "__set_" + name): the
// prefix stays, the name is a script key.
std::string script_accessor_key(std::string_view key);
// The property key of a script value: symbols as they are, texts as script keys.
std::string script_property_key(const Value& key);
// A stored key as script wrote it.
std::string_view shown_key(std::string_view stored);
// The prototype of a value: its own "__proto_override__" Object, else the
// "prototype" of its "__ctor__" function; none for every other value.
std::optional<Value> get_prototype(const Value& v);
// Own entry of the object or of an object along its prototype chain (at most
// 64 links); none when absent.
std::optional<Value> proto_chain_lookup(const Value& object, std::string_view key);
// The "prototype" property of a function (made on first read).
Value function_prototype(const Value& fn);

}  // namespace js
