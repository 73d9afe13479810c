// Name reads and writes through the slot caches of Load, LoadOrUndefined and
// Store. A slot remembers where the name was last found (hops up the Env
// chain, or the global map); a miss falls back to full resolution, and the
// never-cache slot of with bodies and eval code always walks in full.
#include <cstdlib>

#include "base/utf8.h"
#include "interp_steps.h"
#include "member_access.h"
#include "js/conversions.h"
#include "js/jit.h"
#include "js/vm.h"

namespace js {

namespace {

// The largest hop count a slot can hold (0xFFFFFFFE and up are markers).
constexpr uint32_t kMaxSlotHops = 0xFFFFFFFDu - 1;

std::optional<Value> global_binding(Vm& vm, const Op& op) {
  auto it = vm.globals.find(BindingName(op.name(), op.n));
  if (it != vm.globals.end()) return it->second;
  if (vm.outer_globals) [[unlikely]] {
    auto outer = vm.outer_globals->find(BindingName(op.name(), op.n));
    if (outer != vm.outer_globals->end()) return outer->second;
  }
  return std::nullopt;
}

// A write to a name only the page's realm binds, while a frame's runs.
bool assign_outer_global(Vm& vm, const Op& op, const Value& v) {
  if (!vm.outer_globals) return false;
  auto outer = vm.outer_globals->find(BindingName(op.name(), op.n));
  if (outer == vm.outer_globals->end()) return false;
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

}  // namespace

bool scope_caches_enabled() { return scope_cache_switch_on(); }

bool member_caches_enabled() { return member_cache_switch_on(); }

std::optional<Value> read_name(Vm& vm, Env* env, Op& op, bool caches) {
  uint32_t slot = op.slot;
  if (slot == kSlotNeverCache) {
    if (auto v = env_lookup(env, op.name())) return v;
    return global_binding(vm, op);
  }
  if (caches && slot == kSlotGlobal) {
    if (auto v = global_binding(vm, op)) return v;
  } else if (caches && slot != kSlotUnresolved) {
    if (auto v = env_lookup_at_depth(env, slot - 1, op.name())) return v;
  }
  return resolve_name(vm, env, op);
}

namespace {

// An assignment to a name bound nowhere makes a global in sloppy code; in
// strict code it is a ReferenceError (ECMA-262 §6.2.5.6 PutValue step 3).
// The front end's own hidden names ("__…") keep the sloppy rule.
bool create_global_binding(Vm& vm, const Op& op, const Value& v) {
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
  vm.globals.insert_or_assign(BindingKey(op.name()), v);
  return true;
}

}  // namespace

bool write_name(Vm& vm, Env* env, Op& op, const Value& v, bool caches) {
  uint32_t slot = op.slot;
  if (slot == kSlotNeverCache) {
    if (env_assign(env, op.name(), v) || assign_global_property(vm, op.name(), v)) return true;
    return create_global_binding(vm, op, v);
  }
  if (caches && slot == kSlotGlobal) {
    auto it = vm.globals.find(BindingName(op.name(), op.n));
    if (it != vm.globals.end()) it->second = v;
    else if (!assign_global_property(vm, op.name(), v)) return create_global_binding(vm, op, v);
    return true;
  }
  if (caches && slot != kSlotUnresolved && env_assign_at_depth(env, slot - 1, op.name(), v)) return true;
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
