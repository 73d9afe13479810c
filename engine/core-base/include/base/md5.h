#pragma once
// MD5 (RFC 1321), for content fingerprints in tools and tests. Not for
// security decisions.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace base {

std::array<uint8_t, 16> md5(std::span<const uint8_t> bytes);
// The digest as 32 lower-case hex digits.
std::string md5_hex(std::span<const uint8_t> bytes);
std::string md5_hex(std::string_view bytes);

}  // namespace base
