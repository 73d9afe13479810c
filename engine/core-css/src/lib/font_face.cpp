// @font-face rules (CSS Fonts 4 §4): family, sources, style, weight and
// unicode ranges, read by a scanner of their own wherever they stand.
#include <cmath>

#include "base/ascii.h"
#include "base/numeric.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "css/font_face.h"
#include "css/length.h"
#include "css/stylesheet.h"
#include "lib/text_scan.h"

namespace css {

namespace {

// Removes whole runs of either quote character from both ends, with no need for them to pair up.
std::string_view strip_quotes(std::string_view s) {
  while (!s.empty() && (s.front() == '"' || s.front() == '\'')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == '"' || s.back() == '\'')) s.remove_suffix(1);
  return s;
}

// Cuts at `separator` outside parentheses; a piece before a separator always
// counts, the last one only when not blank.
std::vector<std::string_view> cut_outside_parens(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')') {
      // Depth keeps "url(data:font/woff2;base64,AA)" whole under both separators in use, the
      // semicolon between descriptors and the comma between sources.
      --depth;
    } else if (text[i] == separator && depth == 0) {
      pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (!trim(text.substr(start)).empty()) pieces.push_back(text.substr(start));
  return pieces;
}

// Keywords are searched in `lower` and the text is cut from `entry`. This works because ASCII
// lowering changes no byte positions, and it lets the URL keep its case.
std::optional<FontFaceSource> parse_source(std::string_view entry) {
  entry = trim(entry);
  std::string lower = base::to_ascii_lower(entry);
  if (lower.starts_with("local(")) return std::nullopt;
  size_t url = lower.find("url(");
  if (url == std::string::npos) return std::nullopt;
  size_t close = entry.find(')', url + 4);
  if (close == std::string_view::npos) return std::nullopt;
  FontFaceSource source;
  // `url + 4` steps over "url(". Quotes are stripped after trimming, so that blanks around them
  // don't hide them.
  source.url = std::string(strip_quotes(trim(entry.substr(url + 4, close - url - 4))));
  if (source.url.empty()) return std::nullopt;
  // The search starts at the URL, so a format hint counts only behind it. A missing or unclosed
  // hint leaves `format` as it was built and the source is still accepted.
  size_t format = lower.find("format(", url);
  if (format != std::string::npos) {
    size_t format_close = lower.find(')', format + 7);
    if (format_close != std::string::npos)
      source.format = base::to_ascii_lower(strip_quotes(trim(entry.substr(format + 7, format_close - format - 7))));
  }
  return source;
}

// Takes the two keywords, else the first word as a number: "100 900" gives 100. Blank or
// unreadable text gives 400, the same as "normal".
int32_t parse_weight(std::string_view raw) {
  std::string value = base::to_ascii_lower(trim(raw));
  if (value == "bold") return 700;
  if (value == "normal") return 400;
  std::string_view rest = value;
  size_t end = 0;
  while (end < rest.size()) {
    // The decoder advances `next`, so `end` stays in front of the white space that stops the loop.
    size_t next = end;
    if (base::is_white_space(base::utf8_next(rest, next))) break;
    end = next;
  }
  auto number = parse_number(rest.substr(0, end));
  if (end == 0 || !number) return 400;
  // A text such as "1e20" is a valid number but lies outside int32_t, where a plain cast would be
  // undefined.
  return base::saturating_cast<int32_t>(*number);
}

// `name` must already be lower case, as parse_font_face() passes it. Unknown names change nothing,
// and a repeated descriptor overwrites the earlier one.
void apply_descriptor(FontFaceRule& face, std::string_view name, std::string_view raw) {
  if (name == "font-family") {
    face.family = std::string(trim(strip_quotes(trim(raw))));
  } else if (name == "font-style") {
    face.style = base::to_ascii_lower(trim(raw));
  } else if (name == "font-weight") {
    face.weight = parse_weight(raw);
  } else if (name == "src") {
    // A later `src` replaces the whole list. If none of its entries can be used, the list stays
    // empty and parse_font_face() drops the rule.
    face.sources.clear();
    for (std::string_view entry : cut_outside_parens(raw, ','))
      if (auto source = parse_source(entry)) face.sources.push_back(std::move(*source));
  } else if (name == "unicode-range") {
    face.unicode_ranges = parse_unicode_range(raw);
  }
}

std::optional<uint32_t> parse_hex(std::string_view s) {
  if (s.starts_with("+")) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (!base::is_ascii_hex(c)) return std::nullopt;
    // `c | 0x20` folds letters to lower case, so 'F' and 'f' both give 15.
    v = v * 16 + static_cast<uint64_t>(base::is_ascii_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    // Testing after each digit keeps the 64-bit value from wrapping, however long the text is.
    if (v > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

}  // namespace

std::vector<UnicodeRange> parse_unicode_range(std::string_view value) {
  std::vector<UnicodeRange> ranges;
  size_t start = 0;
  while (start <= value.size()) {
    // Without a further comma the piece runs to the end, and `start` becomes size + 1, which ends
    // the loop.
    size_t comma = std::min(value.find(',', start), value.size());
    // Upper case lets one test accept "u+" as well. `rest` below points into this string, so it
    // must live through the whole pass.
    std::string piece = base::to_ascii_upper(trim(value.substr(start, comma - start)));
    start = comma + 1;
    if (piece.empty() || !piece.starts_with("U+")) continue;
    std::string_view rest = std::string_view(piece).substr(2);
    std::optional<uint32_t> first, last;
    if (size_t dash = rest.find('-'); dash != std::string_view::npos) {
      first = parse_hex(trim(rest.substr(0, dash)));
      last = parse_hex(trim(rest.substr(dash + 1)));
    } else if (rest.find('?') != std::string_view::npos) {
      first = parse_hex(replace_all(rest, "?", "0"));
      last = parse_hex(replace_all(rest, "?", "F"));
    } else {
      first = last = parse_hex(trim(rest));
    }
    // 0x10FFFF is the last Unicode code point. Reversed ranges such as "U+7F-0" are dropped.
    if (first && last && *first <= 0x10FFFF && *last <= 0x10FFFF && *first <= *last)
      ranges.emplace_back(*first, *last);
  }
  return ranges;
}

std::vector<FontFaceRule> parse_font_face(std::string_view css) {
  std::vector<FontFaceRule> faces;
  // Comments go first, so that a brace or semicolon inside one can't upset the cuts. `lower` is
  // made from the stripped text to share its offsets.
  std::string text = strip_comments(css);
  std::string lower = base::to_ascii_lower(text);
  size_t pos = 0;
  while (true) {
    size_t at = lower.find("@font-face", pos);
    if (at == std::string::npos) break;
    size_t open = text.find('{', at);
    if (open == std::string::npos) break;
    int depth = 0;
    size_t close = std::string::npos;
    for (size_t i = open; i < text.size(); ++i) {
      if (text[i] == '{') {
        ++depth;
      } else if (text[i] == '}' && --depth == 0) {
        // Depth returns to zero at the brace that matches `open`, so nested braces stay inside the
        // body.
        close = i;
        break;
      }
    }
    // An unclosed block ends the scan; rules found before it are still returned.
    if (close == std::string::npos) break;
    FontFaceRule face;
    std::string_view body = std::string_view(text).substr(open + 1, close - open - 1);
    for (std::string_view declaration : cut_outside_parens(body, ';')) {
      size_t colon = declaration.find(':');
      if (colon == std::string_view::npos) continue;
      std::string_view name = trim(declaration.substr(0, colon));
      if (name.empty()) continue;
      apply_descriptor(face, base::to_ascii_lower(name), declaration.substr(colon + 1));
    }
    // A rule counts only with both a family and at least one usable source.
    if (!face.family.empty() && !face.sources.empty()) faces.push_back(std::move(face));
    pos = close + 1;
  }
  return faces;
}

}  // namespace css
