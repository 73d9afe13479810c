// The engine's own global helpers that script may also call by name:
// "__ystar" (append an iterable's values to an Array), "__iterarr" (the
// values of an iterable as an Array), "__make_generator" (an iterator over an
// Array's values with a final return value) and "__dynamic_import__" (import()
// where no module loader is installed) and "__accessor_key" (the key a
// computed accessor name is stored under).
#include <utility>
#include <vector>

#include "js/builtins.h"
#include "js/conversions.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"
#include "realm/global_natives.h"

namespace js {

namespace {

// All of an iterable's values: the iteration protocol when a realm runs,
// else what can be read without running script. A throwing iterator gives
// the values it gave before it threw.
std::vector<Value> values_of(const Value& iterable) {
  if (Vm* vm = current_vm()) return collect_iterable(*vm, iterable).values;
  return iterate_to_vec(iterable);
}

Completion generator_array_next(const Value& self, const Value*, size_t) {
  if (!self.is_object()) return Completion::normal(iter_result_of(Value(), true));
  Value items = get_own(self, "__genarr__").value_or(Value());
  double at = get_own(self, "__gi__").value_or(Value::number(0)).to_number();
  size_t index = at > 0 ? static_cast<size_t>(at) : 0;
  if (items.is_array() && index < items.array_data()->items.size()) {
    Value v = items.array_data()->items[index];
    set_property(self, "__gi__", Value::number(static_cast<double>(index + 1)));
    return Completion::normal(iter_result_of(std::move(v), false));
  }
  // The return value is given once, by the first call past the end.
  if (get_own(self, "__genret_done__").value_or(Value()).to_boolean())
    return Completion::normal(iter_result_of(Value(), true));
  set_property(self, "__genret_done__", Value::boolean(true));
  return Completion::normal(iter_result_of(get_own(self, "__genret__").value_or(Value()), true));
}

Completion generator_array_return(const Value&, const Value* args, size_t argc) {
  return Completion::normal(iter_result_of(arg_at(args, argc, 0), true));
}

}  // namespace

// (array, iterable): the iterable's values appended to the Array, collected
// whole first, so an Array appended to itself doubles once.
Completion ystar_native(const Value&, const Value* args, size_t argc) {
  const Value& target = arg_at(args, argc, 0);
  if (!target.is_array()) return Completion::normal(Value());
  std::vector<Value> values = values_of(arg_at(args, argc, 1));
  std::vector<Value>& items = target.array_data()->items;
  items.insert(items.end(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
  return Completion::normal(Value());
}

// undefined and null as they are; a string or an Array itself; anything else
// a new Array of its values.
Completion iterarr_native(const Value&, const Value* args, size_t argc) {
  const Value& v = arg_at(args, argc, 0);
  if (v.is_nullish() || v.is_str() || v.is_array()) return Completion::normal(v);
  return Completion::normal(Value::new_array(values_of(v)));
}

Completion make_generator_native(const Value&, const Value* args, size_t argc) {
  const Value& values = arg_at(args, argc, 0);
  return Completion::normal(Value::object_from_pairs({{"__genarr__", values.is_array() ? values : Value::new_array({})},
                                                      {"__genret__", arg_at(args, argc, 1)},
                                                      {"__gi__", Value::number(0)},
                                                      {"next", Value::new_native(generator_array_next)},
                                                      {"return", Value::new_native(generator_array_return)},
                                                      {"@@iterator", Value::new_native(return_this)}}));
}

// import() without a module loader: a promise rejected with a TypeError
// naming the specifier (ECMA-262 §13.3.10.1 reports a failed import as a
// rejection, never a throw).
Completion dynamic_import_native(const Value&, const Value* args, size_t argc) {
  std::string message = "TypeError: dynamic import not supported: ";
  if (argc) args[0].to_string(message);
  return Completion::normal(new_promise(2, error_from_message(message)));
}

// (prefix, key): "__get_" or "__set_" before a computed accessor name. A
// Symbol's own key text follows the prefix, and the result stays a Symbol so
// that the stored key is not taken for a script's text; any other name is
// converted to a string first (ECMA-262 §7.1.19 ToPropertyKey).
Completion accessor_key_native(const Value&, const Value* args, size_t argc) {
  const Value& prefix = arg_at(args, argc, 0);
  const Value& key = arg_at(args, argc, 1);
  if (key.is_heap_kind(HeapKind::Symbol))
    return Completion::normal(Value::new_symbol_from_str(prefix.to_string() + to_property_key(key)));
  Vm* vm = current_vm();
  Completion text = vm ? coerce_to_string(*vm, key) : Completion::normal(Value::from_string(key.to_string()));
  if (text.thrown) return text;
  return Completion::normal(Value::from_string(prefix.to_string() + text.value.to_string()));
}

}  // namespace js
