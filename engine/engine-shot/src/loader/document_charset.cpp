// Document charset: the label table, the Content-Type parameter, the WHATWG
// <meta> prescan over the first 1024 bytes, and the decoders to UTF-8.
#include "shot/document_charset.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>

#include "base/ascii.h"
#include "base/utf8.h"
#include "loader/charset_labels.h"

namespace shot {

namespace {

constexpr size_t kMetaPrescanBytes = 1024;

bool is_meta_space(uint8_t c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20; }

// A cursor over the prescan window.
struct Prescan {
  std::string_view text;
  size_t at = 0;
  bool done() const { return at >= text.size(); }
  // Must not be called once done() is true, since it reads the byte at the cursor unchecked.
  uint8_t peek() const { return static_cast<uint8_t>(text[at]); }
  void skip_spaces() {
    while (!done() && is_meta_space(peek())) ++at;
  }
  // Without the marker the cursor moves to the end of the window, so an unclosed comment ends the
  // whole prescan.
  bool skip_past(std::string_view marker) {
    const size_t found = text.find(marker, at);
    at = found == std::string_view::npos ? text.size() : found + marker.size();
    return found != std::string_view::npos;
  }
};

struct MetaAttribute {
  std::string name, value;
};

// The "get an attribute" step of the WHATWG prescan; none at the tag's end.
std::optional<MetaAttribute> next_meta_attribute(Prescan& p) {
  while (!p.done() && (is_meta_space(p.peek()) || p.peek() == '/')) ++p.at;
  // The closing ">" is left unread; the main loop then steps over it as an ordinary character.
  if (p.done() || p.peek() == '>') return std::nullopt;
  MetaAttribute attr;
  while (!p.done()) {
    const uint8_t c = p.peek();
    // An "=" in first place counts as part of the name. That also ensures each call consumes at
    // least one character when it returns an attribute.
    if (c == '=' && !attr.name.empty()) break;
    if (is_meta_space(c) || c == '/' || c == '>') break;
    // Names and values are lowercased as they are read, which is why the code after this compares
    // them with lowercase literals only.
    attr.name += base::ascii_lower(static_cast<char>(c));
    ++p.at;
  }
  p.skip_spaces();
  // An attribute without a value. The spaces after its name are already skipped, so the next call
  // starts at the following attribute.
  if (p.done() || p.peek() != '=') return attr;
  ++p.at;
  p.skip_spaces();
  if (p.done()) return attr;
  // Inside quotes a ">" is part of the value and does not end the tag. An unclosed quote runs to
  // the end of the window.
  if (const uint8_t quote = p.peek(); quote == '"' || quote == '\'') {
    ++p.at;
    while (!p.done() && p.peek() != quote) attr.value += base::ascii_lower(p.text[p.at++]);
    if (!p.done()) ++p.at;
    return attr;
  }
  while (!p.done() && !is_meta_space(p.peek()) && p.peek() != '>') attr.value += base::ascii_lower(p.text[p.at++]);
  return attr;
}

// The WHATWG "extract a character encoding from a meta element" of a content value.
std::optional<std::string_view> charset_in_content(std::string_view content) {
  size_t at = 0;
  for (;;) {
    const size_t found = content.find("charset", at);
    if (found == std::string_view::npos) return std::nullopt;
    at = found + 7;
    while (at < content.size() && is_meta_space(static_cast<uint8_t>(content[at]))) ++at;
    // The word without an "=" after it is passed over and the search goes on behind it, so
    // "charset; charset=utf-8" still gives "utf-8".
    if (at >= content.size() || content[at] != '=') continue;
    ++at;
    while (at < content.size() && is_meta_space(static_cast<uint8_t>(content[at]))) ++at;
    if (at >= content.size()) return std::nullopt;
    if (content[at] == '"' || content[at] == '\'') {
      const size_t close = content.find(content[at], at + 1);
      if (close == std::string_view::npos) return std::nullopt;
      return content.substr(at + 1, close - at - 1);
    }
    size_t end = at;
    while (end < content.size() && !is_meta_space(static_cast<uint8_t>(content[end])) && content[end] != ';') ++end;
    return content.substr(at, end - at);
  }
}

// Reads all attributes of one meta tag before deciding, because http-equiv may come after content.
// The cursor ends up behind the attributes whether or not a charset is found.
std::optional<DocumentCharset> meta_tag_charset(Prescan& p) {
  bool got_pragma = false;
  // Unset until a label is found. A label from content counts only together with
  // http-equiv="content-type"; one from a charset attribute counts alone.
  std::optional<bool> need_pragma;
  std::optional<std::string> label;
  std::vector<std::string> seen;
  while (auto attr = next_meta_attribute(p)) {
    // The first occurrence of an attribute wins; repeats are ignored.
    if (std::find(seen.begin(), seen.end(), attr->name) != seen.end()) continue;
    seen.push_back(attr->name);
    if (attr->name == "http-equiv") {
      got_pragma = got_pragma || attr->value == "content-type";
    } else if (attr->name == "content" && !label) {
      if (auto found = charset_in_content(attr->value)) {
        label = std::string(*found);
        need_pragma = true;
      }
    } else if (attr->name == "charset") {
      // Overwrites a label found in content, and the check for an existing label above keeps a
      // later content from replacing this one. The charset attribute therefore wins in either
      // order.
      label = attr->value;
      need_pragma = false;
    }
  }
  if (!label || !need_pragma || (*need_pragma && !got_pragma)) return std::nullopt;
  std::optional<DocumentCharset> charset = charset_for_label(*label);
  if (!charset && base::trim_ascii_space(*label) == "x-user-defined") charset = DocumentCharset::kWindows1252;
  // The tag was just read as single ASCII-compatible bytes, so the document cannot really be
  // UTF-16; UTF-8 is used instead, as the WHATWG prescan prescribes.
  if (charset == DocumentCharset::kUtf16Le || charset == DocumentCharset::kUtf16Be) charset = DocumentCharset::kUtf8;
  return charset;
}

void skip_prescan_tag(Prescan& p) {
  while (next_meta_attribute(p)) {
  }
}

// The rows 0x80 to 0x9F of windows-1252 (above them it is ISO-8859-1), read
// once from ICU's converter; a byte ICU leaves unmapped stands for itself,
// as the WHATWG index has it.
const std::array<char16_t, 32>& windows_1252_c1_row() {
  static const std::array<char16_t, 32> row = [] {
    std::array<char16_t, 32> out{};
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("windows-1252", &status);
    for (int b = 0; b < 32; ++b) {
      // The byte's own value is set first, so the row is complete even when the converter cannot
      // be opened. With it, 0x80 becomes U+20AC, the euro sign.
      out[b] = static_cast<char16_t>(0x80 + b);
      if (!converter || U_FAILURE(status)) continue;
      const char in = static_cast<char>(0x80 + b);
      UChar decoded[2] = {0, 0};
      UErrorCode one = U_ZERO_ERROR;
      const int32_t n = ucnv_toUChars(converter, decoded, 2, &in, 1, &one);
      // U+FFFD and 0x1A are substitution characters, so they count as unmapped.
      if (U_SUCCESS(one) && n == 1 && decoded[0] != 0xFFFD && decoded[0] != 0x1A) out[b] = decoded[0];
    }
    if (converter) ucnv_close(converter);
    return out;
  }();
  return row;
}

std::string decode_windows_1252(std::span<const uint8_t> bytes) {
  const auto& row = windows_1252_c1_row();
  std::string out;
  // Room for a quarter more, because every byte from 0x80 up takes at least two bytes in UTF-8.
  // The string still grows if that is too little.
  out.reserve(bytes.size() + bytes.size() / 4);
  for (uint8_t b : bytes) {
    if (b < 0x80) out += static_cast<char>(b);
    else base::utf8_append(out, b < 0xA0 ? row[b - 0x80] : char32_t{b});
  }
  return out;
}

std::string decode_utf16(std::span<const uint8_t> bytes, bool little_endian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // Stops before a lone last byte, which becomes one replacement character below: the
  // little-endian bytes 41 00 42 give "A" and U+FFFD.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(little_endian ? static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8)
                                  : static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1]));
  std::string out = base::utf16_to_utf8(units);
  if (bytes.size() % 2 != 0) base::utf8_append(out, base::kReplacementChar);
  return out;
}

