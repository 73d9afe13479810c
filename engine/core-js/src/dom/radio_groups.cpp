// The members of a radio button group, found by one walk of the tree that
// holds the radio button (its root: the document, or a detached subtree's
// top), with an explicit stack.
#include "dom/radio_groups.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "dom/binding_records.h"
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

namespace {

thread_local ParsedRadioLosers& t_parsed_losers = vm_thread_state().PARSED_RADIO_LOSERS;

void find_parsed_losers(const dom::Document& doc, std::unordered_set<size_t>& losers) {
  // The last checked member seen of each (form owner, name) group.
  std::map<std::pair<std::optional<size_t>, std::string>, size_t> last;
  std::vector<size_t> stack{doc.root()};
  while (!stack.empty()) {
    const size_t n = stack.back();
    stack.pop_back();
    // A member whose checkedness a click or script set keeps it.
    if (is_radio_button(doc, n) && doc.has_attribute(n, "checked") && !node_expando(n, "__checkedness")) {
      const std::string_view name = doc.get_attribute(n, "name").value_or(std::string_view());
      if (!name.empty()) {
        auto [it, fresh] = last.try_emplace({placement_of(doc, n).form, std::string(name)}, n);
        if (!fresh) {
          losers.insert(it->second);
          it->second = n;
        }
      }
    }
    const std::vector<size_t>& kids = doc.node(n).children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (doc.node(*it).kind() != dom::NodeKind::Fragment) stack.push_back(*it);
  }
}

}  // namespace

bool checked_attribute_overridden(const dom::Document& doc, size_t node) {
  ParsedRadioLosers& memo = t_parsed_losers;
  if (memo.doc != &doc || memo.version != dom_tree_version() || memo.size != doc.size()) {
    memo.doc = &doc;
    memo.version = dom_tree_version();
    memo.size = doc.size();
    memo.losers.clear();
    find_parsed_losers(doc, memo.losers);
  }
  return memo.losers.contains(node);
}

void note_checked_attribute_added(const dom::SharedDocument& doc, size_t node) {
  std::vector<size_t> others;
  bool overridden = false;
  {
    auto d = doc->borrow();
    if (!d->contains(node) || !is_radio_button(*d, node) || node_expando(node, "__checkedness")) return;
    others = radio_group_others(*d, node);
    overridden = checked_attribute_overridden(*d, node);
  }
  // The button itself stays as its attribute says (checked now), so a later
  // removal of the attribute unchecks it again, unless a later member's
  // attribute would outrank it.
  if (overridden) set_input_checkedness(node, true);
  for (size_t other : others) set_input_checkedness(other, false);
}

}  // namespace js
