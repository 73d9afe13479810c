#pragma once
// HTTP/2 connections (RFC 9113): one connection shared by any number of
// requesting threads. Callers queue their frames and wait; one reader thread
// per connection alone reads and writes the transport, dispatches the server's
// frames and wakes the callers.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "base/result.h"
#include "net/h2_frame.h"
#include "net/header_list.h"
#include "net/transport.h"

namespace net::h2 {

struct H2Request {
  std::string method;
  std::string scheme;  // "https" on a TLS transport, else "http"
  std::string authority;
  std::string path;
  HeaderList headers;
  Bytes body;
};

struct H2Response {
  uint16_t status = 0;  // 0 when no usable final ":status" arrived
  HeaderList headers;   // regular fields of every header block, trailers included
  Bytes body;
};

struct H2ConnState;

// The handle the pool shares. Dropping the last one ends the reader thread
// (once no request is in flight) and closes the transport.
class H2Connection {
 public:
  H2Connection(std::shared_ptr<H2ConnState> state, std::thread reader);
  ~H2Connection();
  H2Connection(const H2Connection&) = delete;
  H2Connection& operator=(const H2Connection&) = delete;
  H2ConnState& state() { return *state_; }

 private:
  std::shared_ptr<H2ConnState> state_;
  std::thread reader_;
};
using H2ConnectionRef = std::shared_ptr<H2Connection>;

// Writes the opening sequence on `transport` and starts its reader thread; the
// transport is the connection's from here on. Errors: "h2 mux preface: <text>",
// "h2 mux flush: <text>", "failed to spawn thread"; the transport is closed then.
base::Result<H2ConnectionRef> start_h2_connection(TransportPtr transport);

// Why a request got no response. `unprocessed`: the server never acted on it
// (the connection had failed or was going away before its stream opened, a
// GOAWAY named a lower last stream, or it was reset with REFUSED_STREAM), so it
// may be sent again on a new connection (RFC 9113 §8.7).
// `unanswered`: the connection was lost without a GOAWAY before any frame of
// the response came, as a kept connection the server closed while idle is;
// only a caller that reused the connection may take that for unprocessed.
struct H2Failure {
  std::string text;
  bool unprocessed = false;
  bool unanswered = false;
};

// Sends one request and waits for its whole response. Errors: the connection's
// error ("h2 mux: connection closed", "h2 mux: server sent GOAWAY", "h2 mux:
// PUSH_PROMISE with push disabled", frame and HPACK texts...), or for this
// request alone "h2 mux: stream reset (error N)", "h2 mux: request timed out",
// "response too large", and the unprocessed ones: "h2 mux: connection going
// away", "h2 mux: stream above the last one GOAWAY named".
std::expected<H2Response, H2Failure> exchange_request(H2Connection& connection, const H2Request& request);
// The same with the failure's text alone.
base::Result<H2Response> send_request(H2Connection& connection, const H2Request& request);

// The largest response body one stream may carry (as on HTTP/1.1).
inline constexpr size_t kMaxStreamBody = 0x20000000;

}  // namespace net::h2
