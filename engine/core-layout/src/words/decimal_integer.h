#pragma once
// Strict decimal integers of style values: a sign and ASCII digits only.
#include <cstdint>
#include <optional>
#include <string_view>

namespace layout::words {

// An optional "+" or "-" and one or more digits that fit 64 bits; else nothing.
std::optional<std::int64_t> parse_signed_decimal(std::string_view text);
// An optional "+" and one or more digits that fit 64 bits; else nothing.
std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text);

}  // namespace layout::words
