// The fetch pipeline's single exchange: request target, GET head, HSTS, the
// shields, the capsule store, the pool, the response reader and the log.
#include "net/fetch_pipeline.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <shared_mutex>

#include "base/env.h"
#include "lib/request_target.h"
#include "net/capsule.h"
#include "net/netlog.h"
#include "net/pool.h"
#include "net/response_reader.h"
#include "net/seams.h"
#include "net/shields.h"
#include "security/hsts.h"

namespace net {
namespace {

// The one HSTS store of the process. Lookups take the lock shared and hsts_record takes it
// exclusively.
struct HstsState {
  std::shared_mutex lock;
  security::HstsStore store;
};

// The local static is built on first use, and the language makes that initialization thread-safe.
HstsState& hsts_state() {
  static HstsState state;
  return state;
}

// A clock set before 1970 counts as 0, because a negative count would wrap to a huge unsigned
// time.
uint64_t hsts_now_seconds() {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wall_now().time_since_epoch()).count();
  return seconds < 0 ? 0 : static_cast<uint64_t>(seconds);
}

void append_line(std::string& head, std::string_view name, std::string_view value) {
  head.append(name).append(": ").append(value).append("\r\n");
}

}  // namespace

base::Result<RequestTarget> request_target(const url::Url& url) {
  RequestTarget out;
  auto upgraded = hsts_upgrade(url);
  out.upgraded = upgraded ? std::move(*upgraded) : url;
  out.host = out.upgraded.host_str();
  if (out.host.empty()) return base::fail("no host");
  if (out.upgraded.scheme == "http") {
    out.port = 80;
  } else if (out.upgraded.scheme == "https") {
    out.port = 443;
    out.tls = true;
  } else {
    return base::fail("unsupported scheme " + out.upgraded.scheme);
  }
  out.authority = out.host;
  // RFC 9112 §3.2: Host carries the port whenever the URL names one.
  if (out.upgraded.port) {
    out.port = *out.upgraded.port;
    out.authority += ":" + std::to_string(out.port);
  }
  out.target = out.upgraded.path_str();
  // The request line needs a path even when the URL has none.
  if (out.target.empty()) out.target = "/";
  if (out.upgraded.query) out.target += "?" + *out.upgraded.query;
  return out;
}

// A capsule replay is answered before anything touches the network, the log or the HSTS store.
// Otherwise the request is sent, the raw bytes are parsed, and only a response that parsed reaches
// HSTS and the capsule store.
base::Result<FetchResponse> exchange(const RequestTarget& target, std::string_view method,
                                     std::span<const uint8_t> request) {
  const std::string url_text = target.upgraded.serialize();
  // There are three outcomes: no value means go to the network, a value holding an error fails the
  // request, and a value holding a response is returned as the answer.
  if (auto replay = capsule_replay_lookup(method, url_text)) {
    if (!*replay) return base::fail((*replay).error());
    FetchResponse response;
    response.url = target.upgraded;
    response.status = (*replay)->status;
    response.headers = std::move((*replay)->headers);
    response.body = std::move((*replay)->body);
    return response;
  }
  auto pending = netlog::begin(method, url_text);
  auto raw = send_timed(target.host, target.port, target.tls, request);
  if (!raw) {
    if (pending) netlog::finish(std::move(*pending), raw.error());
    return base::fail(raw.error());
  }
  auto response = read_response(*raw, target.upgraded);
  if (!response) return base::fail(response.error());
  hsts_record(target.host, *response, target.tls);
  if (pending) {
    netlog::finish_ok(std::move(*pending), response->status, response->body.size(),
                      response->header("content-type").value_or(""));
  }
  // Runs after read_response, so the body recorded here has its chunked framing and any known
  // content coding already removed.
  capsule_record(method, url_text, response->status, response->headers, response->body);
  return response;
}

// Builds a complete GET head, with the two validators making it conditional when present, and
// hands it to exchange. No redirect is followed and no cookie is stored here; the callers do both.
base::Result<FetchResponse> send_request(const url::Url& url, const CookieJar& jar,
                                         const std::optional<std::string>& if_none_match,
                                         const std::optional<std::string>& if_modified_since, std::string_view accept,
                                         std::optional<std::string_view> referrer) {
  auto target = request_target(url);
  if (!target) return base::fail(target.error());
  std::string head = "GET " + target->target + " HTTP/1.1\r\n";
  append_line(head, "Host", target->authority);
  append_line(head, "User-Agent", kUserAgent);
  append_line(head, "Accept", accept);
  append_line(head, "Accept-Language", "en-US,en;q=0.9");
  append_line(head, "Accept-Encoding", "gzip, deflate, br");
  if (referrer && !referrer->empty() && *referrer != "null") {
    append_line(head, "Referer", std::string(*referrer) + "/");
    append_line(head, "Sec-Fetch-Dest", "image");
    append_line(head, "Sec-Fetch-Mode", "no-cors");
    append_line(head, "Sec-Fetch-Site", "cross-site");
  }
  // Cookies are looked up for the URL after the HSTS upgrade, the one that is really requested.
  if (auto cookies = cookie_header(jar, target->upgraded)) append_line(head, "Cookie", *cookies);
  if (if_none_match) append_line(head, "If-None-Match", *if_none_match);
  if (if_modified_since) append_line(head, "If-Modified-Since", *if_modified_since);
  append_line(head, "Connection", "keep-alive");
  head += "\r\n";

  // Must stay ahead of exchange, so that a blocked request neither opens a connection nor gets a
  // replayed answer.
  if (auto reason = shields_check(target->upgraded, guess_request_type(target->upgraded, accept))) {
    return base::fail("blocked by filter rule " + *reason);
  }
  return exchange(*target, "GET", {reinterpret_cast<const uint8_t*>(head.data()), head.size()});
}

base::Result<Bytes> send_timed(std::string_view host, uint16_t port, bool tls, std::span<const uint8_t> request) {
  const bool timing = base::env_value_now("OMBRIX_NET_TIMING").has_value();
  // The steady clock keeps the measured time right when the system time is changed during the
  // request.
  const auto start = std::chrono::steady_clock::now();
  auto result = pool::send(host, port, tls, request);
  if (timing) {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The host is a string view without a guaranteed terminating zero, so its length is passed to
    // the format.
    std::fprintf(stderr, "[net] %.*s request: %.0fms (%s)\n", static_cast<int>(host.size()), host.data(),
                 std::round(ms), result ? "ok" : "err");
  }
  return result;
}

// Gives a URL only when the store upgrades this one; request_target keeps the original otherwise.
// The shared lock lets lookups run side by side.
std::optional<url::Url> hsts_upgrade(const url::Url& url) {
  HstsState& state = hsts_state();
  std::shared_lock guard(state.lock);
  return state.store.upgrade(url, hsts_now_seconds());
}

// The header counts only over TLS, since anyone on the path could forge it in a plain HTTP
// response. exchange calls this before the status is judged, so redirects and error responses set
// the policy too.
void hsts_record(std::string_view host, const FetchResponse& response, bool tls) {
  if (!tls) return;
  auto value = response.header("strict-transport-security");
  if (!value) return;
  HstsState& state = hsts_state();
  std::unique_lock guard(state.lock);
  state.store.store_header(host, *value, true, hsts_now_seconds());
}

}  // namespace net
