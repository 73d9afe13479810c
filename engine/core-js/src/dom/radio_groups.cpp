// The members of a radio button group, found by one walk of the tree that
// holds the radio button (its root: the document, or a detached subtree's
// top), with an explicit stack.
#include "dom/radio_groups.h"

#include <optional>
#include <string_view>

#include "base/ascii.h"
#include "dom/event_dispatch.h"
#include "js/dom_bindings.h"

namespace js {

namespace {

bool is_html(const dom::Document& doc, size_t node, std::string_view tag) {
  const dom::ElementData* e = doc.node(node).element();
  return e && e->ns == dom::kHtmlNamespace && e->tag == tag;
}

bool is_radio_button(const dom::Document& doc, size_t node) {
  return is_html(doc, node, "input") &&
         base::equals_ignore_ascii_case(doc.get_attribute(node, "type").value_or(std::string_view()), "radio");
}

// The nearest form ancestor, and the top of the tree on the way.
struct Placement {
  std::optional<size_t> form;
  size_t root = 0;
};

Placement placement_of(const dom::Document& doc, size_t node) {
  Placement p{std::nullopt, node};
  std::optional<size_t> n = doc.parent(node);
  for (size_t steps = 0; n && steps <= kMaxDocumentNodes; ++steps, n = doc.parent(*n)) {
    if (!p.form && is_html(doc, *n, "form")) p.form = *n;
    p.root = *n;
  }
  return p;
}

}  // namespace

std::vector<size_t> radio_group_others(const dom::Document& doc, size_t node) {
  std::vector<size_t> others;
  if (!doc.contains(node) || !is_radio_button(doc, node)) return others;
  const std::optional<std::string_view> name = doc.get_attribute(node, "name");
  if (!name || name->empty()) return others;
  const Placement mine = placement_of(doc, node);
  std::vector<size_t> stack{mine.root};
  while (!stack.empty()) {
    const size_t n = stack.back();
    stack.pop_back();
    if (n != node && is_radio_button(doc, n) && doc.get_attribute(n, "name") == name &&
        placement_of(doc, n).form == mine.form)
      others.push_back(n);
    const std::vector<size_t>& kids = doc.node(n).children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (doc.node(*it).kind() != dom::NodeKind::Fragment) stack.push_back(*it);
  }
  return others;
}

void note_checked_attribute_added(const dom::SharedDocument& doc, size_t node) {
  std::vector<size_t> others;
  {
    auto d = doc->borrow();
    if (!d->contains(node) || !is_radio_button(*d, node) || node_expando(node, "__checkedness")) return;
    others = radio_group_others(*d, node);
  }
  // The button itself stays as its attribute says (checked now), so a later
  // removal of the attribute unchecks it again.
  for (size_t other : others) set_input_checkedness(other, false);
}

}  // namespace js
