/*
 * Answers Unicode questions through ICU: code point properties, case mapping, normalization and
 * white space. Functions on one code point pass it straight to ICU, while those that rewrite text
 * convert UTF-8 to ICU's UTF-16 string and back, which turns malformed bytes into U+FFFD. Trimming
 * instead decodes in place and returns a view into its argument.
 */
#include "base/unicode.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include "base/utf8.h"

namespace base {

namespace {

// The White_Space code points below U+0080: tab through carriage return, and space.
bool is_ascii_white_space(unsigned char c) { return c == 0x20 || (c >= 0x09 && c <= 0x0D); }

}  // namespace

bool is_white_space(char32_t cp) {
  // ASCII is answered without a call into ICU.
  if (cp < 0x80) return is_ascii_white_space(static_cast<unsigned char>(cp));
  return u_isUWhiteSpace(static_cast<UChar32>(cp));
}
bool is_id_start(char32_t cp) { return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ID_START); }
bool is_id_continue(char32_t cp) {
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ID_CONTINUE);
}
bool is_alphabetic(char32_t cp) { return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_ALPHABETIC); }
// Tests the general category against Nd, Nl and No together, so fractions and Roman numeral signs
// count as well as digits.
bool is_numeric(char32_t cp) { return (U_GET_GC_MASK(static_cast<UChar32>(cp)) & U_GC_N_MASK) != 0; }
bool is_uppercase(char32_t cp) { return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_UPPERCASE); }
bool is_lowercase(char32_t cp) { return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_LOWERCASE); }

char32_t simple_lower(char32_t cp) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(cp))); }
// The simple mappings give one code point for one: U+00DF stays as it is here, while to_upper_full
// turns it into "SS".
char32_t simple_upper(char32_t cp) { return static_cast<char32_t>(u_toupper(static_cast<UChar32>(cp))); }
char32_t simple_fold(char32_t cp) {
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(cp), U_FOLD_CASE_DEFAULT));
}

std::string to_lower_full(std::string_view utf8) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), utf8.size()));
  s.toLower(icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return out;
}

std::string to_upper_full(std::string_view utf8) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), utf8.size()));
  s.toUpper(icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return out;
}

std::string normalize(std::string_view utf8, NormalForm form) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = nullptr;
  // ICU owns these shared instances, so they must not be deleted.
  switch (form) {
    case NormalForm::Nfc: n = icu::Normalizer2::getNFCInstance(status); break;
    case NormalForm::Nfd: n = icu::Normalizer2::getNFDInstance(status); break;
    case NormalForm::Nfkc: n = icu::Normalizer2::getNFKCInstance(status); break;
    case NormalForm::Nfkd: n = icu::Normalizer2::getNFKDInstance(status); break;
  }
  // A failure is not reported: the caller gets the input back unchanged.
  if (!n || U_FAILURE(status)) return std::string(utf8);
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), utf8.size()));
  icu::UnicodeString out = n->normalize(s, status);
  if (U_FAILURE(status)) return std::string(utf8);
  std::string text;
  out.toUTF8String(text);
  return text;
}

// The result alone can't tell "no" from "no such name", so known is cleared when the name or value
// can't be resolved.
bool has_property(std::string_view name, std::string_view value, char32_t cp, bool& known) {
  // The ICU lookups take NUL-terminated strings, which a string_view doesn't guarantee.
  std::string n(name), v(value);
  UChar32 c = static_cast<UChar32>(cp);
  known = true;
  if (v.empty()) {
    // Lone name: a binary property, or a General_Category value.
    UProperty prop = u_getPropertyEnum(n.c_str());
    // An unknown name yields -1, which lies below the binary range and falls through to the
    // category lookup.
    if (prop >= UCHAR_BINARY_START && prop < UCHAR_BINARY_LIMIT) return u_hasBinaryProperty(c, prop);
    int gc = u_getPropertyValueEnum(UCHAR_GENERAL_CATEGORY_MASK, n.c_str());
    // The lookup gives a bit mask, so a group such as L matches through the same test as a single
    // category such as Lu.
    if (gc != UCHAR_INVALID_CODE) return (U_GET_GC_MASK(c) & static_cast<uint32_t>(gc)) != 0;
    known = false;
    return false;
  }
  UProperty prop = u_getPropertyEnum(n.c_str());
  if (prop == UCHAR_GENERAL_CATEGORY || prop == UCHAR_GENERAL_CATEGORY_MASK) {
    int gc = u_getPropertyValueEnum(UCHAR_GENERAL_CATEGORY_MASK, v.c_str());
    if (gc == UCHAR_INVALID_CODE) {
      known = false;
      return false;
    }
    return (U_GET_GC_MASK(c) & static_cast<uint32_t>(gc)) != 0;
  }
  if (prop == UCHAR_SCRIPT || prop == UCHAR_SCRIPT_EXTENSIONS) {
    int sc = u_getPropertyValueEnum(UCHAR_SCRIPT, v.c_str());
    if (sc == UCHAR_INVALID_CODE) {
      known = false;
      return false;
    }
    // Script compares the one script assigned to the code point, while Script_Extensions also
    // accepts a character shared by several scripts.
    if (prop == UCHAR_SCRIPT) return u_getIntPropertyValue(c, UCHAR_SCRIPT) == sc;
    UErrorCode err = U_ZERO_ERROR;
    return uscript_hasScript(c, static_cast<UScriptCode>(sc)) && U_SUCCESS(err);
  }
  known = false;
  return false;
}

std::string_view trim_white_space(std::string_view s) {
  // Most texts begin and end with a plain ASCII letter or digit: nothing to trim.
  if (s.empty()) return s;
  const auto front = static_cast<unsigned char>(s.front());
  const auto back = static_cast<unsigned char>(s.back());
  // A non-ASCII byte at either end needs decoding, so it takes the loops below.
  if (front < 0x80 && back < 0x80 && !is_ascii_white_space(front) && !is_ascii_white_space(back)) return s;
  size_t start = 0;
  while (start < s.size()) {
    size_t p = start;
    char32_t cp = utf8_next(s, p);
    if (!is_white_space(cp)) break;
    start = p;
  }
  size_t end = s.size();
  while (end > start) {
    // Step back to the start of the last code point.
    size_t b = end - 1;
    while (b > start && (static_cast<unsigned char>(s[b]) & 0xC0) == 0x80) --b;
    // b never goes below start, so this scan can't reach into what the first loop removed. For the
    // bytes E3 80 80 20 78 20 79 0A, start moves to 3 and then 4, end drops from 8 to 7, and "x y"
    // remains.
    size_t p = b;
    char32_t cp = utf8_next(s, p);
    if (!is_white_space(cp)) break;
    end = b;
  }
  return s.substr(start, end - start);
}

}  // namespace base
