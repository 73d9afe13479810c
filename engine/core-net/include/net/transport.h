#pragma once
// One open connection of the network stack, owned by one holder at a time:
// a plain TCP socket or a TLS client connection over one. A read or write
// that runs into the socket's time-out fails with sys::kTimedOut.
#include <memory>
#include <span>
#include <string_view>

#include "base/result.h"
#include "net/sys.h"

namespace net {

class TlsConfig;

class Transport {
 public:
  virtual ~Transport() = default;
  virtual base::Result<void> write_all(std::span<const uint8_t> bytes) = 0;
  // Up to `buffer.size()` bytes; 0 means the peer ended the stream.
  virtual base::Result<size_t> read(std::span<uint8_t> buffer) = 0;
  virtual base::Result<void> flush() { return {}; }
  virtual base::Result<void> set_read_timeout(sys::Millis timeout) = 0;
  virtual base::Result<void> set_write_timeout(sys::Millis timeout) = 0;
  // Closes the socket; a TLS connection is dropped without a close alert.
  virtual void close() = 0;
  virtual bool is_tls() const { return false; }
  // The protocol the server selected by ALPN; empty for none and for plain sockets.
  virtual std::string_view alpn() const { return {}; }
  // The socket to poll for input; -1 when there is none (reads never wait).
  virtual int poll_fd() const { return -1; }
  // Input already taken off the socket and not yet read (TLS records).
  virtual bool buffered_input() const { return false; }
};

using TransportPtr = std::unique_ptr<Transport>;

TransportPtr plain_transport(sys::Socket socket);

// The TLS facts of an established connection.
struct TlsSessionInfo {
  std::string_view alpn;     // "" when none was selected
  std::string_view version;  // "TLSv1.3"
  std::string_view cipher;   // the IANA name, "TLS_AES_256_GCM_SHA384"
};
TlsSessionInfo tls_session_info(const Transport& transport);

// Runs a TLS handshake on `socket` for `server_name` (a DNS name, sent as SNI
// and checked against the certificate, or an IP address, checked only), within
// the socket's time-outs and at most `handshake_limit` in all. Errors:
// "bad server name: <name>", "tls: <text>", "tls handshake: <text>".
base::Result<TransportPtr> tls_transport(sys::Socket socket, const TlsConfig& config,
                                         std::string_view server_name, sys::Millis handshake_limit);

}  // namespace net
