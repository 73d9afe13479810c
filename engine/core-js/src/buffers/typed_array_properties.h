#pragma once
// A typed array's own keys and descriptors (ECMA-262 §10.4.5.6, §10.4.5.1).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/property_attributes.h"
#include "js/value.h"

namespace js {

// The names a typed array's list keeps its view slots under: its buffer,
// offset and lengths, which script sees through its prototype's getters.
inline bool is_view_slot_name(std::string_view key) {
  return key == "buffer" || key == "byteOffset" || key == "byteLength" || key == "length";
}

// A write of one of those names on a typed array changes nothing, as a
// write to an inherited getter without a setter (ECMA-262 §10.1.9.2): a
// TypeError in strict code. None for any other write.
std::optional<Completion> typed_array_slot_write(const Value& object, std::string_view name, bool strict);
// Before a script defines an own property of one of those names on a typed
// array (ECMA-262 §10.4.5.3 leaves it an ordinary one): the slot moves to a
// hidden twin, so that the property is the script's and the view keeps its
// window. Nothing for other keys and other values.
void typed_array_keep_view_slot(const Value& v, std::string_view key);
// Whether a script property of a slot's name stands beside the slot's twin.
bool typed_array_slot_is_script_property(const Value& v, std::string_view key);

// The own keys of a typed array whose list names `listed` (in order): its
// element indices, then the listed keys but its slots; none for any other
// value.
std::optional<std::vector<std::string>> typed_array_own_keys(const Value& v, const std::vector<std::string>& listed);
// The own descriptor of a key of a typed array: an element's, or none for a
// numeric key past its elements and for its slots; nothing to say (the
// outer none) for other keys and other values.
std::optional<std::optional<OwnDescriptor>> typed_array_own_descriptor(const Value& v, std::string_view key);

}  // namespace js
