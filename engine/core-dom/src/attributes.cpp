// Element attributes: one list of name and value in first-set order.
#include <algorithm>

#include "base/ascii.h"
#include "dom/document.h"

namespace dom {

ElementData* Document::element_mut(NodeId id) { return node_mut(id).element(); }

namespace {

template <class List>
auto find_attribute(List& attrs, std::string_view name) {
  return std::find_if(attrs.begin(), attrs.end(), [name](const Attribute& a) { return a.name == name; });
}

}  // namespace

std::optional<std::string_view> Document::lookup_attribute(NodeId id, std::string_view key) const {
  const ElementData* e = node(id).element();
  if (!e) return std::nullopt;
  auto it = find_attribute(e->attrs, key);
  if (it == e->attrs.end()) return std::nullopt;
  return std::string_view(it->value);
}

std::optional<std::string_view> Document::get_attribute(NodeId id, std::string_view name) const {
  // Names are nearly always lower case already: look up without a copy then.
  if (std::none_of(name.begin(), name.end(), [](char c) { return base::is_ascii_upper(c); }))
    return lookup_attribute(id, name);
  return lookup_attribute(id, base::to_ascii_lower(name));
}

std::optional<std::string_view> Document::get_attribute_exact(NodeId id, std::string_view name) const {
  return lookup_attribute(id, name);
}

void Document::set_attribute_key(NodeId id, std::string key, std::string_view value) {
  ElementData* e = element_mut(id);
  if (!e) return;
  auto it = find_attribute(e->attrs, key);
  if (it != e->attrs.end()) {
    it->value.assign(value);
    return;
  }
  e->attrs.push_back(Attribute{std::move(key), std::string(value)});
}

void Document::set_attribute(NodeId id, std::string_view name, std::string_view value) {
  set_attribute_key(id, base::to_ascii_lower(name), value);
}

void Document::set_attribute_exact(NodeId id, std::string_view name, std::string_view value) {
  set_attribute_key(id, std::string(name), value);
}

void Document::remove_attribute_key(NodeId id, std::string_view key) {
  ElementData* e = element_mut(id);
  if (!e) return;
  auto it = find_attribute(e->attrs, key);
  if (it != e->attrs.end()) e->attrs.erase(it);
}

void Document::remove_attribute(NodeId id, std::string_view name) {
  remove_attribute_key(id, base::to_ascii_lower(name));
}

std::vector<std::string> Document::attribute_names(NodeId id) const {
  std::vector<std::string> names;
  const ElementData* e = node(id).element();
  if (!e) return names;
  names.reserve(e->attrs.size());
  for (const Attribute& a : e->attrs) names.push_back(a.name);
  return names;
}

}  // namespace dom
