// Classifying element-hiding selectors by the key they are filed under, and
// the check that a selector stands on its own in a style sheet.
#include "adblock/cosmetic.h"
#include "base/ascii.h"
#include "base/unicode.h"
#include "base/utf8.h"

namespace adblock {

namespace {

// Finds the key under which a selector is filed and checks whether it can be put into a style
// sheet by itself. classify_selector looks at the first character and passes the work to name_key,
// attribute_key or selector_tag; whatever yields no usable key ends in complex_key.
// selector_is_self_contained is independent of this and scans the text once for balanced brackets
// and quotes.
SelectorKey complex_key() { return SelectorKey{}; }

// Alphabetic or of a Number category.
bool is_unicode_alphanumeric(char32_t c) {
  if (c < 0x80) return base::is_ascii_alnum(c);
  if (base::is_alphabetic(c)) return true;
  bool known = false;
  return base::has_property("N", "", c, known);
}

SelectorKey name_key(std::string_view after_marker) {
  std::string_view name = selector_name(after_marker);
  if (name.empty()) return complex_key();
  return SelectorKey{SelectorKey::Kind::Name, std::string(name), {}};
}

std::string_view strip_quotes(std::string_view v) {
  while (!v.empty() && (v.front() == '"' || v.front() == '\'')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == '"' || v.back() == '\'')) v.remove_suffix(1);
  return v;
}

// Traced for [class^="ad-"]: `rest` is first ^="ad-"] and loses its bracket, `prefix` becomes true
// and the value without quotes is ad-. Other operators, such as the plain "=", give a complex key.
SelectorKey attribute_key(std::string_view selector) {
  if (!selector.ends_with(']')) return complex_key();
  bool on_class;
  std::string_view rest;
  if (selector.size() >= 7 && selector.substr(1, 5) == "class") {
    on_class = true;
    rest = selector.substr(6);
  } else if (selector.size() >= 4 && selector.substr(1, 2) == "id") {
    on_class = false;
    rest = selector.substr(3);
  } else {
    return complex_key();
  }
  // The minimum sizes tested above leave at least the "]" in `rest`, so there is a byte to remove.
  rest.remove_suffix(1);  // the final "]"
  if (rest.size() < 2 || (!rest.starts_with("^=") && !rest.starts_with("*="))) return complex_key();
  const bool prefix = rest[0] == '^';
  std::string_view value = strip_quotes(rest.substr(2));
  // An empty value would be found in every class or id name.
  if (value.empty()) return complex_key();
  return SelectorKey{SelectorKey::Kind::Attribute, {}, AttributeRule{std::string(value), std::string(selector), on_class, prefix}};
}

}  // namespace

std::string_view selector_name(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t next = pos;
    char32_t c = base::utf8_next(text, next);
    if (c != '-' && c != '_' && !is_unicode_alphanumeric(c)) break;
    // Advances only past a complete accepted character, so the cut never falls inside a UTF-8
    // sequence.
    pos = next;
  }
  return text.substr(0, pos);
}

std::string_view selector_tag(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && (base::is_ascii_alnum(text[n]) || text[n] == '-')) ++n;
  return text.substr(0, n);
}

// Examples: "DIV" gives the tag "div", "div.ad" gives the name "ad", and "div > p" is complex
// because a space follows the tag.
SelectorKey classify_selector(std::string_view selector) {
  if (selector.empty()) return complex_key();
  const char first = selector[0];
  if (first == '.' || first == '#') return name_key(selector.substr(1));
  if (first == '[') return attribute_key(selector);
  if (base::is_ascii_alpha(first)) {
    std::string_view tag = selector_tag(selector);
    if (tag.size() == selector.size()) return SelectorKey{SelectorKey::Kind::Tag, base::to_ascii_lower(tag), {}};
    const char after = selector[tag.size()];
    if (after == '.' || after == '#') return name_key(selector.substr(tag.size() + 1));
  }
  return complex_key();
}

bool selector_is_self_contained(std::string_view selector) {
  std::string open;  // the brackets still open, innermost last
  char quote = 0;
  for (size_t i = 0; i < selector.size(); ++i) {
    const char c = selector[i];
    if (c == '\\') {
      // A backslash takes the next byte out of the scan. At the very end it would escape whatever
      // text is appended after the selector.
      if (++i >= selector.size()) return false;
      continue;
    }
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    switch (c) {
      case '"': case '\'': quote = c; break;
      case '(': open.push_back(')'); break;
      case '[': open.push_back(']'); break;
      case ')': case ']':
        // A closing bracket must match the innermost open one, so "([)]" fails at its ")".
        if (open.empty() || open.back() != c) return false;
        open.pop_back();
        break;
      case '{': case '}': case ';': return false;
      default: break;
    }
  }
  return quote == 0 && open.empty() && selector.find("/*") == std::string_view::npos;
}

}  // namespace adblock
