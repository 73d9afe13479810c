#pragma once
// Web-font containers: telling sfnt, WOFF 1.0 and WOFF 2.0 apart, and turning
// WOFF 1.0 and WOFF 2.0 files back into the sfnt fonts they wrap.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace media {

// Upper bound of the tables of one converted font, and so of what a
// conversion allocates: larger fonts are refused.
inline constexpr uint64_t kMaxWebFontBytes = uint64_t{128} << 20;

// "sfnt", "woff" or "woff2" by the first four bytes; nothing for anything else.
std::optional<std::string_view> sniff_font_container(std::span<const uint8_t> data);

base::Result<std::vector<uint8_t>> woff1_to_sfnt(std::span<const uint8_t> data);
base::Result<std::vector<uint8_t>> woff2_to_sfnt(std::span<const uint8_t> data);

}  // namespace media
