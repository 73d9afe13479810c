// The crypto object of a realm (W3C Web Cryptography API §10): its subtle
// object, getRandomValues and randomUUID.
#include <span>
#include <string>

#include "js/buffers.h"
#include "js/builtins.h"
#include "security/digest.h"
#include "security/random.h"
#include "webapi/crypto_values.h"

namespace js {

namespace {

struct CryptoMember {
  std::string_view name;
  NativeFn fn;
};

// Each name becomes a property of the subtle object as spelled here, so an edit to a string
// changes what script can call.
constexpr CryptoMember kSubtleMembers[] = {
    {"digest", subtle_digest},        {"importKey", subtle_import_key}, {"sign", subtle_sign},
    {"verify", subtle_verify},        {"generateKey", subtle_generate_key}, {"exportKey", subtle_export_key},
    {"encrypt", subtle_encrypt},      {"decrypt", subtle_decrypt},
};

// Throws out of the native at once, unlike crypto_rejected, which returns a normal completion
// holding a rejected promise.
Completion throw_dom_exception(std::string_view name, std::string_view message) {
  return Completion::thrown_value(new_dom_exception(name, message));
}

}  // namespace


// Builds new objects on each call and keeps none, so the caller must hold on to the result. The
// subtle object is made first because it is moved into the outer one.
Value install_crypto() {
  std::vector<std::pair<std::string, Value>> subtle;
  for (const CryptoMember& m : kSubtleMembers) subtle.emplace_back(std::string(m.name), Value::new_native(m.fn));
  return Value::object_from_pairs({
      {"subtle", Value::object_from_pairs(std::move(subtle))},
      {"getRandomValues", Value::new_native(crypto_get_random_values)},
      {"randomUUID", Value::new_native(crypto_random_uuid)},
  });
}

// W3C Web Cryptography API §10.1.1: the type test comes before the size test,
// so a long float array is a type mismatch.
Completion crypto_get_random_values(const Value&, const Value* args, size_t argc) {
  const Value& array = arg_at(args, argc, 0);
  const TypedArrayInfo info = typed_array_info(array);
  // A DataView also has kind None, so it is told apart here: it gets a DOMException, while a value
  // that is no view at all gets a TypeError.
  if (info.kind == TypedArrayKind::None) {
    if (data_view_info(array))
      return throw_dom_exception("TypeMismatchError", "crypto.getRandomValues: DataView is not an integer array type");
    return throw_error("TypeError: crypto.getRandomValues: argument 1 is not an ArrayBufferView");
  }
  if (info.kind == TypedArrayKind::Float32 || info.kind == TypedArrayKind::Float64)
    return throw_dom_exception("TypeMismatchError", "crypto.getRandomValues: " +
                                                        std::string(typed_array_kind_name(info.kind)) +
                                                        " is not an integer array type");
  // The shift is the base-2 logarithm of the element size. Shifting the limit down instead of the
  // length up keeps a huge length from wrapping past the test: with 4-byte elements the shift is
  // 2, so the length may be at most a quarter of the byte limit.
  const uint64_t shift = kTypedArrayShift[static_cast<uint8_t>(info.kind)];
  if (info.length > (kMaxRandomValuesBytes >> shift))
    return throw_dom_exception("QuotaExceededError", "crypto.getRandomValues: more than " +
                                                         std::to_string(kMaxRandomValuesBytes) +
                                                         " bytes asked for");
  // The window points into the array's own buffer, so the fill happens in place and the same array
  // is returned. Without a buffer the size is 0 and nothing is written.
  const CryptoInput window = crypto_input(array);
  security::random_bytes(std::span(window.data, window.size));
  return Completion::normal(array);
}

Completion crypto_random_uuid(const Value&, const Value*, size_t) {
  uint8_t b[16];
  security::random_bytes(b);
  // The mask clears the high four bits before they are set: 0xFF becomes 0x4F, so hex digit 12,
  // the first after the second dash, is 4.
  b[6] = static_cast<uint8_t>((b[6] & 0x0f) | 0x40);  // version 4
  b[8] = static_cast<uint8_t>((b[8] & 0x3f) | 0x80);  // the variant of RFC 9562
  std::string text;
  text.reserve(36);
  const std::string hex = security::hex_encode(security::ByteView(b, 16));
  // The index counts hex digits, not output characters: dashes go in before digits 8, 12, 16 and
  // 20, so 32 digits and 4 dashes fill the 36 reserved characters.
  for (size_t i = 0; i < 32; ++i) {
    if (i == 8 || i == 12 || i == 16 || i == 20) text += '-';
    text += hex[i];
  }
  return Completion::normal(Value::from_string(std::move(text)));
}

}  // namespace js
