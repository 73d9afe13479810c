/*
 * Shifts integers out and in a byte at a time, lowest byte first, so neither host byte order nor
 * alignment matters: the uint16_t 0x0102 becomes 02 01.
 */
#pragma once
// Little-endian integers as the capsule and receipt formats store them.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace shot {

template <class Int>
void append_little_endian(std::vector<uint8_t>& out, Int value) {
  for (size_t i = 0; i < sizeof(Int); ++i) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
}

template <class Int>
void store_little_endian(uint8_t* out, Int value) {
  for (size_t i = 0; i < sizeof(Int); ++i) out[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

// `in` must point at sizeof(Int) readable bytes.
template <class Int>
Int load_little_endian(const uint8_t* in) {
  uint64_t value = 0;
  for (size_t i = 0; i < sizeof(Int); ++i) value |= static_cast<uint64_t>(in[i]) << (8 * i);
  return static_cast<Int>(value);
}

}  // namespace shot
