#pragma once
// The parser's two routes: the state machine of WHATWG URL §4.4 for any
// input, and a single scan for the shape most request URLs have.
#include <optional>
#include <string_view>

#include "url/url.h"

namespace url {

std::optional<Url> parse_with_state_machine(std::string_view input, const Url* base);

// Parses an absolute "http:", "https:", "ws:", "wss:" or "ftp:" URL of
// printable ASCII with a plain domain, an optional port, and no userinfo,
// backslash, percent-encoded or dot path segment, giving exactly what the
// state machine gives. Returns false, touching nothing of worth, when the
// input has any other shape; `out` is then unspecified.
bool parse_common_shape(std::string_view input, Url& out);

}  // namespace url
