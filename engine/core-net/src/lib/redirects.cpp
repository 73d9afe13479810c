// The fetch pipeline's entry points that follow redirects: through the cache,
// plain, and for scripts with their own method, headers and body.
#include <array>

#include "base/ascii.h"
#include "lib/request_target.h"
#include "net/fetch_pipeline.h"
#include "net/seams.h"
#include "net/netlog.h"
#include "net/shields.h"

namespace net {
namespace {

// 304 is left out on purpose: fetch_with_cache_hop treats it as a successful revalidation.
bool is_redirect_status(uint16_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

void store_response_cookies(CookieJar& jar, const url::Url& url, const FetchResponse& response) {
  auto values = set_cookie_values(response);
  if (!values.empty()) store_set_cookies(jar, url, values);
}

// One hop of a cached fetch: a fresh entry answers at once, otherwise a conditional request goes
// out and a redirect calls this again with the next URL. Each hop has its own cache key, so a
// redirect may end in a cached response.
base::Result<FetchResponse> fetch_with_cache_hop(const url::Url& url, CookieJar& jar, HttpCache& cache,
                                                 std::string_view accept, std::optional<std::string_view> referrer,
                                                 int follow_ups) {
  const std::string key = url.serialize();
  // Taken before the request and used for storing as well, so the time spent on the network counts
  // towards the age of the entry.
  const auto now = wall_now();
  if (auto fresh = cache.lookup_fresh(key, now)) {
    netlog::record_cached("GET", key, fresh->body.size(), fresh->header("content-type").value_or(""));
    return std::move(*fresh);
  }
  auto [etag, last_modified] = cache.validators(key);
  auto response = send_request(url, jar, etag, last_modified, accept, referrer);
  if (!response) return response;
  // Done before the redirect is followed, so that a cookie set by a redirecting response can go
  // out with the next hop.
  store_response_cookies(jar, url, *response);
  // A redirect without a Location, or with one that does not parse, falls through and is returned
  // as an ordinary response.
  if (is_redirect_status(response->status)) {
    if (auto location = response->header("location")) {
      if (auto next = url::parse(*location, &url)) {
        // follow_ups starts at 0, so up to kMaxRedirects redirects are followed and the next one
        // fails.
        if (follow_ups >= kMaxRedirects) return base::fail("too many redirects");
        return fetch_with_cache_hop(*next, jar, cache, accept, referrer, follow_ups + 1);
      }
    }
  }
  if (response->status == 304) {
    // The caller gets the stored response, not the bodiless 304. If no entry exists under the key,
    // the 304 itself is returned.
    if (auto stored = cache.refresh(key, now)) return std::move(*stored);
  }
  cache.store(key, *response, now);
  return response;
}

// RFC 9110 §5.6.2 tchar.
bool is_token(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (base::is_ascii_alnum(c)) continue;
    if (std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) return false;
  }
  return true;
}

// Methods no script may send (the Fetch standard's forbidden methods).
bool is_forbidden_method(std::string_view upper) {
  return upper == "CONNECT" || upper == "TRACE" || upper == "TRACK";
}

// Changes only the ASCII letters a to z, whatever the locale; other bytes stay as they are.
std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return out;
}

// Writes the head only; script_fetch_loop appends the body bytes after it. Script headers that
// script_header_allowed refuses are left out silently and do not fail the request.
std::string script_head(std::string_view method, const RequestTarget& target, const FetchRequest& request,
                        const std::optional<Bytes>& body, const std::optional<std::string>& cookies) {
  std::string head = std::string(method) + " " + target.target + " HTTP/1.1\r\n";
  head += "Host: " + target.authority + "\r\n";
  head += "User-Agent: " + std::string(kUserAgent) + "\r\n";
  head += "Accept: */*\r\nAccept-Language: en-US,en;q=0.9\r\nAccept-Encoding: gzip, deflate, br\r\n";
  if (cookies) head += "Cookie: " + *cookies + "\r\n";
  // A line break in the origin would end this line early and start another header, so such an
  // origin is not sent.
  if (request.origin && request.origin->find_first_of("\r\n") == std::string::npos)
    head += "Origin: " + *request.origin + "\r\n";
  for (const auto& [name, value] : request.headers) {
    if (script_header_allowed(name, value)) head += name + ": " + value + "\r\n";
  }
  // A body that is present but empty still gets Content-Length: 0; no body gets no line.
  if (body) head += "Content-Length: " + std::to_string(body->size()) + "\r\n";
  head += "Connection: keep-alive\r\n\r\n";
  return head;
}

}  // namespace

