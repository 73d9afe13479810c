// DataView (ECMA-262 §25.3): single numbers of a chosen width and byte order
// read and written at any byte position of a buffer, big-endian unless asked
// otherwise. A DataView keeps its ArrayBuffer, offset and length in hidden
// slots and works its window out against the buffer's size at every access,
// so a resize, a transfer or a detach of the buffer is seen at once.
//
// A position is converted by ToIndex (RangeError below 0 or past 2^53 - 1)
// and an access that leaves the view throws RangeError. A receiver that is
// no DataView, a detached buffer and a view its buffer shrank away from
// throw TypeError.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "buffers/buffer_steps.h"
#include "builtins/argument_conversions.h"
#include "builtins/native_names.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/cycles.h"
#include "js/float16.h"
#include "js/object.h"
#include "js/typed_array_access.h"

namespace js {

namespace {

constexpr std::string_view kOffsetSlot = "__dv_offset__";
constexpr std::string_view kLengthSlot = "__dv_length__";  // undefined: the view follows its buffer

// The buffer and window of a DataView, read afresh.
struct DataViewTarget {
  DataViewInfo info;
  Value buffer_object;
  ByteBuffer* buffer = nullptr;
  // ECMA-262 §25.3.1.3 IsViewOutOfBounds: detached, or the buffer shrank
  // below the window. The window is then empty.
  bool out_of_bounds = false;
};

std::optional<DataViewTarget> data_view_target(const Value& self) {
  if (!self.is_object() || !has_own(self, "__dv")) return std::nullopt;
  std::optional<Value> buffer_object = own_value(self, kDataViewBufferSlot);
  if (!buffer_object) return std::nullopt;
  std::optional<uint64_t> id = array_buffer_id(*buffer_object);
  if (!id) return std::nullopt;
  DataViewTarget t;
  t.info.buffer_id = *id;
  t.buffer = buffer_of(*buffer_object);
  t.buffer_object = std::move(*buffer_object);
  if (!t.buffer) return t;  // an id that names no buffer: an empty window
  uint64_t at = size_of_own(self, kOffsetSlot, 0);
  std::optional<Value> fixed = own_value(self, kLengthSlot);
  uint64_t size = t.buffer->size();
  t.out_of_bounds = t.buffer->detached() || at > size;
  if (t.out_of_bounds) return t;
  uint64_t room = size - at;
  uint64_t length = fixed && !fixed->is_undefined() ? value_to_size(*fixed) : room;
  t.out_of_bounds = length > room;
  if (t.out_of_bounds) return t;
  t.info.byte_offset = at;
  t.info.byte_length = length;
  return t;
}

Completion not_a_data_view(std::string_view member, const Value& self) {
  return throw_error("TypeError: Method DataView.prototype." + std::string(member) +
                     " called on incompatible receiver " + self.to_string());
}

Completion view_out_of_bounds(std::string_view member) {
  return throw_error("TypeError: Cannot perform DataView.prototype." + std::string(member) +
                     " on a detached or out-of-bounds ArrayBuffer");
}

// The view's target for a member, or the TypeError for a receiver that is
// no DataView.
std::optional<Completion> target_for(const Value& self, std::string_view member, DataViewTarget& out) {
  std::optional<DataViewTarget> t = data_view_target(self);
  if (!t) return not_a_data_view(member, self);
  out = std::move(*t);
  return std::nullopt;
}

// The byte position of an access of `width` bytes at position `p` of the
// window, or none when it leaves the view or the buffer.
uint8_t* access_at(const DataViewTarget& t, uint64_t p, uint8_t width) {
  if (!t.buffer || t.out_of_bounds) return nullptr;
  if (p > t.info.byte_length || width > t.info.byte_length - p) return nullptr;
  uint64_t at = saturating_add(t.info.byte_offset, p);
  if (at > t.buffer->size() || width > t.buffer->size() - at) return nullptr;
  return t.buffer->data() + at;
}

Completion offset_outside_view() { return throw_error("RangeError: Offset is outside the bounds of the DataView"); }

// After the conversions, which may have run script that detached or shrank
// the buffer (ECMA-262 §25.3.1.5 steps 6-10): the byte position of an
// access at `p`, the TypeError of a view now out of bounds, or the
// RangeError of an access that leaves the view.
std::optional<Completion> settled_access(const Value& self, std::string_view method, uint64_t p, uint8_t width,
                                         uint8_t*& at) {
  DataViewTarget t;
  if (std::optional<Completion> thrown = target_for(self, method, t)) return thrown;
  if (t.out_of_bounds) return view_out_of_bounds(method);
  at = access_at(t, p, width);
  if (!at) return offset_outside_view();
  return std::nullopt;
}

void order_bytes(uint8_t* bytes, uint8_t width, bool little_endian) {
  if (!little_endian) std::reverse(bytes, bytes + width);
}

// ECMA-262 §7.1.22 ToIndex of a position: the number conversion runs (and
// may throw), then the RangeError for a value below 0 or past 2^53 - 1.
std::optional<Completion> position_of(const Value& v, uint64_t& out) {
  bool ok = true;
  if (std::optional<Completion> thrown = to_index(v, out, ok)) return thrown;
  if (!ok) return offset_outside_view();
  return std::nullopt;
}

// The numbers read out of `bytes` (already in little-endian order).
Value value_of_bytes(const uint8_t* bytes, DataViewFormat format) {
  switch (format.type) {
    case DataViewType::Float:
      if (format.width == 2) return Value::number(float16_value_of(typed_array_load_raw<uint16_t>(bytes)));
      if (format.width == 4) return Value::number(typed_array_load_raw<float>(bytes));
      return Value::number(typed_array_load_raw<double>(bytes));  // made canonical when it becomes a value
    case DataViewType::BigInt: {
      auto bits = typed_array_load_raw<uint64_t>(bytes);
      if (format.is_signed) return Value::new_bigint(static_cast<i128>(static_cast<int64_t>(bits)));
      return Value::new_bigint(static_cast<i128>(bits));
    }
    case DataViewType::Integer: break;
  }
  // Each branch widens on its own: a shared conditional type would read a
  // signed 32-bit value as unsigned.
  switch (format.width) {
    case 1:
      if (format.is_signed) return Value::number(static_cast<int8_t>(bytes[0]));
      return Value::number(bytes[0]);
    case 2:
      if (format.is_signed) return Value::number(typed_array_load_raw<int16_t>(bytes));
      return Value::number(typed_array_load_raw<uint16_t>(bytes));
    default:
      if (format.is_signed) return Value::number(typed_array_load_raw<int32_t>(bytes));
      return Value::number(typed_array_load_raw<uint32_t>(bytes));
  }
}

// ECMA-262 §25.3.1.6 SetViewValue steps 4-5: the value converted to the
// bytes to store, little-endian. ToBigInt for the 64-bit integer kinds,
// ToNumber for the others; both may run script and throw.
std::optional<Completion> bytes_of_value(const Value& v, DataViewFormat format, uint8_t* bytes) {
  if (format.type == DataViewType::BigInt) {
    Completion big = to_bigint(v);
    if (big.thrown) return big;
    auto bits = static_cast<uint64_t>(static_cast<unsigned __int128>(big.value.bigint()));
    std::memcpy(bytes, &bits, 8);
    return std::nullopt;
  }
  double d = 0;
  if (std::optional<Completion> thrown = number_of_arg(v, d)) return thrown;
  if (format.type == DataViewType::Float) {
    if (format.width == 2) {
      uint16_t half = float16_bits_of(d);
      std::memcpy(bytes, &half, 2);
    } else if (format.width == 4) {
      auto f = static_cast<float>(d);
      std::memcpy(bytes, &f, 4);
    } else {
      std::memcpy(bytes, &d, 8);
    }
    return std::nullopt;
  }
  // ToInt8 .. ToUint32 (ECMA-262 §7.1.6-11): non-finite numbers store 0.
  uint64_t bits = std::isfinite(d) ? static_cast<uint64_t>(typed_array_wrap_integer(d)) : 0;
  std::memcpy(bytes, &bits, format.width);
  return std::nullopt;
}

// One get and one set method per element type, in the order the prototype
// lists them.
struct DataViewMember {
  std::string_view get_name;
  std::string_view set_name;
  DataViewFormat format;
};

constexpr DataViewMember kDataViewMembers[] = {
    {"getInt8", "setInt8", {1, true, DataViewType::Integer}},
    {"getUint8", "setUint8", {1, false, DataViewType::Integer}},
    {"getInt16", "setInt16", {2, true, DataViewType::Integer}},
    {"getUint16", "setUint16", {2, false, DataViewType::Integer}},
    {"getInt32", "setInt32", {4, true, DataViewType::Integer}},
    {"getUint32", "setUint32", {4, false, DataViewType::Integer}},
    {"getFloat16", "setFloat16", {2, true, DataViewType::Float}},
    {"getFloat32", "setFloat32", {4, true, DataViewType::Float}},
    {"getFloat64", "setFloat64", {8, true, DataViewType::Float}},
    {"getBigInt64", "setBigInt64", {8, true, DataViewType::BigInt}},
    {"getBigUint64", "setBigUint64", {8, false, DataViewType::BigInt}},
};

template <size_t Row>
Completion data_view_get_member(const Value& self, const Value* args, size_t argc) {
  return data_view_get(self, args, argc, kDataViewMembers[Row].format, kDataViewMembers[Row].get_name);
}

template <size_t Row>
Completion data_view_set_member(const Value& self, const Value* args, size_t argc) {
  return data_view_set(self, args, argc, kDataViewMembers[Row].format, kDataViewMembers[Row].set_name);
}

template <size_t... Rows>
void append_data_view_methods(std::vector<std::pair<std::string, Value>>& out, std::index_sequence<Rows...>) {
  (out.emplace_back(std::string(kDataViewMembers[Rows].get_name),
                    named_native(data_view_get_member<Rows>, kDataViewMembers[Rows].get_name, 1)),
   ...);
  (out.emplace_back(std::string(kDataViewMembers[Rows].set_name),
                    named_native(data_view_set_member<Rows>, kDataViewMembers[Rows].set_name, 2)),
   ...);
}

// ECMA-262 §25.3.4.1 get DataView.prototype.buffer: the buffer even when it
// is detached.
Completion data_view_buffer(const Value& self, const Value*, size_t) {
  DataViewTarget t;
  if (std::optional<Completion> thrown = target_for(self, "buffer", t)) return *thrown;
  return Completion::normal(t.buffer_object);
}

// §25.3.4.2-3: TypeError once the view is out of bounds.
Completion data_view_byte_length(const Value& self, const Value*, size_t) {
  DataViewTarget t;
  if (std::optional<Completion> thrown = target_for(self, "byteLength", t)) return *thrown;
  if (t.out_of_bounds) return view_out_of_bounds("byteLength");
  return Completion::normal(Value::number(static_cast<double>(t.info.byte_length)));
}

Completion data_view_byte_offset(const Value& self, const Value*, size_t) {
  DataViewTarget t;
  if (std::optional<Completion> thrown = target_for(self, "byteOffset", t)) return *thrown;
  if (t.out_of_bounds) return view_out_of_bounds("byteOffset");
  return Completion::normal(Value::number(static_cast<double>(t.info.byte_offset)));
}

Value make_data_view_prototype() {
  std::vector<std::pair<std::string, Value>> members = {
      {"__get_buffer", named_native(data_view_buffer, "get buffer", 0)},
      {"__get_byteLength", named_native(data_view_byte_length, "get byteLength", 0)},
      {"__get_byteOffset", named_native(data_view_byte_offset, "get byteOffset", 0)},
  };
  append_data_view_methods(members, std::make_index_sequence<std::size(kDataViewMembers)>());
  return builtin_prototype_object(std::move(members), "DataView");
}

Value data_view_prototype() {
  if (std::optional<Value> proto = realm_constructor_prototype("DataView")) return *proto;
  // The collector's thread tables are touched first, so that they outlive
  // this value when the thread ends.
  (void)possible_root_count();
  thread_local Value proto = make_data_view_prototype();
  return proto;
}

// The view object: `byte_length` none makes it follow a resizable buffer.
Value data_view_object(Value buffer_object, uint64_t byte_offset, std::optional<uint64_t> byte_length) {
  return Value::object_from_pairs({
      {"__dv", Value::boolean(true)},
      {std::string(kDataViewBufferSlot), std::move(buffer_object)},
      {std::string(kOffsetSlot), Value::number(static_cast<double>(byte_offset))},
      {std::string(kLengthSlot), byte_length ? Value::number(static_cast<double>(*byte_length)) : Value()},
      {"__proto_override__", data_view_prototype()},
  });
}

// ECMA-262 §25.3.2.1 step 1: a call without `new` is refused.
Completion data_view_call(const Value&, const Value*, size_t) {
  return throw_error("TypeError: Constructor DataView requires 'new'");
}

Completion detached_construct() {
  return throw_error("TypeError: Cannot perform DataView constructor on a detached ArrayBuffer");
}

}  // namespace

std::optional<ViewWindow> data_view_window(const Value& v) {
  if (!v.is_object() || !has_own(v, "__dv")) return std::nullopt;
  std::optional<DataViewTarget> t = data_view_target(v);
  if (!t) return ViewWindow{};
  return ViewWindow{t->info.byte_offset, t->info.byte_length};
}

std::optional<DataViewInfo> data_view_info(const Value& v) {
  std::optional<DataViewTarget> t = data_view_target(v);
  if (!t) return std::nullopt;
  return t->info;
}

Value make_data_view(uint64_t buffer_id, uint64_t byte_offset, uint64_t byte_length) {
  Rc<ByteBuffer> buffer = bytes_table_get(buffer_id);
  uint64_t size = buffer ? buffer->size() : 0;
  return data_view_object(make_array_buffer(buffer_id, size), byte_offset, byte_length);
}

Completion view_outside_buffer(uint64_t offset) {
  return throw_error("RangeError: Start offset " + std::to_string(offset) + " is outside the bounds of the buffer");
}

// new DataView(buffer, byteOffset, byteLength), ECMA-262 §25.3.2.1: the
// offset and length by ToIndex, checked against the buffer before and
// after the conversions.
Completion data_view_construct(const Value&, const Value* args, size_t argc) {
  const Value& source = arg_at(args, argc, 0);
  if (!is_array_buffer(source))
    return throw_error("TypeError: First argument to DataView constructor must be an ArrayBuffer");
  ByteBuffer* buffer = buffer_of(source);
  uint64_t offset = 0;
  {
    bool ok = true;
    if (std::optional<Completion> thrown = to_index(arg_at(args, argc, 1), offset, ok)) return *thrown;
    if (!ok) return view_outside_buffer(offset);
  }
  if (buffer && buffer->detached()) return detached_construct();
  uint64_t len = buffer ? buffer->size() : 0;
  if (offset > len) return view_outside_buffer(offset);
  const Value& length_arg = arg_at(args, argc, 2);
  std::optional<uint64_t> length;
  if (!length_arg.is_undefined()) {
    uint64_t n = 0;
    bool ok = true;
    if (std::optional<Completion> thrown = to_index(length_arg, n, ok)) return *thrown;
    if (!ok || n > len - offset) return throw_error("RangeError: Invalid DataView length " + length_arg.to_string());
    length = n;
  }
  // The conversions above may have run script that detached or shrank it.
  if (buffer && buffer->detached()) return detached_construct();
  len = buffer ? buffer->size() : 0;
  if (offset > len) return view_outside_buffer(offset);
  if (length && *length > len - offset)
    return throw_error("RangeError: Invalid DataView length " + std::to_string(*length));
  if (!length && (!buffer || !buffer->resizable())) length = len - offset;
  return Completion::normal(data_view_object(source, offset, length));
}

Value data_view_constructor() {
  Value prototype = make_data_view_prototype();
  Value constructor = Value::object_from_pairs({
      {"__construct__", Value::new_native(data_view_construct)},
      {"__call__", Value::new_native(data_view_call)},
      {"prototype", prototype},
      {"length", Value::number(1)},
      {"name", Value::from_str("DataView")},
      {"__nonenum_prototype", Value::boolean(true)},
      {"__nonwritable_prototype", Value::boolean(true)},
      {"__nonenum_length", Value::boolean(true)},
      {"__nonwritable_length", Value::boolean(true)},
      {"__nonenum_name", Value::boolean(true)},
      {"__nonwritable_name", Value::boolean(true)},
  });
  set_property(prototype, "constructor", constructor);
  set_property(prototype, "__nonenum_constructor", Value::boolean(true));
  return constructor;
}

// ECMA-262 §25.3.1.5 GetViewValue, its steps in order: the receiver, the
// position's conversion, the byte order, the bounds of the view.
Completion data_view_get(const Value& self, const Value* args, size_t argc, DataViewFormat format,
                         std::string_view method) {
  if (!data_view_target(self)) return not_a_data_view(method, self);
  uint64_t p = 0;
  if (std::optional<Completion> thrown = position_of(arg_at(args, argc, 0), p)) return *thrown;
  bool little_endian = arg_at(args, argc, 1).to_boolean();
  uint8_t* at = nullptr;
  if (std::optional<Completion> thrown = settled_access(self, method, p, format.width, at)) return *thrown;
  uint8_t bytes[8];
  std::memcpy(bytes, at, format.width);
  order_bytes(bytes, format.width, little_endian);
  return Completion::normal(value_of_bytes(bytes, format));
}

// ECMA-262 §25.3.1.6 SetViewValue: the position, then the value, then the
// byte order are converted before the bounds are looked at.
Completion data_view_set(const Value& self, const Value* args, size_t argc, DataViewFormat format,
                         std::string_view method) {
  if (!data_view_target(self)) return not_a_data_view(method, self);
  uint64_t p = 0;
  if (std::optional<Completion> thrown = position_of(arg_at(args, argc, 0), p)) return *thrown;
  uint8_t bytes[8];
  if (std::optional<Completion> thrown = bytes_of_value(arg_at(args, argc, 1), format, bytes)) return *thrown;
  bool little_endian = arg_at(args, argc, 2).to_boolean();
  uint8_t* at = nullptr;
  if (std::optional<Completion> thrown = settled_access(self, method, p, format.width, at)) return *thrown;
  order_bytes(bytes, format.width, little_endian);
  std::memcpy(at, bytes, format.width);
  return Completion::normal(Value());
}

}  // namespace js
