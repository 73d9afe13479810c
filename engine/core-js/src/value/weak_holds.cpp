// Weak holds: the registry of what weak collections, WeakRefs and
// FinalizationRegistries hold without counting, and the sweep that deals
// with the deaths of such cells.
#include "js/weak_holds.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "js/object.h"
#include "js/value.h"
#include "js/vm.h"

namespace js {


// Raised by drop_heap_cell when a weakly held cell dies and lowered by the sweep. While it is
// false, sweep_weak_holds walks nothing.
thread_local bool t_weak_deaths = false;

namespace {

// A store's hold on its keys (by cell), and whether its items are pairs.
struct StoreHolds {
  bool pairs = false;
  // Plain pointers, each with one pin, so a dead key can still be examined until the sweep removes
  // it.
  std::unordered_set<HeapCell*> keys;
};

// One registration of a FinalizationRegistry.
struct Registration {
  HeapCell* target = nullptr;
  // A counted hold: a held value that leads back to the target keeps the target alive.
  Value held;
  // Null when the registration was made without a heap value as token; such an entry cannot be
  // unregistered. Tokens are compared by cell.
  HeapCell* token = nullptr;
};

// A cleanup waiting for a job: the callback and what it is given.
struct PendingCleanup {
  Value callback, held;
};

// The cells used as map keys are pinned as long as their entry stands, so no new cell can appear
// at the same address and be taken for the old one.
struct WeakRegistry {
  std::unordered_map<HeapCell*, StoreHolds> stores;
  std::unordered_map<HeapCell*, HeapCell*> refs;  // WeakRef → target (null once gone)
  std::unordered_map<HeapCell*, std::vector<Registration>> registrations;
  std::vector<PendingCleanup> pending;
  std::vector<Value> kept;
  // Set during a sweep, so that a call made from within it returns at once and does not disturb
  // the maps being walked.
  bool sweeping = false;
};

// The thread's registry, made on first use; none once the thread's values
// are going (the collector's last collection may still ask).
thread_local bool t_registry_gone = false;

struct RegistryHolder {
  WeakRegistry* registry = nullptr;
  ~RegistryHolder() {
    // Set before anything is released, because values dropped below may lead back into this code,
    // which then gets no registry.
    t_registry_gone = true;
    if (!registry) return;
    // Every pin the registry still holds goes with it, so the memory of a
    // cell that died while weakly held is given back.
    std::vector<HeapCell*> pinned;
    for (auto& [store, holds] : registry->stores) {
      pinned.push_back(store);
      pinned.insert(pinned.end(), holds.keys.begin(), holds.keys.end());
    }
    for (auto& [ref, target] : registry->refs) {
      pinned.push_back(ref);
      if (target) pinned.push_back(target);
    }
    for (auto& [owner, list] : registry->registrations) {
      pinned.push_back(owner);
      for (const Registration& entry : list) {
        if (entry.target) pinned.push_back(entry.target);
        if (entry.token) pinned.push_back(entry.token);
      }
    }
    delete registry;
    // A cell is listed once for each pin it has, so the target of two registrations is unpinned
    // twice. The pins outlast the registry's own values, whose release above can still kill pinned
    // cells.
    for (HeapCell* cell : pinned) unpin_heap_cell(cell);
  }
};

WeakRegistry* live_registry() {
  // Tested before the holder is touched, since the holder may already have been destroyed at
  // thread end.
  if (t_registry_gone) return nullptr;
  thread_local RegistryHolder holder;
  if (!holder.registry) holder.registry = new WeakRegistry();
  return holder.registry;
}

HeapCell* cell_of(const Value& v) { return v.is_heap() ? v.cell() : nullptr; }

}  // namespace

// True for the kinds where one cell is one identity. Strings and numbers compare by content, and
// each call for a DOM node makes a new wrapper cell, so the cell says nothing about the node.
bool identity_is_cell(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Object:
    case ValueKind::Array:
    case ValueKind::Function:
    case ValueKind::Native:
    case ValueKind::Intrinsic:
    case ValueKind::Regex:
    case ValueKind::Symbol: return true;
    default: return false;
  }
}

