// Reading element-hiding lines and gathering the hiding selectors of a page.
#include <unordered_set>

#include "adblock/cosmetic.h"
#include "adblock/rule.h"
#include "base/ascii.h"
#include "base/split.h"
#include "base/unicode.h"

namespace adblock {

namespace {

// Turns element-hiding lines into an index of selectors and picks the ones that may apply to a
// page. compile_cosmetic_filters files the lines that accepted_selector passes: those with hosts
// under each host, hiding lines without hosts under the key that classify_selector finds.
// hiding_selectors takes a page's host, classes, ids and tags, leaves out what exceptions_for
// returns and lists the remaining candidates. hiding_css then writes such a list as style sheet
// text.
constexpr size_t kMaxSelector = 512;

// Procedural operators: these selectors are not plain CSS.
constexpr std::string_view kProcedural[] = {
    "/*",        ":has-text(", ":xpath(",  ":style(",          ":matches-css",    ":min-text-length(",
    ":watch-attr(", ":remove(", ":upward(", ":nth-ancestor(", ":matches-path(",
};

bool accepted_selector(std::string_view selector) {
  if (selector.empty() || selector.size() > kMaxSelector) return false;
  // hiding_css appends a declaration block to the selector, so a brace or semicolon inside it
  // could end that rule early.
  if (selector.find_first_of("{};") != std::string_view::npos) return false;
  for (std::string_view op : kProcedural)
    if (selector.find(op) != std::string_view::npos) return false;
  // Scriptlet injections ("##+js(...)") are not selectors.
  return !selector.starts_with("+js(");
}

// Stores a copy of the selector under each host: "a.com,B.com##.ad" puts ".ad" under "a.com" and
// under "b.com". The keys are lower case because hiding_selectors lower-cases the page host before
// comparing.
void add_host_entries(SelectorLists& lists, std::string_view hosts, std::string_view selector) {
  for (std::string_view host : base::split_trimmed(hosts, ',')) {
    while (host.starts_with('~')) host.remove_prefix(1);  // "~" does not negate here
    if (host.empty()) continue;
    lists[base::to_ascii_lower(host)].emplace_back(selector);
  }
}

template <class Text>
CosmeticFilters compile_cosmetic_filters(std::span<const Text> texts) {
  CosmeticFilters filters;
  for (std::string_view text : texts) {
    for (std::string_view line : trimmed_lines(text)) {
      if (line.empty() || line[0] == '!' || line[0] == '[') continue;
      bool exception = true;
      size_t at = line.find("#@#"), skip = 3;
      if (at == std::string_view::npos) {
        exception = false;
        // The first "##" is the separator, so an id selector keeps its own "#": "a.com###top"
        // splits into the host "a.com" and the selector "#top".
        at = line.find("##");
        skip = 2;
      }
      if (at == std::string_view::npos) continue;
      const std::string_view hosts = line.substr(0, at);
      const std::string_view selector = base::trim_white_space(line.substr(at + skip));
      if (!accepted_selector(selector)) continue;
      // Counts accepted lines, not stored entries: a line naming three hosts adds one here and
      // three entries to the host lists.
      ++filters.rule_count;
      if (!hosts.empty()) {
        add_host_entries(exception ? filters.host_except : filters.host_hide, hosts, selector);
        continue;
      }
      if (exception) continue;
      SelectorKey key = classify_selector(selector);
      switch (key.kind) {
        // The key is just the lookup handle and the whole selector is stored: ".ad-box > p" is
        // filed under "ad-box". The leading "." or "#" is not part of the key, so classes and ids
        // share this map.
        case SelectorKey::Kind::Name: filters.by_name[key.text].emplace_back(selector); break;
        case SelectorKey::Kind::Tag: filters.by_tag[key.text].emplace_back(selector); break;
        case SelectorKey::Kind::Attribute: filters.attribute_rules.push_back(std::move(key.attribute)); break;
        case SelectorKey::Kind::Complex: filters.complex.emplace_back(selector); break;
      }
    }
  }
  return filters;
}

using TextSet = std::unordered_set<std::string_view, base::RandomHash, base::StringEq>;

}  // namespace

CosmeticFilters CosmeticFilters::parse(std::span<const std::string> texts) { return compile_cosmetic_filters(texts); }
CosmeticFilters CosmeticFilters::parse(std::span<const std::string_view> texts) { return compile_cosmetic_filters(texts); }

std::vector<std::string_view> CosmeticFilters::exceptions_for(std::string_view host) const {
  std::vector<std::string_view> out;
  for (const auto& [key, selectors] : host_except)
    if (host_on_domain(host, key)) out.insert(out.end(), selectors.begin(), selectors.end());
  return out;
}

std::vector<std::string> CosmeticFilters::hiding_selectors(std::string_view page_host,
                                                           std::span<const std::string> classes,
                                                           std::span<const std::string> ids,
                                                           std::span<const std::string> tags) const {
  const std::string h = base::to_ascii_lower(page_host);
  const std::vector<std::string_view> excepted = exceptions_for(h);
  const TextSet except(excepted.begin(), excepted.end());
  std::vector<std::string> out;
  TextSet emitted;
  auto add_once = [&](const std::string& selector) {
    if (except.contains(selector) || emitted.contains(selector)) return;
    out.push_back(selector);
    emitted.insert(selector);  // a view of the filters' own text, which outlives the call
  };
  // Generic selectors without a key, duplicates kept.
  for (const std::string& selector : complex) {
    if (except.contains(selector)) continue;
    out.push_back(selector);
    // Recorded so that a host-specific line with the same text is not added a second time by
    // add_once.
    emitted.insert(selector);
  }
  for (const auto& [key, selectors] : host_hide)
    if (host_on_domain(h, key))
      for (const std::string& s : selectors) add_once(s);
  auto add_hits = [&](const SelectorLists& lists, std::string_view key) {
    auto it = lists.find(key);
    if (it != lists.end())
      for (const std::string& s : it->second) add_once(s);
  };
  for (const std::string& c : classes) add_hits(by_name, c);
  for (const std::string& i : ids) add_hits(by_name, i);
  // Tag keys were lower-cased by classify_selector, so "DIV" has to be looked up as "div". Class
  // and id keys keep their case and are looked up as given.
  for (const std::string& t : tags) add_hits(by_tag, base::to_ascii_lower(t));
  // A prefix or substring test has no exact key to look up, so these rules are tried one by one.
  // With [class^="ad-"] the class "ad-top" is a hit, and one hit is enough to add the selector.
  for (const AttributeRule& rule : attribute_rules) {
    const std::span<const std::string> names = rule.on_class ? classes : ids;
    for (const std::string& n : names) {
      if (rule.prefix ? n.starts_with(rule.name) : n.find(rule.name) != std::string::npos) {
        add_once(rule.selector);
        break;
      }
    }
  }
  return out;
}

std::string CosmeticFilters::hiding_css(std::span<const std::string> selectors) {
  std::string css;
  // One CSS rule per selector: in a comma-joined group a single selector the browser cannot parse
  // would void the whole group.
  for (const std::string& selector : selectors) {
    // An open bracket, quote or comment would swallow the text after it, and with it the rules of
    // later selectors.
    if (!selector_is_self_contained(selector)) continue;
    css += selector;
    css += "{display:none!important}\n";
  }
  return css;
}

}  // namespace adblock
