#pragma once
// A blocking WebSocket client (RFC 6455, version 13) for the script engine's
// WebSocket host: single-frame text and binary messages in both directions.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "net/transport.h"
#include "url/url.h"

namespace net {

struct WsRead {
  enum class Kind : uint8_t { Text, Binary, TimedOut, Closed };
  Kind kind = Kind::Closed;
  std::string text;  // the message's text or bytes; for Closed, the close reason
  // For Closed (RFC 6455 §7.1.5, §7.1.6): the peer's close frame gives its
  // status code (1005 when it has none) and a clean close; a connection that
  // ended without one is 1006 and not clean.
  uint16_t close_code = 1006;
  bool clean = false;
};

// Frames larger than this end the connection rather than being buffered.
inline constexpr uint64_t kMaxWebSocketFrame = 16u << 20;

class WebSocket {
 public:
  // HSTS upgrade, the shields (type websocket), connect, TLS for "wss:" and
  // "https:", and the opening handshake with its Sec-WebSocket-Accept check.
  static base::Result<WebSocket> connect(const url::Url& url);
  // A connection over an open stream whose handshake is done (tests, fuzzing).
  static WebSocket over_transport(TransportPtr stream);

  void set_read_timeout(std::optional<std::chrono::milliseconds> timeout);
  WsRead read_message();
  // Waits until read_message has something to start on without waiting for
  // the socket (input on it, or bytes already taken off it), `wake_fd` (an
  // eventfd, -1 for none) is signalled, or `limit` passes; true for input.
  bool wait_for_input(int wake_fd, std::chrono::milliseconds limit);
  base::Result<void> send_text(std::string_view text);
  base::Result<void> send_binary(std::string_view bytes);
  // A close frame with the status code and reason (RFC 6455 §5.5.1); none
  // gives a close frame without a body.
  base::Result<void> send_close(std::optional<uint16_t> code, std::string_view reason = {});

 private:
  explicit WebSocket(TransportPtr stream) : stream_(std::move(stream)) {}
  base::Result<void> send_frame(uint8_t opcode, std::string_view payload);
  TransportPtr stream_;
  std::vector<uint8_t> buffer_;
};

namespace ws {

// One frame at the front of `buffer`: its opcode and unmasked payload, with
// the frame removed. Nothing while incomplete; Oversized for a declared length
// above kMaxWebSocketFrame or with the top bit set.
struct Frame {
  uint8_t opcode = 0;
  std::vector<uint8_t> payload;
};
enum class TakeResult : uint8_t { Frame, Incomplete, Oversized };
TakeResult take_frame(std::vector<uint8_t>& buffer, Frame& out);

// A masked text frame with `mask` as its key.
std::vector<uint8_t> text_frame(std::string_view text, const uint8_t (&mask)[4]);
// A masked frame of any opcode (FIN set).
std::vector<uint8_t> masked_frame(uint8_t opcode, std::string_view payload, const uint8_t (&mask)[4]);

// base64(SHA-1(key + the RFC 6455 GUID)).
std::string accept_value(std::string_view key);

}  // namespace ws
}  // namespace net
