// Only the controls' attributes and their checkedness are read; several
// controls of one name each give their own entry. Entries are text only.
#include "dom/control_values.h"
#include "dom/event_dispatch.h"
#include "dom/form_members.h"
#include "dom/form_data.h"

#include <string_view>

#include "base/ascii.h"
#include "dom/element_state.h"
#include "dom/event_dispatch.h"
#include "dom/query_natives.h"
#include "dom/select_state.h"
#include "dom/text_walk.h"
#include "js/builtins.h"
#include "js/page_fetch.h"
#include "js/page_location.h"

namespace js {

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// HTML §4.10.7: every selected option of a multiple select; else the
// selected option.
void append_select_entries(const dom::Document& doc, size_t select, const std::string& name, Entries& out) {
  const std::vector<size_t> options = select_options(doc, select);
  if (options.empty()) return;
  if (doc.has_attribute(select, "multiple")) {
    for (size_t o : options)
      if (option_selectedness(doc, o)) out.emplace_back(name, option_value(doc, o));
    return;
  }
  // A single select script left without a selection gives no entry.
  if (std::optional<size_t> index = selected_option_index(doc, select))
    out.emplace_back(name, option_value(doc, options[*index]));
}

void append_input_entry(const dom::Document& doc, size_t input, const std::string& name, Entries& out) {
  const std::string type = base::to_ascii_lower(doc.get_attribute(input, "type").value_or(""));
  if (type == "file" || type == "reset" || type == "image" || type == "submit" || type == "button") return;
  const std::optional<std::string_view> value = doc.input_value(input);
  if (type == "checkbox" || type == "radio") {
    if (!input_checkedness(doc, input)) return;
    out.emplace_back(name, std::string(value.value_or("on")));
    return;
  }
  out.emplace_back(name, std::string(value.value_or("")));
}

}  // namespace

Entries form_entry_list(const dom::Document& doc, size_t root) {
  Entries out;
  // HTML §4.10.21.4: a form's entries come from the controls it owns,
  // wherever they are in the tree.
  std::vector<size_t> below;
  if (doc.contains(root) && doc.node(root).is_element() && doc.tag(root) == "form") below = form_controls_of(doc, root);
  else doc.descendants(root, below);
  for (size_t n : below) {
    if (n == root) continue;
    const dom::ElementData* e = doc.node(n).element();
    if (!e || e->ns != dom::kHtmlNamespace) continue;
    if (e->tag != "input" && e->tag != "select" && e->tag != "textarea") continue;
    const std::string name(doc.get_attribute(n, "name").value_or(""));
    if (name.empty() || is_disabled_control(doc, n)) continue;
    if (e->tag == "select") {
      append_select_entries(doc, n, name, out);
    } else if (e->tag == "textarea") {
      out.emplace_back(name, current_control_value(doc, n));
    } else {
      append_input_entry(doc, n, name, out);
    }
  }
  return out;
}

Completion form_data_construct(const Value&, const Value* args, size_t argc) {
  const Value& node = arg_at(args, argc, 0);
  FormEntries out;
  if (is_node_wrapper(node)) {
    Entries entries;
    {
      auto d = node.dom_document()->borrow();
      if (d->contains(node.dom_node())) entries = form_entry_list(*d, node.dom_node());
    }
    out.reserve(entries.size());
    for (auto& [name, value] : entries) out.emplace_back(std::move(name), Value::from_string(std::move(value)));
  }
  return Completion::normal(make_form_data_object(out));
}

}  // namespace js
