// The dirty values of form controls, kept beside the tree.
#include "dom/document.h"

namespace dom {

// Null means no entry, which differs from an entry holding an empty string. The pointer goes into
// the map, so clearing the value leaves it dangling.
const std::string* Document::dirty_value(NodeId id) const {
  if (dirty_values_.empty()) return nullptr;
  auto it = dirty_values_.find(id);
  return it == dirty_values_.end() ? nullptr : &it->second;
}

void Document::set_dirty_value(NodeId id, std::string value) { dirty_values_[id] = std::move(value); }

void Document::clear_dirty_value(NodeId id) { dirty_values_.erase(id); }

// A dirty value wins even when it is empty; the attribute shows through only while there is no
// entry.
std::optional<std::string_view> Document::input_value(NodeId id) const {
  if (const std::string* dirty = dirty_value(id)) return std::string_view(*dirty);
  return get_attribute(id, "value");
}

}  // namespace dom
