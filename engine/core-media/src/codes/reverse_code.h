#pragma once
// Prefix codes are packed most significant bit first (RFC 1951 §3.1.1,
// RFC 7932 §3.1) while streams are read least significant bit first, so the
// decoders' lookup tables are indexed by reversed codes. Building a table
// reverses every code, so this swaps bit groups in a few steps rather than
// moving one bit at a time.
#include <cstdint>

namespace media::codes {

// The low `length` (0..16) bits of `code` in reverse order.
constexpr uint32_t reverse_code(uint32_t code, unsigned length) {
  uint32_t r = code & 0xFFFF;
  r = (r >> 1 & 0x5555) | (r & 0x5555) << 1;
  r = (r >> 2 & 0x3333) | (r & 0x3333) << 2;
  r = (r >> 4 & 0x0F0F) | (r & 0x0F0F) << 4;
  r = (r >> 8 & 0x00FF) | (r & 0x00FF) << 8;
  return r >> (16 - length);
}

}  // namespace media::codes
