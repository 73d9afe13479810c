// URL serialisation, origin and the URL interface's getters (WHATWG URL §4.5,
// §4.7 origin, §6.1 URL class getters).
#include <charconv>
#include <cstring>

#include "url/url.h"

namespace url {

bool Url::is_special() const { return is_special_scheme(scheme); }

namespace {

// Each segment brings its own leading slash: no segments give an empty string, one empty segment
// gives "/", and {"a", ""} gives "/a/".
void append_path(std::string& out, const UrlPath& path) {
  if (path.opaque) {
    out += path.opaque_text;
    return;
  }
  for (const std::string& segment : path.segments) {
    out.push_back('/');
    out += segment;
  }
}

}  // namespace

// The "/." that serialize() may put before a host-less path is not part of this result.
std::string Url::path_str() const {
  std::string out;
  append_path(out, path);
  return out;
}

// The href is sized exactly and its parts copied into one buffer: a domain
// or opaque host and the path segments are read in place, not copied out first.
std::string Url::serialize() const {
  // Must outlive host_text, which views this string when the host is neither a domain nor opaque.
  std::string address;  // an IP address host, written out first
  std::string_view host_text;
  // Five characters hold ports up to 65535.
  char port_digits[5];
  size_t port_size = 0;
  const bool userinfo = host && (!username.empty() || !password.empty());
  // Keeps "//" at the start of a host-less path from reading back as an authority.
  const bool dot_before_path = !host && !path.opaque && path.segments.size() > 1 && path.segments[0].empty();
  // This sum has to mirror the writes below term by term. The copying does no bounds check, so a
  // part written but not counted would run past the buffer, and one counted but not written would
  // leave NUL characters at the end.
  size_t size = scheme.size() + 1;
  if (host) {
    if (host->kind == Host::Kind::Domain || host->kind == Host::Kind::Opaque) host_text = host->text;
    else host_text = address = host->serialize();
    if (port) port_size = static_cast<size_t>(std::to_chars(port_digits, port_digits + sizeof port_digits, *port).ptr - port_digits);
    size += 2 + host_text.size() + (port ? 1 + port_size : 0);
    // The last 1 is the '@'. With username "u" and password "p" this adds 1 + 2 + 1 = 4, for
    // "u:p@".
    if (userinfo) size += username.size() + (password.empty() ? 0 : 1 + password.size()) + 1;
  } else if (dot_before_path) {
    size += 2;
  }
  if (path.opaque) size += path.opaque_text.size();
  else
    for (const std::string& segment : path.segments) size += segment.size() + 1;
  // Presence is what counts here, not content: an empty query still writes its "?", and an empty
  // fragment its "#".
  if (query) size += query->size() + 1;
  if (fragment) size += fragment->size() + 1;

  std::string out(size, '\0');
  char* at = out.data();
  const auto put = [&at](std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  };
  put(scheme);
  *at++ = ':';
  if (host) {
    *at++ = '/';
    *at++ = '/';
    if (userinfo) {
      put(username);
      if (!password.empty()) {
        *at++ = ':';
        put(password);
      }
      *at++ = '@';
    }
    put(host_text);
    if (port) {
      *at++ = ':';
      put(std::string_view(port_digits, port_size));
    }
  } else if (dot_before_path) {
    *at++ = '/';
    *at++ = '.';
  }
  if (path.opaque) {
    put(path.opaque_text);
  } else {
    for (const std::string& segment : path.segments) {
      *at++ = '/';
      put(segment);
    }
  }
  if (query) {
    *at++ = '?';
    put(*query);
  }
  if (fragment) {
    *at++ = '#';
    put(*fragment);
  }
  return out;
}

// A blob URL takes the origin of the URL in its path, but only if that is http or https, so the
// recursion goes one level deep at most. A blob nested in a blob, a failed parse or a scheme
// outside the list, such as file, yields the string "null".
std::string Url::origin() const {
  if (scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp")
    return scheme + "://" + host_and_port();
  if (scheme == "blob" && path.opaque) {
    std::optional<Url> inner = parse(path.opaque_text);
    if (inner && (inner->scheme == "http" || inner->scheme == "https")) return inner->origin();
  }
  return "null";
}

std::string Url::protocol() const { return scheme + ":"; }

std::string Url::host_str() const { return host ? host->serialize() : std::string(); }

std::string Url::host_and_port() const {
  if (!host) return {};
  if (port) return host->serialize() + ":" + std::to_string(*port);
  return host->serialize();
}

std::string Url::port_str() const { return port ? std::to_string(*port) : std::string(); }

// An absent query and an empty one both return an empty string, so callers can't tell them apart
// here, though serialize() does.
std::string Url::search() const { return query && !query->empty() ? "?" + *query : std::string(); }

std::string Url::hash() const { return fragment && !fragment->empty() ? "#" + *fragment : std::string(); }

}  // namespace url
