// An image's natural size from its first bytes, without decoding it: the
// header fields of PNG (IHDR), GIF (logical screen), BMP (info header),
// WebP (VP8, VP8L, VP8X), the first start-of-frame of a JPEG, and the root
// element of SVG markup. Only the first kImageSniffBytes are looked at, and
// no field is read past the bytes there are.
#include <algorithm>
#include <charconv>

#include "js/page_fetch.h"

namespace js {

namespace {

using Size = std::optional<std::pair<uint32_t, uint32_t>>;

uint32_t be16(std::string_view b, size_t at) { return (uint32_t(uint8_t(b[at])) << 8) | uint8_t(b[at + 1]); }
uint32_t be32(std::string_view b, size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }
uint32_t le16(std::string_view b, size_t at) { return (uint32_t(uint8_t(b[at + 1])) << 8) | uint8_t(b[at]); }
uint32_t le24(std::string_view b, size_t at) { return le16(b, at) | (uint32_t(uint8_t(b[at + 2])) << 16); }
uint32_t le32(std::string_view b, size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }

Size png_size(std::string_view b) {
  if (b.size() < 24 || !b.starts_with("\x89PNG\r\n\x1a\n") || b.substr(12, 4) != "IHDR") return std::nullopt;
  return std::pair{be32(b, 16), be32(b, 20)};
}

Size gif_size(std::string_view b) {
  if (b.size() < 10 || !(b.starts_with("GIF87a") || b.starts_with("GIF89a"))) return std::nullopt;
  return std::pair{le16(b, 6), le16(b, 8)};
}

// A negative height is a top-down bitmap of that many rows.
Size bmp_size(std::string_view b) {
  if (b.size() < 26 || !b.starts_with("BM")) return std::nullopt;
  const int64_t height = static_cast<int32_t>(le32(b, 22));
  return std::pair{le32(b, 18), static_cast<uint32_t>(std::min<int64_t>(height < 0 ? -height : height, INT32_MAX))};
}

// WebP container (RFC 9649 §2.5-2.7): the lossy frame header, the lossless
// bit-packed size, or the extended header's canvas size.
Size webp_size(std::string_view b) {
  if (b.size() < 30 || !b.starts_with("RIFF") || b.substr(8, 4) != "WEBP") return std::nullopt;
  const std::string_view chunk = b.substr(12, 4);
  if (chunk == "VP8 ") return std::pair{le16(b, 26) & 0x3FFF, le16(b, 28) & 0x3FFF};
  if (chunk == "VP8L") {
    const uint32_t bits = le32(b, 21);
    return std::pair{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
  }
  if (chunk == "VP8X") return std::pair{le24(b, 24) + 1, le24(b, 27) + 1};
  return std::nullopt;
}

// JPEG (ITU T.81 B.1.1): segments walked from the SOI to the first
// start-of-frame marker (SOF0-SOF15 except DHT, JPG and DAC), its height
// and width. Fill bytes and stray bytes move one on; a segment's length
// only moves the walk, it is never trusted for a read.
Size jpeg_size(std::string_view b) {
  if (b.size() < 12 || uint8_t(b[0]) != 0xFF || uint8_t(b[1]) != 0xD8) return std::nullopt;
  size_t j = 2;
  while (j + 9 <= b.size()) {
    if (uint8_t(b[j]) != 0xFF) {
      ++j;
      continue;
    }
    const uint8_t m = uint8_t(b[j + 1]);
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) return std::pair{be16(b, j + 7), be16(b, j + 5)};
    if (m == 0xFF) {
      ++j;
    } else if (m == 0x01 || (m >= 0xD0 && m <= 0xD9) || m == 0x00) {
      j += 2;  // markers without a length: TEM, RSTn, SOI, EOI, a stuffed byte
    } else {
      j += 2 + std::max<uint32_t>(be16(b, j + 2), 2);
    }
  }
  return std::nullopt;
}

// An absolute length attribute of the root: a number, "px" allowed.
std::optional<uint32_t> svg_length(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\n' || v.front() == '\r')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\n' || v.back() == '\r')) v.remove_suffix(1);
  if (v.ends_with("px")) v.remove_suffix(2);
  double n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size() || !(n >= 0) || n > 1e9) return std::nullopt;
  return static_cast<uint32_t>(n);
}

// SVG markup: "<svg" within the first 512 bytes; the tag's width and
// height when they are absolute lengths, else the replaced-element default
// of 300 by 150 (CSS 2 §10.3.2).
Size svg_size(std::string_view b) {
  const size_t at = b.substr(0, 512).find("<svg");
  if (at == std::string_view::npos) return std::nullopt;
  uint32_t width = 300, height = 150;
  size_t i = at + 4;
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; };
  while (i < b.size() && b[i] != '>') {
    if (space(b[i]) || b[i] == '/') {
      ++i;
      continue;
    }
    const size_t name_start = i;
    while (i < b.size() && !space(b[i]) && b[i] != '=' && b[i] != '>') ++i;
    const std::string_view name = b.substr(name_start, i - name_start);
    while (i < b.size() && space(b[i])) ++i;
    if (i >= b.size() || b[i] != '=') continue;
    ++i;
    while (i < b.size() && space(b[i])) ++i;
    std::string_view value;
    if (i < b.size() && (b[i] == '"' || b[i] == '\'')) {
      const size_t close = b.find(b[i], i + 1);
      if (close == std::string_view::npos) break;
      value = b.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      const size_t value_start = i;
      while (i < b.size() && !space(b[i]) && b[i] != '>') ++i;
      value = b.substr(value_start, i - value_start);
    }
    if (name == "width") width = svg_length(value).value_or(width);
    if (name == "height") height = svg_length(value).value_or(height);
  }
  return std::pair{width, height};
}

}  // namespace

std::optional<std::pair<uint32_t, uint32_t>> sniff_image_size(std::string_view bytes) {
  const std::string_view b = bytes.substr(0, kImageSniffBytes);
  for (Size (*test)(std::string_view) : {png_size, gif_size, bmp_size, webp_size, jpeg_size, svg_size})
    if (Size size = test(b)) return size;
  return std::nullopt;
}

}  // namespace js
