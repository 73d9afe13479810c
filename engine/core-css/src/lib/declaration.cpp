// Declaration blocks, single declarations and the comma / parenthesis cuts
// that the rule parser applies to preludes.
#include <algorithm>

#include "base/ascii.h"
#include "css/property_table.h"
#include "css/stylesheet.h"
#include "css/value_validity.h"
#include "lib/text_scan.h"

namespace css {

namespace {

// Room for the pieces of a typical list or block, so that it is allocated
// once instead of growing through one, two and four entries.
constexpr size_t kPiecesReserved = 8;

}  // namespace

// The pieces are untrimmed views into `text`, which must outlive them. "f(a, b), c" gives "f(a,
// b)" and " c", because the first comma stands at depth 1.
std::vector<std::string_view> split_top_level_commas(std::string_view text) {
  static constexpr ByteSet kStops("()[],");
  std::vector<std::string_view> pieces;
  pieces.reserve(kPiecesReserved);
  int depth = 0;
  size_t start = 0;
  for (size_t i = kStops.next(text, 0); i < text.size(); i = kStops.next(text, i + 1)) {
    char c = text[i];
    if (c == '(' || c == '[') {
      ++depth;
    } else if (c == ')' || c == ']') {
      --depth;
    } else if (depth == 0) {
      pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // The rest is pushed even when empty, so callers get at least one piece: empty text gives one
  // empty view.
  pieces.push_back(text.substr(start));
  return pieces;
}

std::vector<std::string_view> parse_declaration_block(std::string_view block) {
  static constexpr ByteSet kStops("\"'()[];");
  std::vector<std::string_view> pieces;
  pieces.reserve(kPiecesReserved);
  int depth = 0;
  size_t start = 0;
  for (size_t i = kStops.next(block, 0); i < block.size(); i = kStops.next(block, i + 1)) {
    char c = block[i];
    if (c == '"' || c == '\'') {
      // A quoted run that only the same character closes; no escapes here.
      i = block.find(c, i + 1);
      // `i` is npos here, and the loop's `i + 1` would wrap to 0 and scan the block again from its
      // start. Leaving the loop makes the rest, open quote included, the last piece.
      if (i == std::string_view::npos) break;
    } else if (c == '(' || c == '[') {
      ++depth;
    } else if (c == ')' || c == ']') {
      // A stray closer takes the depth below zero. The test below is therefore `<= 0`, so that
      // later semicolons still cut.
      --depth;
    } else if (depth <= 0) {
      pieces.push_back(block.substr(start, i - start));
      start = i + 1;
    }
  }
  // "a:b;" ends in an empty piece, which parse_declaration() drops for want of a colon.
  pieces.push_back(block.substr(start));
  return pieces;
}

std::optional<Declaration> parse_declaration(std::string_view text) {
  // The first colon cuts, so a value may hold further colons.
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view property = trim(text.substr(0, colon));
  std::string_view value = trim(text.substr(colon + 1));
  bool important = false;
  // The size test keeps `size() - 10` from wrapping. "red !important" has 14 bytes and leaves "red
  // ", trimmed to "red". A bare "!important" leaves nothing and is refused by the empty check
  // below.
  if (value.size() > 9 && ends_with_ignore_case(value, "!important")) {
    value = trim_end(value.substr(0, value.size() - 10));
    important = true;
  } else if (value.size() > 10 && ends_with_ignore_case(value, "! important")) {
    value = trim_end(value.substr(0, value.size() - 11));
    important = true;
  }
  if (property.empty() || value.empty()) return std::nullopt;
  Declaration d;
  // Custom property names keep their case; other names are lowered before the validity check and
  // the table lookup use them.
  d.property = property.starts_with("--") ? std::string(property) : base::to_ascii_lower(property);
  // An invalid value drops the declaration (CSS Syntax 3 §5.4.6).
  if (!declaration_value_valid(d.property, value)) return std::nullopt;
  d.value = std::string(value);
  d.important = important;
  if (auto id = find_property_id(d.property)) d.number = static_cast<std::uint16_t>(*id);
  return d;
}

// Keeps source order, duplicates included; texts that don't parse leave no gap.
std::vector<Declaration> parse_declarations(const std::vector<std::string_view>& texts) {
  std::vector<Declaration> out;
  out.reserve(texts.size());
  for (std::string_view t : texts)
    if (auto d = parse_declaration(t)) out.push_back(std::move(*d));
  return out;
}

// "x (a) b" gives "a" and " b": text before the parenthesis is dropped, the inside is a trimmed
// copy, and the rest is a view into `text`. Without a pair of parentheses both parts are empty.
std::pair<std::string, std::string_view> take_parenthesized(std::string_view text) {
  size_t open = text.find('(');
  if (open == std::string_view::npos) return {};
  size_t close = find_closing_paren(text, open);
  if (close == std::string_view::npos) return {};
  return {std::string(trim(text.substr(open + 1, close - open - 1))), text.substr(close + 1)};
}

}  // namespace css