namespace {

void pin(HeapCell* cell) {
  pin_heap_cell(cell);
  // The mark makes the cell's death raise t_weak_deaths; a bare pin_heap_cell would leave the
  // death unnoticed.
  cell->weakly_held = 1;
}

bool dead(const HeapCell* cell) { return cell->strong == 0; }

// A counted value of a living cell.
Value share(HeapCell* cell) {
  // The cell must still be alive: raising the count of a dead one would hand out a value whose
  // payload is already released.
  ++cell->strong;
  return Value::from_bits((reinterpret_cast<uint64_t>(cell) & 0x0000fffffffffff0ull) | Value::kHeapTag);
}

// Cell addresses lie below 2^48 and a double holds integers exactly up to 2^53, so two cells
// cannot get the same number.
Value token_of(const HeapCell* cell) { return Value::number(static_cast<double>(reinterpret_cast<uintptr_t>(cell))); }

// The stores that died let go of their keys; the keys that died leave their
// stores (the removals come after the walk, which they would disturb).
void sweep_stores(WeakRegistry& r) {
  struct Removal {
    Value store;
    HeapCell* key;
    bool pairs;
  };
  std::vector<Removal> removals;
  std::vector<HeapCell*> unpins;
  for (auto it = r.stores.begin(); it != r.stores.end();) {
    StoreHolds& holds = it->second;
    // A dead store has lost its items with its payload, so its keys need only be unpinned, not
    // removed one by one.
    if (dead(it->first)) {
      unpins.insert(unpins.end(), holds.keys.begin(), holds.keys.end());
      unpins.push_back(it->first);
      it = r.stores.erase(it);
      continue;
    }
    for (auto k = holds.keys.begin(); k != holds.keys.end();) {
      if (!dead(*k)) {
        ++k;
        continue;
      }
      // The counted hold keeps the store alive until its entry has been removed after the walk.
      removals.push_back({share(it->first), *k, holds.pairs});
      k = holds.keys.erase(k);
    }
    ++it;
  }
  for (const Removal& removal : removals) remove_weak_store_entry(removal.store, token_of(removal.key), removal.pairs);
  // Keys are unpinned only after all removals, so their memory cannot be reused while their tokens
  // are still being looked up.
  for (const Removal& removal : removals) unpins.push_back(removal.key);
  removals.clear();
  for (HeapCell* cell : unpins) unpin_heap_cell(cell);
}

void sweep_refs(WeakRegistry& r) {
  std::vector<HeapCell*> unpins;
  for (auto it = r.refs.begin(); it != r.refs.end();) {
    if (dead(it->first)) {
      unpins.push_back(it->first);
      if (it->second) unpins.push_back(it->second);
      it = r.refs.erase(it);
      continue;
    }
    // Only the target is let go of. The WeakRef keeps its entry, now with null, and reads as
    // undefined from here on.
    if (it->second && dead(it->second)) unpins.push_back(std::exchange(it->second, nullptr));
    ++it;
  }
  for (HeapCell* cell : unpins) unpin_heap_cell(cell);
}

// A registry that died queues nothing (ECMA-262 §9.13 CleanupFinalizationRegistry
// needs the registry); a registration whose target died moves to the
// pending cleanups.
void sweep_registrations(WeakRegistry& r) {
  std::vector<HeapCell*> unpins;
  std::vector<Value> dropped;  // released after the walk
  for (auto it = r.registrations.begin(); it != r.registrations.end();) {
    std::vector<Registration>& list = it->second;
    const bool registry_dead = dead(it->first);
    Value callback;
    // Without a callback this is undefined, and queue_finalization_cleanups later skips the entry.
    if (!registry_dead) callback = get_own(share(it->first), "__cleanup__").value_or(Value());
    for (size_t i = 0; i < list.size();) {
      Registration& reg = list[i];
      if (!registry_dead && !dead(reg.target)) {
        ++i;
        continue;
      }
      if (!registry_dead) r.pending.push_back({callback, std::move(reg.held)});
      else dropped.push_back(std::move(reg.held));
      unpins.push_back(reg.target);
      if (reg.token) unpins.push_back(reg.token);
      // The last entry fills the gap and i stays put, so the moved one is tested next: removing A
      // from A, B, C leaves C, B with C up for the test.
      list[i] = std::move(list.back());
      list.pop_back();
    }
    if (registry_dead) {
      unpins.push_back(it->first);
      it = r.registrations.erase(it);
      continue;
    }
    ++it;
  }
  for (HeapCell* cell : unpins) unpin_heap_cell(cell);
}

}  // namespace

