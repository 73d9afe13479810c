// Bucket keys for the rule index: id, then class, then tag of the rightmost
// compound; universal when none is certain.
#include "css/rule_bucket_key.h"

#include "base/ascii.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "css/selector.h"
#include "lib/text_scan.h"

namespace css {

namespace {

// Every character alphanumeric (ASCII or Unicode), or "-" / "_" when allowed.
bool is_name(std::string_view text, bool dash_and_underscore) {
  // Without this check an empty text would pass the loop and count as a name.
  if (text.empty()) return false;
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (!base::is_ascii_alnum(c) && !(dash_and_underscore && (c == '-' || c == '_'))) return false;
      ++i;
      continue;
    }
    // utf8_next moves `i` past the character, so this branch must not advance it again.
    char32_t cp = base::utf8_next(text, i);
    bool known = false;
    if (!base::is_alphabetic(cp) && !base::has_property("N", "", cp, known)) return false;
  }
  return true;
}

}  // namespace

bool is_alphanumeric_name(std::string_view text) { return is_name(text, false); }
bool is_identifier(std::string_view text) { return is_name(text, true); }

// The text must already be trimmed, since its last character is tested first. That test spares
// most selectors the loop; an ending added to the list with another last letter needs the test
// widened too.
bool ends_in_pseudo_element(std::string_view trimmed) {
  // Every ending below ends in "r" or "e" and holds a ":".
  if (trimmed.empty() || (trimmed.back() != 'r' && trimmed.back() != 'e') ||
      trimmed.find(':') == std::string_view::npos)
    return false;
  static constexpr std::string_view kPseudoElements[] = {
      "::after", ":after", "::before", ":before", "::placeholder", "::-webkit-input-placeholder",
      "::marker", "::first-letter", ":first-letter"};
  for (std::string_view suffix : kPseudoElements)
    if (trimmed.ends_with(suffix)) return true;
  return false;
}

// An id returns at once, even after a class or tag was seen: "div.note#top" gives Id "top". A
// class is only remembered, as an id may still follow, and the first one is kept.
RuleBucketKey subject_bucket_key(const std::vector<std::string>& subject_parts) {
  using Kind = RuleBucketKey::Kind;
  std::optional<std::string> cls, tag;
  for (const std::string& part : subject_parts) {
    char first = part[0];
    if (first == '#') {
      if (part.size() == 1) return {Kind::Universal, {}};
      return {Kind::Id, part.substr(1)};
    }
    if (first == '.') {
      if (part.size() == 1) return {Kind::Universal, {}};
      if (!cls) cls = part.substr(1);
    } else if (first == '[' || first == '*' || first == ':') {
      // Attribute, `*` and pseudo-class parts name no bucket. A class inside ":is(.a)" is
      // therefore not used as a key.
      continue;
    } else if (!tag) {
      std::string lower = base::to_ascii_lower(part);
      // A tag such as "my-card" is not purely alphanumeric and makes the whole compound Universal,
      // even if it also has a class.
      if (!is_alphanumeric_name(lower)) return {Kind::Universal, {}};
      tag = std::move(lower);
    }
  }
  if (cls) return {Kind::Class, *cls};
  if (tag) return {Kind::Tag, *tag};
  return {Kind::Universal, {}};
}

RuleBucketKey rule_bucket_key(std::string_view selector) {
  using Kind = RuleBucketKey::Kind;
  std::string_view text = trim(selector);
  // Tested on the whole selector before it is split, so "p.note::before" goes to PseudoElement and
  // not to Class "note".
  if (ends_in_pseudo_element(text)) return {Kind::PseudoElement, {}};
  std::vector<std::string_view> parts = selector_tokens(text);
  while (!parts.empty() && (parts.back() == "+" || parts.back() == ">" || parts.back() == "~")) parts.pop_back();
  // Nothing is left when the selector was empty or held only combinators. Otherwise the last token
  // is the subject: "ul > li.item" gives "li.item" and so Class "item".
  if (parts.empty()) return {Kind::Universal, {}};
  return subject_bucket_key(split_compound(parts.back()));
}

}  // namespace css