// Sets length to the size of the mark, or 0 without one, so the caller can cut that many bytes off
// the front in either case.
std::optional<DocumentCharset> byte_order_mark(std::span<const uint8_t> bytes, size_t& length) {
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    length = 3;
    return DocumentCharset::kUtf8;
  }
  length = 2;
  if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return DocumentCharset::kUtf16Be;
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return DocumentCharset::kUtf16Le;
  length = 0;
  return std::nullopt;
}

}  // namespace

std::optional<DocumentCharset> charset_for_label(std::string_view label) {
  const std::string key = base::to_ascii_lower(base::trim_ascii_space(label));
  const CharsetLabel* end = kCharsetLabels + kCharsetLabelCount;
  // The binary search relies on the table being sorted by lowercase label. The key is trimmed and
  // lowercased first, so " UTF-8 " is looked up as "utf-8".
  const CharsetLabel* it = std::lower_bound(kCharsetLabels, end, key,
                                            [](const CharsetLabel& row, const std::string& k) { return row.label < k; });
  if (it == end || it->label != key) return std::nullopt;
  return it->charset;
}

// Returns the label as written, without checking that it is known: `text/html; Charset="UTF-8"`
// gives `UTF-8`. The first charset parameter decides.
std::optional<std::string_view> content_type_charset(std::string_view content_type) {
  size_t at = content_type.find(';');
  while (at != std::string_view::npos) {
    const size_t next = content_type.find(';', at + 1);
    std::string_view param =
        base::trim_ascii_space(content_type.substr(at + 1, next == std::string_view::npos ? next : next - at - 1));
    // Advanced before the checks, so that each continue below moves on to the next parameter.
    at = next;
    const size_t equals = param.find('=');
    if (equals == std::string_view::npos) continue;
    if (!base::equals_ignore_ascii_case(base::trim_ascii_space(param.substr(0, equals)), "charset")) continue;
    std::string_view value = base::trim_ascii_space(param.substr(equals + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return std::nullopt;
}

std::optional<DocumentCharset> meta_charset(std::span<const uint8_t> bytes) {
  Prescan p{std::string_view(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), kMetaPrescanBytes))};
  while (!p.done()) {
    const std::string_view rest = p.text.substr(p.at);
    // Must be tested before the general "<!" case, which would end the comment at its first ">".
    if (rest.starts_with("<!--")) {
      p.at += 4;
      p.skip_past("-->");
    } else if (rest.size() >= 6 && base::starts_with_ignore_ascii_case(rest, "<meta") &&
               (is_meta_space(static_cast<uint8_t>(rest[5])) || rest[5] == '/')) {
      // Steps over "<meta" and the separator after it. Since a separator is required, "<metadata>"
      // is handled as an ordinary tag below.
      p.at += 6;
      if (auto charset = meta_tag_charset(p)) return charset;
    } else if (rest.size() >= 2 && rest[0] == '<' &&
               (base::is_ascii_alpha(static_cast<unsigned char>(rest[1])) ||
                (rest[1] == '/' && rest.size() >= 3 && base::is_ascii_alpha(static_cast<unsigned char>(rest[2]))))) {
      p.at += rest[1] == '/' ? 2 : 1;
      while (!p.done() && !is_meta_space(p.peek()) && p.peek() != '>') ++p.at;
      // Reading the attributes properly keeps a "<meta" inside a quoted value from being taken for
      // a tag.
      skip_prescan_tag(p);
    } else if (rest.starts_with("<!") || rest.starts_with("</") || rest.starts_with("<?")) {
      p.skip_past(">");
    } else {
      ++p.at;
    }
  }
  return std::nullopt;
}

// The first source that gives a known charset wins: byte order mark, Content-Type, meta tag, then
// UTF-8. A Content-Type with an unknown label does not stop the meta tag from being consulted.
DecodedDocument decode_document(std::span<const uint8_t> body, std::optional<std::string_view> content_type) {
  size_t bom = 0;
  std::optional<DocumentCharset> charset = byte_order_mark(body, bom);
  if (!charset && content_type)
    if (auto label = content_type_charset(*content_type)) charset = charset_for_label(*label);
  if (!charset) charset = meta_charset(body);
  DecodedDocument out;
  out.charset = charset.value_or(DocumentCharset::kUtf8);
  // Removes the byte order mark so that it does not show up as a character in the text.
  const std::span<const uint8_t> rest = body.subspan(bom);
  switch (out.charset) {
    case DocumentCharset::kUtf8:
      out.text = base::utf8_lossy(std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
      break;
    case DocumentCharset::kUtf16Le:
    case DocumentCharset::kUtf16Be:
      out.text = decode_utf16(rest, out.charset == DocumentCharset::kUtf16Le);
      break;
    case DocumentCharset::kWindows1252:
      out.text = decode_windows_1252(rest);
      break;
  }
  return out;
}

}  // namespace shot