// The form in which a store records its key: a number that holds no count, so the key can die. It
// must agree with the token sweep_stores uses to find the entry.
Value weak_key_token(const Value& key) {
  if (!identity_is_cell(key)) return key;
  return token_of(key.cell());
}

void hold_weak_key(const Value& store, const Value& key, bool pairs) {
  HeapCell* store_cell = cell_of(store);
  HeapCell* key_cell = identity_is_cell(key) ? key.cell() : nullptr;
  if (!store_cell || !key_cell) return;
  WeakRegistry* live = live_registry();
  if (!live) return;
  WeakRegistry& r = *live;
  auto [it, made] = r.stores.try_emplace(store_cell);
  // The store is pinned once, with its first key, and that call also settles whether its items are
  // pairs.
  if (made) {
    pin(store_cell);
    it->second.pairs = pairs;
  }
  // Adding a key again inserts nothing and so pins nothing; each key in the set stands for exactly
  // one pin.
  if (it->second.keys.insert(key_cell).second) pin(key_cell);
}

void release_weak_key(const Value& store, const Value& key) {
  WeakRegistry* live = live_registry();
  if (!live) return;
  WeakRegistry& r = *live;
  auto it = r.stores.find(cell_of(store));
  HeapCell* key_cell = cell_of(key);
  // The store keeps its entry and its pin even when its last key goes; only its death ends them.
  if (it == r.stores.end() || !key_cell || it->second.keys.erase(key_cell) == 0) return;
  unpin_heap_cell(key_cell);
}

void hold_weak_ref_target(const Value& weak_ref, const Value& target) {
  HeapCell* ref_cell = cell_of(weak_ref);
  HeapCell* target_cell = identity_is_cell(target) ? target.cell() : nullptr;
  WeakRegistry* live = live_registry();
  if (!ref_cell || !target_cell || !live) return;
  WeakRegistry& r = *live;
  auto [it, made] = r.refs.try_emplace(ref_cell, target_cell);
  // The first target stays; a second call for the same WeakRef changes nothing and adds no pins.
  if (!made) return;
  pin(ref_cell);
  pin(target_cell);
  keep_during_job(target);
}

Value weak_ref_target(const Value& weak_ref) {
  WeakRegistry* live = live_registry();
  if (!live) return Value();
  WeakRegistry& r = *live;
  auto it = r.refs.find(cell_of(weak_ref));
  // The target can be dead before a sweep has cleared the entry, so its count is tested here as
  // well.
  if (it == r.refs.end() || !it->second || dead(it->second)) return Value();
  Value target = share(it->second);
  // Holds the target until clear_kept_objects, so a second read in the same job cannot find it
  // gone.
  keep_during_job(target);
  return target;
}

void keep_during_job(const Value& target) {
  if (WeakRegistry* live = live_registry(); live && cell_of(target)) live->kept.push_back(target);
}

void clear_kept_objects() {
  WeakRegistry* live = live_registry();
  if (!live) return;
  // Moved out first, so the member list is already empty when the values are released at the end
  // of the function.
  std::vector<Value> kept = std::move(live->kept);
  live->kept.clear();
}

