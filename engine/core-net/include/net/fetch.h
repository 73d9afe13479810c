#pragma once
// The two records that cross the network stack's boundary: what a script
// request supplies, and the answer of every fetch.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/header_list.h"
#include "url/url.h"

namespace net {

using Bytes = std::vector<uint8_t>;

// The value of the first header whose name equals `name` under ASCII case
// folding, or nothing.
std::optional<std::string_view> find_header(const HeaderList& headers, std::string_view name);

struct FetchRequest {
  std::string method;  // empty means GET
  HeaderList headers;
  // Absent: no body and no Content-Length line; present and empty: "Content-Length: 0".
  std::optional<Bytes> body;
  // A cross-origin script request's `Origin` line (Fetch §3.2.2); the stack
  // writes it itself, since "origin" is not a header a script may set.
  std::optional<std::string> origin;
  // Fetch §3.1.6 "credentials mode": which hops carry the jar's cookies and
  // keep the cookies their responses set. SameOrigin admits the hops whose
  // origin is `credentials_origin` until a redirect has left it once (the
  // response is tainted from then on).
  enum class Credentials : uint8_t { Include, SameOrigin, Omit };
  Credentials credentials = Credentials::Include;
  std::string credentials_origin;
};

struct FetchResponse {
  url::Url url;        // the URL read for (after the HSTS upgrade; the last one of a redirect chain)
  HeaderList headers;  // as received, names in the server's case
  Bytes body;          // after transfer and content decoding
  uint16_t status = 0;
  // The status line's reason phrase ("Created"); empty over HTTP/2.
  std::string reason;

  std::optional<std::string_view> header(std::string_view name) const {
    return find_header(headers, name);
  }
  // The body as UTF-8, ill-formed sequences replaced with U+FFFD.
  std::string text() const;
};

// The values of every "set-cookie" header (any ASCII case), in header order.
std::vector<std::string> set_cookie_values(const FetchResponse& response);

}  // namespace net
