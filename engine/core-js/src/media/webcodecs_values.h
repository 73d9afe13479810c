#pragma once
// What every WebCodecs source file reads and makes: own members of script
// objects, wc_throw values, checked products and ArrayBuffers over owned bytes.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"

namespace js {

// An own member of an Object; undefined when absent or for other values.
inline Value wc_own(const Value& v, std::string_view name) {
  if (!v.is_object()) return Value();
  return get_own(v, name).value_or(Value());
}

inline Completion wc_throw(Value error) { return Completion::thrown_value(std::move(error)); }

inline Completion wc_throw_named(std::string_view kind, std::string message) {
  Value m = Value::from_string(std::move(message));
  return wc_throw(new_error_object(kind, &m, 1));
}

// x·y, or none past 64 bits.
inline std::optional<uint64_t> wc_checked_product(uint64_t x, uint64_t y) {
  uint64_t r;
  if (__builtin_mul_overflow(x, y, &r)) return std::nullopt;
  return r;
}

inline Value wc_array_buffer(std::vector<uint8_t> bytes) {
  const uint64_t n = bytes.size();
  return make_array_buffer(bytes_table_insert(std::move(bytes)), n);
}

// A dictionary's "duration": null when absent, undefined or null, else its ToNumber.
inline Value wc_duration_of(const Value& dictionary) {
  Value d = wc_own(dictionary, "duration");
  return d.is_nullish() ? Value::null() : Value::number(d.to_number());
}

// The bytes a destination can take at offset 0 (an ArrayBuffer's length, a
// view's window); 0 for anything else.
inline uint64_t wc_destination_room(const Value& destination) {
  std::optional<std::span<const uint8_t>> view = buffer_source_view(destination);
  return view ? view->size() : 0;
}

}  // namespace js
