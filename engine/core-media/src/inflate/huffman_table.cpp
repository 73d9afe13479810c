#include "inflate/huffman_table.h"

#include <algorithm>
#include <array>

#include "codes/reverse_code.h"

namespace media::inflate_detail {

// The table is indexed by input bits in reading order: index = reversed code.
void HuffmanTable::build(std::span<const uint8_t> lengths, unsigned primary_bits,
                         std::span<const uint32_t> alphabet, uint32_t beyond) {
  // Canonical order (RFC 1951 §3.2.2): by length, then by symbol value.
  std::array<uint32_t, 16> counts{};
  for (uint8_t len : lengths) ++counts[len];
  counts[0] = 0;
  max_length_ = 0;
  for (unsigned k = 1; k < 16; ++k)
    if (counts[k] != 0) max_length_ = k;
  std::array<uint32_t, 17> offsets{};
  for (unsigned k = 1; k < 16; ++k) offsets[k + 1] = offsets[k] + counts[k];
  sorted_.resize(lengths.size());
  for (size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s] != 0) sorted_[offsets[lengths[s]]++] = static_cast<uint16_t>(s);

  primary_ = primary_bits;
  mask_ = (1u << primary_) - 1;
  const uint32_t no_match = make_entry(kNoMatch, 0);
  table_.assign(size_t{1} << primary_, no_match);
  long_codes_.clear();

  // Walk the codes as canonical decoding assigns them: at length k the codes
  // first .. first + counts[k] - 1, as far as they fit in k bits (codes of an
  // over-subscribed length beyond that are unreachable).
  uint32_t first = 0, index = 0;
  for (unsigned k = 1; k <= max_length_; ++k) {
    for (uint32_t j = 0; j < counts[k]; ++j) {
      uint32_t code = first + j;
      if (code >= (1u << k)) break;
      uint16_t symbol = sorted_[index + j];
      uint32_t entry = with_code_length(symbol < alphabet.size() ? alphabet[symbol] : beyond, k);
      if (k <= primary_) {
        for (uint32_t i = codes::reverse_code(code, k); i < table_.size(); i += 1u << k) table_[i] = entry;
      } else {
        long_codes_.push_back({code, k, entry});
      }
    }
    index += counts[k];
    first = (first + counts[k]) * 2;
  }

  // Longer codes go to sub-tables, one per primary prefix, sized for the
  // longest code under that prefix. Codes come in increasing order, so those
  // sharing a prefix are adjacent and the last of them is the longest.
  for (size_t g = 0; g < long_codes_.size();) {
    const uint32_t prefix = long_codes_[g].code >> (long_codes_[g].length - primary_);
    size_t end = g;
    while (end < long_codes_.size() && (long_codes_[end].code >> (long_codes_[end].length - primary_)) == prefix)
      ++end;
    const unsigned sub_bits = long_codes_[end - 1].length - primary_;
    const uint32_t offset = static_cast<uint32_t>(table_.size());
    table_.resize(table_.size() + (size_t{1} << sub_bits), no_match);
    table_[codes::reverse_code(prefix, primary_)] = make_entry(kSubTable, offset) | sub_bits << 8;
    for (; g < end; ++g) {
      const LongCode& c = long_codes_[g];
      unsigned low_bits = c.length - primary_;
      uint32_t low = codes::reverse_code(c.code & ((1u << low_bits) - 1), low_bits);
      for (uint32_t i = low; i < (1u << sub_bits); i += 1u << low_bits) table_[offset + i] = c.entry;
    }
  }
}

}  // namespace media::inflate_detail
