#pragma once
// The DevTools server's HTTP side: the discovery bodies, the checks every
// request head passes (Host names this loopback port, an Origin is one the
// user allowed), and the complete responses the server writes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cdp_ws {

inline constexpr std::string_view kWebSocketPath = "/devtools/page/ombrix";
inline constexpr std::string_view kNotFoundBody = R"({"error":"not found"})";

// "ws://127.0.0.1:PORT/devtools/page/ombrix"
std::string websocket_url(uint16_t port);

// The discovery body for a request path, matched as sent (query included):
// "/json/version…" the version, "/json/protocol…" the protocol descriptor,
// "/json/list…" or "/json" the target list, anything else not found.
std::string cdp_http_route(std::string_view path, uint16_t port);

// "HTTP/1.1 200 OK", Content-Type application/json, Content-Length, Connection: close.
std::string http_ok_response(std::string_view body);

// What a request head asks of the server, once parsed.
struct RequestHead {
  std::string target;
  std::optional<std::string> host;
  std::optional<std::string> origin;
  bool upgrade = false;  // a websocket opening handshake
};

struct HeadAnswer {
  enum class Kind { Respond, Upgrade } kind = Kind::Respond;
  std::string response;  // the whole response for Respond
};

// Host must be 127.0.0.1:PORT or localhost:PORT (no DNS-rebound name gets
// in); a request with an Origin not in `allowed_origins` is refused too
// (no web page reaches the server from a browser). Both give 403. A
// websocket handshake is taken only on kWebSocketPath; elsewhere it is 404.
HeadAnswer cdp_answer_head(const RequestHead& head, uint16_t port, const std::vector<std::string>& allowed_origins);

// The response a connection past the cap gets before it is closed.
std::string_view too_many_connections_response();

// The allowed origins from OMBRIX_CDP_ALLOW_ORIGINS (comma-separated, blanks
// around each trimmed, empty entries dropped; none when unset).
std::vector<std::string> allowed_origins_from(std::string_view list);

// OMBRIX_CDP_PORT's text as a port: an optional "+", decimal digits only,
// at most 65535, no blanks; nothing otherwise.
std::optional<uint16_t> parse_cdp_port(std::string_view text);

}  // namespace cdp_ws