// Decides whether a script's header may be written into the head. The name must be a token and the
// value free of line breaks and zero bytes, since either could change how the head is split into
// lines.
bool script_header_allowed(std::string_view name, std::string_view value) {
  if (!is_token(name)) return false;
  // The explicit length 3 keeps the zero byte in the search set; without it the literal would end
  // there.
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
  const std::string lower = base::to_ascii_lower(name);
  // The stack's own lines and the Fetch standard's forbidden request headers.
  static constexpr std::array<std::string_view, 22> kForbidden = {
      "host", "connection", "user-agent", "content-length", "accept-encoding", "accept-charset",
      "access-control-request-headers", "access-control-request-method", "cookie", "cookie2", "date", "dnt",
      "expect", "keep-alive", "origin", "referer", "set-cookie", "te", "trailer", "transfer-encoding", "upgrade",
      "via"};
  for (std::string_view forbidden : kForbidden) {
    if (lower == forbidden) return false;
  }
  if (lower.starts_with("proxy-") || lower.starts_with("sec-")) return false;
  // A method override naming a forbidden method is as forbidden as the method.
  if (lower == "x-http-method" || lower == "x-http-method-override" || lower == "x-method-override") {
    // The value is read as a comma-separated list and each item is tested. "GET, trace" is refused
    // because its second item becomes TRACE after trimming and upper-casing.
    std::string_view rest = value;
    for (;;) {
      const size_t comma = rest.find(',');
      if (is_forbidden_method(ascii_upper(base::trim_ascii_space(rest.substr(0, comma))))) return false;
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return true;
}

base::Result<FetchResponse> fetch_with_cache(const url::Url& url, CookieJar& jar, HttpCache& cache,
                                             std::string_view accept, std::optional<std::string_view> referrer) {
  return fetch_with_cache_hop(url, jar, cache, accept, referrer, 0);
}

base::Result<FetchResponse> fetch_document(const url::Url& url, CookieJar& jar, HttpCache& cache) {
  return fetch_with_cache(url, jar, cache, kDocumentAccept, std::nullopt);
}

// Follows redirects without the cache and without validators. Unlike the cached path, a Location
// that does not parse is an error here.
base::Result<FetchResponse> fetch_following_redirects(const url::Url& url, CookieJar& jar) {
  url::Url current = url;
  for (int hop = 0;; ++hop) {
    auto response = send_request(current, jar, std::nullopt, std::nullopt, kDocumentAccept, std::nullopt);
    if (!response) return response;
    store_response_cookies(jar, current, *response);
    auto location = is_redirect_status(response->status) ? response->header("location") : std::nullopt;
    if (!location) return response;
    // Relative locations are resolved against the URL of the current hop, not the first one.
    auto next = url::parse(*location, &current);
    if (!next) return base::fail("bad redirect location " + std::string(*location));
    if (hop >= kMaxRedirects) return base::fail("too many redirects");
    current = std::move(*next);
  }
}

base::Result<FetchResponse> fetch(const url::Url& url) {
  // An empty jar that lives for this call only: cookies set along the redirect chain are sent on
  // later hops and then dropped.
  CookieJar jar;
  return fetch_following_redirects(url, jar);
}

namespace {

// One script request's redirect loop. `read(url)` gives the Cookie line for a
// hop, `store(url, response)` keeps what its response set; both only for the
// hops the credentials mode admits (Fetch §4.5 "includeCredentials").
template <class Read, class Store>
base::Result<FetchResponse> script_fetch_loop(const url::Url& url, const FetchRequest& request, Read read, Store store) {
  // An empty method means GET. Upper-casing comes before the checks, so "trace" is refused like
  // TRACE.
  std::string method = request.method.empty() ? "GET" : ascii_upper(request.method);
  // Checked before anything is built or sent: a method is written into the request line.
  if (!is_token(method) || is_forbidden_method(method)) return base::fail("bad method " + request.method);
  std::optional<Bytes> body = request.body;
  url::Url current = url;
  // Once one hop leaves the credentials origin this stays true, even if a later redirect returns.
  // In SameOrigin mode a chain from origin A to B and back to A carries cookies on the first hop
  // only.
  bool tainted = false;
  for (int hop = 0;; ++hop) {
    auto target = request_target(current);
    if (!target) return base::fail(target.error());
    if (current.origin() != request.credentials_origin) tainted = true;
    const bool credentialed = request.credentials == FetchRequest::Credentials::Include ||
                              (request.credentials == FetchRequest::Credentials::SameOrigin && !tainted);
    const std::optional<std::string> cookies = credentialed ? read(target->upgraded) : std::nullopt;
    // The bytes are rebuilt on every hop, because target, cookies, method and body can all differ
    // from the previous one.
    std::string bytes = script_head(method, *target, request, body, cookies);
    if (body) bytes.append(body->begin(), body->end());
    // Checked on each hop, so a redirect to a blocked address is stopped as well.
    if (auto reason = shields_check(target->upgraded, RequestType::Xhr)) {
      return base::fail("blocked by filter rule " + *reason);
    }
    auto response = exchange(*target, method, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    if (!response) return response;
    // Without credentials, cookies in the response are ignored too, not just left out of the
    // request.
    if (credentialed) store(current, *response);
    auto location = is_redirect_status(response->status) ? response->header("location") : std::nullopt;
    if (!location) return response;
    // RFC 9110 §15.4: 303 always turns into GET; 301 and 302 do for anything but GET and HEAD.
    const uint16_t status = response->status;
    // A POST answered with 302 goes on as a GET without body or Content-Length. After 307 and 308
    // the method and body are sent again unchanged.
    if (status == 303 || ((status == 301 || status == 302) && method != "GET" && method != "HEAD")) {
      method = "GET";
      body.reset();
    }
    auto next = url::parse(*location, &current);
    if (!next) return base::fail("bad redirect location " + std::string(*location));
    if (hop >= kMaxRedirects) return base::fail("too many redirects");
    current = std::move(*next);
  }
}

}  // namespace

// Takes no lock, so no other thread may use the jar during the whole call, network time included.
base::Result<FetchResponse> script_fetch(const url::Url& url, const FetchRequest& request, CookieJar& jar) {
  return script_fetch_loop(
      url, request, [&](const url::Url& at) { return cookie_header(jar, at); },
      [&](const url::Url& at, const FetchResponse& response) { store_response_cookies(jar, at, response); });
}

// The same loop for a jar shared between threads.
base::Result<FetchResponse> script_fetch(const url::Url& url, const FetchRequest& request, SharedCookieJar& jar) {
  return script_fetch_loop(
      url, request,
      [&](const url::Url& at) {
        // Held only while the cookie line is built, and again while cookies are stored, never
        // during the exchange. A slow server therefore does not block other users of the jar, and
        // their changes show up on the next hop.
        std::lock_guard hold(jar.lock);
        return cookie_header(jar.jar, at);
      },
      [&](const url::Url& at, const FetchResponse& response) {
        std::lock_guard hold(jar.lock);
        store_response_cookies(jar.jar, at, response);
      });
}

}  // namespace net
