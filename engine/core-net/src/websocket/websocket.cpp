// The WebSocket client: connect with the opening handshake, read and send.
#include <poll.h>

#include <array>
#include <charconv>

#include "base/ascii.h"
#include "base/utf8.h"
#include "net/fetch_pipeline.h"
#include "net/pool.h"
#include "net/random.h"
#include "net/seams.h"
#include "net/shields.h"
#include "net/tls.h"
#include "net/websocket.h"
#include "security/digest.h"

namespace net {
namespace {

// Opens a WebSocket over a plain or TLS transport and then exchanges messages on it. `connect`
// settles the URL, filter check and port before it opens a socket, and hands over the stream only
// once the server's reply passes `handshake_accepted`. `read_message` alternates between cutting
// frames from `buffer_` and reading more from `stream_`, and `wait_for_input` looks at the same
// buffer before it polls. The send methods meet in `send_frame`, which masks the payload.
constexpr size_t kMaxHandshakeHead = 8192;
constexpr size_t kWsReadPiece = 4096;

// Falls back to the scheme's default when the port is empty, not entirely digits or above 65535:
// "8080" gives 8080, while "70000" gives 443 with TLS and 80 without.
uint16_t ws_port(const url::Url& url, bool tls) {
  const std::string text = url.port_str();
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 65535) {
    return tls ? 443 : 80;
  }
  return static_cast<uint16_t>(value);
}

std::string_view first_line(std::string_view head) { return head.substr(0, head.find_first_of("\r\n")); }

// The value of header `name` in a response head (the first such line).
std::optional<std::string_view> head_value(std::string_view head, std::string_view name) {
  // `at` stands on the line break before the line to examine, so the search starts after the
  // status line. The closing blank line has no colon and ends the loop.
  size_t at = head.find("\r\n");
  while (at != std::string_view::npos && at + 2 < head.size()) {
    const size_t start = at + 2;
    const size_t end = head.find("\r\n", start);
    const std::string_view line = head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && base::equals_ignore_ascii_case(line.substr(0, colon), name)) {
      return base::trim_ascii_space(line.substr(colon + 1));
    }
    at = end;
  }
  return std::nullopt;
}

// RFC 6455 §4.1, the client's checks of the server's opening handshake.
bool handshake_accepted(std::string_view head, std::string_view key) {
  // `read_handshake_head` returns what it has when the stream ends or the size limit is reached,
  // so a cut-off head is refused here.
  if (!head.ends_with("\r\n\r\n")) return false;
  const std::string_view line = first_line(head);
  if (line.size() < 12 || !(line.starts_with("HTTP/1.1 101") || line.starts_with("HTTP/1.0 101"))) return false;
  // The 12 characters checked above end with the status code. The next must be a space, so
  // "HTTP/1.1 1010" is refused while a bare "HTTP/1.1 101" passes.
  if (line.size() > 12 && line[12] != ' ') return false;
  auto upgrade = head_value(head, "Upgrade");
  if (!upgrade || !base::equals_ignore_ascii_case(*upgrade, "websocket")) return false;
  auto connection = head_value(head, "Connection");
  // Searched rather than compared, because the header can be a list such as "keep-alive, Upgrade".
  if (!connection || base::to_ascii_lower(*connection).find("upgrade") == std::string::npos) return false;
  auto accept = head_value(head, "Sec-WebSocket-Accept");
  // Compared exactly, since case matters in base64.
  return accept && *accept == ws::accept_value(key);
}

base::Result<std::string> read_handshake_head(Transport& stream) {
  std::string head;
  uint8_t byte = 0;
  // Byte by byte, so a frame sent right after the head stays in the stream.
  while (head.size() < kMaxHandshakeHead && !head.ends_with("\r\n\r\n")) {
    auto got = stream.read({&byte, 1});
    if (!got) return base::fail("ws handshake read: " + got.error());
    if (*got == 0) break;
    head.push_back(static_cast<char>(byte));
  }
  return head;
}

}  // namespace

