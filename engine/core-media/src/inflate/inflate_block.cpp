#include "inflate/inflate_block.h"

#include <cstring>

namespace media::inflate_detail {

const char* const kLimitReached = "inflate output limit";

namespace {

// Copies `length` bytes from `distance` back; overlapping copies repeat the
// recent bytes, as byte-by-byte copying would.
inline void copy_match(uint8_t* dst, size_t distance, size_t length) {
  const uint8_t* src = dst - distance;
  if (distance >= 8) {
    // Each 8-byte chunk reads only bytes written before it; the last chunk
    // may write up to 7 bytes into the output's slack.
    for (size_t i = 0; i < length; i += 8) std::memcpy(dst + i, src + i, 8);
  } else {
    // A short period: write the first 16 bytes one by one, then copy 8 bytes
    // at a time from a whole number of periods back (at least 8 bytes).
    size_t head = length < 16 ? length : 16;
    for (size_t i = 0; i < head; ++i) dst[i] = src[i];
    const size_t period = (8 + distance - 1) / distance * distance;
    for (size_t i = head; i < length; i += 8) std::memcpy(dst + i, dst + i - period, 8);
  }
}

// Fast-path match copy: the caller guarantees kFastCopySlack writable bytes
// past the match. Each chunk reads only bytes already written: 16 at a time
// from 16 or more bytes back, 8 at a time from 8 to 15 back, a repeated byte
// 8 at a time; shorter periods take the careful path.
constexpr size_t kFastCopySlack = 32;

inline __attribute__((always_inline)) void copy_match_wide(uint8_t* dst, size_t distance, size_t length) {
  const uint8_t* src = dst - distance;
  if (distance >= 16) [[likely]] {
    std::memcpy(dst, src, 16);
    std::memcpy(dst + 16, src + 16, 16);
    for (size_t i = 32; i < length; i += 16) std::memcpy(dst + i, src + i, 16);
  } else if (distance >= 8) {
    for (size_t i = 0; i < length; i += 8) std::memcpy(dst + i, src + i, 8);
  } else if (distance == 1) {
    const uint64_t run = src[0] * uint64_t{0x0101010101010101};
    for (size_t i = 0; i < length; i += 8) std::memcpy(dst + i, &run, 8);
  } else {
    copy_match(dst, distance, length);
  }
}

// The extra bits of entry `e` from `bits`, the buffer before the entry was
// consumed. BMI2's bzhi clears the bits above the entry's total in one step
// (it reads the bit count from the entry's low byte); the compiler does not
// choose it for the mask by itself.
template <bool kBmi2>
inline __attribute__((always_inline)) uint32_t extra_bits(uint32_t e, uint64_t bits) {
#if defined(__x86_64__)
  if constexpr (kBmi2) {
    uint64_t low;
    asm("bzhi %q2, %1, %0" : "=r"(low) : "r"(bits), "r"(uint64_t{e}));
    return static_cast<uint32_t>(low >> entry_length(e));
  }
#endif
  return entry_extra_bits(e, bits);
}

// Input and output margins under which the fast loop needs no bound checks:
// one iteration refills at most twice (at most 7 bytes each) and writes at
// most a 258-byte match plus the copy's overrun.
constexpr size_t kFastInputMargin = 32;
constexpr size_t kFastOutputMargin = 258 + kFastCopySlack;

// Decodes symbols while the margins hold, with the bit buffer and table
// state in locals. Stops, without consuming it, at any symbol other than a
// literal or a length: the careful loop then takes it.
// Returns an error text, or nullptr when it stopped for the careful loop.
// Inlined into one copy per instruction set (see inflate_fast).
template <bool kBmi2>
inline __attribute__((always_inline)) const char* inflate_fast_loop(BitStream& stream,
                                                                    const HuffmanTable& literal_length,
                                                                    const HuffmanTable& distance,
                                                                    InflateOutput& out) {
  if (out.room() < kFastOutputMargin || stream.bytes_ahead() < kFastInputMargin) return nullptr;
  if (literal_length.primary_bits() != kLiteralLengthPrimaryBits || distance.primary_bits() != kDistancePrimaryBits)
    return nullptr;
  BitStream in = stream;
  const uint32_t* const lit = literal_length.entries();
  const uint32_t* const dist_table = distance.entries();
  uint8_t* const begin = out.data();
  uint8_t* dst = begin + out.pos;
  uint8_t* const fast_end = begin + out.pos + out.room() - kFastOutputMargin;
  const uint8_t* const input_end = in.position() + in.bytes_ahead() - kFastInputMargin;
  const char* err = nullptr;
  // Each step starts with the buffer refilled and `e` looked up for it: the
  // next entry is looked up before the bytes of this one are stored, which
  // would otherwise hold the load back (a byte store may alias the table).
  in.refill_fast();
  uint32_t e = lookup_primary<kLiteralLengthPrimaryBits>(lit, in.peek());
  while (dst <= fast_end && in.position() <= input_end) {
    // 56 bits buffered: three literal codes of up to 15 bits, or two and a
    // length code with its extra bits.
    if (is_literal(e)) {
      in.consume_entry(e);
      uint8_t byte = static_cast<uint8_t>(entry_value(e));
      e = lookup_primary<kLiteralLengthPrimaryBits>(lit, in.peek());
      *dst++ = byte;
      if (is_literal(e)) {
        in.consume_entry(e);
        byte = static_cast<uint8_t>(entry_value(e));
        e = lookup_primary<kLiteralLengthPrimaryBits>(lit, in.peek());
        *dst++ = byte;
        if (is_literal(e)) {
          in.consume_entry(e);
          byte = static_cast<uint8_t>(entry_value(e));
          in.refill_fast();
          e = lookup_primary<kLiteralLengthPrimaryBits>(lit, in.peek());
          *dst++ = byte;
          continue;
        }
      }
    }
    if (!is_kind(e, kLength)) break;
    uint64_t bits = in.peek();
    in.consume_entry(e);
    const size_t length = entry_value(e) + extra_bits<kBmi2>(e, bits);
    in.refill_fast();
    const uint32_t d = lookup_primary<kDistancePrimaryBits>(dist_table, in.peek());
    if (!is_kind(d, kDistance)) [[unlikely]] {
      // As the careful loop reports it; with the input margin left, a
      // pattern that matches no code cannot be the end of the input.
      err = entry_kind(d) == kNoMatch ? no_match_error(in, distance) : "invalid distance symbol";
      break;
    }
    bits = in.peek();
    in.consume_entry(d);
    const size_t back = entry_value(d) + extra_bits<kBmi2>(d, bits);
    if (back > static_cast<size_t>(dst - begin)) [[unlikely]] {
      err = "distance beyond output";
      break;
    }
    in.refill_fast();
    e = lookup_primary<kLiteralLengthPrimaryBits>(lit, in.peek());
    copy_match_wide(dst, back, length);
    dst += length;
  }
  in.leave_fast();
  out.pos = static_cast<size_t>(dst - begin);
  stream = in;
  return err;
}

using FastLoop = const char* (*)(BitStream&, const HuffmanTable&, const HuffmanTable&, InflateOutput&);

const char* inflate_fast_baseline(BitStream& in, const HuffmanTable& literal_length, const HuffmanTable& distance,
                                  InflateOutput& out) {
  return inflate_fast_loop<false>(in, literal_length, distance, out);
}

#if defined(__x86_64__)
// BMI2's shifts by any register and its bit-field extraction shorten each
// symbol's steps.
__attribute__((target("bmi2"))) const char* inflate_fast_bmi2(BitStream& in, const HuffmanTable& literal_length,
                                                               const HuffmanTable& distance, InflateOutput& out) {
  return inflate_fast_loop<true>(in, literal_length, distance, out);
}
#endif

FastLoop fast_loop_for(InflatePath path) {
#if defined(__x86_64__)
  if (path == InflatePath::kBmi2) return inflate_fast_bmi2;
#endif
  (void)path;
  return inflate_fast_baseline;
}

struct ChosenFastLoop {
  InflatePath path;
  FastLoop loop;
};
ChosenFastLoop& chosen_fast_loop() {
  static ChosenFastLoop chosen{best_inflate_path(), fast_loop_for(best_inflate_path())};
  return chosen;
}

}  // namespace

InflatePath best_inflate_path() {
#if defined(__x86_64__)
  static const InflatePath best = __builtin_cpu_supports("bmi2") ? InflatePath::kBmi2 : InflatePath::kBaseline;
  return best;
#else
  return InflatePath::kBaseline;
#endif
}

InflatePath use_inflate_path(InflatePath path) {
  ChosenFastLoop& chosen = chosen_fast_loop();
  const InflatePath previous = chosen.path;
  chosen = {path, fast_loop_for(path)};
  return previous;
}

const char* inflate_block(BitStream& in, const HuffmanTable& literal_length, const HuffmanTable& distance,
                          InflateOutput& out) {
  const FastLoop inflate_fast = chosen_fast_loop().loop;
  for (;;) {
    if (const char* err = inflate_fast(in, literal_length, distance, out)) return err;
    in.refill();  // 56 bits: enough for a length code, its extra bits, a distance code and its extra bits
    uint32_t e = literal_length.lookup(in.peek());
    uint32_t kind = entry_kind(e);
    if (kind == kNoMatch) [[unlikely]]
      return no_match_error(in, literal_length);
    in.consume(entry_length(e));
    if (in.overran()) [[unlikely]]
      return kUnexpectedEnd;

    if (kind == kLiteral) {
      if (!out.reserve(1)) [[unlikely]]
        return kLimitReached;
      out.data()[out.pos++] = static_cast<uint8_t>(entry_value(e));
      continue;
    }
    if (kind == kEndOfBlock) return nullptr;
    if (kind != kLength) return "invalid literal/length symbol";

    size_t length = entry_value(e) + in.take(entry_extra(e));
    if (in.overran()) [[unlikely]]
      return kUnexpectedEnd;

    uint32_t d = distance.lookup(in.peek());
    if (entry_kind(d) == kNoMatch) [[unlikely]]
      return no_match_error(in, distance);
    in.consume(entry_length(d));
    if (in.overran()) [[unlikely]]
      return kUnexpectedEnd;
    if (entry_kind(d) != kDistance) [[unlikely]]
      return "invalid distance symbol";
    size_t dist = entry_value(d) + in.take(entry_extra(d));
    if (in.overran()) [[unlikely]]
      return kUnexpectedEnd;
    if (dist > out.pos) [[unlikely]]
      return "distance beyond output";

    if (!out.reserve(length)) [[unlikely]] {
      if (!out.stop_at_limit()) return kLimitReached;
      length = out.room_to_limit();
      out.reserve(length);
      copy_match(out.data() + out.pos, dist, length);
      out.pos += length;
      return kLimitReached;
    }
    copy_match(out.data() + out.pos, dist, length);
    out.pos += length;
  }
}

}  // namespace media::inflate_detail
