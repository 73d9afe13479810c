// The context id of a receiver, byte sources and float lists.
#include <cstring>

#include "js/builtins.h"
#include "js/object.h"
#include "js/webgl.h"
#include "webgl/webgl_arguments.h"

namespace js {

uint32_t webgl_context_id(const Value& self) { return webgl_u32(Value::number(get_member(self, "__glid").to_number())); }

// Gives nullopt when the value has no backing buffer, but an engaged source of size 0 when a typed
// array's window starts at or past the buffer's end.
std::optional<WebglByteSource> webgl_byte_source(const Value& v) {
  if (!v.is_object()) return std::nullopt;
  WebglByteSource out;
  if (typed_array_info(v).kind != TypedArrayKind::None) {
    TypedArrayBuffer b = typed_array_view_buffer(v);
    if (!b.buffer) return std::nullopt;
    const uint64_t total = b.buffer->size();
    out.buffer = b.buffer;
    // Returning here leaves data null and also keeps total - b.byte_offset below from wrapping
    // around.
    if (b.byte_offset >= total) return out;
    const uint64_t shift = kTypedArrayShift[static_cast<uint8_t>(b.kind)];
    // A length whose byte count would overflow 64 bits saturates instead of losing its high bits.
    const uint64_t want = b.length > (~uint64_t{0} >> shift) ? ~uint64_t{0} : b.length << shift;
    out.data = b.buffer->data() + b.byte_offset;
    // With 16 bytes, offset 8 and 12 wanted, the window is cut to 8.
    out.size = want > total - b.byte_offset ? total - b.byte_offset : want;
    return out;
  }
  if (!array_buffer_id(v)) return std::nullopt;
  ByteBuffer* buffer = buffer_of(v);
  if (!buffer) return std::nullopt;
  out.buffer = Rc<ByteBuffer>::share(buffer);
  out.data = buffer->data();
  out.size = buffer->size();
  return out;
}

// Byte sources are reinterpreted, not converted per element: a four-element Uint8Array gives one
// float, a four-element plain array four. Other values give an empty list.
std::vector<float> webgl_float_list(const Value& v) {
  std::vector<float> out;
  if (std::optional<WebglByteSource> bytes = webgl_byte_source(v)) {
    // Each group of four bytes is one float, reinterpreted little-endian.
    out.resize(bytes->size / 4);
    // Ten bytes give two floats and the last two bytes are dropped; an empty source may have null
    // data.
    if (!out.empty()) std::memcpy(out.data(), bytes->data, out.size() * 4);
    return out;
  }
  if (v.is_array()) {
    const ArrayData* items = v.array_data();
    ReadBorrow hold(items->borrow);
    out.reserve(items->items.size());
    for (const Value& item : items->items) out.push_back(webgl_f32(item));
  }
  return out;
}

}  // namespace js
