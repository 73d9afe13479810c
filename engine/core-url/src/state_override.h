#pragma once
// The basic URL parser run on an existing URL from a given state (WHATWG URL
// §4.4 "state override"), for the URL interface's setters.
#include <string_view>

#include "url/url.h"

namespace url {

enum class StateOverride : unsigned char { SchemeStart, Host, Hostname, Port, PathStart, Query, Fragment };

// Edits `url` in place; false when the parser returns failure. Tab and
// newline are stripped from `input`, nothing else is trimmed.
bool run_with_state_override(std::string_view input, Url& url, StateOverride state);

}  // namespace url
