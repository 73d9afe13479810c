// Objects that hidden slots make callable, called the same way from bytecode
// and from native code: bound functions, error classes, String, Function and
// natives behind "__call__" or "__construct__". Also eval reached as a value,
// which runs its text in a fresh root scope (an indirect eval).
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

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

// The slots that make an object callable.
struct CallSlots {
  std::optional<Value> bound_target, errctor;
  NativeFn call = nullptr, construct = nullptr;
  bool strctor = false, fnctor = false;
};

enum SlotKind : uint8_t { kBoundTarget, kErrctor, kStrctor, kFnctor, kCall, kConstruct, kSlotKinds };
constexpr uint32_t kNoSlot = UINT32_MAX;
using SlotPositions = std::array<uint32_t, kSlotKinds>;

// Where the slots sit in the lists of the last few objects called: a call of
// a native constructor in a loop (String(n)) would otherwise scan the whole
// list, its statics and their attribute marks, on every call. A position
// holds while the list has taken no key since (PropEntries::key_changes:
// keys are never renamed in place). The cell is pinned, so no other object
// takes its address while it is remembered; the most recent comes first.
struct RememberedCallable {
  HeapCell* cell = nullptr;
  const PropList* list = nullptr;
  uint32_t key_changes = 0;
  size_t size = 0;
  SlotPositions at{};
};
constexpr size_t kRememberedCallables = 4;
constinit thread_local RememberedCallable t_callables[kRememberedCallables];

void forget_callable(RememberedCallable& r) {
  if (HeapCell* cell = std::exchange(r.cell, nullptr)) unpin_heap_cell(cell);
}

// The pins end with the thread.
struct RememberedCallablesKeeper {
  bool armed = false;
  ~RememberedCallablesKeeper() {
    for (RememberedCallable& r : t_callables) forget_callable(r);
  }
};
thread_local RememberedCallablesKeeper t_callables_keeper;

SlotPositions scan_call_slots(const PropEntries& entries) {
  SlotPositions at;
  at.fill(kNoSlot);
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& key = entries[i].first;
    // Slot names are told apart by their length first.
    if (key.size() < 8 || key[0] != '_' || key[1] != '_') continue;
    const auto here = static_cast<uint32_t>(i);
    switch (key.size()) {
      case 8:
        if (same_key(key, "__call__")) at[kCall] = here;
        break;
      case 10:
        if (same_key(key, "__fnctor__")) at[kFnctor] = here;
        break;
      case 11:
        if (same_key(key, "__errctor__")) at[kErrctor] = here;
        else if (same_key(key, "__strctor__")) at[kStrctor] = here;
        break;
      case 13:
        if (same_key(key, "__construct__")) at[kConstruct] = here;
        break;
      case 16:
        if (same_key(key, "__bound_target__")) at[kBoundTarget] = here;
        break;
      default: break;
    }
  }
  return at;
}

// The slot positions of `cell`'s list, remembered or found afresh.
const SlotPositions& call_slot_positions(HeapCell* cell, const PropList& props) {
  const PropEntries& entries = props.entries;
  auto holds = [&](const RememberedCallable& r) {
    return r.cell == cell && r.list == &props && r.key_changes == entries.key_changes() && r.size == entries.size();
  };
  size_t found = 0;
  while (found < kRememberedCallables && !holds(t_callables[found])) ++found;
  if (found == kRememberedCallables) {
    // The least recent goes; the new one is pinned in front.
    found = kRememberedCallables - 1;
    forget_callable(t_callables[found]);
    t_callables_keeper.armed = true;
    pin_heap_cell(cell);
    t_callables[found] = {cell, &props, entries.key_changes(), entries.size(), scan_call_slots(entries)};
  }
  std::rotate(t_callables, t_callables + found, t_callables + found + 1);
  return t_callables[0].at;
}

CallSlots call_slots_of(const Value& callee) {
  CallSlots slots;
  const PropList& props = *callee.props();
  if (!props.entries.may_be_callable()) return slots;
  ReadBorrow reading(props.borrow);
  const SlotPositions& at = call_slot_positions(callee.cell(), props);
  auto value_at = [&](SlotKind k) -> const Value* {
    return at[k] == kNoSlot ? nullptr : &props.entries[at[k]].second;
  };
  auto native_at = [&](SlotKind k) -> NativeFn {
    const Value* v = value_at(k);
    return v && v->is_heap_kind(HeapKind::Native) ? v->native_fn() : nullptr;
  };
  if (const Value* v = value_at(kBoundTarget)) slots.bound_target = *v;
  if (const Value* v = value_at(kErrctor)) slots.errctor = *v;
  slots.strctor = at[kStrctor] != kNoSlot;
  slots.fnctor = at[kFnctor] != kNoSlot;
  slots.call = native_at(kCall);
  slots.construct = native_at(kConstruct);
  return slots;
}

}  // namespace

std::optional<Completion> call_callable_object(Vm& vm, const Value& callee, const Value* args, size_t argc,
                                               const StackCapture* capture) {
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
    Completion made = construct_error_object(vm, cls->str(), args, argc);
    if (made.thrown) return made;
    if (capture && wants_stack_text(made.value)) error_stack_text(made.value, (*capture)());
    return made;
  }
  if (slots.strctor && argc > 0 && (args[0].is_object() || args[0].is_array())) return coerce_to_string(vm, args[0]);
  if (slots.fnctor) return construct_dynamic_function(vm, args, argc);
  if (slots.call) return slots.call(Value(), args, argc);
  if (slots.construct) return slots.construct(Value(), args, argc);
  return std::nullopt;
}

}  // namespace js
