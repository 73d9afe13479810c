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

}  // namespace

const char* inflate_block(BitStream& in, const HuffmanTable& literal_length, const HuffmanTable& distance,
                          InflateOutput& out) {
  for (;;) {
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
