// Content codings (RFC 9110 §8.4.1): br (RFC 7932), gzip (RFC 1952) and
// deflate, which servers send both as a zlib stream (RFC 1950) and as raw
// DEFLATE data (RFC 1951).
#include <string>

#include "media/brotli.h"
#include "media/inflate.h"
#include "net/response_reader.h"

namespace net {
namespace {

// The DEFLATE data of a single gzip member (RFC 1952 §2.3): the header is
// stepped over and the 8-byte CRC-32 and ISIZE trailer is left out unchecked.
std::optional<std::span<const uint8_t>> gzip_member_data(std::span<const uint8_t> body) {
  enum : uint8_t { kHeaderCrc = 0x02, kExtra = 0x04, kName = 0x08, kComment = 0x10 };
  if (body.size() <= 17 || body[0] != 0x1f || body[1] != 0x8b || body[2] != 0x08) return std::nullopt;
  const uint8_t flags = body[3];
  size_t pos = 10;
  if (flags & kExtra) pos += 2 + (body[10] | size_t{body[11]} << 8);
  for (uint8_t text_flag : {kName, kComment}) {
    if (!(flags & text_flag)) continue;
    while (pos < body.size() && body[pos] != 0) ++pos;
    if (pos >= body.size()) return std::nullopt;
    ++pos;  // the zero terminator
  }
  if (flags & kHeaderCrc) pos += 2;
  const size_t data_end = body.size() - 8;
  if (pos > data_end) return std::nullopt;
  return body.subspan(pos, data_end - pos);
}

// A zlib header names DEFLATE and passes its check bits (RFC 1950 §2.2).
bool has_zlib_header(std::span<const uint8_t> body) {
  return body.size() >= 2 && (body[0] & 0x0f) == 8 && ((body[0] << 8) | body[1]) % 31 == 0;
}

base::Result<Bytes> decode_known(std::string_view coding, std::span<const uint8_t> body) {
  if (coding == "br") return media::brotli_decompress(body, kContentDecodingLimit);
  if (coding == "deflate") {
    auto zlib = media::zlib_decompress(body, kContentDecodingLimit);
    if (zlib) return zlib;
    auto raw = media::inflate(body, kContentDecodingLimit);
    if (raw || !has_zlib_header(body)) return raw;
    return zlib;  // a zlib stream that is damaged: its own error says more
  }
  const auto data = gzip_member_data(body);
  if (!data) return base::fail("bad gzip header");
  return media::inflate(*data, kContentDecodingLimit);
}

}  // namespace

base::Result<std::optional<Bytes>> decode_content(std::string_view coding, std::span<const uint8_t> body) {
  if (coding != "br" && coding != "gzip" && coding != "x-gzip" && coding != "deflate") {
    return std::optional<Bytes>();
  }
  auto decoded = decode_known(coding, body);
  if (!decoded) return base::fail("content decoding " + std::string(coding) + ": " + decoded.error());
  return std::optional<Bytes>(std::move(*decoded));
}

}  // namespace net
