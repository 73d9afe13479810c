/*
 * Assembles and splits numbers byte by byte with shifts, so neither host byte order nor alignment
 * matters.
 */
#pragma once
// Big-endian number access for font data.
#include <cstdint>
#include <vector>

namespace media {

inline uint16_t load_u16be(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t load_u32be(const uint8_t* p) {
  // Widening comes before the shift because p[0] would promote to int, where << 24 can reach the
  // sign bit.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline void append_u16be(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
inline void append_u32be(std::vector<uint8_t>& out, uint32_t v) {
  append_u16be(out, static_cast<uint16_t>(v >> 16));
  append_u16be(out, static_cast<uint16_t>(v));
}

}  // namespace media
