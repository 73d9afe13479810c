/*
 * Turns the code descriptions in a Brotli stream into lookup tables for decoding. A two-bit
 * selector picks the simple or the complex form; either one fills an array with a code length per
 * symbol and hands it to build, which checks the lengths and lays out the table. The complex form
 * goes through build twice, first for a small code that is then used to decode the real lengths.
 * The first failure ends the work and is returned.
 */
#include "brotli/prefix_code.h"

#include <algorithm>
#include <array>
#include <bit>

#include "codes/reverse_code.h"

namespace media {

using namespace brotli_errors;

namespace {

// Number of bits of a second-level table that starts with codes of `length`,
// given how many codes of each length are still to be placed (as zlib does).
unsigned sub_table_bits(unsigned length, const std::array<uint32_t, BrotliPrefixCode::kMaxLength + 2>& remaining) {
  // Widens the table until the remaining codes fill it. With a first length of 10, two codes of 10
  // bits and four of 11 left, 4 slots less 2 leaves 2, doubled to 4, less 4 leaves none: 3 bits.
  unsigned bits = length - BrotliPrefixCode::kRootBits;
  int left = 1 << bits;
  while (length < BrotliPrefixCode::kMaxLength) {
    left -= static_cast<int>(remaining[length]);
    if (left <= 0) break;
    ++length;
    ++bits;
    left <<= 1;
  }
  return bits;
}

}  // namespace

Status BrotliPrefixCode::build(std::span<const uint8_t> lengths) {
  // One pass over the lengths; lengths past the longest count as one.
  std::array<uint32_t, kMaxLength + 2> count{};
  uint32_t only_symbol = 0;
  for (size_t s = 0; s < lengths.size(); ++s) {
    const uint8_t len = lengths[s];
    ++count[std::min<unsigned>(len, kMaxLength + 1)];
    if (len != 0) only_symbol = static_cast<uint32_t>(s);
  }
  const size_t nonzero = lengths.size() - count[0];
  if (nonzero == 0) return kEmptyPrefixCode;
  constexpr unsigned root_size = 1u << kRootBits;
  // Must come before the length checks, as a lone symbol's length is ignored. Every root entry
  // gets it with 0 bits, so decoding consumes nothing.
  if (nonzero == 1) {
    table_.assign(root_size, Entry{static_cast<uint16_t>(only_symbol), 0});
    return nullptr;
  }
  if (count[kMaxLength + 1] != 0) return kCodeLengthTooLong;
  // Code space in units of 15-bit codes: a code of length 1 takes 16384 of the 32768, one of
  // length 15 takes 1.
  int32_t space = 1 << kMaxLength;
  for (unsigned len = 1; len <= kMaxLength; ++len) {
    space -= static_cast<int32_t>(count[len]) << (kMaxLength - len);
    if (space < 0) return kOverSubscribedPrefixCode;
  }
  // Completeness guarantees that the loops below fill each slot, so no bit pattern can reach a
  // blank entry.
  if (space != 0) return kIncompletePrefixCode;

  // Symbols sorted by code length, then by value.
  std::array<uint32_t, 16> offset{};
  for (unsigned len = 1; len < kMaxLength; ++len) offset[len + 1] = offset[len] + count[len];
  std::array<uint16_t, 704> on_stack;  // the largest alphabet, of commands
  std::vector<uint16_t> on_heap;
  if (nonzero > on_stack.size()) on_heap.resize(nonzero);
  const std::span<uint16_t> sorted(on_heap.empty() ? on_stack.data() : on_heap.data(), nonzero);
  for (size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s] != 0) sorted[offset[lengths[s]]++] = static_cast<uint16_t>(s);

