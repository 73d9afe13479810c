/*
 * Reads and writes the big-endian integers of font files. The readers and the tag test go through
 * font_bytes_hold before they touch a byte, and offsets are 64-bit, so that a sum of 32-bit file
 * fields does not wrap before it is checked.
 */
#pragma once
// Bounds-checked big-endian reads of font data: a field that does not lie
// wholly inside the bytes reads as nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace shot {

inline bool font_bytes_hold(std::span<const uint8_t> bytes, uint64_t offset, uint64_t length) {
  // Compared by subtraction because offset + length could overflow; the first test keeps the
  // subtraction from wrapping. With 10 bytes, offset 8 and length 4, 4 <= 2 fails.
  return offset <= bytes.size() && length <= bytes.size() - offset;
}
inline std::optional<uint8_t> font_u8_at(std::span<const uint8_t> bytes, uint64_t offset) {
  if (!font_bytes_hold(bytes, offset, 1)) return std::nullopt;
  return bytes[offset];
}
inline std::optional<uint16_t> font_u16_at(std::span<const uint8_t> bytes, uint64_t offset) {
  if (!font_bytes_hold(bytes, offset, 2)) return std::nullopt;
  return static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
}
inline std::optional<uint32_t> font_u32_at(std::span<const uint8_t> bytes, uint64_t offset) {
  if (!font_bytes_hold(bytes, offset, 4)) return std::nullopt;
  // Widened before the shift: a byte promoted to int could reach the sign bit at << 24.
  return uint32_t{bytes[offset]} << 24 | uint32_t{bytes[offset + 1]} << 16 | uint32_t{bytes[offset + 2]} << 8 |
         bytes[offset + 3];
}
// The array of 5 is four letters and the literal's closing null, which is not compared.
inline bool font_tag_at(std::span<const uint8_t> bytes, uint64_t offset, const char (&tag)[5]) {
  if (!font_bytes_hold(bytes, offset, 4)) return false;
  for (int i = 0; i < 4; ++i)
    if (bytes[offset + i] != static_cast<uint8_t>(tag[i])) return false;
  return true;
}

inline void append_font_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
inline void append_font_u32(std::vector<uint8_t>& out, uint32_t v) {
  append_font_u16(out, static_cast<uint16_t>(v >> 16));
  append_font_u16(out, static_cast<uint16_t>(v));
}

}  // namespace shot
