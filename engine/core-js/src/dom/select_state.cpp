// Selectedness lives in the per-node store ("__selectedness" on options,
// "__selection_cleared" on a select), so script changes show in the
// members and not in the markup, as in other browsers.
#include "dom/binding_records.h"
#include "dom/select_state.h"

#include <cmath>

#include "dom/text_walk.h"
#include "js/dom_bindings.h"

namespace js {

namespace {

bool is_html_option_part(const dom::Document& doc, size_t node, std::string_view tag) {
  const dom::ElementData* e = doc.node(node).element();
  return e && e->ns == dom::kHtmlNamespace && e->tag == tag;
}

// The select an option belongs to: its parent, or its optgroup's parent.
std::optional<size_t> owning_select(const dom::Document& doc, size_t option) {
  std::optional<size_t> parent = doc.parent(option);
  if (parent && is_html_option_part(doc, *parent, "optgroup")) parent = doc.parent(*parent);
  if (parent && is_html_option_part(doc, *parent, "select")) return parent;
  return std::nullopt;
}

void select_only(const dom::Document& doc, size_t select, std::optional<size_t> chosen) {
  const std::vector<size_t> options = select_options(doc, select);
  for (size_t i = 0; i < options.size(); ++i)
    set_node_expando(options[i], "__selectedness", Value::boolean(chosen && *chosen == i));
  set_node_expando(select, "__selection_cleared", Value::boolean(!chosen || *chosen >= options.size()));
  count_document_change();  // :checked styles follow
}

}  // namespace

std::vector<size_t> select_options(const dom::Document& doc, size_t select) {
  std::vector<size_t> out;
  for (size_t child : doc.node(select).children) {
    if (is_html_option_part(doc, child, "option")) out.push_back(child);
    else if (is_html_option_part(doc, child, "optgroup"))
      for (size_t grand : doc.node(child).children)
        if (is_html_option_part(doc, grand, "option")) out.push_back(grand);
  }
  return out;
}

std::string option_value(const dom::Document& doc, size_t option) {
  if (std::optional<std::string_view> v = doc.get_attribute(option, "value")) return std::string(*v);
  return text_content_of(doc, option);
}

bool option_selectedness(const dom::Document& doc, size_t option) {
  if (std::optional<Value> set = node_expando(option, "__selectedness")) return set->to_boolean();
  return doc.has_attribute(option, "selected");
}

std::optional<size_t> selected_option_index(const dom::Document& doc, size_t select) {
  const std::vector<size_t> options = select_options(doc, select);
  const bool multiple = doc.has_attribute(select, "multiple");
  // In a single select a later selected option took the selection from the
  // earlier ones as it was inserted, so the last one counts.
  std::optional<size_t> found;
  for (size_t i = 0; i < options.size() && !(multiple && found); ++i)
    if (option_selectedness(doc, options[i])) found = i;
  if (found || multiple) return found;
  if (std::optional<Value> cleared = node_expando(select, "__selection_cleared"); cleared && cleared->to_boolean())
    return std::nullopt;
  for (size_t i = 0; i < options.size(); ++i)
    if (!doc.has_attribute(options[i], "disabled")) return i;
  return std::nullopt;
}

bool option_selected(const dom::Document& doc, size_t option) {
  std::optional<size_t> select = owning_select(doc, option);
  if (!select || doc.has_attribute(*select, "multiple")) return option_selectedness(doc, option);
  const std::optional<size_t> index = selected_option_index(doc, *select);
  if (!index) return false;
  const std::vector<size_t> options = select_options(doc, *select);
  return *index < options.size() && options[*index] == option;
}

void select_by_value(const dom::Document& doc, size_t select, const std::string& value) {
  const std::vector<size_t> options = select_options(doc, select);
  std::optional<size_t> chosen;
  for (size_t i = 0; i < options.size() && !chosen; ++i)
    if (option_value(doc, options[i]) == value) chosen = i;
  select_only(doc, select, chosen);
}

void select_by_index(const dom::Document& doc, size_t select, double index) {
  // WebIDL long (ECMA-262 ToInt32): NaN and infinities are 0, others wrap
  // modulo 2^32; a negative index selects nothing.
  double n = std::isfinite(index) ? std::fmod(std::trunc(index), 4294967296.0) : 0;
  if (n < 0) n += 4294967296.0;
  if (n >= 2147483648.0) n -= 4294967296.0;
  select_only(doc, select, n < 0 ? std::nullopt : std::optional<size_t>(static_cast<size_t>(n)));
}

void set_option_selectedness(const dom::Document& doc, size_t option, bool on) {
  std::optional<size_t> select = owning_select(doc, option);
  if (select && on && !doc.has_attribute(*select, "multiple")) {
    for (size_t other : select_options(doc, *select))
      if (other != option) set_node_expando(other, "__selectedness", Value::boolean(false));
  }
  set_node_expando(option, "__selectedness", Value::boolean(on));
  if (select) set_node_expando(*select, "__selection_cleared", Value::boolean(false));
  count_document_change();  // :checked styles follow
}

}  // namespace js