  table_.assign(root_size, Entry{0, 0});
  std::array<uint32_t, kMaxLength + 2> remaining = count;
  uint32_t code = 0;  // canonical code, most significant bit first
  unsigned len = 1;
  uint32_t sub_low = UINT32_MAX;  // root index of the current second-level table
  size_t sub_start = 0;
  unsigned sub_bits = 0;
  for (uint16_t symbol : sorted) {
    // Moving to a longer length appends a zero bit. Lengths 1, 2, 2 give the codes 0, 10 and 11.
    while (remaining[len] == 0) {
      ++len;
      code <<= 1;
    }
    // Reversal puts the code's first bit lowest, matching how peeked bits index the table.
    uint32_t rev = codes::reverse_code(code, len);
    if (len <= kRootBits) {
      // The bits above the code are free, so it repeats at each step of 2^len: code 10 reverses to
      // 1 and fills 1, 5, 9 and so on.
      for (uint32_t i = rev; i < root_size; i += 1u << len) table_[i] = Entry{symbol, static_cast<uint8_t>(len)};
    } else {
      uint32_t low = rev & (root_size - 1);
      // Canonical order keeps codes with the same first 8 bits together, so comparing with the
      // last root index is enough.
      if (low != sub_low) {
        sub_low = low;
        sub_bits = sub_table_bits(len, remaining);
        sub_start = table_.size();
        table_.resize(sub_start + (size_t{1} << sub_bits));
        table_[low] = Entry{static_cast<uint16_t>(sub_start), static_cast<uint8_t>(kRootBits + sub_bits)};
      }
      // Decoding has already dropped the root bits, so the entry stores only what is left, at most
      // 7, which cannot be mistaken for a link.
      unsigned rest = len - kRootBits;
      for (uint32_t i = rev >> kRootBits; i < (1u << sub_bits); i += 1u << rest)
        table_[sub_start + i] = Entry{symbol, static_cast<uint8_t>(rest)};
    }
    // Lowered only after placement, because sub_table_bits must still count the current symbol.
    --remaining[len];
    ++code;
  }
  return nullptr;
}

