/*
 * Converts between UTF-8, UTF-16 and UTF-32 without ever reporting an error: malformed input turns
 * into U+FFFD. Reading goes through utf8_next, which advances at least one byte per call, so the
 * loops over pos end. Writing goes through utf8_append, which replaces surrogates and values above
 * 0x10FFFF.
 */
#include "base/utf8.h"

namespace base {

// WHATWG Encoding, "UTF-8 decoder": bounds for the second byte depend on the lead.
char32_t utf8_next(std::string_view s, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  // pos must be below s.size(); nothing here checks it.
  unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int needed = 0;
  char32_t cp = 0;
  unsigned char lower = 0x80, upper = 0xBF;
  // C0 and C1 could only start overlong forms, and leads above F4 would pass U+10FFFF, so they
  // fall to the last branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    // E0 followed by less than A0 would be an overlong form of a value below U+0800.
    if (lead == 0xE0) lower = 0xA0;
    // ED followed by A0 or more would encode a surrogate.
    if (lead == 0xED) upper = 0x9F;
    needed = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) lower = 0x90;
    // F4 8F BF BF is U+10FFFF, the last code point.
    if (lead == 0xF4) upper = 0x8F;
    needed = 3;
    cp = lead & 0x07;
  } else {
    ++pos;
    return kReplacementChar;
  }
  size_t i = pos + 1;
  for (int k = 0; k < needed; ++k, ++i) {
    // A sequence cut off by the end of the text is consumed whole and gives one replacement.
    if (i >= s.size()) {
      pos = i;
      return kReplacementChar;
    }
    unsigned char b = byte(i);
    if (b < lower || b > upper) {
      pos = i;  // the offending byte starts the next sequence
      return kReplacementChar;
    }
    // Only the second byte has narrowed bounds.
    lower = 0x80;
    upper = 0xBF;
    // For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  pos = i;
  return cp;
}

bool utf8_valid(std::string_view s) {
  size_t pos = 0;
  while (pos < s.size()) {
    unsigned char lead = static_cast<unsigned char>(s[pos]);
    if (lead < 0x80) {
      ++pos;
      continue;
    }
    size_t start = pos;
    char32_t cp = utf8_next(s, pos);
    if (cp == kReplacementChar) {
      // A literal U+FFFD is three bytes EF BF BD; anything else was an error.
      if (pos - start != 3 || s.compare(start, 3, "\xEF\xBF\xBD") != 0) return false;
    }
  }
  return true;
}

void utf8_append(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementChar;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string utf8_encode(char32_t cp) {
  std::string out;
  utf8_append(out, cp);
  return out;
}

std::u32string utf8_to_utf32(std::string_view s) {
  std::u32string out;
  // Each code point takes at least one byte, so this is enough room.
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) out.push_back(utf8_next(s, pos));
  return out;
}

std::string utf32_to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) utf8_append(out, cp);
  return out;
}

std::u16string utf8_to_utf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (pos < s.size()) {
    char32_t cp = utf8_next(s, pos);
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper and lower ten bits give D83D and DE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t unit = text[i];
    // The length test must come before text[i + 1] is read.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      char32_t cp = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      utf8_append(out, cp);
      ++i;
    } else {
      utf8_append(out, unit);  // lone surrogates become U+FFFD
    }
  }
  return out;
}

std::string utf8_lossy(std::string_view s) {
  // Valid text is copied as it is, without re-encoding.
  if (utf8_valid(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  size_t pos = 0;
  while (pos < s.size()) utf8_append(out, utf8_next(s, pos));
  return out;
}

std::string utf8_decode(std::string_view bytes) {
  // Removes one byte order mark; a second would stay as U+FEFF.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return utf8_lossy(bytes);
}

// Counts code points, with each malformed sequence as one, so it matches the length of
// utf8_to_utf32.
size_t utf8_length(std::string_view s) {
  size_t n = 0, pos = 0;
  while (pos < s.size()) {
    utf8_next(s, pos);
    ++n;
  }
  return n;
}

}  // namespace base
