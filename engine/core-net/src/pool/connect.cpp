// Opening a connection to an origin.
#include <string>

#include "net/doh.h"
#include "net/pool.h"
#include "net/seams.h"
#include "net/tls.h"
#include "tls/tls_context.h"

namespace net::pool {
namespace {

// Turns a host and port into a ready transport: find addresses, connect to the first that answers,
// set its time-outs and, if asked, wrap it in TLS. Addresses come from the host mapping if there
// is one, then from DNS over HTTPS, then from the system resolver.
std::string origin_text(std::string_view host, uint16_t port) {
  return std::string(host) + ":" + std::to_string(port);
}

}  // namespace

base::Result<sys::Socket> connect_origin(std::string_view host, uint16_t port) {
  base::Result<std::vector<sys::Address>> addresses = base::fail("");
  if (auto mapped = seams::mapped_address(host)) {
    // Only a literal: a mapped host never reaches a resolver.
    auto literal = sys::parse_address(*mapped, port);
    addresses = literal ? base::Result<std::vector<sys::Address>>(std::vector{*literal})
                        : base::fail("not an IP address: " + *mapped);
  } else if (auto over_https = doh::resolve(host, port); over_https && !over_https->empty()) {
    addresses = std::move(*over_https);
  } else {
    // Reached when DNS over HTTPS gives no value or an empty list.
    addresses = sys::resolve(host, port);
  }
  if (!addresses) return base::fail("resolve " + origin_text(host, port) + ": " + addresses.error());

  const Timeouts& limits = timeouts();
  std::string last_error;
  // Addresses are tried in order, each with the full connect time-out, so several silent ones add
  // up their waits.
  for (const sys::Address& address : *addresses) {
    auto socket = sys::connect_tcp(address, limits.connect);
    if (!socket) {
      last_error = socket.error();
      continue;
    }
    // Failing to set a time-out ends the whole attempt; the remaining addresses are not tried.
    if (auto set = sys::set_read_timeout(*socket, limits.io); !set) return base::fail(set.error());
    if (auto set = sys::set_write_timeout(*socket, limits.io); !set) return base::fail(set.error());
    (void)sys::set_no_delay(*socket);  // only a speed matter
    return std::move(*socket);
  }
  return base::fail("connect " + origin_text(host, port) + ": " + last_error);
}

base::Result<TransportPtr> open_transport(std::string_view host, uint16_t port, bool tls) {
  TlsConfigRef config;
  if (tls) {
    // Fetched before connecting, so a configuration error opens no socket.
    auto shared = tls_config();
    if (!shared) return base::fail(shared.error());
    config = *shared;
  }
  auto socket = connect_origin(host, port);
  if (!socket) return base::fail(socket.error());
  if (!tls) return plain_transport(std::move(*socket));
  // The handshake is bounded by the socket's time-outs, and in all by the same span.
  return tls_transport(std::move(*socket), *config, host, timeouts().io);
}

}  // namespace net::pool
