/*
 * Decodes canonical Huffman codes one bit at a time, without lookup tables. from_lengths() counts
 * the codes of each length and sorts the symbols by length, then by value; decode() walks that
 * order while pulling single bits from the reader, least significant first.
 */
#include "media/deflate_huffman.h"

#include <algorithm>

namespace media {

base::Result<unsigned> DeflateBitReader::read_bit() {
  if (byte >= data.size()) return base::fail("unexpected end of deflate stream");
  unsigned value = (data[byte] >> bit) & 1u;
  if (++bit == 8) {
    bit = 0;
    ++byte;
  }
  return value;
}

DeflateHuffman DeflateHuffman::from_lengths(std::span<const uint8_t> lengths) {
  DeflateHuffman code;
  uint8_t max_length = lengths.empty() ? 0 : *std::max_element(lengths.begin(), lengths.end());
  code.counts.assign(max_length + 1u, 0);
  for (uint8_t len : lengths)
    if (len != 0) ++code.counts[len];
  std::vector<uint16_t> offsets(max_length + 2u, 0);
  for (unsigned k = 1; k <= max_length; ++k) offsets[k + 1] = offsets[k] + code.counts[k];
  code.symbols.assign(lengths.size(), 0);
  for (size_t symbol = 0; symbol < lengths.size(); ++symbol)
    if (lengths[symbol] != 0) code.symbols[offsets[lengths[symbol]]++] = static_cast<uint16_t>(symbol);
  return code;
}

base::Result<uint16_t> DeflateHuffman::decode(DeflateBitReader& reader) const {
  unsigned code = 0, first = 0, index = 0;
  for (size_t k = 1; k < counts.size(); ++k) {
    auto bit = reader.read_bit();
    if (!bit) return base::fail(bit.error());
    code |= *bit;
    // code never falls below first, so the subtraction cannot wrap. With lengths {1, 2, 2} and
    // bits 1, 0: at k = 1, 1 < 1 fails; at k = 2, code = first = 2 and index = 1, giving
    // symbols[1].
    if (code - first < counts[k]) return symbols[index + code - first];
    index += counts[k];
    first = (first + counts[k]) * 2;
    code *= 2;
  }
  return base::fail("invalid Huffman code");
}

}  // namespace media