namespace {

// RFC 7932 section 3.5: the fixed code of the code-length code lengths, by the
// next four stream bits.
void read_code_length_code_length(BrotliBitReader& br, uint8_t& value) {
  // Peeks 4 bits but drops only the 2 to 4 used: low bits 0111 give the value 1 and take all four.
  uint32_t bits = br.peek(4);
  unsigned length;
  switch (bits & 3) {
    case 0: value = 0; length = 2; break;
    case 1: value = 4; length = 2; break;
    case 2: value = 3; length = 2; break;
    default:
      if ((bits & 4) == 0) {
        value = 2;
        length = 3;
      } else {
        value = (bits & 8) ? 5 : 1;
        length = 4;
      }
  }
  br.drop(length);
}

constexpr uint8_t kCodeLengthOrder[18] = {1, 2, 3, 4, 0, 5, 17, 6, 16, 7, 8, 9, 10, 11, 12, 13, 14, 15};

Status read_simple_code(BrotliBitReader& br, unsigned alphabet_size, BrotliPrefixCode& code) {
  // Enough bits for the largest symbol: 704 symbols need 10. Those bits can also express values up
  // to 1023, hence the range check below.
  unsigned alphabet_bits = std::bit_width(alphabet_size - 1);
  unsigned nsym = br.read(2) + 1;
  uint32_t symbols[4];
  for (unsigned i = 0; i < nsym; ++i) {
    symbols[i] = br.read(alphabet_bits);
    if (br.overrun()) return kEndOfInput;
    if (symbols[i] >= alphabet_size) return kBadSimpleSymbol;
    for (unsigned j = 0; j < i; ++j)
      if (symbols[j] == symbols[i]) return kBadSimpleSymbol;
  }
  uint8_t lens[4] = {0, 1, 1, 0};
  switch (nsym) {
    case 1: lens[0] = 1; break;
    case 2: lens[0] = 1; lens[1] = 1; break;
    // Lengths follow the order in the stream, so the first symbol listed gets the shortest code.
    case 3: lens[0] = 1; lens[1] = 2; lens[2] = 2; break;
    case 4:
      if (br.read(1)) {
        lens[0] = 1; lens[1] = 2; lens[2] = 3; lens[3] = 3;
      } else {
        lens[0] = lens[1] = lens[2] = lens[3] = 2;
      }
      if (br.overrun()) return kEndOfInput;
      break;
  }
  std::vector<uint8_t> lengths(alphabet_size, 0);
  for (unsigned i = 0; i < nsym; ++i) lengths[symbols[i]] = lens[i];
  return code.build(lengths);
}

Status read_complex_code(BrotliBitReader& br, unsigned hskip, unsigned alphabet_size, BrotliPrefixCode& code) {
  uint8_t cl_lengths[18] = {};
  int space = 32;
  unsigned nonzero = 0;
  // Starting at hskip leaves the skipped symbols at length 0. Reading stops as soon as the code
  // space of 32 is used up.
  for (unsigned i = hskip; i < 18 && space > 0; ++i) {
    br.refill();
    uint8_t v;
    read_code_length_code_length(br, v);
    if (br.overrun()) return kEndOfInput;
    cl_lengths[kCodeLengthOrder[i]] = v;
    if (v != 0) {
      space -= 32 >> v;
      ++nonzero;
    }
  }
  // A single length may leave space over, since build accepts a lone symbol; with two or more, the
  // space must come out at exactly zero.
  if (nonzero == 0 || (nonzero >= 2 && space != 0)) return kBadCodeLengthCode;
  BrotliPrefixCode cl_code;
  if (Status s = cl_code.build(cl_lengths)) return s;

  std::vector<uint8_t> lengths(alphabet_size, 0);
  int32_t space_left = 32768;
  // The length that symbol 16 repeats when no non-zero length has come before it.
  unsigned prev_nonzero = 8;
  unsigned repeat = 0;
  unsigned repeat_len = 0;
  unsigned i = 0;
  while (i < alphabet_size && space_left > 0) {
    uint32_t sym = cl_code.read(br);
    if (br.overrun()) return kEndOfInput;
    if (sym < 16) {
      repeat = 0;
      lengths[i++] = static_cast<uint8_t>(sym);
      if (sym != 0) {
        prev_nonzero = sym;
        space_left -= 32768 >> sym;
      }
      continue;
    }
    if (sym > 17) return kBadCodeLengthSymbol;
    unsigned extra_bits = sym == 16 ? 2 : 3;
    unsigned new_len = sym == 16 ? prev_nonzero : 0;
    if (repeat_len != new_len) {
      repeat = 0;
      repeat_len = new_len;
    }
    unsigned old_repeat = repeat;
    // Consecutive repeats of the same length extend one run. Symbol 17 with extra bits 2 gives 5
    // zeros; another with extra bits 1 makes (5 - 2) * 8 + 4 = 28, so 23 more are written.
    if (repeat > 0) repeat = (repeat - 2) << extra_bits;
    repeat += br.read(extra_bits) + 3;
    if (br.overrun()) return kEndOfInput;
    unsigned delta = repeat - old_repeat;
    if (i + delta > alphabet_size) return kRepeatPastAlphabet;
    for (unsigned k = 0; k < delta; ++k) lengths[i + k] = static_cast<uint8_t>(new_len);
    i += delta;
    if (new_len != 0) space_left -= static_cast<int32_t>(delta * (32768u >> new_len));
  }
  // Space left over at the end of the alphabet is not caught here; build rejects it unless only
  // one symbol has a length.
  if (space_left < 0) return kOverSubscribedCode;
  return code.build(lengths);
}

}  // namespace

Status brotli_read_prefix_code(BrotliBitReader& br, unsigned alphabet_size, BrotliPrefixCode& code) {
  unsigned hskip = br.read(2);
  if (br.overrun()) return kEndOfInput;
  // The value 1 marks the simple form; 0, 2 and 3 say how many code-length entries to skip.
  if (hskip == 1) return read_simple_code(br, alphabet_size, code);
  return read_complex_code(br, hskip, alphabet_size, code);
}

}  // namespace media
