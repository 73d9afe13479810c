#pragma once
// A DEFLATE Huffman code as a two-level lookup table indexed by the next input
// bits. It maps exactly the bit patterns that canonical count-and-symbol
// decoding (media::DeflateHuffman::decode) maps, so incomplete and
// over-subscribed codes decode, and fail, at the same points.
//
// Entry layout: bits 0..7 the bits a symbol takes in all, its code and the
// extra bits that follow it; 8..11 the code length (for a sub-table link: its
// index bits); 12..15 the kind; 16..31 the value (literal byte, base length
// or distance, or sub-table offset). A fast loop so consumes a length or
// distance with its extra bits in one step.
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
inline constexpr uint32_t kKindBits = 0xF000;

// An alphabet's entry template: the code length is added when a table is built.
constexpr uint32_t make_entry(uint32_t kind, uint32_t value, uint32_t extra = 0) {
  return value << 16 | kind << 12 | extra;
}
constexpr uint32_t with_code_length(uint32_t entry, unsigned length) { return (entry + length) | length << 8; }
inline uint32_t entry_kind(uint32_t e) { return (e >> 12) & 15; }
inline unsigned entry_length(uint32_t e) { return (e >> 8) & 15; }
inline unsigned entry_total_bits(uint32_t e) { return e & 63; }
inline unsigned entry_extra(uint32_t e) { return entry_total_bits(e) - entry_length(e); }
inline uint32_t entry_value(uint32_t e) { return e >> 16; }
inline bool is_literal(uint32_t e) { return (e & kKindBits) == 0; }
inline bool is_kind(uint32_t e, EntryKind kind) { return (e & kKindBits) == kind << 12; }
// The extra bits of entry `e` from `bits`, the buffer as it was before the
// entry's code was consumed.
inline uint32_t entry_extra_bits(uint32_t e, uint64_t bits) {
  return static_cast<uint32_t>((bits & ((uint64_t{1} << entry_total_bits(e)) - 1)) >> entry_length(e));
}

// A table's lookup state as plain values, for loops that keep it in
// registers while they store output bytes (byte stores may alias anything
// reached through a pointer, which would force reloads).
struct TableView {
  const uint32_t* table;
  uint32_t mask;
  unsigned primary;
  uint32_t lookup(uint64_t bits) const {
    uint32_t e = table[bits & mask];
    if (e & (kSubTable << 12)) [[unlikely]]
      e = table[entry_value(e) + ((bits >> primary) & ((1u << entry_length(e)) - 1))];
    return e;
  }
};

// TableView::lookup for a table of `Primary` primary bits, with the mask and
// shift as constants.
template <unsigned Primary>
inline uint32_t lookup_primary(const uint32_t* table, uint64_t bits) {
  uint32_t e = table[bits & ((1u << Primary) - 1)];
  if (e & (kSubTable << 12)) [[unlikely]]
    e = table[entry_value(e) + ((bits >> Primary) & ((1u << entry_length(e)) - 1))];
  return e;
}

class HuffmanTable {
 public:
  // Builds the table from one code length (0..15) per symbol. `alphabet[s]` is
  // the entry template of symbol s; symbols past its end get `beyond`.
  void build(std::span<const uint8_t> lengths, unsigned primary_bits, std::span<const uint32_t> alphabet,
             uint32_t beyond);

  // The entry for the code at the bottom of `bits` (at least 15 bits buffered).
  uint32_t lookup(uint64_t bits) const { return view().lookup(bits); }
  TableView view() const { return {table_.data(), mask_, primary_}; }
  const uint32_t* entries() const { return table_.data(); }
  unsigned primary_bits() const { return primary_; }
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
