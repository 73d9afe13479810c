#pragma once
// The DEFLATE alphabets (RFC 1951 §3.2.5, §3.2.6, §3.2.7) as lookup-table entry
// templates, derived from the standard's rules for base values and extra bits.
#include <array>
#include <cstdint>

#include "inflate/huffman_table.h"

namespace media::inflate_detail {

// Literal/length symbols 0..287; 286 and 287 are valid codes but invalid symbols.
constexpr std::array<uint32_t, 288> make_literal_length_alphabet() {
  std::array<uint32_t, 288> out{};
  for (uint32_t s = 0; s < 256; ++s) out[s] = make_entry(kLiteral, s);
  out[256] = make_entry(kEndOfBlock, 0);
  uint32_t base = 3;
  for (uint32_t s = 257; s <= 284; ++s) {
    uint32_t extra = s < 265 ? 0 : (s - 261) / 4;
    out[s] = make_entry(kLength, base, extra);
    base += 1u << extra;
  }
  out[285] = make_entry(kLength, 258, 0);
  out[286] = out[287] = make_entry(kBadSymbol, 0);
  return out;
}

// Distance symbols 0..29; anything above is an invalid symbol.
constexpr std::array<uint32_t, 30> make_distance_alphabet() {
  std::array<uint32_t, 30> out{};
  uint32_t base = 1;
  for (uint32_t s = 0; s < 30; ++s) {
    uint32_t extra = s < 4 ? 0 : s / 2 - 1;
    out[s] = make_entry(kDistance, base, extra);
    base += 1u << extra;
  }
  return out;
}

// Code-length symbols 0..18 stand for themselves.
constexpr std::array<uint32_t, 19> make_code_length_alphabet() {
  std::array<uint32_t, 19> out{};
  for (uint32_t s = 0; s < 19; ++s) out[s] = make_entry(kLiteral, s);
  return out;
}

inline constexpr auto kLiteralLengthAlphabet = make_literal_length_alphabet();
inline constexpr auto kDistanceAlphabet = make_distance_alphabet();
inline constexpr auto kCodeLengthAlphabet = make_code_length_alphabet();
inline constexpr uint32_t kInvalidSymbol = make_entry(kBadSymbol, 0);

}  // namespace media::inflate_detail
