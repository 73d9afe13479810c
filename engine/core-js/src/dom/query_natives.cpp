// The query natives of node wrappers: querySelector, querySelectorAll and
// getElementById. The receiver itself is never a result.
#include <optional>
#include <vector>

#include "css/selector.h"
#include "dom/element_queries.h"
#include "dom/query_natives.h"
#include "js/builtins.h"

namespace js {

namespace {

// Hands the error back as a thrown completion that the caller must return. The message quotes the
// selector, so "a[" gives 'a[' is not a valid selector.
Completion selector_syntax_error(const std::string& selector) {
  return Completion::thrown_value(new_dom_exception("SyntaxError", "'" + selector + "' is not a valid selector"));
}

}  // namespace

Completion native_query_selector(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return Completion::normal(Value::null());
  const std::string selector = selector_argument(args, argc);
  // Checked before the walk, so a malformed selector throws even when the receiver has no
  // children.
  if (is_selector_syntax_error(selector)) return selector_syntax_error(selector);
  const dom::SharedDocument& doc = self.dom_document();
  std::optional<size_t> found;
  {
    auto d = doc->borrow();
    std::optional<css::ScopingRoot> scope;
    // The scope is declared outside the if so that it lasts through the loop below; a receiver
    // that is not an element, such as the document, leaves it unset.
    if (d->node(self.dom_node()).is_element()) scope.emplace(*d, self.dom_node());
    for (size_t child : d->node(self.dom_node()).children) {
      found = query_selector_first_in(*d, child, selector);
      // Children are tried in order, so a hit under the second child means the third is never
      // searched.
      if (found) break;
    }
  }
  return Completion::normal(node_or_null(doc, found));
}

Completion native_query_selector_all(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return Completion::normal(Value::new_array({}));
  const std::string selector = selector_argument(args, argc);
  if (is_selector_syntax_error(selector)) return selector_syntax_error(selector);
  const dom::SharedDocument& doc = self.dom_document();
  // One list is shared by the searches of all children, so matches stay grouped in child order. It
  // holds node indices; the wrappers are made once the borrow has ended.
  std::vector<size_t> nodes;
  {
    auto d = doc->borrow();
    // DOM §4.2.6 "scope-match a selectors string": :scope is an element receiver.
    std::optional<css::ScopingRoot> scope;
    if (d->node(self.dom_node()).is_element()) scope.emplace(*d, self.dom_node());
    for (size_t child : d->node(self.dom_node()).children) query_selector_all_in(*d, child, selector, nodes);
  }
  std::vector<Value> items;
  items.reserve(nodes.size());
  for (size_t n : nodes) items.push_back(Value::new_dom_node(doc, n));
  return Completion::normal(Value::new_array(std::move(items)));
}

Completion native_get_element_by_id(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return Completion::normal(Value::null());
  // A call without arguments looks for the id "undefined", the text JavaScript gives a missing
  // value.
  const std::string id = argc ? args[0].to_string() : std::string("undefined");
  const dom::SharedDocument& doc = self.dom_document();
  std::optional<size_t> found;
  {
    auto d = doc->borrow();
    found = first_descendant_with_id(*d, self.dom_node(), id);
  }
  return Completion::normal(node_or_null(doc, found));
}

}  // namespace js
