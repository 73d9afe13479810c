#pragma once
// Constant tables of RFC 7932. The dictionary, its NDBITS, the word transforms
// and the context lookup tables are generated at build time (brotli_tables.cpp);
// the length-code tables are derived here from their extra-bit counts, since
// each base is the previous base plus 2^extra (RFC 7932 sections 5 and 6).
#include <array>
#include <cstddef>
#include <cstdint>

namespace media::brotli_tables {

inline constexpr uint32_t kDictionarySize = 122784;
extern const uint8_t kDictionary[kDictionarySize];
// Index bits per word length (Appendix A), 0 for lengths 0 to 3.
extern const uint8_t kNdbits[25];
// Section 7.1 context lookup tables.
extern const uint8_t kLut0[256];
extern const uint8_t kLut1[256];
extern const uint8_t kLut2[256];

// Appendix B. Kind: 0 identity, 1 uppercase first, 2 uppercase all, 3..11 omit
// the first 1..9 bytes, 12..20 omit the last 1..9 bytes.
struct BrotliTransform {
  uint8_t prefix[16];
  uint8_t prefix_len;
  uint8_t kind;
  uint8_t suffix[16];
  uint8_t suffix_len;
};
inline constexpr unsigned kTransformCount = 121;
extern const BrotliTransform kTransforms[kTransformCount];

struct LengthCode {
  uint32_t base;
  uint8_t extra;
};

template <size_t N>
constexpr std::array<LengthCode, N> length_codes(uint32_t first_base, const uint8_t (&extra)[N]) {
  std::array<LengthCode, N> codes{};
  uint32_t base = first_base;
  for (size_t i = 0; i < N; ++i) {
    codes[i] = {base, extra[i]};
    base += 1u << extra[i];
  }
  return codes;
}

inline constexpr uint8_t kInsertExtra[24] = {0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3,
                                             4, 4, 5, 5, 6, 7, 8, 9, 10, 12, 14, 24};
inline constexpr uint8_t kCopyExtra[24] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2,
                                           3, 3, 4, 4, 5, 5, 6, 7, 8, 9, 10, 24};
inline constexpr uint8_t kBlockCountExtra[26] = {2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4,  4,  5,
                                                 5, 5, 5, 6, 6, 7, 8, 9, 10, 11, 12, 13, 24};
inline constexpr auto kInsertLengthCodes = length_codes(0, kInsertExtra);
inline constexpr auto kCopyLengthCodes = length_codes(2, kCopyExtra);
inline constexpr auto kBlockCountCodes = length_codes(1, kBlockCountExtra);

// One insert-and-copy command symbol split as RFC 7932 section 5 does.
struct CommandCode {
  uint32_t insert_base;
  uint32_t copy_base;
  uint32_t insert_mask;  // the insert length's extra bits within the two lengths' extra bits
  uint8_t insert_extra;
  uint8_t copy_extra;
  uint8_t extra;  // both lengths' extra bits
  bool implicit_distance;  // symbols 0..127 reuse the last distance
};

constexpr std::array<CommandCode, 704> command_codes() {
  // Insert-code and copy-code offsets of the eleven cells of 64 symbols.
  constexpr uint8_t insert_offset[11] = {0, 0, 0, 0, 8, 8, 0, 16, 8, 16, 16};
  constexpr uint8_t copy_offset[11] = {0, 8, 0, 8, 0, 8, 16, 0, 16, 8, 16};
  std::array<CommandCode, 704> codes{};
  for (unsigned symbol = 0; symbol < 704; ++symbol) {
    unsigned cell = symbol >> 6;
    const LengthCode& ins = kInsertLengthCodes[insert_offset[cell] + ((symbol >> 3) & 7)];
    const LengthCode& copy = kCopyLengthCodes[copy_offset[cell] + (symbol & 7)];
    codes[symbol] = {ins.base,      copy.base,  (1u << ins.extra) - 1, ins.extra, copy.extra,
                     static_cast<uint8_t>(ins.extra + copy.extra), symbol < 128};
  }
  return codes;
}
inline constexpr auto kCommandCodes = command_codes();

}  // namespace media::brotli_tables
