/*
 * Finds Object.prototype afresh on each call, through the Object global and its own prototype
 * property, so a changed Object global is followed; a step that fails ends in nullopt.
 */
#include "realm/object_prototype_members.h"

#include "js/object.h"
#include "js/vm.h"

namespace js {

std::optional<Value> object_prototype_own(const Vm& vm, std::string_view name) {
  auto object = vm.globals.find("Object");
  if (object == vm.globals.end() || !(object->second.is_object() || object->second.is_function())) return std::nullopt;
  std::optional<Value> proto = get_own(object->second, "prototype");
  if (!proto || !proto->is_object()) return std::nullopt;
  std::optional<Value> v = get_own(*proto, name);
  if (!v || v->is_undefined()) return std::nullopt;
  return v;
}

}  // namespace js
