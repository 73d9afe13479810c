/*
 * Turns script values into byte windows for the crypto natives and turns their outcomes into
 * settled promises. Input windows point into the script's own buffer, so writes through them reach
 * script. Results pass a room check first, and one that does not fit becomes a rejection instead
 * of a new buffer.
 */
#include "webapi/crypto_values.h"

#include <utility>

#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"

namespace js {

CryptoInput crypto_input(const Value& v) {
  CryptoInput in;
  const TypedArrayInfo info = typed_array_info(v);
  if (info.kind != TypedArrayKind::None) {
    TypedArrayBuffer view = typed_array_view_buffer(v);
    if (!view.buffer) return in;
    in.present = true;
    const uint64_t total = view.buffer->size();
    // An offset at or past the end still counts as present, with null data and size 0.
    if (view.byte_offset < total) {
      const uint64_t shift = kTypedArrayShift[static_cast<uint8_t>(info.kind)];
      // A byte count that would overflow saturates, and the next step cuts it: 8 four-byte
      // elements at offset 4 of a 16-byte buffer want 32 bytes and get 12.
      const uint64_t want = info.length > (~uint64_t{0} >> shift) ? ~uint64_t{0} : info.length << shift;
      in.data = view.buffer->data() + view.byte_offset;
      in.size = static_cast<size_t>(want < total - view.byte_offset ? want : total - view.byte_offset);
    }
    in.holder = std::move(view.buffer);
    return in;
  }
  if (!array_buffer_id(v)) return in;
  ByteBuffer* buffer = buffer_of(v);
  if (!buffer) return in;
  in.holder = Rc<ByteBuffer>::share(buffer);
  in.data = buffer->data();
  in.size = buffer->size();
  in.present = true;
  return in;
}


Completion crypto_fulfilled(Value v) { return Completion::normal(new_promise(1, std::move(v))); }

Completion crypto_rejected(std::string_view name, std::string_view message) {
  return Completion::normal(new_promise(2, new_dom_exception(name, message)));
}

bool crypto_buffer_room(uint64_t n) {
  const uint64_t live = live_buffer_bytes();
  // The live total is tested before the subtraction, which would otherwise wrap.
  return n <= kMaxBufferBytes && live <= kMaxLiveBufferBytes && n <= kMaxLiveBufferBytes - live;
}

Completion crypto_rejected_allocation() {
  return Completion::normal(new_promise(2, error_from_message(kBufferAllocationFailed)));
}

Completion crypto_fulfilled_with_bytes(CryptoBytes bytes) {
  if (!crypto_buffer_room(bytes.size())) return crypto_rejected_allocation();
  return crypto_fulfilled(array_buffer_from_bytes(std::move(bytes)));
}

}  // namespace js
