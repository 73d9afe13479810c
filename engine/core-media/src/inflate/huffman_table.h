#pragma once
// A DEFLATE Huffman code as a two-level lookup table indexed by the next input
// bits. It maps exactly the bit patterns that canonical count-and-symbol
// decoding (media::DeflateHuffman::decode) maps, so incomplete and
// over-subscribed codes decode, and fail, at the same points.
//
// Entry layout: bits 0..3 the code length (for a sub-table link: its index
// bits), 4..7 the kind, 8..11 the extra bits that follow, 16..31 the value
// (literal byte, base length or distance, or sub-table offset).
#include <cstdint>
#include <span>
#include <vector>

namespace media::inflate_detail {

enum EntryKind : uint32_t {
  kLiteral = 0,
  kLength = 1,
  kEndOfBlock = 2,
  kDistance = 3,
  kBadSymbol = 4,
  kNoMatch = 6,
  // The only kind with bit 3 set, so that lookups test one bit for it.
  kSubTable = 8,
};

constexpr uint32_t make_entry(uint32_t kind, uint32_t value, uint32_t extra = 0) {
  return value << 16 | extra << 8 | kind << 4;
}
inline uint32_t entry_kind(uint32_t e) { return (e >> 4) & 15; }
inline unsigned entry_length(uint32_t e) { return e & 15; }
inline unsigned entry_extra(uint32_t e) { return (e >> 8) & 15; }
inline uint32_t entry_value(uint32_t e) { return e >> 16; }
inline bool is_literal(uint32_t e) { return (e & 0xF0) == 0; }

// A table's lookup state as plain values, for loops that keep it in
// registers while they store output bytes (byte stores may alias anything
// reached through a pointer, which would force reloads).
struct TableView {
  const uint32_t* table;
  uint32_t mask;
  unsigned primary;
  uint32_t lookup(uint64_t bits) const {
    uint32_t e = table[bits & mask];
    if (e & (kSubTable << 4)) [[unlikely]]
      e = table[entry_value(e) + ((bits >> primary) & ((1u << entry_length(e)) - 1))];
    return e;
  }
};

class HuffmanTable {
 public:
  // Builds the table from one code length (0..15) per symbol. `alphabet[s]` is
  // the entry template of symbol s; symbols past its end get `beyond`.
  void build(std::span<const uint8_t> lengths, unsigned primary_bits, std::span<const uint32_t> alphabet,
             uint32_t beyond);

  // The entry for the code at the bottom of `bits` (at least 15 bits buffered).
  uint32_t lookup(uint64_t bits) const { return view().lookup(bits); }
  TableView view() const { return {table_.data(), mask_, primary_}; }
  // The longest code length; canonical decoding reads this many bits before
  // it gives up on a pattern that matches no code.
  unsigned max_length() const { return max_length_; }

 private:
  struct LongCode {
    uint32_t code;
    unsigned length;
    uint32_t entry;
  };
  std::vector<uint32_t> table_;
  std::vector<uint16_t> sorted_;
  std::vector<LongCode> long_codes_;
  unsigned primary_ = 0;
  unsigned max_length_ = 0;
  uint32_t mask_ = 0;
};

}  // namespace media::inflate_detail
