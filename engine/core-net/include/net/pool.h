#pragma once
// The connection pool: carries one finished HTTP/1.1 request to an origin
// over a new or idle kept connection and brings back the raw response bytes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "net/fetch.h"
#include "net/h2_mux.h"
#include "net/transport.h"

namespace net::pool {

// Connections are shared only between requests with all three fields equal.
struct OriginKey {
  std::string host;  // exactly as the caller passed it
  uint16_t port = 0;
  bool tls = false;
  bool operator==(const OriginKey&) const = default;
};

// At most this many idle connections are kept per origin.
inline constexpr size_t kIdlePerOrigin = 6;
// Every head of one exchange (interim ones included) together.
inline constexpr size_t kHeadLimit = 262144;
// The most bytes held for one response (the decoding limit).
inline constexpr size_t kResponseLimit = 0x20000000;

// The bytes of one exchange: the final status line, head, blank line and body
// as framed on the wire (interim 1xx heads removed); whether the connection may
// carry another request.
struct RawResponse {
  Bytes bytes;
  bool keep_alive = false;
};

// Sends `request` (request line, head, blank line, body) and returns the raw
// response bytes. A TLS origin whose server chose "h2" shares one HTTP/2
// connection between all its requests. A reused connection that fails before
// answering is closed and the request repeated once on a new one; so is a
// request an HTTP/2 server did not process (a GOAWAY with a lower last stream,
// REFUSED_STREAM), once. Errors:
// those of open_transport, "write: <text>", "read: <text>", "connection closed
// before headers", "response headers too large", "response too large",
// "h2 set timeout: <text>", "h2 mux start: <text>", those of send_h2.
base::Result<Bytes> send(std::string_view host, uint16_t port, bool tls, std::span<const uint8_t> request);

// Sends the HTTP/1.1 request bytes over an HTTP/2 connection through the
// bridge and renders the response back as HTTP/1.1 bytes. Errors: the
// bridge's and the multiplexer's texts, the latter saying whether the server
// left the request unprocessed.
std::expected<Bytes, h2::H2Failure> send_h2(h2::H2Connection& connection, bool scheme_is_https,
                                            std::span<const uint8_t> request);

// Reads one response. `head_request`: the request was HEAD, so the response
// ends at its head. Nothing (stale) only when `reused` and the connection gave
// no byte before an error or its end.
base::Result<std::optional<RawResponse>> read_raw_response(Transport& transport, bool reused,
                                                           bool head_request = false);

// Offers an idle connection to the origin's list; closed when the list is full.
void give_back(const OriginKey& key, TransportPtr transport);
// How many idle connections the origin's list holds.
size_t idle_count(const OriginKey& key);

// Reads until `buffer` holds at least `target` bytes (true), or the peer ends
// the stream or a read fails (false), or the buffer would pass kResponseLimit
// (false, `too_large` set).
bool read_until_len(Transport& transport, Bytes& buffer, size_t target, bool* too_large = nullptr);
// The index of the first CR LF at or after `from`, reading more as needed.
std::optional<size_t> read_until_crlf(Transport& transport, Bytes& buffer, size_t from, bool* too_large = nullptr);

// Resolves `host` (a test's host map, then the system resolver; an IP literal
// is itself), connects to each address in turn within the connect time-out,
// sets the read and write time-outs and TCP no-delay. Errors:
// "resolve <host>:<port>: <text>", "connect <host>:<port>: <text>", the
// socket error's text when a time-out cannot be set.
base::Result<sys::Socket> connect_origin(std::string_view host, uint16_t port);

// connect_origin, then for `tls` the pool connections' configuration and a
// handshake for `host`, within the read and write time-outs. Errors: those of
// connect_origin, "tls provider: <text>", "bad server name: <host>",
// "tls: <text>", "tls handshake: <text>".
base::Result<TransportPtr> open_transport(std::string_view host, uint16_t port, bool tls);

}  // namespace net::pool

namespace net {
// A transport over bytes in memory, handing out at most `max_read` bytes per
// read and ending the stream after them; writes are kept. For tests and fuzzing.
TransportPtr memory_transport(Bytes incoming, size_t max_read = 16384);
}  // namespace net
