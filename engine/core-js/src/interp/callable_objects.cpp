// Objects that hidden slots make callable, called the same way from bytecode
// and from native code: bound functions, error classes, String, Function and
// natives behind "__call__" or "__construct__". Also eval reached as a value,
// which runs its text in a fresh root scope (an indirect eval).
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

Completion indirect_eval(Vm& vm, const Value* args, size_t argc) {
  if (argc == 0) return Completion::normal(Value());
  if (!args[0].is_str()) return Completion::normal(args[0]);
  // The text's let, const and class declarations live in a scope of their
  // own under the global one (ECMA-262 §19.2.1.1 steps 16-18).
  return compile_and_run(vm, args[0].str(), Env::new_child(Env::new_root(), 0));
}

std::optional<Completion> call_callable_object(Vm& vm, const Value& callee, const Value* args, size_t argc,
                                               const std::vector<std::string>* frame_names) {
  if (!callee.is_object()) return std::nullopt;
  if (auto target = get_own(callee, "__bound_target__")) {
    // A chain of bound functions unwinds here, without native recursion:
    // each level's bound arguments go in front, and the innermost bound
    // this is the one the final target sees. Only that call counts against
    // the native nesting.
    std::vector<Value> all(args, args + argc);
    Value this_value;
    Value level = callee;
    for (;;) {
      if (auto bound = get_own(level, "__bound_args__"); bound && bound->is_array()) {
        const std::vector<Value>& front = bound->array_data()->items;
        all.insert(all.begin(), front.begin(), front.end());
      }
      this_value = get_own(level, "__bound_this__").value_or(Value());
      if (!target->is_object() || !has_own(*target, "__bound_target__")) break;
      level = std::move(*target);
      target = get_own(level, "__bound_target__");
    }
    return call_function(vm, *target, this_value, all.data(), all.size());
  }
  if (auto cls = get_own(callee, "__errctor__"); cls && cls->is_str()) {
    Value e = new_error_object(cls->str(), args, argc);
    if (frame_names) error_stack_text(e, *frame_names);
    return Completion::normal(std::move(e));
  }
  if (has_own(callee, "__strctor__") && argc > 0 && args[0].is_object()) return coerce_to_string(vm, args[0]);
  if (has_own(callee, "__fnctor__")) return construct_dynamic_function(vm, args, argc);
  if (auto fn = get_own(callee, "__call__"); fn && fn->is_heap_kind(HeapKind::Native))
    return fn->native_fn()(Value(), args, argc);
  if (auto fn = get_own(callee, "__construct__"); fn && fn->is_heap_kind(HeapKind::Native))
    return fn->native_fn()(Value(), args, argc);
  return std::nullopt;
}

}  // namespace js
