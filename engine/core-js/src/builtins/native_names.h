#pragma once
// The "name" and "length" of the engine's built-in functions (ECMA-262
// §10.2.9 SetFunctionName, §10.2.10 SetFunctionLength): each is an own data
// property, not writable, not enumerable, configurable.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "js/value.h"

namespace js {

// One row of a table of natives: the member name, the function and the
// "length" it carries.
struct NativeRow {
  std::string_view name;
  NativeFn fn;
  uint8_t length;
};

// A new native cell carrying `name` and `length`. One function may carry
// several names (a getter shared by its local-time and UTC forms); each cell
// keeps the one it was made with.
Value named_native(NativeFn fn, std::string_view name, uint8_t length);
// The same, one cell per function and thread (member reads hand it out each
// time, so `"".at === "".at`); the first name given for a function stays.
Value shared_named_native(NativeFn fn, std::string_view name, uint8_t length);
// Gives a native cell made unnamed (a shared_native cell) its name and length.
void name_native_cell(const Value& cell, std::string_view name, uint8_t length);

// A native or intrinsic cell's own "name" or "length" while it has one;
// none for other keys, for cells made without a name, and once a script
// deleted it.
std::optional<Value> native_own_property(const Value& native, std::string_view key);
// Deletes the own "name" or "length" of such a cell (both configurable).
void delete_native_own_property(const Value& native, std::string_view key);
// Appends the keys of those still own, in their order ("length", "name").
void native_own_keys(const Value& native, std::vector<std::string>& out);

}  // namespace js
