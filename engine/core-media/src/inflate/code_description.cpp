// A dynamic block's code description, RFC 1951 §3.2.7. Lenient as decoders
// commonly are: the code lengths are not checked for completeness, a repeat may
// run from the literal/length lengths into the distance lengths and past the
// declared total (the extra lengths then belong to the distance code).
#include <algorithm>
#include <array>

#include "inflate/deflate_alphabet.h"
#include "inflate/inflate_block.h"

namespace media::inflate_detail {
namespace {

// The order in which code-length code lengths are stored (RFC 1951 §3.2.7).
constexpr std::array<uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                                      11, 4, 12, 3, 13, 2, 14, 1, 15};
constexpr unsigned kCodeLengthPrimaryBits = 7;

}  // namespace

const char* read_dynamic_codes(BitStream& in, BlockCodes& codes) {
  in.refill();
  const unsigned literal_count = in.take(5) + 257;
  const unsigned distance_count = in.take(5) + 1;
  const unsigned code_length_count = in.take(4) + 4;
  if (in.overran()) return kUnexpectedEnd;

  std::array<uint8_t, 19> code_length_lengths{};
  for (unsigned i = 0; i < code_length_count; ++i) {
    in.refill();
    code_length_lengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(in.take(3));
    if (in.overran()) return kUnexpectedEnd;
  }
  codes.code_length.build(code_length_lengths, kCodeLengthPrimaryBits, kCodeLengthAlphabet, kInvalidSymbol);

  const unsigned total = literal_count + distance_count;
  std::vector<uint8_t>& lengths = codes.lengths;
  lengths.clear();
  lengths.reserve(total + 138);
  while (lengths.size() < total) {
    in.refill();
    uint32_t e = codes.code_length.lookup(in.peek());
    if (entry_kind(e) == kNoMatch) return no_match_error(in, codes.code_length);
    in.consume(entry_length(e));
    if (in.overran()) return kUnexpectedEnd;
    const uint32_t symbol = entry_value(e);
    if (symbol < 16) {
      lengths.push_back(static_cast<uint8_t>(symbol));
      continue;
    }
    uint8_t value = 0;
    unsigned repeat;
    if (symbol == 16) {
      if (lengths.empty()) return "repeat with no previous length";
      value = lengths.back();
      repeat = 3 + in.take(2);
    } else if (symbol == 17) {
      repeat = 3 + in.take(3);
    } else {
      repeat = 11 + in.take(7);
    }
    if (in.overran()) return kUnexpectedEnd;
    lengths.insert(lengths.end(), repeat, value);
  }

  std::span<const uint8_t> all(lengths);
  codes.literal_length.build(all.first(literal_count), kLiteralLengthPrimaryBits, kLiteralLengthAlphabet,
                             kInvalidSymbol);
  codes.distance.build(all.subspan(literal_count), kDistancePrimaryBits, kDistanceAlphabet, kInvalidSymbol);
  return nullptr;
}

}  // namespace media::inflate_detail
