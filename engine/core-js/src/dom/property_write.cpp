// Member writes on node wrappers: the names that map onto the document (an
// attribute, the children's text) change it and make the change known;
// every other name becomes a script-set property of the node.
#include <string>
#include <vector>

#include "dom/binding_records.h"
#include "dom/node_limits.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/vm.h"

namespace js {

namespace {

Completion write_attribute(const dom::SharedDocument& doc, size_t node, std::string_view attribute,
                           const std::string& text) {
  {
    auto d = doc->borrow_mut();
    d->set_attribute(node, attribute, text);
  }
  note_attribute_change(doc, node, attribute);
  return Completion::normal(Value());
}

// Detaches every child, then appends one Text node when the text is not
// empty; the insertion steps run with empty lists.
Completion replace_children_with_text(const dom::SharedDocument& doc, size_t node, const std::string& text) {
  {
    auto d = doc->borrow_mut();
    if (!text.empty() && node_limit_reached(*d)) return node_limit_error();
    for (size_t child : d->children(node)) d->detach(child);
    if (!text.empty()) {
      const size_t t = d->create_text(text);
      (void)d->append_child(node, t);
    }
  }
  run_node_insertion_steps(doc, node, {}, {});
  return Completion::normal(Value());
}

// innerHTML takes null as the empty text (HTML's LegacyNullToEmptyString)
// and an object through its own toString or valueOf.
Completion assign_inner_html(const dom::SharedDocument& doc, size_t node, const Value& v) {
  if (v.is_null()) return set_inner_html(doc, node, "");
  if (Vm* vm = current_vm(); vm && (v.is_object() || v.is_array() || v.is_function())) {
    Completion text = coerce_to_string(*vm, v);
    if (text.thrown) return text;
    return set_inner_html(doc, node, text.value.to_string());
  }
  return set_inner_html(doc, node, v.to_string());
}

}  // namespace

Completion set_dom_property(const dom::SharedDocument& doc, size_t node, std::string_view name, const Value& v) {
  const std::string text = v.to_string();
  bool in_range = false, is_document = false;
  {
    auto d = doc->borrow();
    in_range = d->contains(node);
    is_document = node == d->root();
  }
  if (in_range) {
    if (name == "id") return write_attribute(doc, node, "id", text);
    if (name == "className") return write_attribute(doc, node, "class", text);
    // Attributes of the same name (a document's title is its own member).
    if (name == "alt" || name == "name" || name == "type" || name == "href" || name == "placeholder" ||
        name == "src" || name == "value" || (name == "title" && !is_document))
      return write_attribute(doc, node, name, text);
    if (name == "textContent" || name == "innerText") return replace_children_with_text(doc, node, text);
    if (name == "innerHTML") return assign_inner_html(doc, node, v);
  }
  set_node_expando(node, name, v);
  return Completion::normal(Value());
}

}  // namespace js
