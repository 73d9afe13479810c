#include "webapi/crypto_values.h"

#include <array>
#include <utility>

#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"

namespace js {

namespace {

struct LegacyCode {
  std::string_view name;
  int code;
};

// The names crypto throws that carry a legacy code (DOM §2.8, the error names table).
constexpr std::array<LegacyCode, 4> kLegacyCodes{{
    {"NotSupportedError", 9},
    {"InvalidAccessError", 15},
    {"TypeMismatchError", 17},
    {"QuotaExceededError", 22},
}};

int legacy_code(std::string_view name) {
  for (const LegacyCode& c : kLegacyCodes)
    if (c.name == name) return c.code;
  return 0;
}

}  // namespace

CryptoInput crypto_input(const Value& v) {
  CryptoInput in;
  const TypedArrayInfo info = typed_array_info(v);
  if (info.kind != TypedArrayKind::None) {
    TypedArrayBuffer view = typed_array_view_buffer(v);
    if (!view.buffer) return in;
    in.present = true;
    const uint64_t total = view.buffer->size();
    if (view.byte_offset < total) {
      const uint64_t shift = kTypedArrayShift[static_cast<uint8_t>(info.kind)];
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

Value new_dom_exception(std::string_view name, std::string_view message) {
  Value text = Value::from_str(message);
  Value error = new_error_object(name, &text, 1);
  set_property(error, "code", Value::number(legacy_code(name)));
  return error;
}

Completion crypto_fulfilled(Value v) { return Completion::normal(new_promise(1, std::move(v))); }

Completion crypto_rejected(std::string_view name, std::string_view message) {
  return Completion::normal(new_promise(2, new_dom_exception(name, message)));
}

bool crypto_buffer_room(uint64_t n) {
  const uint64_t live = live_buffer_bytes();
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
