#pragma once
// Where one request goes and what its head names, shared by every entry point
// of the fetch pipeline.
#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"
#include "net/fetch.h"
#include "url/url.h"

namespace net {

struct RequestTarget {
  url::Url upgraded;   // after HSTS
  std::string host;    // for the connection
  std::string authority;  // for the Host line: host, and ":" port when the URL names one
  uint16_t port = 0;
  bool tls = false;
  std::string target;  // path and query, never the fragment
};

// Errors: "no host", "unsupported scheme <scheme>".
base::Result<RequestTarget> request_target(const url::Url& url);

// Sends a finished head (and body) for the target, with the network log, the
// capsule store and HSTS around it, as every entry point does.
base::Result<FetchResponse> exchange(const RequestTarget& target, std::string_view method,
                                     std::span<const uint8_t> request);

}  // namespace net
