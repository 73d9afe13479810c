#pragma once
// Settings a test (or ombrix-cli) makes in-process before the network stack's
// first use, to point it at loopback peers. The engine's own code paths only
// read them; each defaults to the ordinary behaviour.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace net {

using Millis = std::chrono::milliseconds;

// Every time-out of the network stack.
struct Timeouts {
  Millis connect{5000};       // each TCP connect attempt
  Millis io{20000};           // socket read and write time-outs of pooled connections
  Millis h2_request{20000};   // an HTTP/2 request that hears nothing of its stream
  Millis websocket{10000};    // WebSocket read and write time-outs
  Millis dns{400};            // one UDP resolver exchange
};
const Timeouts& timeouts();

// The wall clock the network stack reads (cookies, cache, HSTS).
std::chrono::system_clock::time_point wall_now();

struct DohEndpoint {
  std::string name;     // the TLS server name and Host
  std::string address;  // an IP literal
  uint16_t port = 443;
};

namespace seams {

// An extra trust root (PEM, one or more certificates) beside the built-in
// anchors. Only roots added before the first TLS configuration is built count.
base::Result<void> add_trust_root_pem(std::string_view pem);
// The DER certificates added so far.
std::vector<std::vector<uint8_t>> extra_trust_roots();

// HOST resolves to ADDRESS (an IP literal) before any resolver is asked.
void map_host(std::string_view host, std::string_view address);
std::optional<std::string> mapped_address(std::string_view host);

// The UDP resolvers (IP literals, port 53 unless given) in place of /etc/resolv.conf.
void set_udp_resolvers(std::vector<std::string> resolvers);
std::optional<std::vector<std::string>> udp_resolvers();

// The DNS-over-HTTPS endpoint in place of the provider's own.
void set_doh_endpoint(DohEndpoint endpoint);
std::optional<DohEndpoint> doh_endpoint();

void set_timeouts(const Timeouts& timeouts);

using WallClockFn = std::chrono::system_clock::time_point (*)();
void set_clock(WallClockFn clock);

}  // namespace seams
}  // namespace net
