#pragma once
// The shell's own HTTP client for its services (feeds, the version check, the
// usage report, the updater): one blocking request at a time, a fresh
// connection for each, http and https only, redirects included.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {

inline constexpr size_t kHttpBodyLimit = size_t{16} << 20;

// How every request of one client goes out.
struct HttpProfile {
  std::string user_agent;  // empty: the library's default header
  std::chrono::milliseconds timeout{12000};  // the whole exchange, body included
  long max_redirects = 10;
  size_t body_limit = kHttpBodyLimit;
};

struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Told, on the sending thread, when the final head has come (with its
  // Content-Length when it gave one) and as each piece of the body arrives.
  std::function<void(std::optional<uint64_t> length)> on_head = {};
  std::function<void(size_t bytes)> on_body = {};
};

struct HttpResponse {
  long status = 0;
  std::string body;
};

// Where a request failed: before the response came (address, scheme,
// connection, TLS, redirects, time-out, a body over the limit), or while its
// body was read.
enum class HttpStage { Send, Read };

struct HttpFailure {
  HttpStage stage = HttpStage::Send;
  std::string text;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Blocks until the whole body has arrived; the status is not judged.
  virtual std::expected<HttpResponse, HttpFailure> send(const HttpRequest& request) = 0;
};

// The client over libcurl: one easy handle per request, so nothing is
// shared between requests.
std::unique_ptr<HttpClient> make_http_client(HttpProfile profile);

}  // namespace host
