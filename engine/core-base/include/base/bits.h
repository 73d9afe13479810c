#pragma once
// Bit helpers shared by the decoders.
#include <cstdint>

namespace base {

// The low `length` bits of `code` in reverse order. Prefix codes are packed
// most significant bit first (RFC 1951 §3.1.1, RFC 7932 §3.1) while streams are
// read least significant bit first, so lookup tables are indexed by reversed codes.
constexpr uint32_t reverse_bits(uint32_t code, unsigned length) {
  uint32_t out = 0;
  for (unsigned i = 0; i < length; ++i) {
    out = (out << 1) | (code & 1);
    code >>= 1;
  }
  return out;
}

}  // namespace base
