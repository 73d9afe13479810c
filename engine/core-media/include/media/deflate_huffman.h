#pragma once
// The canonical Huffman code of DEFLATE (RFC 1951 §3.2.2) in its plain
// count-and-symbol form, decoded one bit at a time. The inflater decodes with
// lookup tables built from the same description; this form is the reference
// that defines which bit patterns map to which symbol, also for incomplete and
// over-subscribed codes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"

namespace media {

// Reads bits least significant first from borrowed bytes.
struct DeflateBitReader {
  std::span<const uint8_t> data;
  uint64_t byte = 0;  // index of the current byte
  unsigned bit = 0;   // next bit within it, 0..7

  // One bit, or "unexpected end of deflate stream".
  base::Result<unsigned> read_bit();
};

struct DeflateHuffman {
  std::vector<uint16_t> counts;   // codes per length, entry 0 always 0
  std::vector<uint16_t> symbols;  // used symbols by (length, value), then zeros

  // Builds the code from one length per symbol (0 = unused). Never fails.
  static DeflateHuffman from_lengths(std::span<const uint8_t> lengths);

  // Decodes one symbol, code bits most significant first, or fails with
  // "invalid Huffman code" / "unexpected end of deflate stream".
  base::Result<uint16_t> decode(DeflateBitReader& reader) const;
};

}  // namespace media
