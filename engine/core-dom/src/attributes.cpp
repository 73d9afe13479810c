// Element attributes: values in a keyed map, names in first-set order beside it.
#include <algorithm>

#include "base/ascii.h"
#include "dom/document.h"

namespace dom {

ElementData* Document::element_mut(NodeId id) { return node_mut(id).element(); }

std::optional<std::string_view> Document::lookup_attribute(NodeId id, std::string_view key) const {
  const ElementData* e = node(id).element();
  if (!e) return std::nullopt;
  auto it = e->attrs.find(key);
  if (it == e->attrs.end()) return std::nullopt;
  return std::string_view(it->second);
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
  auto it = e->attrs.find(key);
  if (it != e->attrs.end()) {
    it->second.assign(value);
    return;
  }
  e->attr_order.push_back(key);
  e->attrs.emplace(std::move(key), std::string(value));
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
  auto it = e->attrs.find(key);
  if (it == e->attrs.end()) return;
  e->attrs.erase(it);
  std::erase(e->attr_order, key);
}

void Document::remove_attribute(NodeId id, std::string_view name) {
  remove_attribute_key(id, base::to_ascii_lower(name));
}

std::vector<std::string> Document::attribute_names(NodeId id) const {
  std::vector<std::string> names;
  const ElementData* e = node(id).element();
  if (!e) return names;
  names.reserve(e->attr_order.size());
  for (const std::string& name : e->attr_order)
    if (e->attrs.contains(name)) names.push_back(name);
  return names;
}

}  // namespace dom
