// Scope chains: lookup and assignment along the parents. Each probe borrows one
// binding map at a time and lets it go before moving to the parent.
#include "js/env.h"

#include <algorithm>
#include <bit>
#include <new>
#include <string>
#include <tuple>
#include <utility>

#include "js/bytecode.h"
#include "js/object.h"
#include "value/free_blocks.h"

namespace js {

namespace {

std::optional<Value> probe_binding(const Env* e, const BindingName& name) {
  if (e->map.empty()) return std::nullopt;
  ReadBorrow borrow(e->borrow);
  if (const Value* v = e->map.find(name)) return *v;
  return std::nullopt;
}

// Replaces an existing binding; the displaced value is released by the caller
// after the borrow has ended.
bool replace_binding(Env* e, const BindingName& name, const Value& v, Value& displaced) {
  if (e->map.empty()) return false;
  WriteBorrow borrow(e->borrow);
  Value* slot = e->map.find(name);
  if (!slot) return false;
  displaced = std::move(*slot);
  *slot = v;
  return true;
}

const Env* step_parents(const Env* env, uint32_t depth) {
  const Env* e = env;
  for (uint32_t i = 0; i < depth && e; ++i) e = e->parent.get();
  return e;
}

}  // namespace

ScopeBindings::ScopeBindings(ScopeBindings&& o) noexcept : spill_(std::exchange(o.spill_, nullptr)) {
  for (uint32_t i = 0; i < o.count_; ++i) {
    Entry& from = o.flat(i);
    new (flat_entries() + i) Entry(std::move(from));
    from.~Entry();
  }
  count_ = std::exchange(o.count_, 0);
}

// Fibonacci hashing: the top bits of the product mix every bit of the name's
// hash, whose low bits alone differ little between similar names.
size_t ScopeBindings::index_slot(uint64_t hash) const {
  return static_cast<size_t>((hash * 0x9E3779B97F4A7C15ull) >> spill_->index_shift);
}

Value* ScopeBindings::find_indexed(const BindingName& name) {
  int32_t at = indexed_position_of(name);
  return at >= 0 ? &entry(static_cast<uint32_t>(at)).value : nullptr;
}

int32_t ScopeBindings::indexed_position_of(const BindingName& name) const {
  auto* self = const_cast<ScopeBindings*>(this);
  const std::vector<uint32_t>& index = spill_->index;
  size_t mask = index.size() - 1;
  for (size_t slot = index_slot(name.hash);; slot = (slot + 1) & mask) {
    uint32_t held = index[slot];
    if (held == 0) return -1;
    const Entry& e = self->entry(held - 1);
    if (e.hash == name.hash && same_text(e.name->text, name.text)) return static_cast<int32_t>(held - 1);
  }
}

// Positions go in in order, so of two entries under one name (none are
// added so) the earlier is met first, as a search of the list would.
void ScopeBindings::index_position(uint32_t at) {
  std::vector<uint32_t>& index = spill_->index;
  size_t mask = index.size() - 1;
  size_t slot = index_slot(entry(at).hash);
  while (index[slot] != 0) slot = (slot + 1) & mask;
  index[slot] = at + 1;
}

void ScopeBindings::rebuild_index(size_t slots) {
  spill_->index.assign(slots, 0);
  spill_->index_shift = 64 - static_cast<unsigned>(std::countr_zero(slots));
  for (uint32_t i = 0; i < spill_->count; ++i) index_position(i);
}

// Past eight names the entries go on in the spill blocks, and the index
// starts; it doubles whenever it would pass half full.
void ScopeBindings::add_spilled(StrData* name, uint64_t hash, Value v) {
  if (!spill_) spill_ = new Spill;
  uint32_t at = spill_->count;
  unsigned k = block_of(at);
  Entry*& block = spill_->blocks[k];
  if (!block)
    block = static_cast<Entry*>(::operator new(sizeof(Entry) * (size_t{kFlatLimit} << k), std::align_val_t{alignof(Entry)}));
  new (block + (at - (uint32_t{kFlatLimit} << k))) Entry{Rc<StrData>::share(name), hash, std::move(v)};
  ++spill_->count;
  size_t slots = spill_->index.size();
  if (size_t{spill_->count} * 2 > slots) rebuild_index(std::max<size_t>(32, slots * 2));
  else index_position(at);
}

// The spilled entries go last first, as the flat ones do after them.
void ScopeBindings::drop_spilled() {
  for (uint32_t i = spill_->count; i-- > kFlatLimit;) spilled(i).~Entry();
  for (unsigned k = 0; k < kSpillBlocks; ++k)
    if (Entry* block = spill_->blocks[k]) ::operator delete(block, std::align_val_t{alignof(Entry)});
  delete std::exchange(spill_, nullptr);
}

namespace {
using FreeScopes = FreeBlocks<Env, sizeof(Env), 256>;
}  // namespace

void* Env::operator new(size_t size) { return size == sizeof(Env) ? FreeScopes::take() : ::operator new(size); }

void copy_linked_parameters(Env& env, PropList& list) {
  const Value* mask_value = nullptr;
  const Value* callee = nullptr;
  // The link's entries come last.
  for (size_t j = list.entries.size(); j-- > 0 && !(mask_value && callee);) {
    const auto& [key, value] = list.entries[j];
    if (same_key(key, "__args_mapped__")) mask_value = &value;
    else if (same_key(key, "__args_fn__")) callee = &value;
  }
  if (!mask_value || !mask_value->is_number() || !callee || !callee->is_function()) return;
  const FnDef* def = callee->fn_def();
  if (!def->call_names) return;
  const auto& params = def->call_names->params;
  auto mask = static_cast<uint64_t>(mask_value->as_number());
  for (size_t i = 0; mask && i < params.size(); ++i, mask >>= 1) {
    if (!(mask & 1)) continue;
    const Value* binding = env.map.find(BindingName(params[i].first->text, params[i].second));
    if (!binding) continue;
    // The index's entry: where the list was laid out, else found by its key.
    size_t at = i < list.entries.size() && key_names_index(list.entries[i].first, i) ? i : list.entries.size();
    for (size_t j = 0; at == list.entries.size() && j < list.entries.size(); ++j)
      if (key_names_index(list.entries[j].first, i)) at = j;
    if (at == list.entries.size()) continue;
    Value old = std::exchange(list.entries[at].second, *binding);
  }
}

void Env::operator delete(void* p, size_t size) {
  if (size == sizeof(Env)) FreeScopes::give(p);
  else ::operator delete(p);
}

Rc<Env> Env::new_root() {
  auto e = make_rc<Env>();
  e->flag = 1;
  return e;
}

Rc<Env> Env::new_with_scope(const Rc<Env>& parent, Value object) {
  auto e = make_rc<Env>();
  e->parent = parent;
  e->is_with = true;
  e->with_object = std::move(object);
  return e;
}

void Env::declare(StrData* name, uint64_t hash, Value v) {
  Value displaced;
  {
    WriteBorrow b(borrow);
    if (Value* slot = map.find(BindingName(name->text, hash))) {
      displaced = std::move(*slot);
      *slot = std::move(v);
    } else {
      map.add(name, hash, std::move(v));
    }
  }
}

void Env::declare(std::string_view name, Value v) {
  BindingName key(name);
  Value displaced;
  {
    // A name bound here already keeps its text; only a new one makes one.
    WriteBorrow b(borrow);
    if (Value* slot = map.find(key)) {
      displaced = std::exchange(*slot, std::move(v));
      return;
    }
  }
  declare(make_str(name).get(), key.hash, std::move(v));
}

std::optional<Value> Env::own_binding(std::string_view name) const { return probe_binding(this, BindingName(name)); }

std::optional<Value> env_lookup(const Env* env, std::string_view name) {
  BindingName key(name);
  for (const Env* e = env; e; e = e->parent.get()) {
    // Only Objects supply bindings; a with over a primitive, an array or a
    // function falls through to the enclosing scopes.
    if (e->is_with && e->with_object.is_object()) {
      if (auto v = get_own_slot(e->with_object, name)) return v;
    }
    if (auto v = probe_binding(e, key)) return v;
  }
  return std::nullopt;
}

std::optional<Value> env_resolve(const Env* env, std::string_view name, uint32_t& hops) {
  BindingName key(name);
  hops = 0;
  for (const Env* e = env; e; e = e->parent.get(), ++hops)
    if (auto v = probe_binding(e, key)) return v;
  return std::nullopt;
}

std::optional<Value> env_lookup_declared(const Env* env, std::string_view name) {
  uint32_t hops = 0;
  return env_resolve(env, name, hops);
}

std::optional<Value> env_lookup_at_depth(const Env* env, uint32_t depth, std::string_view name) {
  const Env* e = step_parents(env, depth);
  if (!e) return std::nullopt;
  return probe_binding(e, BindingName(name));
}

bool env_assign(Env* env, std::string_view name, const Value& v) {
  BindingName key(name);
  Value displaced;
  for (Env* e = env; e; e = e->parent.get()) {
    if (e->is_with && e->with_object.is_object() && assign_existing_property(e->with_object, name, v)) return true;
    if (replace_binding(e, key, v, displaced)) return true;
  }
  return false;
}

bool env_assign_at_depth(Env* env, uint32_t depth, std::string_view name, const Value& v) {
  Env* e = const_cast<Env*>(step_parents(env, depth));
  if (!e) return false;
  Value displaced;
  return replace_binding(e, BindingName(name), v, displaced);
}

bool env_assign_resolve(Env* env, std::string_view name, const Value& v, uint32_t& hops) {
  BindingName key(name);
  Value displaced;
  hops = 0;
  for (Env* e = env; e; e = e->parent.get()) {
    if (replace_binding(e, key, v, displaced)) return true;
    if (!e->parent) break;
    ++hops;
  }
  return false;
}

}  // namespace js
