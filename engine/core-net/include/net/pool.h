#pragma once
// The connection pool: opening connections to an origin, and (later) keeping
// them for reuse.
#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "net/transport.h"

namespace net::pool {

// Resolves `host` (a test's host map, then the system resolver; an IP literal
// is itself), connects to each address in turn within the connect time-out,
// sets the read and write time-outs and TCP no-delay. Errors:
// "resolve <host>:<port>: <text>", "connect <host>:<port>: <text>", the
// socket error's text when a time-out cannot be set.
base::Result<sys::Socket> connect_origin(std::string_view host, uint16_t port);

// connect_origin, then for `tls` the pool's configuration and a handshake for
// `host`, within the read and write time-outs. Errors: those of connect_origin,
// "tls provider: <text>", "bad server name: <host>", "tls: <text>",
// "tls handshake: <text>".
base::Result<TransportPtr> open_transport(std::string_view host, uint16_t port, bool tls);

}  // namespace net::pool
