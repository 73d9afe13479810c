// The URL interface's setters (WHATWG URL §6.1): the checks each setter makes
// on the URL, then the basic URL parser from the setter's state.
#include "url/setters.h"

#include <utility>

#include "base/utf8.h"
#include "state_override.h"

namespace url {

namespace {

// Encodes one code point at a time, with utf8_next moving pos forward. ':', '/' and '@' are in the
// set, so a value can't end the userinfo early once serialised: "a:b" is stored as "a%3Ab".
std::string userinfo_encoded(std::string_view value) {
  std::string out;
  size_t pos = 0;
  while (pos < value.size()) percent_encode_code_point(out, base::utf8_next(value, pos), in_userinfo_set);
  return out;
}

std::string_view without_leading(std::string_view value, char c) {
  if (!value.empty() && value.front() == c) value.remove_prefix(1);
  return value;
}

}  // namespace

// An empty host counts the same as none, because there would be nothing for the credentials or
// port to attach to.
bool cannot_have_credentials_or_port(const Url& url) {
  return !url.host || url.host->serialize().empty() || url.scheme == "file";
}

std::string get_component(const Url& u, Component which) {
  switch (which) {
    case Component::Protocol: return u.protocol();
    case Component::Username: return u.username;
    case Component::Password: return u.password;
    case Component::Host: return u.host_and_port();
    case Component::Hostname: return u.host_str();
    case Component::Port: return u.port_str();
    case Component::Pathname: return u.path_str();
    case Component::Search: return u.search();
    case Component::Hash: return u.hash();
  }
  return {};
}

// The match is exact and case-sensitive; any other name gives nullopt.
std::optional<Component> component_named(std::string_view idl) {
  static constexpr std::pair<std::string_view, Component> kNames[] = {
      {"protocol", Component::Protocol}, {"username", Component::Username}, {"password", Component::Password},
      {"host", Component::Host},         {"hostname", Component::Hostname}, {"port", Component::Port},
      {"pathname", Component::Pathname}, {"search", Component::Search},     {"hash", Component::Hash}};
  for (const auto& [name, which] : kNames)
    if (name == idl) return which;
  return std::nullopt;
}

void set_component(Url& url, Component which, std::string_view value) {
  switch (which) {
    case Component::Protocol: {
      std::string input(value);
      // The scheme states need a ':' to end the scheme, and callers may pass a bare "https".
      input.push_back(':');
      run_with_state_override(input, url, StateOverride::SchemeStart);
      return;
    }
    case Component::Username:
      // Where credentials aren't allowed the call does nothing and reports nothing. An empty value
      // clears the field.
      if (!cannot_have_credentials_or_port(url)) url.username = userinfo_encoded(value);
      return;
    case Component::Password:
      if (!cannot_have_credentials_or_port(url)) url.password = userinfo_encoded(value);
      return;
    case Component::Host:
    case Component::Hostname:
      // An opaque path belongs to a URL without a host, so there is none to replace.
      if (url.path.opaque) return;
      run_with_state_override(value, url, which == Component::Host ? StateOverride::Host : StateOverride::Hostname);
      return;
    case Component::Port:
      if (cannot_have_credentials_or_port(url)) return;
      // An empty value removes the port instead of going to the parser.
      if (value.empty()) url.port.reset();
      else run_with_state_override(value, url, StateOverride::Port);
      return;
    case Component::Pathname:
      if (url.path.opaque) return;
      // Emptied first so the new path replaces the old one instead of being added to it.
      url.path.segments.clear();
      run_with_state_override(value, url, StateOverride::PathStart);
      return;
    case Component::Search:
      if (value.empty()) {
        url.query.reset();
        return;
      }
      // Starts from an empty string, which discards the old query. A value of just "?" leaves
      // nothing to parse, so the query is then present but empty: serialize() writes the "?" while
      // search() returns an empty string.
      url.query.emplace();
      run_with_state_override(without_leading(value, '?'), url, StateOverride::Query);
      return;
    case Component::Hash:
      if (value.empty()) {
        url.fragment.reset();
        return;
      }
      // Works as for the query, so "#" alone leaves an empty fragment, not an absent one.
      url.fragment.emplace();
      run_with_state_override(without_leading(value, '#'), url, StateOverride::Fragment);
      return;
  }
}

}  // namespace url
