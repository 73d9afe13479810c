#pragma once
// The unsigned numbers of HTTP header fields and framing lines: an optional
// "+", then digits only, with no overflow past `max`.
#include <cstdint>
#include <optional>
#include <string_view>

namespace net {

std::optional<uint64_t> parse_http_unsigned(std::string_view text, unsigned radix = 10, uint64_t max = UINT64_MAX);

}  // namespace net
