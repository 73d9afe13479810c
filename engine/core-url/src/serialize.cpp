// URL serialisation, origin and the URL interface's getters (WHATWG URL §4.5,
// §4.7 origin, §6.1 URL class getters).
#include <charconv>

#include "url/url.h"

namespace url {

bool Url::is_special() const { return is_special_scheme(scheme); }

namespace {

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

void append_port(std::string& out, uint16_t port) {
  char digits[5];
  const auto end = std::to_chars(digits, digits + sizeof digits, port).ptr;
  out.append(digits, end);
}

}  // namespace

std::string Url::path_str() const {
  std::string out;
  append_path(out, path);
  return out;
}

// The href is sized first and written into one buffer: a domain or opaque
// host and the path segments are appended in place, not copied out first.
std::string Url::serialize() const {
  size_t size = scheme.size() + 1 + (host ? 2 + host->text.size() + 41 : 2) + 6;
  size += username.size() + password.size() + 2;
  if (path.opaque) size += path.opaque_text.size();
  else
    for (const std::string& segment : path.segments) size += segment.size() + 1;
  if (query) size += query->size() + 1;
  if (fragment) size += fragment->size() + 1;
  std::string out;
  out.reserve(size);
  out += scheme;
  out.push_back(':');
  if (host) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) {
        out.push_back(':');
        out += password;
      }
      out.push_back('@');
    }
    if (host->kind == Host::Kind::Domain || host->kind == Host::Kind::Opaque) out += host->text;
    else out += host->serialize();
    if (port) {
      out.push_back(':');
      append_port(out, *port);
    }
  } else if (!path.opaque && path.segments.size() > 1 && path.segments[0].empty()) {
    // Keeps "//" at the start of the path from reading back as an authority.
    out += "/.";
  }
  append_path(out, path);
  if (query) {
    out.push_back('?');
    out += *query;
  }
  if (fragment) {
    out.push_back('#');
    out += *fragment;
  }
  return out;
}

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

std::string Url::search() const { return query && !query->empty() ? "?" + *query : std::string(); }

std::string Url::hash() const { return fragment && !fragment->empty() ? "#" + *fragment : std::string(); }

}  // namespace url
