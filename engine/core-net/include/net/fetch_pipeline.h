#pragma once
// The fetch pipeline: one HTTP/1.1 request built from a URL, upgraded by HSTS,
// checked by the shields, answered by a capsule replay or the connection pool,
// read, logged and recorded; and the entry points above it that add the
// cache, cookies and redirects.
#include <optional>
#include <span>
#include <string_view>

#include "base/result.h"
#include "net/cookie.h"
#include "net/fetch.h"
#include "net/http_cache.h"

namespace net {

inline constexpr std::string_view kUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 "
    "Safari/537.36";
inline constexpr std::string_view kDocumentAccept =
    "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8";
// The first request and at most this many follow-ups.
inline constexpr int kMaxRedirects = 5;

// One GET exchange, no redirects, no cache, cookies only read.
base::Result<FetchResponse> send_request(const url::Url& url, const CookieJar& jar,
                                         const std::optional<std::string>& if_none_match,
                                         const std::optional<std::string>& if_modified_since, std::string_view accept,
                                         std::optional<std::string_view> referrer);
// send_request behind the cache, storing cookies and following redirects.
base::Result<FetchResponse> fetch_with_cache(const url::Url& url, CookieJar& jar, HttpCache& cache,
                                             std::string_view accept, std::optional<std::string_view> referrer);
base::Result<FetchResponse> fetch_document(const url::Url& url, CookieJar& jar, HttpCache& cache);
base::Result<FetchResponse> fetch_following_redirects(const url::Url& url, CookieJar& jar);
// fetch_following_redirects with a fresh jar that is dropped afterwards.
base::Result<FetchResponse> fetch(const url::Url& url);
// A script's request: its method, headers and body, its own redirect loop.
// Errors besides the pipeline's: "bad method <method>".
// The request's credentials mode decides, hop by hop, whether the jar is read
// and written.
base::Result<FetchResponse> script_fetch(const url::Url& url, const FetchRequest& request, CookieJar& jar);
// The same with a jar other threads use meanwhile.
base::Result<FetchResponse> script_fetch(const url::Url& url, const FetchRequest& request, SharedCookieJar& jar);

// The pool's exchange, timed on standard error when OMBRIX_NET_TIMING is set.
base::Result<Bytes> send_timed(std::string_view host, uint16_t port, bool tls, std::span<const uint8_t> request);
std::optional<url::Url> hsts_upgrade(const url::Url& url);
void hsts_record(std::string_view host, const FetchResponse& response, bool tls);

// Whether a script may send a header of this name and value: a token name, a
// value without CR, LF or NUL, and not one the network stack writes itself or
// the Fetch standard forbids.
bool script_header_allowed(std::string_view name, std::string_view value);

}  // namespace net
