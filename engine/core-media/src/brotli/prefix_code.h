#pragma once
// Canonical prefix codes of RFC 7932 section 3, decoded through a two-level
// lookup table: the first 8 bits of the stream index the root table; longer
// codes continue in a second-level table that the root entry points to.
#include <cstdint>
#include <span>
#include <vector>

#include "brotli/bit_reader.h"
#include "brotli/errors.h"

namespace media {

class BrotliPrefixCode {
 public:
  static constexpr unsigned kRootBits = 8;
  static constexpr unsigned kMaxLength = 15;

  // Builds the canonical code of `lengths` (one per symbol of the alphabet).
  // One non-zero length gives a code of a single symbol that reads no bits.
  // Only complete codes are accepted.
  brotli_errors::Status build(std::span<const uint8_t> lengths);

  // Decodes one symbol. Needs no more than 15 buffered bits; the caller
  // refills and checks the reader for overrun.
  uint32_t decode(BrotliBitReader& br) const { return decode(table_.data(), br); }
  uint32_t read(BrotliBitReader& br) const {
    br.refill();
    return decode(br);
  }

  // A root entry with bits > kRootBits links to a second-level table of
  // 2^(bits - kRootBits) entries at `value`; otherwise the entry holds the
  // symbol and the number of bits its code takes from the current position.
  struct Entry {
    uint16_t value;
    uint8_t bits;
  };

  const Entry* table() const { return table_.data(); }
  static uint32_t decode(const Entry* table, BrotliBitReader& br) {
    Entry e = table[br.peek(kRootBits)];
    if (e.bits > kRootBits) [[unlikely]] {
      br.drop(kRootBits);
      e = table[e.value + br.peek(e.bits - kRootBits)];
    }
    br.drop(e.bits);
    return e.value;
  }

 private:
  std::vector<Entry> table_;
};

// Reads a simple or complex prefix code over `alphabet_size` symbols
// (RFC 7932 sections 3.4 and 3.5).
brotli_errors::Status brotli_read_prefix_code(BrotliBitReader& br, unsigned alphabet_size, BrotliPrefixCode& code);

}  // namespace media
