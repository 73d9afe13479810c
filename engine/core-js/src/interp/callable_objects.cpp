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

namespace {

// The slots that make an object callable, found in one pass over its own
// list: a call of a native constructor (String(n)) would otherwise search
// the list once for every kind of callable object before its own.
struct CallSlots {
  std::optional<Value> bound_target, errctor;
  NativeFn call = nullptr, construct = nullptr;
  bool strctor = false, fnctor = false;
};

CallSlots call_slots_of(const Value& callee) {
  CallSlots slots;
  const PropList& props = *callee.props();
  if (!props.entries.may_be_callable()) return slots;
  ReadBorrow reading(props.borrow);
  auto native_of = [](const Value& v) { return v.is_heap_kind(HeapKind::Native) ? v.native_fn() : nullptr; };
  for (const auto& [key, value] : props.entries) {
    // Slot names are told apart by their length first.
    if (key.size() < 8 || key[0] != '_' || key[1] != '_') continue;
    switch (key.size()) {
      case 8:
        if (same_key(key, "__call__")) slots.call = native_of(value);
        break;
      case 10:
        if (same_key(key, "__fnctor__")) slots.fnctor = true;
        break;
      case 11:
        if (same_key(key, "__errctor__")) slots.errctor = value;
        else if (same_key(key, "__strctor__")) slots.strctor = true;
        break;
      case 13:
        if (same_key(key, "__construct__")) slots.construct = native_of(value);
        break;
      case 16:
        if (same_key(key, "__bound_target__")) slots.bound_target = value;
        break;
      default: break;
    }
  }
  return slots;
}

}  // namespace

std::optional<Completion> call_callable_object(Vm& vm, const Value& callee, const Value* args, size_t argc,
                                               const std::vector<std::string>* frame_names) {
  if (!callee.is_object()) return std::nullopt;
  CallSlots slots = call_slots_of(callee);
  if (std::optional<Value> target = std::move(slots.bound_target)) {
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
  if (const std::optional<Value>& cls = slots.errctor; cls && cls->is_str()) {
    Value e = new_error_object(cls->str(), args, argc);
    if (frame_names) error_stack_text(e, *frame_names);
    return Completion::normal(std::move(e));
  }
  if (slots.strctor && argc > 0 && args[0].is_object()) return coerce_to_string(vm, args[0]);
  if (slots.fnctor) return construct_dynamic_function(vm, args, argc);
  if (slots.call) return slots.call(Value(), args, argc);
  if (slots.construct) return slots.construct(Value(), args, argc);
  return std::nullopt;
}

}  // namespace js
