#pragma once
// Domain to ASCII: a fixed mapping of look-alike code points, lower-casing and
// punycode (RFC 3492) for labels that stay non-ASCII. Not full UTS #46.
#include <optional>
#include <string>
#include <string_view>

namespace url {

// UTF-8 host text in, ASCII text out; failure carries no reason. An empty
// result is not a failure here (the host parser refuses it).
std::optional<std::string> domain_to_ascii(std::string_view text);

// RFC 3492 §6.3 encoding of one label, without the "xn--" prefix; fails on overflow.
std::optional<std::string> punycode_encode(std::u32string_view label);

}  // namespace url
