#pragma once
// @font-face rules read for the web-font loader.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace css {

struct FontFaceSource {
  std::string url;
  std::optional<std::string> format;
  bool operator==(const FontFaceSource&) const = default;
};

using UnicodeRange = std::pair<uint32_t, uint32_t>;  // first <= last <= 0x10FFFF

struct FontFaceRule {
  std::string family;
  std::vector<FontFaceSource> sources;
  std::string style = "normal";
  std::vector<UnicodeRange> unicode_ranges;
  int32_t weight = 400;
};

std::vector<FontFaceRule> parse_font_face(std::string_view css);
std::vector<UnicodeRange> parse_unicode_range(std::string_view value);

}  // namespace css
