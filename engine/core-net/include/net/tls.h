#pragma once
// TLS client configurations: one cryptographic profile (TLS 1.3 and 1.2, AEAD
// suites with ECDHE, groups X25519, P-256, P-384), server certificates always
// verified against the built-in trust anchors and the connection's name, and
// a list of ALPN protocols per configuration.
#include <memory>
#include <span>
#include <string_view>

#include "base/result.h"

namespace net {

// A finished client configuration, shared read-only.
class TlsConfig;
using TlsConfigRef = std::shared_ptr<const TlsConfig>;

// Builds a configuration offering `alpn` in order (none when empty). The
// error is the TLS library's text.
base::Result<TlsConfigRef> build_tls_config(std::span<const std::string_view> alpn);

// How many trust anchors the configurations verify against (built-in and added by a test).
size_t trust_anchor_count();

namespace pool {
// The pool's configuration ("h2", "http/1.1"), built once per process on first
// use; a failed build stays as the error "tls provider: <text>".
base::Result<TlsConfigRef> tls_config();
}  // namespace pool

namespace doh {
// The resolver's configuration ("http/1.1"), built once; null when the build failed.
TlsConfigRef tls_config();
}  // namespace doh

// A WebSocket connection's configuration (no ALPN), built anew for each connection.
base::Result<TlsConfigRef> websocket_tls_config();

}  // namespace net
