#pragma once
// The DevTools-protocol server: discovery over HTTP and one websocket session
// per client on one loopback TCP port, with its own network threads and a
// pool on which requests wait for the engine.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cdp_ws/cdp_dispatch.h"
#include "cdp_ws/cdp_http.h"

namespace cdp_ws {

inline constexpr size_t kMaxConnections = 16;
inline constexpr size_t kMaxMessageBytes = size_t{16} << 20;
inline constexpr size_t kMaxHeadBytes = 8 * 1024;
inline constexpr int kHeadSeconds = 5;

class CdpServer {
 public:
  ~CdpServer();
  CdpServer(const CdpServer&) = delete;
  CdpServer& operator=(const CdpServer&) = delete;
  // The port the listener bound (read back from the socket).
  uint16_t port() const;

  struct Impl;
  explicit CdpServer(std::unique_ptr<Impl> impl);

 private:
  std::unique_ptr<Impl> impl_;
};

// Binds 127.0.0.1:port (0: the system picks one) and serves until the
// server is destroyed. On standard error: "engine: CDP ws transport on
// ws://127.0.0.1:PORT/devtools/page/ombrix" once bound, or "engine: CDP ws
// bind failed on port PORT: ERROR" (and nothing is returned).
std::unique_ptr<CdpServer> cdp_listen(uint16_t port, CdpCallbacks callbacks, std::vector<std::string> allowed_origins);

// A request head as the server reads it (at most kMaxHeadBytes); nothing
// when it does not parse. For the fuzzer and the tests.
std::optional<RequestHead> parse_request_head(std::string_view bytes);

}  // namespace cdp_ws

namespace cdp_ws {

// The server over the engine thread behind `bridge`: its three callbacks
// made now, the allowed origins from OMBRIX_CDP_ALLOW_ORIGINS.
std::unique_ptr<CdpServer> start_cdp_server(engine_bridge::EngineBridge& bridge, uint16_t port);

// OMBRIX_CDP_PORT as a port (parse_cdp_port); nothing when unset or not one.
std::optional<uint16_t> cdp_port_from_env();

}  // namespace cdp_ws
