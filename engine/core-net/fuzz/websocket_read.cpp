// Any byte stream from a server reads as messages, then Closed, without a
// crash or unbounded buffering.
#include <cstddef>
#include <cstdint>

#include "net/pool.h"
#include "net/websocket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
  auto socket = net::WebSocket::over_transport(net::memory_transport({data, data + size}, piece));
  for (size_t i = 0; i <= size; ++i) {
    if (socket.read_message().kind != net::WsRead::Kind::Text) break;
  }
  return 0;
}
