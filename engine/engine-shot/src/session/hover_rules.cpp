// The ":hover" rules of a page's style text as simple compounds, so that a
// pointer move restyles only when an element it enters or leaves can match.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/ascii.h"
#include "shot/session.h"

namespace shot {

namespace {

constexpr std::string_view kHoverPseudo = ":hover";

// The bytes that end a compound selector when walking back from ":hover":
// white space, combinators, parentheses, list commas and rule braces.
bool ends_hover_compound(char c) {
  switch (c) {
    case '\t': case '\n': case '\f': case '\r': case ' ': case '(': case ')':
    case '+': case ',': case '>': case '{': case '}': case '~':
      return true;
    default:
      return false;
  }
}

bool is_compound_name_byte(char c) { return base::is_ascii_alnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

size_t name_run_end(std::string_view text, size_t at) {
  while (at < text.size() && is_compound_name_byte(text[at])) ++at;
  return at;
}

// "tag", "#id" and ".class" parts filling the whole compound, naming at least one.
std::optional<HoverRule> parse_hover_compound(std::string_view compound) {
  HoverRule rule;
  size_t at = name_run_end(compound, 0);
  if (at > 0) rule.tag = base::to_ascii_lower(compound.substr(0, at));
  while (at < compound.size()) {
    const char kind = compound[at];
    if (kind != '#' && kind != '.') return std::nullopt;
    const size_t end = name_run_end(compound, at + 1);
    if (end == at + 1) return std::nullopt;
    std::string name(compound.substr(at + 1, end - at - 1));
    if (kind == '#') {
      rule.id = std::move(name);
    } else {
      rule.classes.push_back(std::move(name));
    }
    at = end;
  }
  if (!rule.tag && !rule.id && rule.classes.empty()) return std::nullopt;
  return rule;
}

bool has_class(std::string_view list, std::string_view wanted) {
  size_t at = 0;
  while (at < list.size()) {
    while (at < list.size() && base::is_ascii_space(list[at])) ++at;
    size_t end = at;
    while (end < list.size() && !base::is_ascii_space(list[end])) ++end;
    if (end > at && list.substr(at, end - at) == wanted) return true;
    at = end;
  }
  return false;
}

}  // namespace

HoverRuleScan scan_hover_rules(std::string_view text) {
  HoverRuleScan scan;
  // The parenthesis depth and the compound's start are carried forward
  // through the text, so every byte is looked at once.
  size_t cursor = 0, compound_start = 0;
  long long depth = 0;
  size_t from = 0;
  for (size_t at; (at = text.find(kHoverPseudo, from)) != std::string_view::npos; from = at + kHoverPseudo.size()) {
    for (; cursor < at; ++cursor) {
      const char c = text[cursor];
      if (c == '(') ++depth;
      if (c == ')') --depth;
      if (ends_hover_compound(c)) compound_start = cursor + 1;
    }
    scan.has_hover_rules = true;
    const size_t after = at + kHoverPseudo.size();
    if (depth > 0 || (after < text.size() && (text[after] == '#' || text[after] == '.' || text[after] == '['))) {
      scan.complex_hover = true;
      continue;
    }
    if (auto rule = parse_hover_compound(text.substr(compound_start, at - compound_start))) {
      scan.rules.push_back(std::move(*rule));
    } else {
      scan.complex_hover = true;
    }
  }
  return scan;
}

bool hover_rules_match(const dom::Document& doc, dom::NodeId node, std::span<const HoverRule> rules) {
  if (!doc.contains(node) || !doc.node(node).element()) {
    // A node that is no element has no tag, class or id: only rules naming
    // none of them could match, and a rule always names one.
    return false;
  }
  const std::string tag = base::to_ascii_lower(doc.tag(node));
  const std::string_view classes = doc.get_attribute(node, "class").value_or("");
  const std::optional<std::string_view> id = doc.get_attribute(node, "id");
  for (const HoverRule& rule : rules) {
    if (rule.tag && *rule.tag != tag) continue;
    if (rule.id && (!id || *id != *rule.id)) continue;
    bool all = true;
    for (const std::string& c : rule.classes) all = all && has_class(classes, c);
    if (all) return true;
  }
  return false;
}

}  // namespace shot
