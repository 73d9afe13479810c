#include "cdp_ws/cdp_http.h"

#include "base/ascii.h"
#include "cdp_tables.h"

namespace cdp_ws {

namespace {

std::string status_response(std::string_view status, std::string_view body) {
  return "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: application/json\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + std::string(body);
}

bool names_this_port(std::string_view host, uint16_t port) {
  const std::string suffix = ":" + std::to_string(port);
  if (!host.ends_with(suffix)) return false;
  const std::string_view name = host.substr(0, host.size() - suffix.size());
  return name == "127.0.0.1" || base::equals_ignore_ascii_case(name, "localhost");
}

}  // namespace

std::string websocket_url(uint16_t port) {
  return "ws://127.0.0.1:" + std::to_string(port) + std::string(kWebSocketPath);
}

std::string cdp_http_route(std::string_view path, uint16_t port) {
  if (path.starts_with("/json/version"))
    return R"({"Browser":"Ombrix/0.1","Protocol-Version":"1.3","webSocketDebuggerUrl":")" + websocket_url(port) +
           "\"}";
  if (path.starts_with("/json/protocol")) return std::string(kProtocolDescriptor);
  if (path.starts_with("/json/list") || path == "/json")
    return R"([{"id":"ombrix","type":"page","title":"Ombrix engine","url":"ombrix://engine","webSocketDebuggerUrl":")" +
           websocket_url(port) + "\"}]";
  return std::string(kNotFoundBody);
}

std::string http_ok_response(std::string_view body) { return status_response("200 OK", body); }

HeadAnswer cdp_answer_head(const RequestHead& head, uint16_t port, const std::vector<std::string>& allowed_origins) {
  static constexpr std::string_view kForbiddenBody = R"({"error":"forbidden"})";
  const bool host_ok = head.host && names_this_port(*head.host, port);
  bool origin_ok = !head.origin;
  for (const std::string& allowed : allowed_origins)
    if (head.origin && *head.origin == allowed) origin_ok = true;
  if (!host_ok || !origin_ok) return {HeadAnswer::Kind::Respond, status_response("403 Forbidden", kForbiddenBody)};
  if (head.upgrade) {
    if (head.target == kWebSocketPath) return {HeadAnswer::Kind::Upgrade, ""};
    return {HeadAnswer::Kind::Respond, status_response("404 Not Found", kNotFoundBody)};
  }
  return {HeadAnswer::Kind::Respond, http_ok_response(cdp_http_route(head.target, port))};
}

std::string_view too_many_connections_response() {
  static const std::string response = status_response("503 Service Unavailable", R"({"error":"too many connections"})");
  return response;
}

std::vector<std::string> allowed_origins_from(std::string_view list) {
  std::vector<std::string> out;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    std::string_view item = base::trim_ascii_space(list.substr(0, comma));
    if (!item.empty()) out.emplace_back(item);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return out;
}

std::optional<uint16_t> parse_cdp_port(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
    if (value > 65535) return std::nullopt;
  }
  return static_cast<uint16_t>(value);
}

}  // namespace cdp_ws