base::Result<WebSocket> WebSocket::connect(const url::Url& requested) {
  // Done first, so that the filter check, the choice of TLS and the default port all use the
  // upgraded URL.
  const url::Url url = hsts_upgrade(requested).value_or(requested);
  if (auto reason = shields_check(url, RequestType::Websocket)) return base::fail("blocked by filter rule " + *reason);
  const std::string protocol = url.protocol();
  const bool tls = protocol == "wss:" || protocol == "https:";
  const std::string host = url.host_str();
  if (host.empty()) return base::fail("ws: no host");
  const uint16_t port = ws_port(url, tls);
  std::string target = url.path_str();
  if (target.empty()) target = "/";
  target += url.search();

  auto socket = pool::connect_origin(host, port);
  if (!socket) return base::fail("ws connect " + host + ":" + std::to_string(port) + ": " + socket.error());
  // The same limit bounds the socket's reads and writes and, separately, the TLS handshake. The
  // socket timeouts stay in force after `connect` until they are set again.
  const Timeouts& limits = timeouts();
  (void)sys::set_read_timeout(*socket, limits.websocket);
  (void)sys::set_write_timeout(*socket, limits.websocket);
  TransportPtr stream;
  if (tls) {
    auto config = websocket_tls_config();
    if (!config) return base::fail("ws tls: " + config.error());
    auto secured = tls_transport(std::move(*socket), **config, host, limits.websocket);
    if (!secured) {
      const std::string& error = secured.error();
      // Depends on the wording used by `tls_transport`: a change to its "bad server name" text
      // changes the prefix reported here.
      return base::fail(error.starts_with("bad server name") ? "ws name: " + error : "ws tls: " + error);
    }
    stream = std::move(*secured);
  } else {
    stream = plain_transport(std::move(*socket));
  }

  // RFC 6455 §4.1: a fresh random 16-byte nonce per connection.
  std::array<uint8_t, 16> nonce{};
  random_bytes(nonce);
  // Sent as 24 base64 characters and kept, because the server's accept value is checked against
  // it.
  const std::string key = security::base64_encode(security::ByteView(nonce.data(), nonce.size()));
  // A URL naming its port keeps it on the Host line (RFC 6455 §4.1, item 4).
  const std::string host_line = url.port_str().empty() ? host : host + ":" + url.port_str();
  const std::string request = "GET " + target + " HTTP/1.1\r\nHost: " + host_line +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
                              "\r\nSec-WebSocket-Version: 13\r\n\r\n";
  if (auto written = stream->write_all({reinterpret_cast<const uint8_t*>(request.data()), request.size()});
      !written) {
    return base::fail("ws write: " + written.error());
  }
  (void)stream->flush();
  auto head = read_handshake_head(*stream);
  if (!head) return base::fail(head.error());
  // The server may send bytes that are not UTF-8, and its first line can end up in the error text.
  const std::string text = base::utf8_lossy(*head);
  if (!handshake_accepted(text, key)) return base::fail("ws handshake failed: " + std::string(first_line(text)));
  return WebSocket(std::move(stream));
}

WebSocket WebSocket::over_transport(TransportPtr stream) { return WebSocket(std::move(stream)); }

void WebSocket::set_read_timeout(std::optional<std::chrono::milliseconds> timeout) {
  if (stream_) (void)stream_->set_read_timeout(timeout.value_or(std::chrono::milliseconds(0)));
}

