// DataView: single numbers of a chosen width and byte order read and written
// at any byte position of a buffer, big-endian unless asked otherwise.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "buffers/buffer_steps.h"
#include "builtins/native_names.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/typed_array_access.h"

namespace js {

namespace {

// The buffer and window of a DataView, read afresh.
struct DataViewTarget {
  DataViewInfo info;
  ByteBuffer* buffer = nullptr;
};

std::optional<DataViewTarget> data_view_target(const Value& self) {
  if (!self.is_object() || !has_own(self, "__dv")) return std::nullopt;
  std::optional<Value> buffer_object = get_own(self, "buffer");
  if (!buffer_object) return std::nullopt;
  std::optional<uint64_t> id = array_buffer_id(*buffer_object);
  if (!id) return std::nullopt;
  DataViewTarget t;
  t.info.buffer_id = *id;
  t.buffer = buffer_of(*buffer_object);
  if (std::optional<Value> offset = own_value(self, "__dv_offset")) {
    // Over a resizable buffer: ECMA-262 §25.3.1.3 GetViewByteLength and
    // IsViewOutOfBounds against the buffer's size now.
    uint64_t at = value_to_size(*offset);
    std::optional<Value> fixed = own_value(self, "__dv_length");
    uint64_t size = t.buffer ? t.buffer->size() : 0;
    if (at > size) return t;  // out of bounds: an empty window
    uint64_t room = size - at;
    uint64_t length = fixed && !fixed->is_undefined() ? value_to_size(*fixed) : room;
    if (length > room) return t;
    t.info.byte_offset = at;
    t.info.byte_length = length;
    return t;
  }
  t.info.byte_offset = size_of_own(self, "byteOffset", 0);
  t.info.byte_length = size_of_own(self, "byteLength", 0);
  return t;
}

// The byte position of an access of `width` bytes at argument 0, or none
// when it leaves the view or the buffer.
uint8_t* access_at(const DataViewTarget& t, const Value* args, size_t argc, uint8_t width) {
  uint64_t p = value_to_size(arg_at(args, argc, 0));
  if (p > t.info.byte_length || width > t.info.byte_length - p) return nullptr;
  if (!t.buffer) return nullptr;
  uint64_t at = saturating_add(t.info.byte_offset, p);
  if (at > t.buffer->size() || width > t.buffer->size() - at) return nullptr;
  return t.buffer->data() + at;
}

void order_bytes(uint8_t* bytes, uint8_t width, bool little_endian) {
  if (!little_endian) std::reverse(bytes, bytes + width);
}

template <uint8_t Width, bool Signed, bool Float>
Completion data_view_getter(const Value& self, const Value* args, size_t argc) {
  return Completion::normal(Value::number(data_view_get(self, args, argc, {Width, Signed, Float})));
}

template <uint8_t Width, bool Float>
Completion data_view_setter(const Value& self, const Value* args, size_t argc) {
  data_view_set(self, args, argc, Width, Float);
  return Completion::normal(Value());
}

Completion resizable_data_view_byte_length(const Value& self, const Value*, size_t) {
  std::optional<DataViewTarget> t = data_view_target(self);
  return Completion::normal(Value::number(t ? static_cast<double>(t->info.byte_length) : 0));
}

Completion resizable_data_view_byte_offset(const Value& self, const Value*, size_t) {
  std::optional<DataViewTarget> t = data_view_target(self);
  return Completion::normal(Value::number(t ? static_cast<double>(t->info.byte_offset) : 0));
}

// The get and set methods every DataView carries.
std::vector<std::pair<std::string, Value>> data_view_methods() {
  return {
      {"getInt8", shared_native(data_view_getter<1, true, false>)},
      {"setInt8", shared_native(data_view_setter<1, false>)},
      {"getUint8", shared_native(data_view_getter<1, false, false>)},
      {"setUint8", shared_native(data_view_setter<1, false>)},
      {"getInt16", shared_native(data_view_getter<2, true, false>)},
      {"setInt16", shared_native(data_view_setter<2, false>)},
      {"getUint16", shared_native(data_view_getter<2, false, false>)},
      {"setUint16", shared_native(data_view_setter<2, false>)},
      {"getInt32", shared_native(data_view_getter<4, true, false>)},
      {"setInt32", shared_native(data_view_setter<4, false>)},
      {"getUint32", shared_native(data_view_getter<4, false, false>)},
      {"setUint32", shared_native(data_view_setter<4, false>)},
      {"getFloat32", shared_native(data_view_getter<4, false, true>)},
      {"setFloat32", shared_native(data_view_setter<4, true>)},
      {"getFloat64", shared_native(data_view_getter<8, false, true>)},
      {"setFloat64", shared_native(data_view_setter<8, true>)},
  };
}

// A DataView over a resizable buffer keeps the offset and length it was made
// with ("__dv_length" undefined: it follows the buffer) and reads
// "byteOffset" and "byteLength" through getters.
Value resizable_data_view_object(Value buffer_object, uint64_t byte_offset, std::optional<uint64_t> byte_length) {
  std::vector<std::pair<std::string, Value>> pairs = {
      {"__dv", Value::boolean(true)},
      {"buffer", std::move(buffer_object)},
      {"__dv_offset", Value::number(static_cast<double>(byte_offset))},
      {"__dv_length", byte_length ? Value::number(static_cast<double>(*byte_length)) : Value()},
      {"__get_byteOffset", shared_named_native(resizable_data_view_byte_offset, "get byteOffset", 0)},
      {"__get_byteLength", shared_named_native(resizable_data_view_byte_length, "get byteLength", 0)},
  };
  for (auto& method : data_view_methods()) pairs.push_back(std::move(method));
  return Value::object_from_pairs(std::move(pairs));
}

Value data_view_object(Value buffer_object, uint64_t byte_offset, uint64_t byte_length) {
  std::vector<std::pair<std::string, Value>> pairs = {
      {"__dv", Value::boolean(true)},
      {"buffer", std::move(buffer_object)},
      {"byteOffset", Value::number(static_cast<double>(byte_offset))},
      {"byteLength", Value::number(static_cast<double>(byte_length))},
  };
  for (auto& method : data_view_methods()) pairs.push_back(std::move(method));
  return Value::object_from_plain_pairs(std::move(pairs));
}

}  // namespace

std::optional<ViewWindow> data_view_resizable_window(const Value& v) {
  if (!v.is_object() || !has_own(v, "__dv_offset")) return std::nullopt;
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

Completion data_view_construct(const Value&, const Value* args, size_t argc) {
  const Value& source = arg_at(args, argc, 0);
  if (argc >= 1 && array_buffer_id(source)) {
    ByteBuffer* buffer = buffer_of(source);
    if (buffer && buffer->detached())
      return throw_error("TypeError: Cannot perform DataView constructor on a detached ArrayBuffer");
    uint64_t len = buffer ? buffer->size() : 0;
    uint64_t offset = 0, length = len;
    bool tracks = true;
    if (argc >= 2) {
      offset = std::min(value_to_size(args[1]), len);
      length = len - offset;
      if (argc >= 3 && !args[2].is_undefined()) {
        length = std::min(length, value_to_size(args[2]));
        tracks = false;
      }
    }
    if (buffer && buffer->resizable()) {
      Value buffer_object = is_array_buffer(source) ? source : make_array_buffer_over(Rc<ByteBuffer>::share(buffer));
      return Completion::normal(
          resizable_data_view_object(std::move(buffer_object), offset, tracks ? std::nullopt : std::optional(length)));
    }
    if (!buffer) return Completion::normal(make_data_view(*array_buffer_id(source), offset, length));
    if (is_array_buffer(source)) return Completion::normal(data_view_object(source, offset, length));
    return Completion::normal(
        data_view_object(make_array_buffer_over(Rc<ByteBuffer>::share(buffer)), offset, length));
  }
  Rc<ByteBuffer> empty = allocate_byte_buffer(0);
  if (!empty) return throw_error(kBufferAllocationFailed);
  return Completion::normal(data_view_object(make_array_buffer_over(std::move(empty)), 0, 0));
}

double data_view_get(const Value& self, const Value* args, size_t argc, DataViewFormat format) {
  std::optional<DataViewTarget> t = data_view_target(self);
  if (!t) return std::nan("");
  bool little_endian = argc >= 2 && args[1].to_boolean();
  const uint8_t* at = access_at(*t, args, argc, format.width);
  if (!at) return std::nan("");
  uint8_t bytes[8];
  std::memcpy(bytes, at, format.width);
  order_bytes(bytes, format.width, little_endian);
  if (format.is_float) {
    if (format.width == 4) return typed_array_load_raw<float>(bytes);
    return typed_array_load_raw<double>(bytes);  // made canonical when it becomes a value
  }
  // Each branch widens on its own: a shared conditional type would read a
  // signed 32-bit value as unsigned.
  switch (format.width) {
    case 1:
      if (format.is_signed) return static_cast<int8_t>(bytes[0]);
      return bytes[0];
    case 2:
      if (format.is_signed) return typed_array_load_raw<int16_t>(bytes);
      return typed_array_load_raw<uint16_t>(bytes);
    default:
      if (format.is_signed) return typed_array_load_raw<int32_t>(bytes);
      return typed_array_load_raw<uint32_t>(bytes);
  }
}

void data_view_set(const Value& self, const Value* args, size_t argc, uint8_t width, bool is_float) {
  std::optional<DataViewTarget> t = data_view_target(self);
  if (!t) return;
  double v = arg_at(args, argc, 1).to_number();
  bool little_endian = argc >= 3 && args[2].to_boolean();
  uint8_t* at = access_at(*t, args, argc, width);
  if (!at) return;
  uint8_t bytes[8];
  if (is_float && width == 4) {
    auto f = static_cast<float>(v);
    std::memcpy(bytes, &f, 4);
  } else if (is_float) {
    std::memcpy(bytes, &v, 8);
  } else {
    // Non-finite numbers store 0 here (the typed-array rule saturates).
    uint64_t bits = std::isfinite(v) ? static_cast<uint64_t>(typed_array_wrap_integer(v)) : 0;
    std::memcpy(bytes, &bits, width);
  }
  order_bytes(bytes, width, little_endian);
  std::memcpy(at, bytes, width);
}

}  // namespace js
