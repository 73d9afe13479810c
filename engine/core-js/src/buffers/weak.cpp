// WeakRef and FinalizationRegistry, and what the weak collections share:
// which values may be keys. Values are counted and there
// is no tracing collector, so nothing here is weak: WeakMap and WeakSet (with
// Map and Set in builtins/keyed_collections.cpp) hold their keys strongly
// until script deletes them or the collection goes.
#include "buffers/buffer_steps.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

Completion weak_ref_deref(const Value& self, const Value*, size_t) {
  if (!self.is_object()) return Completion::normal(Value());
  return Completion::normal(get_own(self, "__weakref__").value_or(Value()));
}

Completion weak_ref_construct(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::object_from_plain_pairs(
      {{"__weakref__", arg_at(args, argc, 0)}, {"deref", shared_native(weak_ref_deref)}}));
}

Completion finalization_unregister(const Value&, const Value*, size_t) { return Completion::normal(Value::boolean(false)); }

Completion finalization_registry_construct(const Value&, const Value*, size_t) {
  return Completion::normal(Value::object_from_plain_pairs(
      {{"register", shared_native(noop_native)}, {"unregister", shared_native(finalization_unregister)}}));
}

Value weak_constructor_object(NativeFn construct, std::string_view brand) {
  std::vector<std::pair<std::string, Value>> pairs{{"__construct__", Value::new_native(construct)}};
  if (!brand.empty()) pairs.emplace_back("__brand__", Value::from_str(brand));
  return Value::object_from_plain_pairs(std::move(pairs));
}

}  // namespace

bool is_weak_key(const Value& v) {
  if (v.kind() == ValueKind::Symbol) return !is_registered_symbol(v);
  return v.is_object_type();
}

Value weak_key_error(std::string_view what) {
  Value message = Value::from_string("Invalid value used as " + std::string(what) + " key");
  return new_error_object("TypeError", &message, 1);
}

void install_weak_collections(GlobalBindings& globals) {
  globals["WeakMap"] = weak_collection_constructor("WeakMap");
  globals["WeakSet"] = weak_collection_constructor("WeakSet");
  globals["WeakRef"] = weak_constructor_object(weak_ref_construct, "");
  globals["FinalizationRegistry"] = weak_constructor_object(finalization_registry_construct, "");
}

}  // namespace js
