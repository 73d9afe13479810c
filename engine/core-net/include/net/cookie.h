#pragma once
// The in-memory cookie jar: a subset of RFC 6265 (domain and path matching,
// default paths, Secure, deletion through Max-Age; no expiry times), with
// public-suffix Domain attributes refused as RFC 6265 §5.3 step 5 says.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/url.h"

namespace net {

struct Cookie {
  std::string name;    // never empty
  std::string value;   // after the first '=', further '=' kept
  std::string domain;  // the request host when host_only, else the Domain attribute (lower case, no leading dots)
  std::string path;
  bool secure = false;
  bool host_only = false;
  bool operator==(const Cookie&) const = default;
};

// Cookies in insertion order; a replaced cookie moves to the end.
struct CookieJar {
  std::vector<Cookie> cookies;
};

// A jar that requests on several threads share: every read and write of
// `jar` holds `lock`, never across a network exchange.
struct SharedCookieJar {
  std::mutex lock;
  CookieJar jar;
};

// Applies the Set-Cookie values of one response, in order, for the request URL.
void store_set_cookies(CookieJar& jar, const url::Url& url, const std::vector<std::string>& values);
// The Cookie line for a request to `url`, or nothing when no cookie matches.
std::optional<std::string> cookie_header(const CookieJar& jar, const url::Url& url);
bool cookie_matches(const Cookie& cookie, std::string_view host, std::string_view path, bool secure_request);

// Whether the name is a public suffix ("com", "co.uk"; any name the list does
// not know with one label), from libpsl and Debian's public suffix list.
bool is_public_suffix(std::string_view domain);

}  // namespace net
