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
// past the match. Distances of 16 or more copy 16 bytes at a time, each chunk
// reading only bytes already written; shorter ones take the careful path.
constexpr size_t kFastCopySlack = 32;

inline void copy_match_wide(uint8_t* dst, size_t distance, size_t length) {
  const uint8_t* src = dst - distance;
  if (distance >= 16) {
    std::memcpy(dst, src, 16);
    for (size_t i = 16; i < length; i += 16) std::memcpy(dst + i, src + i, 16);
  } else if (distance == 1) {
    std::memset(dst, src[0], length);
  } else {
    copy_match(dst, distance, length);
  }
}

// Input and output margins under which the fast loop needs no bound checks:
// one iteration refills twice (at most 7 bytes each) and writes at most a
// 258-byte match plus the copy's overrun.
constexpr size_t kFastInputMargin = 32;
constexpr size_t kFastOutputMargin = 258 + kFastCopySlack;

// Decodes symbols while the margins hold, with the bit buffer and table
// state in locals. Stops, without consuming it, at any symbol other than a
// literal or a length: the careful loop then takes it.
// Returns an error text, or nullptr when it stopped for the careful loop.
const char* inflate_fast(BitStream& stream, const HuffmanTable& literal_length, const HuffmanTable& distance,
                         InflateOutput& out) {
  if (out.room() < kFastOutputMargin || stream.bytes_ahead() < kFastInputMargin) return nullptr;
  BitStream in = stream;
  const TableView lit = literal_length.view(), dist_table = distance.view();
  uint8_t* const begin = out.data();
  uint8_t* dst = begin + out.pos;
  uint8_t* const fast_end = begin + out.pos + out.room() - kFastOutputMargin;
  const char* err = nullptr;
  while (dst <= fast_end && in.bytes_ahead() >= kFastInputMargin) {
    // 56 bits buffered: three literal codes of up to 15 bits, or two and a
    // length code with its extra bits.
    in.refill_unchecked();
    uint32_t e = lit.lookup(in.peek());
    if (is_literal(e)) {
      in.consume(entry_length(e));
      *dst++ = static_cast<uint8_t>(entry_value(e));
      e = lit.lookup(in.peek());
      if (is_literal(e)) {
        in.consume(entry_length(e));
        *dst++ = static_cast<uint8_t>(entry_value(e));
        e = lit.lookup(in.peek());
        if (is_literal(e)) {
          in.consume(entry_length(e));
          *dst++ = static_cast<uint8_t>(entry_value(e));
          continue;
        }
      }
    }
    if (entry_kind(e) != kLength) break;
    in.consume(entry_length(e));
    const size_t length = entry_value(e) + in.take(entry_extra(e));
    in.refill_unchecked();
    const uint32_t d = dist_table.lookup(in.peek());
    if (entry_kind(d) != kDistance) [[unlikely]] {
      // As the careful loop reports it; with the input margin left, a
      // pattern that matches no code cannot be the end of the input.
      err = entry_kind(d) == kNoMatch ? no_match_error(in, distance) : "invalid distance symbol";
      break;
    }
    in.consume(entry_length(d));
    const size_t back = entry_value(d) + in.take(entry_extra(d));
    if (back > static_cast<size_t>(dst - begin)) [[unlikely]] {
      err = "distance beyond output";
      break;
    }
    copy_match_wide(dst, back, length);
    dst += length;
  }
  out.pos = static_cast<size_t>(dst - begin);
  stream = in;
  return err;
}

}  // namespace

const char* inflate_block(BitStream& in, const HuffmanTable& literal_length, const HuffmanTable& distance,
                          InflateOutput& out) {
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
