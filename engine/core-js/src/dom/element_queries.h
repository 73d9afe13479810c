#pragma once
// The tree searches the query natives and document members share.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dom/document.h"
#include "js/dom_bindings.h"

namespace js {

// Appends every matching element of the subtree of `start` (start included).
void query_selector_all_in(const dom::Document& doc, size_t start, std::string_view selector,
                           std::vector<size_t>& out);
// Appends every element of the subtree of `start` (start included) in tree
// order; template contents are not entered.
void elements_in_tree_order(const dom::Document& doc, size_t start, std::vector<size_t>& out);
// The first element below `root` (root excluded) whose id attribute is `id`.
std::optional<size_t> first_descendant_with_id(const dom::Document& doc, size_t root, std::string_view id);
// The first element from `start` (included) whose tag is `tag` byte for byte.
std::optional<size_t> first_element_by_tag(const dom::Document& doc, size_t start, std::string_view tag);
// Whether the selector list does not parse (a SyntaxError for the query
// natives): Selectors §4.1 "parse a selector" fails on it.
bool is_selector_syntax_error(std::string_view text);
// A query native's selector: the first argument's text (none: empty), trimmed.
std::string selector_argument(const Value* args, size_t argc);

}  // namespace js
