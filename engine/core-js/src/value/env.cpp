// Scope chains: lookup and assignment along the parents. Each probe borrows one
// binding map at a time and lets it go before moving to the parent.
#include "js/env.h"

#include <algorithm>
#include <new>
#include <tuple>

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

ScopeBindings::ScopeBindings(ScopeBindings&& o) noexcept : map_(std::move(o.map_)) {
  for (uint32_t i = 0; i < o.count_; ++i) {
    Entry& from = o.entries()[i];
    new (entries() + i) Entry(std::move(from));
    from.~Entry();
  }
  count_ = std::exchange(o.count_, 0);
}

Value* ScopeBindings::find_in_map(const BindingName& name) {
  auto it = map_->find(name);
  return it != map_->end() ? &it->second : nullptr;
}

// Past eight names the flat entries move to a hash map.
void ScopeBindings::add_to_map(StrData* name, uint64_t hash, Value v) {
  if (!map_) {
    auto map = std::make_unique<BindingMap>();
    map->reserve(count_ * 2 + 2);
    for (uint32_t i = 0; i < count_; ++i) {
      Entry& e = entry(i);
      map->emplace(BindingKey(e.name->text, e.hash), std::move(e.value));
    }
    clear_flat();
    map_ = std::move(map);
  }
  map_->emplace(BindingKey(name->text, hash), std::move(v));
}

namespace {
using FreeScopes = FreeBlocks<Env, sizeof(Env), 256>;
}  // namespace

void* Env::operator new(size_t size) { return size == sizeof(Env) ? FreeScopes::take() : ::operator new(size); }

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
