// Reading one HTTP/1.1 response from a connection (RFC 9112 §6): the head,
// then the body by its framing, with every length checked against the limits.
#include <algorithm>
#include <cstring>

#include "base/ascii.h"
#include "base/utf8.h"
#include "lib/http_number.h"
#include "net/pool.h"

namespace net::pool {
namespace {

constexpr size_t kReadChunk = 16384;

// One read appended to `buffer`; the read's count, 0 at the end of the stream.
base::Result<size_t> read_more(Transport& transport, Bytes& buffer) {
  const size_t old_size = buffer.size();
  buffer.resize(old_size + kReadChunk);
  auto got = transport.read(std::span(buffer).subspan(old_size, kReadChunk));
  buffer.resize(old_size + (got ? *got : 0));
  return got;
}

size_t find_crlf(const Bytes& buffer, size_t from) {
  for (size_t i = from; i + 1 < buffer.size(); ++i) {
    const void* cr = std::memchr(buffer.data() + i, '\r', buffer.size() - 1 - i);
    if (!cr) return SIZE_MAX;
    i = static_cast<const uint8_t*>(cr) - buffer.data();
    if (buffer[i + 1] == '\n') return i;
  }
  return SIZE_MAX;
}

size_t find_head_end(const Bytes& buffer, size_t from) {
  static constexpr uint8_t kEnd[] = {'\r', '\n', '\r', '\n'};
  auto found = std::search(buffer.begin() + static_cast<ptrdiff_t>(from), buffer.end(), kEnd, kEnd + 4);
  return found == buffer.end() ? SIZE_MAX : static_cast<size_t>(found - buffer.begin());
}

struct RawHead {
  uint16_t status = 0;
  bool http10 = false;
  bool close = false;
  bool chunked = false;
  std::optional<uint64_t> length;
};

bool contains_ci(std::string_view text, std::string_view word) {
  return base::to_ascii_lower(text).find(word) != std::string::npos;
}

RawHead parse_raw_head(std::span<const uint8_t> bytes) {
  const std::string text = base::utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  RawHead head;
  size_t line_start = 0;
  bool first = true;
  while (line_start <= text.size()) {
    size_t line_end = text.find("\r\n", line_start);
    if (line_end == std::string::npos) line_end = text.size();
    const std::string_view line(text.data() + line_start, line_end - line_start);
    line_start = line_end + 2;
    if (first) {
      first = false;
      head.http10 = line.starts_with("HTTP/1.0");
      // The second white-space separated word.
      size_t at = line.find_first_of(" \t");
      if (at != std::string_view::npos) at = line.find_first_not_of(" \t", at);
      if (at != std::string_view::npos) {
        const size_t end = std::min(line.find_first_of(" \t", at), line.size());
        head.status = static_cast<uint16_t>(parse_http_unsigned(line.substr(at, end - at), 10, 0xFFFF).value_or(0));
      }
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = base::to_ascii_lower(base::trim_ascii_space(line.substr(0, colon)));
    const std::string_view value = base::trim_ascii_space(line.substr(colon + 1));
    if (name == "connection") {
      head.close = contains_ci(value, "close");
    } else if (name == "transfer-encoding") {
      head.chunked = contains_ci(value, "chunked");
    } else if (name == "content-length") {
      head.length = parse_http_unsigned(value);
    }
  }
  return head;
}

enum class BodyEnd { kComplete, kCut, kTooLarge };

// A chunked body from `from` on (RFC 9112 §7.1); every index is checked.
// `end` is set to the index after the body's last CR LF when it is complete.
BodyEnd read_chunked_body(Transport& transport, Bytes& buffer, size_t from, size_t& end_at) {
  bool too_large = false;
  size_t at = from;
  for (;;) {
    auto line_end = read_until_crlf(transport, buffer, at, &too_large);
    if (!line_end) return too_large ? BodyEnd::kTooLarge : BodyEnd::kCut;
    std::string_view line(reinterpret_cast<const char*>(buffer.data()) + at, *line_end - at);
    line = base::trim_ascii_space(line);
    line = line.substr(0, line.find(';'));
    const auto size = parse_http_unsigned(line, 16);
    if (!size) return BodyEnd::kCut;
    if (*size == 0) {
      // Trailer lines up to an empty one.
      size_t trailer = *line_end + 2;
      for (;;) {
        auto end = read_until_crlf(transport, buffer, trailer, &too_large);
        if (!end) return too_large ? BodyEnd::kTooLarge : BodyEnd::kCut;
        if (*end == trailer) {
          end_at = *end + 2;
          return BodyEnd::kComplete;
        }
        trailer = *end + 2;
      }
    }
    if (*size > kResponseLimit || *line_end > kResponseLimit - *size - 4) return BodyEnd::kTooLarge;
    const size_t next = *line_end + static_cast<size_t>(*size) + 4;
    if (!read_until_len(transport, buffer, next, &too_large)) return too_large ? BodyEnd::kTooLarge : BodyEnd::kCut;
    at = next;
  }
}

}  // namespace

bool read_until_len(Transport& transport, Bytes& buffer, size_t target, bool* too_large) {
  if (target > kResponseLimit) {
    if (too_large) *too_large = true;
    return false;
  }
  // Room for the whole announced length at once (at most kResponseLimit): the
  // body is then never copied as it grows, and pages the peer never fills are
  // never touched.
  if (target > buffer.capacity()) buffer.reserve(target);
  while (buffer.size() < target) {
    auto got = read_more(transport, buffer);
    if (!got || *got == 0) return false;
  }
  return true;
}

std::optional<size_t> read_until_crlf(Transport& transport, Bytes& buffer, size_t from, bool* too_large) {
  size_t searched = from;
  for (;;) {
    const size_t found = find_crlf(buffer, searched);
    if (found != SIZE_MAX) return found;
    searched = std::max(from, buffer.empty() ? 0 : buffer.size() - 1);
    if (buffer.size() >= kResponseLimit) {
      if (too_large) *too_large = true;
      return std::nullopt;
    }
    auto got = read_more(transport, buffer);
    if (!got || *got == 0) return std::nullopt;
  }
}

base::Result<std::optional<RawResponse>> read_raw_response(Transport& transport, bool reused, bool head_request) {
  RawResponse result;
  Bytes& buffer = result.bytes;
  buffer.reserve(8192);
  size_t head_start = 0;   // where the current head begins
  size_t heads_held = 0;   // bytes of earlier (interim) heads
  size_t searched = 0;     // the terminator is not in buffer[head_start, searched)
  for (;;) {
    // The head: the terminator is searched for only in the new bytes.
    size_t head_end = SIZE_MAX;
    for (;;) {
      if (buffer.size() - head_start >= 4) {
        head_end = find_head_end(buffer, searched);
        if (head_end != SIZE_MAX) break;
        searched = buffer.size() - 3;
      }
      if (heads_held + buffer.size() - head_start > kHeadLimit) return base::fail("response headers too large");
      auto got = read_more(transport, buffer);
      if (!got) {
        if (reused && buffer.empty() && heads_held == 0) return std::optional<RawResponse>();
        return base::fail("read: " + got.error());
      }
      if (*got == 0) {
        if (reused && buffer.empty() && heads_held == 0) return std::optional<RawResponse>();
        return base::fail("connection closed before headers");
      }
    }
    if (heads_held + head_end - head_start > kHeadLimit) return base::fail("response headers too large");
    const RawHead head = parse_raw_head(std::span(buffer).subspan(head_start, head_end - head_start));
    // Interim answers (RFC 9110 §15.2) other than 101 are dropped; the final one follows.
    if (head.status >= 100 && head.status < 200 && head.status != 101) {
      heads_held += head_end + 4 - head_start;
      buffer.erase(buffer.begin() + static_cast<ptrdiff_t>(head_start),
                   buffer.begin() + static_cast<ptrdiff_t>(head_end + 4));
      searched = head_start;
      continue;
    }
    result.keep_alive = !head.http10 && !head.close;
    const size_t body_start = head_end + 4;
    if (head.status == 101) {
      // The connection now speaks another protocol: never reused.
      result.keep_alive = false;
      buffer.resize(body_start);
      return std::optional(std::move(result));
    }
    if (head_request || head.status == 204 || head.status == 304) {
      buffer.resize(body_start);
      return std::optional(std::move(result));
    }
    BodyEnd end = BodyEnd::kComplete;
    if (head.chunked) {
      size_t end_at = 0;
      end = read_chunked_body(transport, buffer, body_start, end_at);
      if (end == BodyEnd::kComplete && buffer.size() > end_at) {
        result.keep_alive = false;
        buffer.resize(end_at);
      }
    } else if (head.length) {
      bool too_large = false;
      if (*head.length > kResponseLimit - body_start) {
        end = BodyEnd::kTooLarge;
      } else if (!read_until_len(transport, buffer, body_start + static_cast<size_t>(*head.length), &too_large)) {
        end = too_large ? BodyEnd::kTooLarge : BodyEnd::kCut;
      } else {
        // Bytes past the body belong to nobody: the connection cannot be trusted further.
        if (buffer.size() > body_start + *head.length) result.keep_alive = false;
        buffer.resize(body_start + static_cast<size_t>(*head.length));
      }
    } else {
      for (;;) {
        if (buffer.size() > kResponseLimit) {
          end = BodyEnd::kTooLarge;
          break;
        }
        auto got = read_more(transport, buffer);
        if (!got || *got == 0) break;
      }
      result.keep_alive = false;
    }
    if (end == BodyEnd::kTooLarge) return base::fail("response too large");
    if (end == BodyEnd::kCut) result.keep_alive = false;
    return std::optional(std::move(result));
  }
}

}  // namespace net::pool
