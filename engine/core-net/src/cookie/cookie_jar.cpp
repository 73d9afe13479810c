// Storing Set-Cookie values (RFC 6265 §5.2, §5.3) and building the Cookie
// line (§5.4) for the subset the engine keeps.
#include <algorithm>
#include <charconv>

#include "base/ascii.h"
#include "base/unicode.h"
#include "net/cookie.h"

namespace net {
namespace {

// Turns Set-Cookie header values into jar entries and picks the entries that go back out on a
// request. On the way in, a value is split into a name, a value and attributes, its domain is
// checked against the responding host, its path is settled, and it then replaces or removes the
// entry with the same identity. On the way out, the jar is filtered by host, path and scheme, and
// the matches are joined into one line. The jar belongs to the caller and nothing here locks it.
// The domain test demands a dot before the suffix, so "badexample.com" does not match
// "example.com".
bool cookie_domain_matches(std::string_view host, std::string_view domain) {
  return host == domain ||
         (host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.');
}

// RFC 6265 §5.1.4: the directory of the request path.
std::string cookie_default_path(const url::Url& url) {
  // "/a/b/c" gives "/a/b", while "/a" gives "/" because its last slash is also its first.
  const std::string path = url.path_str();
  if (path.empty() || path[0] != '/') return "/";
  const size_t last = path.rfind('/');
  return last == 0 ? "/" : path.substr(0, last);
}

// Signed decimal with an optional sign, digits only, no overflow.
std::optional<int64_t> parse_max_age(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Checked again after the sign is removed, so a lone "-" or a second sign is refused here.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return base::is_ascii_digit(c); })) {
    return std::nullopt;
  }
  // Read as the magnitude first: "-9223372036854775808" fits, its positive does not.
  uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (negative) {
    if (magnitude > uint64_t{1} << 63) return std::nullopt;
    // Unsigned negation wraps and the cast brings it back: 5 becomes 2^64 - 5, which reads as -5.
    // A magnitude of exactly 2^63 becomes INT64_MIN without signed overflow.
    return static_cast<int64_t>(0 - magnitude);
  }
  if (magnitude > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<int64_t>(magnitude);
}

// Keeps the raw Domain and Path attributes beside the cookie, since both can only be settled once
// the request URL is known.
struct ParsedSetCookie {
  Cookie cookie;
  std::optional<std::string> domain_attribute;
  std::optional<std::string> path_attribute;
  bool deletion = false;
};

// Splits on ';'. The first piece must be the name=value pair and later ones are attributes;
// unknown attributes are ignored, and a repeated Path or Domain overwrites the earlier one.
// Nothing is returned when the pair lacks '=' or has an empty name.
std::optional<ParsedSetCookie> parse_set_cookie(std::string_view header) {
  ParsedSetCookie parsed;
  size_t at = 0;
  bool first = true;
  // The bound is inclusive so that an empty header still yields one empty piece, which the pair
  // check refuses. The last piece sets the position to size + 1, which ends the loop.
  while (at <= header.size()) {
    size_t end = header.find(';', at);
    if (end == std::string_view::npos) end = header.size();
    const std::string_view piece = header.substr(at, end - at);
    at = end + 1;
    const size_t eq = piece.find('=');
    if (first) {
      first = false;
      const std::string_view pair = base::trim_white_space(piece);
      // Only the first '=' separates, so "a=b=c" stores the value "b=c".
      const size_t pair_eq = pair.find('=');
      if (pair_eq == std::string_view::npos) return std::nullopt;
      parsed.cookie.name = base::trim_white_space(pair.substr(0, pair_eq));
      parsed.cookie.value = base::trim_white_space(pair.substr(pair_eq + 1));
      if (parsed.cookie.name.empty()) return std::nullopt;
      continue;
    }
    // Without '=' the position is npos and substr takes the whole piece, which is how a bare
    // "Secure" gets its name.
    const std::string name = base::to_ascii_lower(base::trim_white_space(piece.substr(0, eq)));
    const std::string_view value =
        eq == std::string_view::npos ? std::string_view() : base::trim_white_space(piece.substr(eq + 1));
    if (name == "path") {
      parsed.path_attribute = std::string(value);
    } else if (name == "domain") {
      const size_t first_non_dot = value.find_first_not_of('.');
      parsed.domain_attribute =
          first_non_dot == std::string_view::npos ? std::string() : base::to_ascii_lower(value.substr(first_non_dot));
    } else if (name == "secure") {
      parsed.cookie.secure = true;
    } else if (name == "max-age") {
      // Zero or a negative number marks a deletion; text that does not parse leaves the cookie as
      // it is.
      if (const auto seconds = parse_max_age(value); seconds && *seconds < 1) parsed.deletion = true;
    }
  }
  return parsed;
}

// Sets domain and host_only from the Domain attribute, or refuses the cookie.
bool assign_cookie_domain(ParsedSetCookie& parsed, const url::Url& url) {
  const std::string host = url.host_str();
  Cookie& cookie = parsed.cookie;
  const std::string& attribute = parsed.domain_attribute.value_or(std::string());
  // Host-only is the starting state, so every early acceptance below leaves the cookie bound to
  // this exact host.
  cookie.host_only = true;
  cookie.domain = host;
  if (attribute.empty()) return true;
  // An address names one host: only its own text may stand in Domain.
  if (url.host && url.host->is_ip()) return attribute == host;
  // RFC 6265 §5.3 step 5: a public suffix is only good for that very host.
  if (is_public_suffix(attribute)) return attribute == host;
  // The host must equal the attribute or lie below it: "a.example.com" may set "example.com", but
  // not "b.example.com".
  if (!cookie_domain_matches(host, attribute)) return false;
  cookie.host_only = false;
  cookie.domain = attribute;
  return true;
}

}  // namespace

