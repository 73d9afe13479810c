// The rest element of an object pattern (`const {a, ...rest} = o`): a new
// object with the source's own enumerable properties but the keys the
// pattern named before it (ECMA-262 §14.3.3.3 CopyDataProperties).
#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"
#include "realm/global_natives.h"

namespace js {

Completion object_rest_native(const Value&, const Value* args, size_t argc) {
  const Value& source = arg_at(args, argc, 0);
  if (source.is_nullish()) return throw_error("TypeError: Cannot destructure " + source.to_string());
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  std::vector<std::string> taken;
  if (const Value& keys = arg_at(args, argc, 1); keys.is_array())
    for (const Value& k : keys.array_data()->items) taken.push_back(script_property_key(k));
  Value rest = Value::new_object();
  if (Completion copied = copy_data_properties(*vm, rest, source, taken); copied.thrown) return copied;
  return Completion::normal(std::move(rest));
}

}  // namespace js
