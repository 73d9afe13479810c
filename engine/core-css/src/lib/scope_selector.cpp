// Rewriting of the selectors inside @scope (CSS Cascade 6 §2.5) into plain
// selectors: the scope root replaces :scope or "&", or becomes an ancestor.
#include <limits>

#include "lib/rule_parser.h"
#include "lib/text_scan.h"

namespace css {

// Turns a selector written inside @scope into one plain selector for each scope root. scope_parts
// splits the start and end lists once, and scope_selector_into joins a selector with every root
// and appends the same exclusions to each result. The roots are views, so the start text has to
// outlive the parts, while the exclusions are text of their own.
ScopeParts scope_parts(std::string_view scope_start, std::string_view scope_end) {
  ScopeParts parts;
  if (scope_start.empty()) {
    // An empty root keeps the loop over roots running once when no start is given.
    parts.roots.push_back({});
  } else {
    for (std::string_view piece : split_top_level_commas(scope_start)) parts.roots.push_back(trim(piece));
  }
  if (!scope_end.empty()) {
    for (std::string_view piece : split_top_level_commas(scope_end)) {
      parts.exclusions += ":not(";
      parts.exclusions += trim(piece);
      parts.exclusions += " *)";
    }
  }
  return parts;
}

bool scope_selector_into(std::string_view selector, const ScopeParts& parts, size_t& budget,
                         std::vector<std::string>& out) {
  selector = trim(selector);
  if (selector.empty()) return true;
  size_t scopes = count_occurrences(selector, ":scope");
  for (std::string_view root : parts.roots) {
    std::string_view root_text = root.empty() ? std::string_view("*") : root;
    size_t length = parts.exclusions.size();
    if (scopes > 0) {
      // ":scope" has 6 bytes: ":scope > p" with root ".card" gives 10 - 6 + 5 = 9, the size of
      // ".card > p".
      length += selector.size() - scopes * 6 + scopes * root_text.size();
    } else {
      length += root_text.size() + 1 + selector.size();
    }
    // Checked before the text is built, so a selector that does not fit is never allocated.
    if (length + kSelectorOverhead > budget) return false;
    budget -= length + kSelectorOverhead;
    std::string made;
    made.reserve(length);
    if (scopes > 0) {
      made = replace_all(selector, ":scope", root_text);
    } else if (selector.front() == '&') {
      made = std::string(root_text);
      made += trim(selector.substr(1));
    } else if (root.empty()) {
      made = std::string(selector);
    } else {
      made = std::string(root);
      made += ' ';
      made += selector;
    }
    // Placed last to apply to the selector's subject: "p" with root ".a" and end ".b" becomes ".a
    // p:not(.b *)".
    made += parts.exclusions;
    out.push_back(std::move(made));
  }
  return true;
}

std::vector<std::string> scope_selector(std::string_view selector, std::string_view scope_start,
                                        std::string_view scope_end) {
  std::vector<std::string> out;
  size_t unlimited = std::numeric_limits<size_t>::max();
  scope_selector_into(selector, scope_parts(scope_start, scope_end), unlimited, out);
  return out;
}

}  // namespace css
