// gzip files (RFC 1952): member headers are stepped over and each member's
// DEFLATE data is inflated into one output. As in browsers' content decoding
// the CRC-32 and ISIZE trailer is not checked, and may be missing at the end.
#include <new>
#include <stdexcept>

#include "inflate/inflate_block.h"
#include "inflate/inflate_stream.h"
#include "media/inflate.h"

namespace media {
namespace {

enum : uint8_t { kHeaderCrc = 2, kExtra = 4, kName = 8, kComment = 16, kReserved = 0xE0 };

// The offset of the member's DEFLATE data (RFC 1952 §2.3.1), or an error.
base::Result<size_t> skip_member_header(std::span<const uint8_t> data, size_t at) {
  std::span<const uint8_t> h = data.subspan(at);
  if (h.size() < 2 || h[0] != 0x1F || h[1] != 0x8B) return base::fail("not a gzip stream");
  if (h.size() < 10) return base::fail("gzip header truncated");
  if (h[2] != 8) return base::fail("not deflate compression");
  const uint8_t flags = h[3];
  if (flags & kReserved) return base::fail("gzip header has reserved flags");
  size_t pos = 10;
  if (flags & kExtra) {
    if (h.size() - pos < 2) return base::fail("gzip header truncated");
    pos += 2 + (h[pos] | size_t{h[pos + 1]} << 8);
    if (pos > h.size()) return base::fail("gzip header truncated");
  }
  for (uint8_t text_flag : {kName, kComment}) {
    if (!(flags & text_flag)) continue;
    while (pos < h.size() && h[pos] != 0) ++pos;
    if (pos == h.size()) return base::fail("gzip header truncated");
    ++pos;  // the zero terminator
  }
  if (flags & kHeaderCrc) pos += 2;
  if (pos > h.size()) return base::fail("gzip header truncated");
  return at + pos;
}

}  // namespace

base::Result<std::vector<uint8_t>> gunzip(std::span<const uint8_t> data, size_t limit) {
  using namespace inflate_detail;
  try {
    InflateOutput out(limit, false, data.size());
    size_t at = 0;
    do {
      auto body = skip_member_header(data, at);
      if (!body) return base::fail(body.error());
      BitStream in(data.subspan(*body));
      out.track_input(&in, data.size() - *body);
      const char* err = inflate_stream(in, out);
      if (err == kLimitReached) return base::fail(limit_error(limit));
      if (err != nullptr) return base::fail(err);
      out.track_input(nullptr, 0);
      in.align_to_byte();
      at = *body + in.consumed() + 8;  // CRC-32 and ISIZE
    } while (at + 2 <= data.size() && data[at] == 0x1F && data[at + 1] == 0x8B);
    return out.take();
  } catch (const std::bad_alloc&) {
    return base::fail("out of memory");
  } catch (const std::length_error&) {  // a limit near SIZE_MAX let the buffer size pass max_size()
    return base::fail("out of memory");
  }
}

}  // namespace media