void drop_pending_weak_values() {
  clear_kept_objects();
  WeakRegistry* live = live_registry();
  if (!live) return;
  std::vector<PendingCleanup> pending = std::move(live->pending);
  live->pending.clear();
}

void register_finalization(const Value& registry_object, const Value& target, const Value& held, const Value& token) {
  HeapCell* registry_cell = cell_of(registry_object);
  HeapCell* target_cell = identity_is_cell(target) ? target.cell() : nullptr;
  WeakRegistry* live = live_registry();
  if (!registry_cell || !target_cell || !live) return;
  WeakRegistry& r = *live;
  auto [it, made] = r.registrations.try_emplace(registry_cell);
  if (made) pin(registry_cell);
  HeapCell* token_cell = cell_of(token);
  // Every registration takes its own pins, even for a target or token registered before, because
  // each is unpinned separately when it ends.
  pin(target_cell);
  if (token_cell) pin(token_cell);
  it->second.push_back({target_cell, held, token_cell});
}

bool unregister_finalization(const Value& registry_object, const Value& token) {
  WeakRegistry* live = live_registry();
  if (!live) return false;
  WeakRegistry& r = *live;
  auto it = r.registrations.find(cell_of(registry_object));
  HeapCell* token_cell = cell_of(token);
  if (it == r.registrations.end() || !token_cell) return false;
  std::vector<HeapCell*> unpins;
  std::vector<Value> dropped;
  std::vector<Registration>& list = it->second;
  for (size_t i = 0; i < list.size();) {
    if (list[i].token != token_cell) {
      ++i;
      continue;
    }
    unpins.push_back(list[i].target);
    unpins.push_back(list[i].token);
    // Held values are released when the function returns, after the list is whole again, as their
    // release can run further drops.
    dropped.push_back(std::move(list[i].held));
    list[i] = std::move(list.back());
    list.pop_back();
  }
  for (HeapCell* cell : unpins) unpin_heap_cell(cell);
  // The cells may be gone by now; only whether the list has entries is read, which tells whether a
  // registration was removed.
  return !unpins.empty();
}

void queue_finalization_cleanups(Vm& vm) {
  WeakRegistry* live = live_registry();
  if (!live) return;
  WeakRegistry& r = *live;
  if (r.pending.empty()) return;
  // The queue is emptied before any job is made, so cleanups added meanwhile wait for the next
  // call.
  std::vector<PendingCleanup> pending = std::move(r.pending);
  r.pending.clear();
  for (PendingCleanup& cleanup : pending)
    if (is_callable(cleanup.callback)) enqueue_microtask_call(vm, std::move(cleanup.callback), std::move(cleanup.held));
}

void sweep_weak_holds() {
  WeakRegistry* live = live_registry();
  if (!live) return;
  WeakRegistry& r = *live;
  if (r.sweeping) return;
  r.sweeping = true;
  // Each removal can release the last hold on more weakly held cells.
  for (int round = 0; round < 64 && t_weak_deaths; ++round) {
    // Lowered before the walks, so a death they cause raises it again and brings another round. If
    // a removed map value was the last holder of another weak key, that key goes in the next
    // round. After 64 rounds the flag stays raised for a later call.
    t_weak_deaths = false;
    sweep_stores(r);
    sweep_refs(r);
    sweep_registrations(r);
  }
  r.sweeping = false;
}

size_t weak_hold_count() {
  const WeakRegistry* live = live_registry();
  if (!live) return 0;
  const WeakRegistry& r = *live;
  // A WeakRef counts until it dies itself, even with its target gone. A store with 2 keys, one
  // WeakRef and one registration make 4.
  size_t n = r.refs.size();
  for (const auto& [store, holds] : r.stores) n += holds.keys.size();
  for (const auto& [owner, list] : r.registrations) n += list.size();
  return n;
}

}  // namespace js
