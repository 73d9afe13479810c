// URL serialisation, origin and the URL interface's getters (WHATWG URL §4.5,
// §4.7 origin, §6.1 URL class getters).
#include "url/url.h"

namespace url {

bool Url::is_special() const { return is_special_scheme(scheme); }

std::string Url::path_str() const {
  if (path.opaque) return path.opaque_text;
  std::string out;
  for (const std::string& segment : path.segments) {
    out.push_back('/');
    out += segment;
  }
  return out;
}

std::string Url::serialize() const {
  std::string out;
  out.reserve(scheme.size() + username.size() + password.size() + 32);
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
    out += host->serialize();
    if (port) {
      out.push_back(':');
      out += std::to_string(*port);
    }
  } else if (!path.opaque && path.segments.size() > 1 && path.segments[0].empty()) {
    // Keeps "//" at the start of the path from reading back as an authority.
    out += "/.";
  }
  out += path_str();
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
