#pragma once
// Typed-array element access on the hot path (the interpreter's indexed
// reads and writes, later the loop JIT): the view of a typed array object is
// worked out once and kept in a small per-thread cache keyed by the object's
// cell, so an access costs a few compares instead of a property scan.
//
// A typed array the constructors make carries its own entry: its Object
// cell is marked (the cell's intrinsic byte) and owns a view record in its b
// word, so the common access finds its entry without the shared table.
//
// An entry stays valid while the object's property list is the same vector
// with the same count under the same inline-cache epoch (no key was added or
// removed) and the values of "buffer", "byteOffset" and "length" have the
// same bits. The object's cell (unless it owns the entry) and its ArrayBuffer
// object's cell are pinned while cached, so neither address can come back as
// another object. Resizing or detaching a buffer moves the epoch on, so a
// view's window is worked out again against the buffer's new size: the
// per-access test stays the index against the cached count.
#include <bit>
#include <cstdint>
#include <cstring>

#include "js/buffers.h"
#include "js/object.h"

namespace js {

// What an access needs: the window's first byte, the element count the
// object's "length" gives, and how many of those lie wholly in the buffer.
struct TypedArrayView {
  uint8_t* data = nullptr;
  uint64_t length = 0;
  uint64_t in_buffer = 0;
  TypedArrayKind kind = TypedArrayKind::None;
};

struct TypedArrayCacheEntry {
  HeapCell* array = nullptr;          // pinned while here
  HeapCell* buffer_object = nullptr;  // pinned while here
  const void* entries = nullptr;      // the property list's first entry
  const void* entries_end = nullptr;  // and its end
  uint32_t epoch = 0;
  uint32_t buffer_at = 0, offset_at = 0, length_at = 0;
  uint64_t buffer_bits = 0, offset_bits = 0, length_bits = 0;
  TypedArrayView view;
  bool owned = false;  // the array's own record: its cell is not pinned
};
inline constexpr size_t kTypedArrayCacheSize = 64;
extern constinit thread_local TypedArrayCacheEntry t_typed_array_cache[kTypedArrayCacheSize];

// The intrinsic byte of a typed array's Object cell.
inline constexpr uint8_t kTypedArrayMark = 3;

// How a view over a resizable buffer finds its window as the buffer grows
// and shrinks (ECMA-262 §10.4.5.12 IsTypedArrayOutOfBounds, §10.4.5.13
// TypedArrayLength): the byte offset and element count it was made with, or
// a count that follows the buffer's size.
struct ResizableWindow {
  bool active = false;  // the view was made over a resizable buffer
  bool tracks_length = false;
  uint64_t byte_offset = 0;
  uint64_t length = 0;
};

// The entry a marked cell owns (through its b word); released with the cell.
struct TypedArrayViewRecord final : Record {
  TypedArrayViewRecord() { entry.owned = true; }
  ~TypedArrayViewRecord() override;
  TypedArrayCacheEntry entry;
  ResizableWindow window;
  ViewLink link;  // to the fixed-size store it was made over
};

[[gnu::always_inline]] inline bool is_marked_typed_array(const HeapCell* cell) {
  return cell->intrinsic == kTypedArrayMark && cell->kind == HeapKind::Object;
}

// Whether a value may be a typed array: an Object whose cell is marked as
// one or whose list took the kind slot (a bit test), so that every other
// object skips the view lookup.
[[gnu::always_inline]] inline bool may_be_typed_array(const Value& v) {
  return v.is_object() && (is_marked_typed_array(v.cell()) ||
                           static_cast<const PropList*>(v.cell()->a)->entries.may_hold("__ta"));
}

// The entry of an Object's cell: its own record, else the shared table's.
[[gnu::always_inline]] inline TypedArrayCacheEntry& typed_array_entry_of(HeapCell* cell) {
  if (cell->intrinsic == kTypedArrayMark) return reinterpret_cast<TypedArrayViewRecord*>(cell->b)->entry;
  return t_typed_array_cache[(reinterpret_cast<uintptr_t>(cell) >> 6) % kTypedArrayCacheSize];
}

// Fills the entry for `target` (an Object); null when it is not a typed array.
const TypedArrayView* typed_array_view_slow(const Value& target, TypedArrayCacheEntry& entry);
// Empties the cache (unpinning its cells).
void typed_array_cache_clear();

// The view of an Object (the caller has checked `is_object()`), or null when
// it is not a typed array; valid until the next call that can change objects.
[[gnu::always_inline]] inline const TypedArrayView* typed_array_view(const Value& target) {
  HeapCell* cell = target.cell();
  TypedArrayCacheEntry& e = typed_array_entry_of(cell);
  const PropList& p = *static_cast<const PropList*>(cell->a);
  const auto* list = p.entries.data();
  if (e.array == cell && e.entries == list && e.entries_end == list + p.entries.size() && e.epoch == ic_epoch()) {
    if (e.view.kind == TypedArrayKind::None) return nullptr;
    if (list[e.buffer_at].second.bits() == e.buffer_bits && list[e.offset_at].second.bits() == e.offset_bits &&
        list[e.length_at].second.bits() == e.length_bits)
      return &e.view;
  }
  return typed_array_view_slow(target, e);
}

// The index a number key names: +0, -0 or a positive whole number (2^64 and
// above give 2^64 - 1, past every length).
[[gnu::always_inline]] inline bool typed_array_number_index(double d, uint64_t& index) {
  if (!(d >= 0)) return false;
  if (d >= 18446744073709551616.0) {
    if (d == __builtin_inf()) return false;
    index = ~uint64_t{0};
    return true;
  }
  index = static_cast<uint64_t>(d);
  return static_cast<double>(index) == d;
}

// Truncated toward zero, modulo 2^64 (NaN and the infinities give 0): the
// integer element kinds keep its low bits (ECMA-262 §7.1.6-11 ToInt8 ..
// ToUint32). Past 2^63 either way it goes out of line.
int64_t typed_array_wrap_large_integer(double d);
[[gnu::always_inline]] inline int64_t typed_array_wrap_integer(double d) {
  if (!(__builtin_fabs(d) < 9223372036854775808.0)) [[unlikely]]
    return typed_array_wrap_large_integer(d);
  return static_cast<int64_t>(d);
}

// Clamped to 0..255, halves to even (ECMA-262 §7.1.12 ToUint8Clamp), NaN 0.
[[gnu::always_inline]] inline uint8_t typed_array_clamp_byte(double d) {
  if (!(d > 0)) return 0;
  if (d >= 255) return 255;
  return static_cast<uint8_t>(__builtin_rint(d));  // the default rounding: to nearest, ties to even
}

// BigInt elements are made out of line.
Value typed_array_load_bigint(const TypedArrayView& view, uint64_t index);
void typed_array_store_bigint(const TypedArrayView& view, uint64_t index, const Value& v);

template <class T>
[[gnu::always_inline]] inline T typed_array_load_raw(const uint8_t* at) {
  T t;
  std::memcpy(&t, at, sizeof t);
  return t;
}

// Element `index` (< view.length) as a script value: NaN when it is outside
// the buffer (BigInt 0 for the 64-bit kinds).
[[gnu::always_inline]] inline Value typed_array_load(const TypedArrayView& view, uint64_t index) {
  if (view.kind >= TypedArrayKind::BigInt64) return typed_array_load_bigint(view, index);
  if (index >= view.in_buffer) return Value::number(__builtin_nan(""));
  const uint8_t* at = view.data + (index << kTypedArrayShift[static_cast<uint8_t>(view.kind)]);
  switch (view.kind) {
    case TypedArrayKind::Uint8:
    case TypedArrayKind::Uint8Clamped: return Value::number(*at);
    case TypedArrayKind::Int8: return Value::number(static_cast<int8_t>(*at));
    case TypedArrayKind::Uint16: return Value::number(typed_array_load_raw<uint16_t>(at));
    case TypedArrayKind::Int16: return Value::number(typed_array_load_raw<int16_t>(at));
    case TypedArrayKind::Uint32: return Value::number(typed_array_load_raw<uint32_t>(at));
    case TypedArrayKind::Int32: return Value::number(typed_array_load_raw<int32_t>(at));
    case TypedArrayKind::Float32: return Value::number(typed_array_load_raw<float>(at));
    default: return Value::number(typed_array_load_raw<double>(at));  // Value::number makes NaN canonical
  }
}

// Writes element `index` (< view.length) from a number; nothing when it is
// outside the buffer. Not for the BigInt kinds.
[[gnu::always_inline]] inline void typed_array_store_number(const TypedArrayView& view, uint64_t index, double d) {
  if (index >= view.in_buffer) return;
  uint8_t* at = view.data + (index << kTypedArrayShift[static_cast<uint8_t>(view.kind)]);
  switch (view.kind) {
    case TypedArrayKind::Uint8:
    case TypedArrayKind::Int8: *at = static_cast<uint8_t>(typed_array_wrap_integer(d)); break;
    case TypedArrayKind::Uint8Clamped: *at = typed_array_clamp_byte(d); break;
    case TypedArrayKind::Uint16:
    case TypedArrayKind::Int16: {
      auto t = static_cast<uint16_t>(typed_array_wrap_integer(d));
      std::memcpy(at, &t, 2);
      break;
    }
    case TypedArrayKind::Uint32:
    case TypedArrayKind::Int32: {
      auto t = static_cast<uint32_t>(typed_array_wrap_integer(d));
      std::memcpy(at, &t, 4);
      break;
    }
    case TypedArrayKind::Float32: {
      auto t = static_cast<float>(d);
      std::memcpy(at, &t, 4);
      break;
    }
    case TypedArrayKind::Float64: std::memcpy(at, &d, 8); break;
    default: break;
  }
}

// Writes element `index` (< view.length) from any value (ToNumber without
// script, or the BigInt conversion).
[[gnu::always_inline]] inline void typed_array_store(const TypedArrayView& view, uint64_t index, const Value& v) {
  if (view.kind >= TypedArrayKind::BigInt64) {
    typed_array_store_bigint(view, index, v);
    return;
  }
  typed_array_store_number(view, index, v.is_number() ? v.as_number() : v.to_number());
}

}  // namespace js
