// The last resort of a bare name: what script put on the global object
// (plain properties, getters) reads as a global name. The object's own list
// is read through copies, so a getter may change it freely.
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

std::optional<Completion> lookup_global_property(Vm& vm, std::string_view name) {
  if (vm.globals.empty()) return std::nullopt;
  auto it = vm.globals.find("globalThis");
  if (it == vm.globals.end() || !it->second.is_object()) return std::nullopt;
  Value global_object = it->second;
  std::string key = script_key(name);
  if (std::optional<Value> getter = get_own(global_object, "__get_" + key);
      getter && (getter->is_function() || getter->is_heap_kind(HeapKind::Native)))
    return call_function(vm, *getter, global_object, nullptr, 0);
  if (std::optional<Value> v = get_own(global_object, key)) return Completion::normal(std::move(*v));
  return std::nullopt;
}

}  // namespace js
