// Scope chains: lookup and assignment along the parents.
#include "js/env.h"

#include "js/object.h"

namespace js {

Rc<Env> Env::new_root() {
  auto e = make_rc<Env>();
  e->flag = 1;
  return e;
}

Rc<Env> Env::new_child(const Rc<Env>& parent, uint8_t flag) {
  auto e = make_rc<Env>();
  e->parent = parent;
  e->flag = flag;
  return e;
}

Rc<Env> Env::new_with_scope(const Rc<Env>& parent, Value object) {
  auto e = make_rc<Env>();
  e->parent = parent;
  e->is_with = true;
  e->with_object = std::move(object);
  return e;
}

std::optional<Value> env_lookup(const Env* env, std::string_view name) {
  for (const Env* e = env; e; e = e->parent.get()) {
    if (e->is_with && e->with_object.is_object()) {
      if (auto v = get_own_slot(e->with_object, name)) return v;
    }
    if (e->map.empty()) continue;
    if (auto it = e->map.find(name); it != e->map.end()) return it->second;
  }
  return std::nullopt;
}

std::optional<Value> env_resolve(const Env* env, std::string_view name, uint32_t& hops) {
  hops = 0;
  for (const Env* e = env; e; e = e->parent.get(), ++hops) {
    if (e->map.empty()) continue;
    if (auto it = e->map.find(name); it != e->map.end()) return it->second;
  }
  return std::nullopt;
}

std::optional<Value> env_lookup_at_depth(const Env* env, uint32_t depth, std::string_view name) {
  const Env* e = env;
  for (uint32_t i = 0; i < depth && e; ++i) e = e->parent.get();
  if (!e) return std::nullopt;
  if (e->map.empty()) return std::nullopt;
    if (auto it = e->map.find(name); it != e->map.end()) return it->second;
  return std::nullopt;
}

bool env_assign(Env* env, std::string_view name, const Value& v) {
  for (Env* e = env; e; e = e->parent.get()) {
    if (e->is_with && e->with_object.is_object() && get_own_slot(e->with_object, name)) {
      set_property(e->with_object, name, v);
      return true;
    }
    if (e->map.empty()) continue;
    if (auto it = e->map.find(name); it != e->map.end()) {
      it->second = v;
      return true;
    }
  }
  return false;
}

bool env_assign_at_depth(Env* env, uint32_t depth, std::string_view name, const Value& v) {
  Env* e = env;
  for (uint32_t i = 0; i < depth && e; ++i) e = e->parent.get();
  if (!e) return false;
  auto it = e->map.find(name);
  if (it == e->map.end()) return false;
  it->second = v;
  return true;
}

bool env_assign_resolve(Env* env, std::string_view name, const Value& v, uint32_t& hops) {
  hops = 0;
  for (Env* e = env; e; e = e->parent.get(), ++hops) {
    if (e->map.empty()) continue;
    if (auto it = e->map.find(name); it != e->map.end()) {
      it->second = v;
      return true;
    }
  }
  return false;
}

}  // namespace js
