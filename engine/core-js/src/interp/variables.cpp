// Name reads and writes through the slot caches of Load, LoadOrUndefined and
// Store. A slot remembers where the name was last found (hops up the Env
// chain, or the global map); a miss falls back to full resolution, and the
// never-cache slot of with bodies and eval code always walks in full.
#include <cstdlib>

#include "base/utf8.h"
#include "interp_steps.h"
#include "member_access.h"
#include "relational_ops.h"
#include "js/conversions.h"
#include "js/object.h"
#include "js/jit.h"
#include "js/vm.h"

namespace js {

namespace {

// The largest hop count a slot can hold (kSlotFrame and up are markers).
constexpr uint32_t kMaxSlotHops = kSlotFrame - 2;
static_assert(kSlotFrame < kSlotNeverCache && kSlotNeverCache < kSlotGlobal);

std::optional<Value> global_binding(Vm& vm, const Op& op) {
  auto it = vm.globals.find(BindingName(op.name(), op.n));
  if (it != vm.globals.end()) return it->second;
  if (vm.outer_globals) [[unlikely]] {
    // The page's built-ins answer; the names the page's own script made
    // are its window's alone.
    auto outer = vm.outer_globals->find(BindingName(op.name(), op.n));
    if (outer != vm.outer_globals->end() && !vm.outer_globals->script_name(op.name())) return outer->second;
  }
  return std::nullopt;
}

// A write to a built-in name only the page's realm binds, while a frame's runs.
bool assign_outer_global(Vm& vm, const Op& op, const Value& v) {
  if (!vm.outer_globals) return false;
  auto outer = vm.outer_globals->find(BindingName(op.name(), op.n));
  if (outer == vm.outer_globals->end() || vm.outer_globals->script_name(op.name())) return false;
  outer->second = v;
  return true;
}

// Binding maps outward, then the global map; records where it was found.
std::optional<Value> resolve_name(Vm& vm, Env* env, Op& op) {
  uint32_t hops = 0;
  if (auto v = env_resolve(env, op.name(), hops)) {
    if (hops <= kMaxSlotHops) op.slot = hops + 1;
    return v;
  }
  if (auto v = global_binding(vm, op)) {
    op.slot = kSlotGlobal;
    return v;
  }
  return std::nullopt;
}

// HasBinding of an object environment (ECMA-262 §9.1.1.2.1): the object's
// [[HasProperty]], its traps included, then the names its @@unscopables
// object turns away. Every value of the Object type supplies bindings (an
// array, a function, a node of the document: an event handler's element,
// form and document scopes); a primitive falls through to the enclosing
// scopes.
Completion with_object_binds(Vm& vm, const Value& object, std::string_view name) {
  if (!object.is_object_type()) return Completion::normal(Value::boolean(false));
  if (!object.is_object() || !get_own_slot(object, name)) {
    Completion has = in_operator(vm, Value::from_str(name), object);
    if (has.thrown || !has.value.to_boolean()) return has;
  }
  Completion blocked = read_member(vm, object, "@@unscopables");
  if (blocked.thrown) return blocked;
  if (!blocked.value.is_object() && !blocked.value.is_function()) return Completion::normal(Value::boolean(true));
  Completion turned_away = read_member(vm, blocked.value, name);
  if (turned_away.thrown) return turned_away;
  return Completion::normal(Value::boolean(!turned_away.value.to_boolean()));
}

// The full walk of a with body or eval code: declarative scopes answer from
// their maps, object scopes ask their objects. None when no scope binds the
// name (the global map answers next). `with_base` receives the with object
// that bound it.
std::optional<Completion> read_through_scopes(Vm& vm, Env* env, std::string_view name, Value* with_base) {
  for (Env* e = env; e; e = e->parent.get()) {
    if (e->is_with) {
      Completion binds = with_object_binds(vm, e->with_object, name);
      if (binds.thrown) return binds;
      if (binds.value.to_boolean()) {
        if (with_base) *with_base = e->with_object;
        return read_member(vm, e->with_object, name);
      }
    }
    if (auto v = e->own_binding(name)) return Completion::normal(std::move(*v));
  }
  return std::nullopt;
}

// The same walk for an assignment: true once a scope took the value.
Completion write_through_scopes(Vm& vm, Env* env, std::string_view name, const Value& v, bool strict) {
  for (Env* e = env; e; e = e->parent.get()) {
    if (e->is_with) {
      Completion binds = with_object_binds(vm, e->with_object, name);
      if (binds.thrown) return binds;
      if (binds.value.to_boolean()) {
        Completion set = write_member(vm, e->with_object, name, v, std::nullopt, strict);
        if (set.thrown) return set;
        return Completion::normal(Value::boolean(true));
      }
    }
    if (env_assign_at_depth(e, 0, name, v)) return Completion::normal(Value::boolean(true));
  }
  return Completion::normal(Value::boolean(false));
}

}  // namespace

Completion delete_binding(Vm& vm, Env* env, std::string_view name) {
  for (Env* e = env; e; e = e->parent.get()) {
    if (e->is_with) {
      Completion binds = with_object_binds(vm, e->with_object, name);
      if (binds.thrown) return binds;
      if (binds.value.to_boolean()) return delete_member(e->with_object, name);
    }
    if (e->own_binding(name)) return Completion::normal(Value::boolean(false));
  }
  // A top-level let or const is a binding of the global scope, not a
  // property of the global object (ECMA-262 §9.1.1.4.7 step 3).
  if (const ScriptGlobalNote* note = vm.globals.script_name(name); note && note->made_by == ScriptGlobal::Lexical)
    return Completion::normal(Value::boolean(false));
  auto global = vm.globals.find("globalThis");
  if (global == vm.globals.end()) return Completion::normal(Value::boolean(vm.globals.find(name) == vm.globals.end()));
  const Value object = global->second;
  Completion c = delete_member(object, name);
  if (!c.thrown && c.value.to_boolean() && !drop_deleted_global(vm, object, name)) c.value = Value::boolean(false);
  return c;
}

Value uninitialized_binding_error(std::string_view name) {
  return error_from_string("ReferenceError: Cannot access '" + std::string(name) + "' before initialization");
}

std::optional<Value> refused_write(Vm& vm, Env* env, std::string_view name) {
  for (Env* e = env; e; e = e->parent.get()) {
    if (e->is_with) return std::nullopt;
    if (const Value* v = e->map.find(BindingName(name))) {
      if (v->is_uninitialized()) return uninitialized_binding_error(name);
      return std::nullopt;
    }
  }
  auto it = vm.globals.find(BindingName(name));
  if (it == vm.globals.end()) return std::nullopt;
  if (it->second.is_uninitialized()) return uninitialized_binding_error(name);
  // A const of an earlier script: the instruction never caches the binding,
  // so every write comes here.
  if (const ScriptGlobalNote* note = vm.globals.script_name(name); note && note->constant)
    return error_from_string("TypeError: Assignment to constant variable.");
  return std::nullopt;
}

// At the global scope the binding is made only for a name not bound yet: a
// global of the realm's or an earlier assignment keeps its value.
void declare_uninitialized(Vm& vm, Env& env, const Op& op) {
  if (env.parent) {
    env.declare(op.text(), op.n, Value::uninitialized());
    return;
  }
  if (vm.globals.find(BindingName(op.name(), op.n)) == vm.globals.end()) {
    vm.globals.emplace(BindingKey(op.name(), op.n), Value::uninitialized());
    vm.globals.note_script_name(op.name(), ScriptGlobal::Lexical);
  }
}

uint64_t next_global_property_serial() {
  static thread_local uint64_t serial = 0;
  return ++serial;
}

bool scope_caches_enabled() { return scope_cache_switch_on(); }

bool member_caches_enabled() { return member_cache_switch_on(); }

std::optional<Completion> read_name(Vm& vm, Env* env, Op& op, bool caches, Value* with_base) {
  uint32_t slot = op.slot;
  if (slot == kSlotNeverCache) {
    if (auto c = read_through_scopes(vm, env, op.name(), with_base)) return c;
    if (auto v = global_binding(vm, op)) return Completion::normal(std::move(*v));
    return std::nullopt;
  }
  if (caches && slot == kSlotGlobal) {
    if (auto v = global_binding(vm, op)) return Completion::normal(std::move(*v));
  } else if (caches && slot != kSlotUnresolved) {
    if (auto v = env_lookup_at_depth(env, cached_hops(slot), op.name())) return Completion::normal(std::move(*v));
  }
  if (auto v = resolve_name(vm, env, op)) return Completion::normal(std::move(*v));
  return std::nullopt;
}

namespace {

// An assignment to a name bound nowhere makes a global in sloppy code; in
// strict code it is a ReferenceError (ECMA-262 §6.2.5.6 PutValue step 3).
// The front end's own hidden names ("__…") keep the sloppy rule.
bool create_global_binding(Vm& vm, const Op& op, const Value& operand) {
  // A deferred prelude that makes the name runs first, as if it had run at
  // the start; the value is copied, as the prelude's run may move the operand
  // stack it sits on.
  Value kept;
  const Value* at = &operand;
  if (!vm.deferred_preludes.empty()) [[unlikely]] {
    kept = operand;
    at = &kept;
    run_deferred_preludes_for(vm, op.name());
    if (auto it = vm.globals.find(BindingName(op.name(), op.n)); it != vm.globals.end()) {
      it->second = kept;
      return true;
    }
  }
  const Value& v = *at;
  if (assign_outer_global(vm, op, v)) return true;
  if ((op.small & kStrictWrite) && !op.name().starts_with("__")) {
    auto it = vm.globals.find(BindingName(op.name()));
    if (it != vm.globals.end()) {
      it->second = v;
      return true;
    }
    // A property of the global object is a binding too.
    if (!lookup_global_property(vm, op.name())) return false;
  }
  if (vm.globals.insert_or_assign(BindingKey(op.name()), v).second)
    vm.globals.note_script_name(op.name(), ScriptGlobal::Assigned);
  return true;
}

}  // namespace

Completion write_name(Vm& vm, Env* env, Op& op, const Value& v, bool caches) {
  uint32_t slot = op.slot;
  if (slot == kSlotNeverCache) {
    Value value = v;  // a setter or trap may move the operand stack under v
    Completion c = write_through_scopes(vm, env, op.name(), value, op.small & kStrictWrite);
    if (c.thrown || c.value.to_boolean()) return c;
    if (assign_global_property(vm, op.name(), v)) return Completion::normal(Value::boolean(true));
    return Completion::normal(Value::boolean(create_global_binding(vm, op, v)));
  }
  return Completion::normal(Value::boolean(write_cached_name(vm, env, op, v, caches)));
}

bool write_cached_name(Vm& vm, Env* env, Op& op, const Value& v, bool caches) {
  uint32_t slot = op.slot;
  if (caches && slot == kSlotGlobal) {
    auto it = vm.globals.find(BindingName(op.name(), op.n));
    if (it != vm.globals.end()) it->second = v;
    else if (!assign_global_property(vm, op.name(), v)) return create_global_binding(vm, op, v);
    return true;
  }
  if (caches && slot != kSlotUnresolved && env_assign_at_depth(env, cached_hops(slot), op.name(), v)) return true;
  uint32_t hops = 0;
  if (env_assign_resolve(env, op.name(), v, hops)) {
    if (hops <= kMaxSlotHops) op.slot = hops + 1;
    return true;
  }
  if (assign_global_property(vm, op.name(), v)) {
    op.slot = kSlotGlobal;
    return true;
  }
  if (!create_global_binding(vm, op, v)) return false;
  op.slot = kSlotGlobal;
  return true;
}

}  // namespace js
