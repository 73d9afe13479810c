#pragma once
// The parser's two routes: the state machine of WHATWG URL §4.4 for any
// input, and a single scan for the shape most request URLs have.
#include <optional>
#include <string_view>

#include "url/url.h"

namespace url {

std::optional<Url> parse_with_state_machine(std::string_view input, const Url* base);

// Whether a path segment is "." or "..", either dot possibly as "%2e".
bool is_single_dot(std::string_view s);
bool is_double_dot(std::string_view s);

// Parses an absolute "http:", "https:", "ws:", "wss:" or "ftp:" URL of
// printable ASCII with a plain domain or an IPv4 address, an optional port,
// and no userinfo or backslash, giving exactly what the state machine gives. Returns false, touching nothing of worth, when the
// input has any other shape; `out` is then unspecified.
bool parse_common_shape(std::string_view input, Url& out);

}  // namespace url
