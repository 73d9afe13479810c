// DEFLATE block loop (RFC 1951 §3.2.3) and the zlib wrapper (RFC 1950).
#include "media/inflate.h"

#include <array>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "inflate/deflate_alphabet.h"
#include "inflate/inflate_block.h"
#include "inflate/inflate_stream.h"

namespace media {
namespace inflate_detail {
namespace {

struct FixedCodes {
  HuffmanTable literal_length;
  HuffmanTable distance;
  FixedCodes() {
    // RFC 1951 §3.2.6. The fixed distance code has 30 symbols: the 5-bit
    // patterns 30 and 31 match no code.
    std::array<uint8_t, 288> lit{};
    // Symbols 286 and 287 are invalid in data but still need their lengths here: the 9-bit codes
    // start at (48 + 152) * 2 = 400, and without those two they would start at 396.
    for (unsigned s = 0; s < 288; ++s) lit[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    std::array<uint8_t, 30> dist;
    dist.fill(5);
    literal_length.build(lit, kLiteralLengthPrimaryBits, kLiteralLengthAlphabet, kInvalidSymbol);
    distance.build(dist, kDistancePrimaryBits, kDistanceAlphabet, kInvalidSymbol);
  }
};

// Built on the first call and only read afterwards, so that all fixed blocks share one pair of
// tables.
const FixedCodes& fixed_codes() {
  static const FixedCodes codes;
  return codes;
}

const char* copy_stored_block(BitStream& in, InflateOutput& out) {
  // The bit buffer has already taken in bytes past the block header; they must go back to the
  // input first, because read_bytes() copies from the input and not from the buffer.
  in.align_to_byte();
  if (in.unread_bytes() < 4) return "stored block header truncated";
  uint8_t header[4];
  in.read_bytes(header, 4);
  size_t len = header[0] | size_t{header[1]} << 8;  // NLEN (header[2], header[3]) is not compared
  if (in.unread_bytes() < len) return "stored block truncated";
  bool stop = false;
  // When the whole block does not fit and the output may stop at its limit, the part that fits is
  // still copied before kLimitReached is returned.
  if (!out.reserve(len)) {
    if (!out.stop_at_limit()) return kLimitReached;
    len = out.room_to_limit();
    out.reserve(len);
    stop = true;
  }
  in.read_bytes(out.data() + out.pos, len);
  out.pos += len;
  return stop ? kLimitReached : nullptr;
}

}  // namespace

// Returns nullptr after the final block, with `in` just past its last bit, so that a caller can
// align and read what follows. `codes` lives outside the loop so that later dynamic blocks reuse
// its storage.
const char* inflate_stream(BitStream& in, InflateOutput& out) {
  BlockCodes codes;
  for (;;) {
    in.refill();
    const unsigned final_block = in.take(1);
    const unsigned type = in.take(2);
    // Checked before the type is used: the zero padding past the end would otherwise read as a
    // stored block that is not final.
    if (in.overran()) return kUnexpectedEnd;
    const char* err;
    if (type == 0) {
      err = copy_stored_block(in, out);
    } else if (type == 1) {
      const FixedCodes& fixed = fixed_codes();
      err = inflate_block(in, fixed.literal_length, fixed.distance, out);
    } else if (type == 2) {
      err = read_dynamic_codes(in, codes);
      if (err == nullptr) err = inflate_block(in, codes.literal_length, codes.distance, out);
    } else {
      return "invalid block type";
    }
    if (err != nullptr) return err;
    if (final_block) return nullptr;
  }
}

// `in` is a copy, but for a stream over pieces the array of spans must outlive the call. The
// output is given a pointer to this copy, which stays valid because a parameter outlives the
// function's locals.
base::Result<std::vector<uint8_t>> run_inflate(BitStream in, size_t input_size, size_t limit, bool stop_at_limit,
                                               size_t capacity) {
  try {
    InflateOutput out(limit, stop_at_limit, input_size, capacity);
    out.track_input(&in, input_size);
    const char* err = inflate_stream(in, out);
    // kLimitReached is recognised by its pointer, not its text. With stop_at_limit it is no error,
    // and the output so far is returned; any other error discards the output.
    if (err == kLimitReached) {
      if (!stop_at_limit) return base::fail(limit_error(limit));
    } else if (err != nullptr) {
      return base::fail(err);
    }
    return out.take();
  } catch (const std::bad_alloc&) {
    return base::fail("out of memory");
  } catch (const std::length_error&) {  // a limit near SIZE_MAX let the buffer size pass max_size()
    return base::fail("out of memory");
  }
}

base::Result<std::vector<uint8_t>> run_inflate(std::span<const uint8_t> data, size_t limit, bool stop_at_limit,
                                               size_t capacity) {
  return run_inflate(BitStream(data), data.size(), limit, stop_at_limit, capacity);
}

std::string limit_error(size_t limit) {
  return "inflate output exceeds limit of " + std::to_string(limit) + " bytes";
}

}  // namespace inflate_detail

base::Result<std::vector<uint8_t>> inflate(std::span<const uint8_t> data, size_t limit) {
  return inflate_detail::run_inflate(data, limit, false);
}

namespace {

// Only the compression method of the header is checked, and the Adler-32
// trailer is not read.
const char* zlib_header_error(size_t size, uint8_t first_byte) {
  if (size < 2) return "zlib stream too short";
  if ((first_byte & 0x0F) != 8) return "not deflate compression";
  return nullptr;
}

base::Result<std::span<const uint8_t>> zlib_body(std::span<const uint8_t> data) {
  if (const char* err = zlib_header_error(data.size(), data.empty() ? 0 : data[0])) return base::fail(err);
  // A stream of 2 to 5 bytes gives an empty body, which inflate_stream() then reports as an
  // unexpected end.
  if (data.size() < 6) return std::span<const uint8_t>();
  return data.subspan(2, data.size() - 6);
}

}  // namespace

base::Result<std::vector<uint8_t>> zlib_decompress(std::span<const uint8_t> data, size_t limit) {
  auto body = zlib_body(data);
  if (!body) return base::fail(body.error());
  return inflate_detail::run_inflate(*body, limit, false);
}

// Succeeds with fewer than `wanted` bytes if the stream's final block ends earlier, but a stream
// cut off or found invalid before that point still fails.
base::Result<std::vector<uint8_t>> zlib_decompress_prefix(std::span<const uint8_t> data, size_t wanted,
                                                          size_t capacity) {
  auto body = zlib_body(data);
  if (!body) return base::fail(body.error());
  return inflate_detail::run_inflate(*body, wanted, true, capacity);
}

base::Result<std::vector<uint8_t>> zlib_decompress_prefix(std::vector<std::span<const uint8_t>> pieces,
                                                          size_t wanted, size_t capacity) {
  size_t total = 0;
  uint8_t first = 0;
  for (const auto& piece : pieces) {
    // Leading pieces may be empty, so the first header byte comes from the first piece that has
    // one.
    if (total == 0 && !piece.empty()) first = piece[0];
    total += piece.size();
  }
  if (const char* err = zlib_header_error(total, first)) return base::fail(err);
  // The pieces trimmed to the body, without the header and trailer.
  size_t skip = 2, keep = total < 6 ? 0 : total - 6;
  // Header and trailer may straddle pieces. With sizes 1, 5 and 6, keep starts at 6: the first
  // piece becomes empty, the second loses one byte and keeps 4, and the third keeps 2. `pieces` is
  // this function's own vector, so the caller's spans are untouched.
  for (auto& piece : pieces) {
    const size_t dropped = std::min(skip, piece.size());
    skip -= dropped;
    piece = piece.subspan(dropped);
    piece = piece.first(std::min(keep, piece.size()));
    keep -= piece.size();
  }
  return inflate_detail::run_inflate(inflate_detail::BitStream(pieces), total < 6 ? 0 : total - 6, wanted, true,
                                     capacity);
}

}  // namespace media
