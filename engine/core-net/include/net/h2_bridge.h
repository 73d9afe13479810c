#pragma once
// The bridge between the fetch pipeline's HTTP/1.1 messages and HTTP/2: a
// request's bytes become the fields of an HTTP/2 request, and an HTTP/2
// response is rendered back as a length-delimited HTTP/1.1 message.
#include <span>
#include <string>

#include "base/result.h"
#include "net/h2_mux.h"

namespace net::h2 {

struct BridgedRequest {
  std::string method;     // the request line's first token, as written
  std::string path;       // its second token
  std::string authority;  // the last Host line's value; empty without one
  HeaderList headers;     // the other lines, names lower-cased, connection-specific ones left out
  Bytes body;             // everything after the head
};

// Errors: "h2 bridge: request has no header terminator", "h2 bridge: non-utf8
// request head", "h2 bridge: empty request", "h2 bridge: no method",
// "h2 bridge: no path".
base::Result<BridgedRequest> bridge_request(std::span<const uint8_t> request);

// "HTTP/1.1 <status> <reason>", the received fields but content-length and
// transfer-encoding, the bridge's own content-length, the body.
Bytes bridge_response(const H2Response& response);

}  // namespace net::h2
