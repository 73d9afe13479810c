#pragma once
// Element hiding: "##" and "#@#" lines of filter lists, filed by the key of
// their selector, and the hiding style sheet of one page.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/hash.h"

namespace adblock {

struct AttributeRule {
  std::string name;      // the value after "^=" or "*=", quotes removed, case kept
  std::string selector;  // as written
  bool on_class = false; // "[class" rather than "[id"
  bool prefix = false;   // "^=" rather than "*="
};

// The class of a selector without hosts.
struct SelectorKey {
  enum class Kind : uint8_t { Name, Tag, Attribute, Complex };
  Kind kind = Kind::Complex;
  std::string text;         // Name: the class or id name; Tag: the lower-case tag
  AttributeRule attribute;  // Attribute
};

SelectorKey classify_selector(std::string_view selector);
// The longest prefix of Unicode alphanumerics, "-" and "_".
std::string_view selector_name(std::string_view text);
// The longest prefix of ASCII letters, digits and "-".
std::string_view selector_tag(std::string_view text);

// Whether a selector stands on its own in a style sheet: brackets and
// parentheses balanced, strings closed, no dangling escape. A selector that
// fails could swallow the rules after it.
bool selector_is_self_contained(std::string_view selector);

using SelectorLists = std::unordered_map<std::string, std::vector<std::string>, base::RandomHash, base::StringEq>;

struct CosmeticFilters {
  std::vector<AttributeRule> attribute_rules;
  std::vector<std::string> complex;  // applied on every page
  SelectorLists by_name;
  SelectorLists by_tag;
  SelectorLists host_hide;
  SelectorLists host_except;
  uint64_t rule_count = 0;  // accepted element-hiding lines

  static CosmeticFilters parse(std::span<const std::string> texts);
  static CosmeticFilters parse(std::span<const std::string_view> texts);

  // The selectors for a page: its host (any case) and its class names, ids and
  // tag names (lower case).
  std::vector<std::string> hiding_selectors(std::string_view page_host, std::span<const std::string> classes,
                                            std::span<const std::string> ids,
                                            std::span<const std::string> tags) const;
  // Excepted selectors for a lower-case host.
  std::vector<std::string_view> exceptions_for(std::string_view host) const;

  // One "{display:none!important}" rule per selector, one per line, so that a
  // selector the style-sheet parser refuses costs only its own rule; selectors
  // that would not stand on their own are left out.
  static std::string hiding_css(std::span<const std::string> selectors);
};

}  // namespace adblock
