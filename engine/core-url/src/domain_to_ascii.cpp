// Domain to ASCII: this engine's fixed look-alike mapping, lower-casing and
// punycode (RFC 3492) in place of UTS #46 processing (WHATWG URL §3.5).
#include <cstring>

#include "base/ascii.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "url/domain.h"

namespace url {

namespace {

enum class Mapped { Drop, Copy, Fail, Replace };

// The mapping step: a code point is dropped, copied, replaced (by `to`) or refused.
Mapped map_code_point(char32_t c, char32_t& to) {
  if (c < 0x80) return Mapped::Copy;
  if (c == 0x00AD || c == 0x034F || (c >= 0x180B && c <= 0x180D) || c == 0x200B || c == 0x2060 ||
      (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF)
    return Mapped::Drop;
  if (c == 0x3002 || c == 0xFF61) {
    to = '.';
    return Mapped::Replace;
  }
  if (c >= 0xFF01 && c <= 0xFF5E) {
    to = c - 0xFEE0;
    return Mapped::Replace;
  }
  if (c >= 0x1D400 && c <= 0x1D6A3) {
    char32_t r = (c - 0x1D400) % 52;
    to = r < 26 ? U'A' + r : U'a' + (r - 26);
    return Mapped::Replace;
  }
  if (c >= 0x1D7CE && c <= 0x1D7FF) {
    to = U'0' + (c - 0x1D7CE) % 10;
    return Mapped::Replace;
  }
  if (c == 0x00A0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000 ||
      c == 0xFFFD || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE)
    return Mapped::Fail;
  return Mapped::Copy;
}

// Eight bytes at a time: any byte with its high bit set means non-ASCII.
bool is_all_ascii(std::string_view s) {
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    if (word & 0x8080808080808080ULL) return false;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}

std::optional<std::string> map_text(std::string_view text) {
  std::string mapped;
  mapped.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t c = base::utf8_next(text, pos), to = 0;
    switch (map_code_point(c, to)) {
      case Mapped::Drop: break;
      case Mapped::Fail: return std::nullopt;
      case Mapped::Replace: base::utf8_append(mapped, to); break;
      case Mapped::Copy: base::utf8_append(mapped, c); break;
    }
  }
  return mapped;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view text) {
  // ASCII maps to itself: one word-at-a-time test and one lower-casing.
  if (is_all_ascii(text)) return base::to_ascii_lower(text);
  std::optional<std::string> mapped = map_text(text);
  if (!mapped) return std::nullopt;
  if (is_all_ascii(*mapped)) return base::to_ascii_lower(*mapped);

  // Full lower-casing over the whole text, so the final-sigma context sees
  // neighbouring labels as the Unicode condition defines it.
  const std::string lowered = base::to_lower_full(*mapped);
  std::string out;
  out.reserve(lowered.size() + 8);
  size_t start = 0;
  while (true) {
    size_t dot = lowered.find('.', start);
    std::string_view label(lowered.data() + start, (dot == std::string::npos ? lowered.size() : dot) - start);
    if (is_all_ascii(label)) {
      out += label;
    } else {
      std::optional<std::string> encoded = punycode_encode(base::utf8_to_utf32(label));
      if (!encoded) return std::nullopt;
      out += "xn--";
      out += *encoded;
    }
    if (dot == std::string::npos) break;
    out.push_back('.');
    start = dot + 1;
  }
  return out;
}

}  // namespace url
