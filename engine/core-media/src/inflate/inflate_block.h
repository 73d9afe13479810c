#pragma once
// Pieces of the DEFLATE decoder shared by its source files. Errors are static
// texts (nullptr means success) so that the hot loop never builds strings.
#include <cstdint>
#include <vector>

#include "inflate/bit_stream.h"
#include "inflate/huffman_table.h"
#include "inflate/inflate_output.h"

namespace media::inflate_detail {

inline constexpr const char* kUnexpectedEnd = "unexpected end of deflate stream";
// Returned (not a text) when the output reached the caller's limit: an error
// or a quiet stop, as the output was set up.
extern const char* const kLimitReached;

// The primary table bits of the literal/length and distance codes, which the
// fast loop takes as constants.
inline constexpr unsigned kLiteralLengthPrimaryBits = 10;
inline constexpr unsigned kDistancePrimaryBits = 8;

// The codes of the block being decoded, kept across blocks to reuse memory.
struct BlockCodes {
  HuffmanTable literal_length;
  HuffmanTable distance;
  HuffmanTable code_length;
  std::vector<uint8_t> lengths;
};

// Error for a pattern that matches no code: canonical decoding reads up to the
// longest code length before giving up, so a shorter rest of input is its end.
inline const char* no_match_error(const BitStream& in, const HuffmanTable& table) {
  return in.bits_left() < table.max_length() ? kUnexpectedEnd : "invalid Huffman code";
}

// Reads a dynamic block's code description (RFC 1951 §3.2.7) into `codes`.
const char* read_dynamic_codes(BitStream& in, BlockCodes& codes);

// The instruction sets the fast loop is compiled for, chosen at run time.
enum class InflatePath { kBaseline, kBmi2 };
InflatePath best_inflate_path();
// Makes every later inflate use `path` (which the processor must support);
// returns the path used until then. For tests of each path.
InflatePath use_inflate_path(InflatePath path);

// Decodes one Huffman-coded block up to and including its end-of-block
// symbol (RFC 1951 §3.2.5), appending to `out`.
const char* inflate_block(BitStream& in, const HuffmanTable& literal_length, const HuffmanTable& distance,
                          InflateOutput& out);

}  // namespace media::inflate_detail
