#pragma once
// Reading one HTTP/1.1 response held whole in memory (RFC 9112): the head,
// the body framing (chunked, Content-Length or to the end) and the content
// coding (RFC 9110 §8.4). Lenient about short bodies, strict about the head.
#include <optional>
#include <span>
#include <string_view>

#include "base/result.h"
#include "net/fetch.h"

namespace net {

// The most bytes one decoded body may have.
inline constexpr size_t kContentDecodingLimit = 0x20000000;

// Errors: "no header terminator", "bad status line <line>", the chunked
// framing's texts and "content decoding <coding>: <decoder's error>".
base::Result<FetchResponse> read_response(std::span<const uint8_t> raw, const url::Url& url);

// The body of a chunked message from the bytes after the head. Errors:
// "chunk size line missing", "bad chunk size <line>".
base::Result<Bytes> read_chunked(std::span<const uint8_t> data);

// Undoes one content coding (already trimmed and lower-cased): "br", "gzip",
// "x-gzip" or "deflate". Nothing for any other coding, also a list of them;
// an error when the body does not decode or would exceed the limit.
base::Result<std::optional<Bytes>> decode_content(std::string_view coding, std::span<const uint8_t> body);

// The first "content-length" header's value, when it reads as an unsigned
// decimal number ("+" allowed, no overflow).
std::optional<uint64_t> content_length_header(const HeaderList& headers);

}  // namespace net
