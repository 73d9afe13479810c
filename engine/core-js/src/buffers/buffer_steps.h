#pragma once
// Steps the buffer, typed-array and DataView natives share: reading an own
// property of a view afresh and its size conversion.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "js/buffers.h"
#include "js/object.h"

namespace js {

// A chain of views over views ("buffer" of "buffer" ...) is followed at most
// this far, so a cycle of "buffer" properties ends.
inline constexpr int kMaxBufferChain = 16;

inline std::optional<Value> own_value(const Value& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  return get_own(object, key);
}

// ECMA-262 §7.1.22 ToIndex of a number: false for a value below 0 or above
// 2^53 - 1 once truncated (the caller's RangeError).
bool index_of_number(double d, uint64_t& out);
// ToIndex with its number conversion, which may run script and throw (the
// completion given back); `ok` false for the RangeError.
std::optional<Completion> to_index(const Value& v, uint64_t& out, bool& ok);

// The size of an own property, or `absent` when there is none.
inline uint64_t size_of_own(const Value& object, std::string_view key, uint64_t absent) {
  std::optional<Value> v = own_value(object, key);
  return v ? value_to_size(*v) : absent;
}

// The bytes a view over a resizable buffer covers now: empty once the
// buffer shrank below it or was detached.
struct ViewWindow {
  uint64_t byte_offset = 0;
  uint64_t byte_length = 0;
};
// That window for a typed array made over a resizable buffer, or for any
// DataView; none for any other value (its "byteOffset" and "byteLength"
// say it).
std::optional<ViewWindow> resizable_view_window(const Value& v);
std::optional<ViewWindow> data_view_window(const Value& v);

// The hidden slot holding a DataView's ArrayBuffer object.
inline constexpr std::string_view kDataViewBufferSlot = "__dv_buffer__";
// The ArrayBuffer object a view is made over: a DataView's slot, else an
// own "buffer".
inline std::optional<Value> view_buffer_object(const Value& v) {
  if (std::optional<Value> slot = own_value(v, kDataViewBufferSlot)) return slot;
  return own_value(v, "buffer");
}

// A built-in prototype from its members ("__get_" names for accessors):
// none of them enumerable (ECMA-262 §18), with a read-only @@toStringTag.
Value builtin_prototype_object(std::vector<std::pair<std::string, Value>> members, std::string_view tag);
// The "prototype" of the realm's global constructor `name`; none outside a
// realm or when a script replaced the global.
std::optional<Value> realm_constructor_prototype(std::string_view name);

// a + b, or 2^64 - 1 when that overflows.
inline uint64_t saturating_add(uint64_t a, uint64_t b) { return a > ~uint64_t{0} - b ? ~uint64_t{0} : a + b; }

}  // namespace js
