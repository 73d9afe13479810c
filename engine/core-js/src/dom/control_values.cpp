// Control values beside their default values.
#include "dom/control_values.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "base/ascii.h"
#include "dom/binding_records.h"
#include "dom/constraint_validity.h"
#include "dom/text_walk.h"
#include "js/dom_bindings.h"

namespace js {

// The index is checked first, so a node outside the document gives false.
bool is_html_with_value(const dom::Document& doc, size_t node, std::string_view tag) {
  if (!doc.contains(node)) return false;
  const dom::ElementData* e = doc.node(node).element();
  return e && e->ns == dom::kHtmlNamespace && e->tag == tag;
}

// Works by exclusion: a missing, empty or unknown type is not in the list, so such an input keeps
// its own value as a text field does.
bool keeps_own_value(const dom::Document& doc, size_t node) {
  if (is_html_with_value(doc, node, "textarea")) return true;
  if (!is_html_with_value(doc, node, "input")) return false;
  // HTML §4.10.5.4: the types whose value is the value attribute, or none.
  static constexpr std::string_view kNotValueMode[] = {"hidden", "submit", "image",    "reset",
                                                       "button", "checkbox", "radio", "file"};
  const std::string type = base::to_ascii_lower(base::trim_ascii_space(doc.get_attribute(node, "type").value_or("")));
  return std::find(std::begin(kNotValueMode), std::end(kNotValueMode), type) == std::end(kNotValueMode);
}

std::string current_control_value(const dom::Document& doc, size_t node) {
  // A changed value wins even when it is empty, since the pointer is tested and not the text: a
  // field that was emptied does not fall back to its default.
  if (const std::string* own = doc.dirty_value(node)) return *own;
  if (is_html_with_value(doc, node, "textarea")) return text_content_of(doc, node);
  return std::string(doc.get_attribute(node, "value").value_or(std::string_view()));
}

void store_control_value(const dom::SharedDocument& doc, size_t node, std::string value) {
  std::optional<std::string> old;
  {
    // The mutable borrow ends with this block, before note_attribute_change is handed the shared
    // document. The returns inside skip that note, as no attribute has changed there.
    auto d = doc->borrow_mut();
    if (!d->contains(node) || !d->node(node).is_element()) return;
    if (keeps_own_value(*d, node)) {
      d->set_dirty_value(node, std::move(value));
      // The box shows the new value: a change of the page to draw again.
      count_document_change();
      return;
    }
    // Copied before set_attribute replaces the text the view refers to; stays none when there was
    // no attribute.
    if (std::optional<std::string_view> before = d->get_attribute(node, "value")) old = std::string(*before);
    d->set_attribute(node, "value", value);
  }
  note_attribute_change(doc, node, "value", std::move(old));
}

void set_value_by_script(const dom::SharedDocument& doc, size_t node, std::string value) {
  // Written only where a note exists. False ends the length checks and the bad input state for
  // this control.
  if (node_expando(doc, node, kUserEditedKey)) set_node_expando(doc, node, kUserEditedKey, Value::boolean(false));
  store_control_value(doc, node, std::move(value));
}

void reset_control_value(const dom::SharedDocument& doc, size_t node) {
  auto d = doc->borrow_mut();
  // Without a changed value the default already shows, so no document change is counted.
  if (!d->contains(node) || !d->dirty_value(node)) return;
  d->clear_dirty_value(node);
  count_document_change();
}

}  // namespace js