// One read may bring several frames; those left over stay in `buffer_` for the next call. After a
// timeout a partial frame stays there too, so the call can simply be repeated.
WsRead WebSocket::read_message() {
  if (!stream_) return {};
  for (;;) {
    ws::Frame frame;
    switch (ws::take_frame(buffer_, frame)) {
      case ws::TakeResult::Oversized:
        buffer_.clear();
        return {};
      case ws::TakeResult::Frame: {
        if (frame.opcode == 8) {
          WsRead closed;
          // Set only when a close frame arrived, which tells a closing handshake from a lost
          // connection.
          closed.clean = true;
          // The code is big-endian: 03 E8 is 1000. 1005 is the reserved value for a close frame
          // without a code.
          closed.close_code =
              frame.payload.size() >= 2 ? static_cast<uint16_t>(frame.payload[0] << 8 | frame.payload[1]) : 1005;
          // RFC 6455 §7.1.6: the reason is the UTF-8 after the code.
          if (frame.payload.size() > 2) {
            std::string reason(frame.payload.begin() + 2, frame.payload.end());
            // An invalid reason is left out, but the close code is still reported.
            if (base::utf8_valid(reason)) closed.text = std::move(reason);
          }
          return closed;
        }
        if (frame.opcode == 2)
          return {WsRead::Kind::Binary, std::string(frame.payload.begin(), frame.payload.end())};
        // `continue` restarts the outer loop, so the next frame already in `buffer_` is tried
        // before the stream is read.
        if (frame.opcode != 1) continue;
        const std::string_view text(reinterpret_cast<const char*>(frame.payload.data()), frame.payload.size());
        if (!base::utf8_valid(text)) continue;
        return {WsRead::Kind::Text, std::string(text)};
      }
      // Leaves only the switch and goes on to the read below.
      case ws::TakeResult::Incomplete: break;
    }
    std::array<uint8_t, kWsReadPiece> piece{};
    auto got = stream_->read(piece);
    if (!got) return {got.error() == sys::kTimedOut ? WsRead::Kind::TimedOut : WsRead::Kind::Closed, {}};
    if (*got == 0) return {};
    buffer_.insert(buffer_.end(), piece.begin(), piece.begin() + static_cast<ptrdiff_t>(*got));
  }
}

// True means that `read_message` should be called now. Input may already be in `buffer_` or inside
// the TLS layer, where polling the descriptor would not show it.
bool WebSocket::wait_for_input(int wake_fd, std::chrono::milliseconds limit) {
  if (!stream_ || !buffer_.empty() || stream_->buffered_input()) return true;
  const int fd = stream_->poll_fd();
  if (fd < 0) return true;
  // The second entry lets another thread end the wait; a negative `wake_fd` leaves it out. If only
  // that entry fires, `fds[0].revents` stays 0 and the result is false.
  pollfd fds[2] = {{fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
  const int ready = ::poll(fds, wake_fd >= 0 ? 2 : 1, static_cast<int>(limit.count()));
  // A failed poll reads at once: the read reports what is wrong.
  return ready < 0 || fds[0].revents != 0;
}

base::Result<void> WebSocket::send_text(std::string_view text) { return send_frame(1, text); }

base::Result<void> WebSocket::send_binary(std::string_view bytes) { return send_frame(2, bytes); }

base::Result<void> WebSocket::send_close(std::optional<uint16_t> code, std::string_view reason) {
  if (!code) return send_frame(8, {});
  // The code goes high byte first, so 1000 becomes 03 E8. These two bytes leave 123 of the 125 for
  // the reason.
  std::string payload = {static_cast<char>(*code >> 8), static_cast<char>(*code & 0xFF)};
  // A control frame carries at most 125 bytes (RFC 6455 §5.5).
  payload += reason.substr(0, 123);
  return send_frame(8, payload);
}

base::Result<void> WebSocket::send_frame(uint8_t opcode, std::string_view payload) {
  if (!stream_) return base::fail("ws send: closed");
  // RFC 6455 §5.3: a fresh, unpredictable masking key for every frame.
  uint8_t mask[4];
  random_bytes(mask);
  // Header and payload are built in one buffer and go out with one `write_all`.
  const std::vector<uint8_t> frame = ws::masked_frame(opcode, payload, mask);
  if (auto written = stream_->write_all(frame); !written) return base::fail("ws send: " + written.error());
  if (auto flushed = stream_->flush(); !flushed) return base::fail("ws send: " + flushed.error());
  return {};
}

}  // namespace net
