#pragma once
// What the crypto natives share: reading byte arguments, DOMException-named
// error objects, already-settled promises and ArrayBuffer results.
#include <string>
#include <string_view>

#include "js/buffers.h"
#include "js/crypto.h"

namespace js {

// A byte argument read in place: a typed array's window (from its byte
// offset, length x element size bytes, cut at the buffer's end), or an
// ArrayBuffer's or DataView's whole buffer. `holder` keeps the buffer alive
// while the bytes are used; no script runs inside a native to change them.
struct CryptoInput {
  Rc<ByteBuffer> holder;
  uint8_t* data = nullptr;
  size_t size = 0;
  bool present = false;  // false for every other value: no bytes
  CryptoBytesView view() const { return {data, size}; }
};
CryptoInput crypto_input(const Value& v);
inline CryptoBytesView view_of(const CryptoBytes& bytes) { return {bytes.data(), bytes.size()}; }

// Whether a new ArrayBuffer of `n` bytes stays within the buffer bounds.
bool crypto_buffer_room(uint64_t n);
// A promise rejected with the ArrayBuffer allocation RangeError.
Completion crypto_rejected_allocation();
Completion crypto_fulfilled(Value v);
Completion crypto_rejected(std::string_view name, std::string_view message);
// A promise of a new ArrayBuffer holding `bytes`, or rejected with the
// ArrayBuffer allocation RangeError when the buffers may not grow by that much.
Completion crypto_fulfilled_with_bytes(CryptoBytes bytes);

}  // namespace js
