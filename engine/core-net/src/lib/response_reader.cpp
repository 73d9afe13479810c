// The HTTP/1.1 response reader (RFC 9112 §2-§7): head, framing, content coding.
#include "net/response_reader.h"

#include <algorithm>
#include <string>

#include "base/ascii.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "lib/http_number.h"

namespace net {
namespace {

// Copies nothing; the view is valid only as long as the bytes it was made from.
std::string_view as_chars(std::span<const uint8_t> bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Offset of the first CR LF at or after `from`, or npos.
size_t find_crlf(std::string_view data, size_t from = 0) { return data.find("\r\n", from); }

// Splits text at runs of Unicode white space (ill-formed bytes are already U+FFFD).
std::vector<std::string_view> split_at_white_space(std::string_view text) {
  std::vector<std::string_view> words;
  // A word_start of npos means the scan is between words, so runs of white space produce no empty
  // words.
  size_t pos = 0, word_start = std::string_view::npos;
  while (pos < text.size()) {
    const size_t at = pos;
    const char32_t cp = base::utf8_next(text, pos);
    if (base::is_white_space(cp)) {
      if (word_start != std::string_view::npos) words.push_back(text.substr(word_start, at - word_start));
      word_start = std::string_view::npos;
    } else if (word_start == std::string_view::npos) {
      word_start = at;
    }
  }
  if (word_start != std::string_view::npos) words.push_back(text.substr(word_start));
  return words;
}

// Only the second word is examined. The UINT16_MAX limit makes the narrowing cast exact: 404 is
// accepted and 70000 is a bad status line.
base::Result<uint16_t> read_status_line(std::string_view line) {
  const auto words = split_at_white_space(line);
  std::optional<uint64_t> code;
  if (words.size() >= 2) code = parse_http_unsigned(words[1], 10, UINT16_MAX);
  if (!code) return base::fail("bad status line " + std::string(line));
  return static_cast<uint16_t>(*code);
}

// What follows the status code on a status line (RFC 9112 §4: the
// reason-phrase after one space), trailing white space dropped.
std::string read_reason_phrase(std::string_view line) {
  // The three searches find the end of the version, the start of the code and the end of the code.
  // For "HTTP/1.1 404 Not Found" these are 8, 9 and 12, so the phrase starts at 13. A line that
  // ends after the code gives an empty phrase.
  size_t at = line.find_first_of(" \t");
  if (at != std::string_view::npos) at = line.find_first_not_of(" \t", at);
  if (at != std::string_view::npos) at = line.find_first_of(" \t", at);
  if (at == std::string_view::npos) return {};
  return std::string(base::trim_white_space(line.substr(at + 1)));
}

// The head arrives without its final blank line, so the last header line ends at the end of the
// text. With only a status line, from already lies past the end and the list stays empty.
HeaderList read_header_lines(std::string_view head, size_t from) {
  HeaderList headers;
  while (from <= head.size()) {
    size_t end = find_crlf(head, from);
    if (end == std::string_view::npos) end = head.size();
    const std::string_view line = head.substr(from, end - from);
    from = end + 2;
    const size_t colon = line.find(':');
    // A line without a colon is skipped. Only the first colon splits, so a value such as a:80
    // stays whole.
    if (colon == std::string_view::npos) continue;
    headers.emplace_back(std::string(base::trim_white_space(line.substr(0, colon))),
                         std::string(base::trim_white_space(line.substr(colon + 1))));
  }
  return headers;
}

bool is_chunked(const HeaderList& headers) {
  for (const auto& [name, value] : headers) {
    if (base::equals_ignore_ascii_case(name, "transfer-encoding") &&
        base::to_ascii_lower(value).find("chunked") != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace

// A value that is not a number gives the same result as a missing header, and read_response then
// takes all the bytes it has.
std::optional<uint64_t> content_length_header(const HeaderList& headers) {
  const auto value = find_header(headers, "content-length");
  if (!value) return std::nullopt;
  return parse_http_unsigned(*value, 10, UINT64_MAX);
}

// Joins the chunk contents up to the chunk of size 0 and ignores what follows it, trailers
// included. "4 CRLF Wiki CRLF 0 CRLF CRLF" gives "Wiki". pos never passes the end of data, so the
// subtractions cannot wrap.
base::Result<Bytes> read_chunked(std::span<const uint8_t> data) {
  const std::string_view rest_all = as_chars(data);
  Bytes out;
  out.reserve(data.size());  // the body is never longer than its framing
  size_t pos = 0;
  for (;;) {
    const size_t line_end = data.size() - pos < 2 ? std::string_view::npos : find_crlf(rest_all, pos);
    if (line_end == std::string_view::npos) return base::fail("chunk size line missing");
    const std::string line = base::utf8_lossy(rest_all.substr(pos, line_end - pos));
    std::string_view size_text = base::trim_white_space(line);
    // Cuts off chunk extensions: "1a;x=1" is read as 1a, which is 26 bytes.
    size_text = size_text.substr(0, size_text.find(';'));
    const auto size = parse_http_unsigned(size_text, 16, UINT64_MAX);
    if (!size) return base::fail("bad chunk size " + line);
    pos = line_end + 2;
    if (*size == 0) return out;
    const size_t left = data.size() - pos;
    // A last chunk cut short is not an error; the bytes that arrived are returned. The test also
    // ensures that pos + *size below stays within the data.
    if (*size > left) {
      out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(pos), data.end());
      return out;
    }
    const auto chunk_end = data.begin() + static_cast<ptrdiff_t>(pos + *size);
    out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(pos), chunk_end);
    pos += static_cast<size_t>(*size);
    if (data.size() - pos >= 2 && data[pos] == '\r' && data[pos + 1] == '\n') pos += 2;
  }
}

// Splits the raw bytes at the first blank line, parses the head as text, then picks the body
// framing and undoes the content coding. The order matters, since the coding was applied to the
// body before it was chunked.
base::Result<FetchResponse> read_response(std::span<const uint8_t> raw, const url::Url& url) {
  const std::string_view raw_text = as_chars(raw);
  const size_t head_end = raw.size() < 4 ? std::string_view::npos : raw_text.find("\r\n\r\n");
  if (head_end == std::string_view::npos) return base::fail("no header terminator");

  const std::string head = base::utf8_lossy(raw_text.substr(0, head_end));
  size_t status_end = find_crlf(head);
  if (status_end == std::string::npos) status_end = head.size();
  auto status = read_status_line(std::string_view(head).substr(0, status_end));
  if (!status) return base::fail(status.error());

  FetchResponse response{url, read_header_lines(head, status_end + 2), {}, *status,
                         read_reason_phrase(std::string_view(head).substr(0, status_end))};
  const std::span<const uint8_t> after_head = raw.subspan(head_end + 4);
  // Chunked framing is tested first because it overrides a Content-Length sent along with it.
  if (is_chunked(response.headers)) {
    auto body = read_chunked(after_head);
    if (!body) return base::fail(body.error());
    response.body = std::move(*body);
  } else if (const auto length = content_length_header(response.headers)) {
    // Bytes beyond the stated length are dropped, and a body shorter than stated is accepted as it
    // is. Taking the minimum first keeps the cast from losing bits.
    const size_t take = static_cast<size_t>(std::min<uint64_t>(*length, after_head.size()));
    response.body.assign(after_head.begin(), after_head.begin() + static_cast<ptrdiff_t>(take));
  } else {
    response.body.assign(after_head.begin(), after_head.end());
  }

  // An empty body is left alone: 204, 304 and HEAD answers often name a coding.
  const auto encoding = response.header("content-encoding");
  if (!encoding || response.body.empty()) return response;
  const std::string coding = base::to_ascii_lower(base::trim_white_space(*encoding));
  if (coding == "identity") return response;
  auto decoded = decode_content(coding, response.body);
  if (!decoded) return base::fail(decoded.error());
  // decode_content gives an empty optional for a coding it does not know; the body then stays as
  // received, and the Content-Encoding header still names the coding.
  if (*decoded) response.body = std::move(**decoded);
  return response;
}

}  // namespace net
