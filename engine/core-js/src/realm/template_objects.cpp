// The template object of a tagged template's site (ECMA-262 §13.2.8.4
// GetTemplateObject): the strings array, frozen, with a frozen array of the
// raw strings as its non-enumerable "raw"; the same object each time the
// site is evaluated in a realm, as libraries that key caches by it expect.
#include "builtins/property_attributes.h"
#include "js/builtins.h"
#include "js/vm.h"
#include "realm/global_natives.h"

namespace js {

// (site number, cooked strings, raw strings) -> the site's template object.
Completion template_object_native(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  const Value& site = arg_at(args, argc, 0);
  const Value& cooked = arg_at(args, argc, 1);
  const Value& raw = arg_at(args, argc, 2);
  if (!site.is_number() || !cooked.is_array() || !raw.is_array())
    return throw_error("TypeError: not a template site");
  const uint64_t id = static_cast<uint64_t>(site.as_number());
  if (vm) {
    auto known = vm->template_objects.find(id);
    if (known != vm->template_objects.end()) return Completion::normal(known->second);
  }
  set_integrity_level(raw, true);
  if (std::optional<Value> named = attribute_holder(cooked)) define_data_property(*named, "raw", raw, false, true);
  set_integrity_level(cooked, true);
  if (vm) vm->template_objects.emplace(id, cooked);
  return Completion::normal(cooked);
}

}  // namespace js
