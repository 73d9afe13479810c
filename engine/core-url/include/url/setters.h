#pragma once
// The URL interface's component setters (WHATWG URL §6.1). Each edits the URL
// in place; a value the parser refuses leaves it as it was, or as far as the
// standard's in-place steps got (a host set before its port overflowed).
#include <string_view>

#include "url/url.h"

namespace url {

enum class Component : unsigned char { Protocol, Username, Password, Host, Hostname, Port, Pathname, Search, Hash };

void set_component(Url& url, Component which, std::string_view value);

// "host is null or the empty host, or the scheme is file" (§4.1).
bool cannot_have_credentials_or_port(const Url& url);

}  // namespace url
