// HTTP/1.1 messages to and from HTTP/2 (RFC 9113 §8.2.2: connection-specific
// fields are not carried over HTTP/2; §8.3.1: Host becomes :authority).
#include <algorithm>
#include <array>
#include <string_view>

#include "base/ascii.h"
#include "base/utf8.h"
#include "net/h2_bridge.h"

namespace net::h2 {
namespace {

constexpr std::array<std::string_view, 5> kHopByHop = {"upgrade", "connection", "keep-alive", "proxy-connection",
                                                       "transfer-encoding"};

std::string_view bridge_reason(uint16_t status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "";
  }
}

bool bridge_is_blank(char c) { return base::is_ascii_space(static_cast<unsigned char>(c)) || c == '\v'; }

void bridge_append(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

base::Result<BridgedRequest> bridge_request(std::span<const uint8_t> request) {
  const std::string_view input(reinterpret_cast<const char*>(request.data()), request.size());
  const size_t head_end = input.find("\r\n\r\n");
  if (head_end == std::string_view::npos) return base::fail("h2 bridge: request has no header terminator");
  const std::string_view head = input.substr(0, head_end);
  if (!base::utf8_valid(head)) return base::fail("h2 bridge: non-utf8 request head");

  if (head.empty()) return base::fail("h2 bridge: empty request");

  BridgedRequest bridged;
  size_t line_start = 0;
  bool first = true;
  while (line_start <= head.size()) {
    size_t line_end = head.find("\r\n", line_start);
    if (line_end == std::string_view::npos) line_end = head.size();
    const std::string_view line = head.substr(line_start, line_end - line_start);
    line_start = line_end + 2;
    if (first) {
      first = false;
      std::string_view tokens[2];
      size_t count = 0, at = 0;
      while (count < 2) {
        while (at < line.size() && bridge_is_blank(line[at])) ++at;
        if (at == line.size()) break;
        const size_t start = at;
        while (at < line.size() && !bridge_is_blank(line[at])) ++at;
        tokens[count++] = line.substr(start, at - start);
      }
      if (count < 1) return base::fail("h2 bridge: no method");
      if (count < 2) return base::fail("h2 bridge: no path");
      bridged.method = tokens[0];
      bridged.path = tokens[1];
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name = base::to_ascii_lower(base::trim_ascii_space(line.substr(0, colon)));
    std::string value(base::trim_ascii_space(line.substr(colon + 1)));
    if (name == "host") {
      bridged.authority = std::move(value);
    } else if (std::find(kHopByHop.begin(), kHopByHop.end(), name) == kHopByHop.end()) {
      bridged.headers.emplace_back(std::move(name), std::move(value));
    }
  }
  const auto body = request.subspan(head_end + 4);
  bridged.body.assign(body.begin(), body.end());
  return bridged;
}

Bytes bridge_response(const H2Response& response) {
  Bytes out;
  out.reserve(response.body.size() + 256);
  bridge_append(out, "HTTP/1.1 " + std::to_string(response.status) + " ");
  bridge_append(out, bridge_reason(response.status));
  bridge_append(out, "\r\n");
  for (const auto& [name, value] : response.headers) {
    const std::string lower = base::to_ascii_lower(name);
    if (lower == "transfer-encoding" || lower == "content-length") continue;
    bridge_append(out, name);
    bridge_append(out, ": ");
    bridge_append(out, value);
    bridge_append(out, "\r\n");
  }
  bridge_append(out, "content-length: " + std::to_string(response.body.size()) + "\r\n\r\n");
  out.insert(out.end(), response.body.begin(), response.body.end());
  return out;
}

}  // namespace net::h2