// A host-only cookie needs an equal host; others also match subdomains. A cookie path "/foo"
// covers "/foo" and "/foo/x" but not "/foobar". Equal paths are accepted first, so the index just
// past the prefix is always inside the request path.
bool cookie_matches(const Cookie& cookie, std::string_view host, std::string_view path, bool secure_request) {
  if (cookie.host_only ? host != cookie.domain : !cookie_domain_matches(host, cookie.domain)) return false;
  const bool path_matches =
      path == cookie.path ||
      (path.starts_with(cookie.path) && (cookie.path.ends_with('/') || path[cookie.path.size()] == '/'));
  if (!path_matches) return false;
  return !cookie.secure || secure_request;
}

void store_set_cookies(CookieJar& jar, const url::Url& url, const std::vector<std::string>& values) {
  for (const std::string& header : values) {
    auto parsed = parse_set_cookie(header);
    if (!parsed || !assign_cookie_domain(*parsed, url)) continue;
    Cookie& cookie = parsed->cookie;
    const std::string& path = parsed->path_attribute.value_or(std::string());
    // A Path attribute that is missing, empty or not starting with '/' falls back to the request's
    // directory.
    cookie.path = path.empty() || path[0] != '/' ? cookie_default_path(url) : path;
    // Name, domain and path together identify a cookie. The old entry goes before the new one is
    // added, so the jar holds no duplicates from here, and a deletion is simply this erase without
    // the push.
    std::erase_if(jar.cookies, [&](const Cookie& old) {
      return old.name == cookie.name && old.domain == cookie.domain && old.path == cookie.path;
    });
    if (!parsed->deletion) jar.cookies.push_back(std::move(cookie));
  }
}

std::optional<std::string> cookie_header(const CookieJar& jar, const url::Url& url) {
  const std::string host = url.host_str();
  std::string path = url.path_str();
  if (path.empty()) path = "/";
  const bool secure = url.scheme == "https";
  // Pointers into the jar, valid because the jar is not changed while the line is built.
  std::vector<const Cookie*> matches;
  for (const Cookie& c : jar.cookies) {
    if (cookie_matches(c, host, path, secure)) matches.push_back(&c);
  }
  if (matches.empty()) return std::nullopt;
  // Longer paths come first. The sort is stable, so cookies with paths of equal length keep their
  // jar order.
  std::stable_sort(matches.begin(), matches.end(),
                   [](const Cookie* a, const Cookie* b) { return a->path.size() > b->path.size(); });
  std::string line;
  for (const Cookie* c : matches) {
    if (!line.empty()) line += "; ";
    line += c->name;
    line += '=';
    line += c->value;
  }
  return line;
}

}  // namespace net
