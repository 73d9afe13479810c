#pragma once
// The URL interface's component getters and setters (WHATWG URL §6.1). Each edits the URL
// in place; a value the parser refuses leaves it as it was, or as far as the
// standard's in-place steps got (a host set before its port overflowed).
#include <optional>
#include <string>
#include <string_view>

#include "url/url.h"

namespace url {

enum class Component : unsigned char { Protocol, Username, Password, Host, Hostname, Port, Pathname, Search, Hash };

void set_component(Url& url, Component which, std::string_view value);
// The getter's text ("https:", "example.com:8080", "?q", ...).
std::string get_component(const Url& url, Component which);
// The component of an IDL attribute name ("protocol", "hostname", ...).
std::optional<Component> component_named(std::string_view idl);

// "host is null or the empty host, or the scheme is file" (§4.1).
bool cannot_have_credentials_or_port(const Url& url);

}  // namespace url
