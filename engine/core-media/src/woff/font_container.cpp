/*
 * Names a font's container from its first four bytes, or returns nullopt when they are too few or
 * unknown.
 */
#include <cstring>

#include "media/woff.h"

namespace media {

std::optional<std::string_view> sniff_font_container(std::span<const uint8_t> data) {
  if (data.size() < 4) return std::nullopt;
  // Compares by length, since the first tag contains zero bytes.
  auto is = [&](const char* magic) { return std::memcmp(data.data(), magic, 4) == 0; };
  if (is("\x00\x01\x00\x00") || is("OTTO") || is("true") || is("ttcf")) return "sfnt";
  if (is("wOF2")) return "woff2";
  if (is("wOFF")) return "woff";
  return std::nullopt;
}

}  // namespace media
