// Selector queries over the page document: the selector-list test and the
// tree-order searches behind querySelector, querySelectorAll and
// getElementById. Every walk keeps its own stack: trees may be deep.
#include <optional>
#include <string>
#include <vector>

#include "base/unicode.h"
#include "css/selector.h"
#include "dom/element_queries.h"
#include "js/builtins.h"

namespace js {

namespace {

// The parts of a selector list: split at commas outside quotes, parentheses
// and square brackets.
std::vector<std::string> split_selector_list(std::string_view text) {
  std::vector<std::string> parts;
  std::string current;
  char quote = 0;
  int parens = 0, brackets = 0;
  for (char c : text) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++parens;
    } else if (c == ')') {
      --parens;
    } else if (c == '[') {
      ++brackets;
    } else if (c == ']') {
      --brackets;
    } else if (c == ',' && parens == 0 && brackets == 0) {
      parts.push_back(std::move(current));
      current.clear();
      continue;
    }
    current += c;
  }
  if (!base::trim_white_space(current).empty() || parts.empty()) parts.push_back(std::move(current));
  return parts;
}

// Visits the subtree of `start` in tree order (start first) until `visit`
// answers true. A template's contents (a Fragment child) are not its
// descendants (DOM §4.2.1, HTML §4.12.3), so the walk does not enter them.
template <class Visit>
void walk_tree_order(const dom::Document& doc, size_t start, Visit&& visit) {
  auto is_contents = [&](size_t n) { return doc.node(n).kind() == dom::NodeKind::Fragment && doc.node(n).parent; };
  if (is_contents(start)) return;
  std::vector<size_t> stack{start};
  while (!stack.empty()) {
    size_t n = stack.back();
    stack.pop_back();
    if (visit(n)) return;
    const std::vector<size_t>& kids = doc.node(n).children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (!is_contents(*it)) stack.push_back(*it);
  }
}

}  // namespace

bool element_matches_selector(const dom::Document& doc, size_t node, std::string_view selector) {
  if (!doc.node(node).is_element()) return false;
  for (const std::string& raw : split_selector_list(selector)) {
    std::string_view part = base::trim_white_space(raw);
    if (part.empty()) continue;
    if (part == "*" || css::matches_selector_text(doc, node, part)) return true;
  }
  return false;
}

void elements_in_tree_order(const dom::Document& doc, size_t start, std::vector<size_t>& out) {
  walk_tree_order(doc, start, [&](size_t n) {
    if (doc.node(n).is_element()) out.push_back(n);
    return false;
  });
}

std::optional<size_t> query_selector_first_in(const dom::Document& doc, size_t start, std::string_view selector) {
  std::optional<size_t> found;
  walk_tree_order(doc, start, [&](size_t n) {
    if (element_matches_selector(doc, n, selector)) found = n;
    return found.has_value();
  });
  return found;
}

void query_selector_all_in(const dom::Document& doc, size_t start, std::string_view selector,
                           std::vector<size_t>& out) {
  walk_tree_order(doc, start, [&](size_t n) {
    if (element_matches_selector(doc, n, selector)) out.push_back(n);
    return false;
  });
}

std::optional<size_t> first_descendant_with_id(const dom::Document& doc, size_t root, std::string_view id) {
  std::optional<size_t> found;
  for (size_t child : doc.node(root).children) {
    walk_tree_order(doc, child, [&](size_t n) {
      if (doc.node(n).is_element() && doc.get_attribute(n, "id") == id) found = n;
      return found.has_value();
    });
    if (found) break;
  }
  return found;
}

std::optional<size_t> first_element_by_tag(const dom::Document& doc, size_t start, std::string_view tag) {
  std::optional<size_t> found;
  walk_tree_order(doc, start, [&](size_t n) {
    if (doc.node(n).is_element() && doc.node(n).element()->tag == tag) found = n;
    return found.has_value();
  });
  return found;
}

bool is_selector_syntax_error(std::string_view text) { return !css::is_valid_selector_list(text); }

std::string selector_argument(const Value* args, size_t argc) {
  std::string text = argc ? args[0].to_string() : std::string();
  return std::string(base::trim_white_space(text));
}

}  // namespace js
