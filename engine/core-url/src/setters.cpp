// The URL interface's setters (WHATWG URL §6.1): the checks each setter makes
// on the URL, then the basic URL parser from the setter's state.
#include "url/setters.h"

#include "base/utf8.h"
#include "state_override.h"

namespace url {

namespace {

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

bool cannot_have_credentials_or_port(const Url& url) {
  return !url.host || url.host->serialize().empty() || url.scheme == "file";
}

void set_component(Url& url, Component which, std::string_view value) {
  switch (which) {
    case Component::Protocol: {
      std::string input(value);
      input.push_back(':');
      run_with_state_override(input, url, StateOverride::SchemeStart);
      return;
    }
    case Component::Username:
      if (!cannot_have_credentials_or_port(url)) url.username = userinfo_encoded(value);
      return;
    case Component::Password:
      if (!cannot_have_credentials_or_port(url)) url.password = userinfo_encoded(value);
      return;
    case Component::Host:
    case Component::Hostname:
      if (url.path.opaque) return;
      run_with_state_override(value, url, which == Component::Host ? StateOverride::Host : StateOverride::Hostname);
      return;
    case Component::Port:
      if (cannot_have_credentials_or_port(url)) return;
      if (value.empty()) url.port.reset();
      else run_with_state_override(value, url, StateOverride::Port);
      return;
    case Component::Pathname:
      if (url.path.opaque) return;
      url.path.segments.clear();
      run_with_state_override(value, url, StateOverride::PathStart);
      return;
    case Component::Search:
      if (value.empty()) {
        url.query.reset();
        return;
      }
      url.query.emplace();
      run_with_state_override(without_leading(value, '?'), url, StateOverride::Query);
      return;
    case Component::Hash:
      if (value.empty()) {
        url.fragment.reset();
        return;
      }
      url.fragment.emplace();
      run_with_state_override(without_leading(value, '#'), url, StateOverride::Fragment);
      return;
  }
}

}  // namespace url
