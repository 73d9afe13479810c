#pragma once
// Lexical environments: name-keyed binding maps chained to their parents. A
// function activation (and a root) has flag 1; blocks and with-scopes flag 0.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <memory>
#include <unordered_map>
#include <vector>

#include "js/value.h"

namespace js {

// FNV-1a over the name's bytes: binding names are short identifiers, where it
// beats the standard hash and needs no seed.
constexpr uint64_t binding_name_hash(std::string_view s) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return h;
}

// A binding name with its hash, worked out once: stored keys keep theirs, and a
// walk hashes the name it looks for once for every map on the chain.
struct BindingName {
  std::string_view text;
  uint64_t hash;
  explicit constexpr BindingName(std::string_view t) : text(t), hash(binding_name_hash(t)) {}
  // A name whose hash was worked out earlier (instructions carry theirs).
  constexpr BindingName(std::string_view t, uint64_t h) : text(t), hash(h) {}
};
struct BindingKey {
  std::string text;
  uint64_t hash;
  BindingKey(std::string_view t) : text(t), hash(binding_name_hash(t)) {}  // NOLINT: names convert
  BindingKey(const char* t) : BindingKey(std::string_view(t)) {}       // NOLINT
  BindingKey(const std::string& t) : BindingKey(std::string_view(t)) {}  // NOLINT
};
struct BindingHash {
  using is_transparent = void;
  size_t operator()(const BindingKey& k) const { return k.hash; }
  size_t operator()(const BindingName& k) const { return k.hash; }
  size_t operator()(std::string_view k) const { return binding_name_hash(k); }
  size_t operator()(const std::string& k) const { return binding_name_hash(k); }
  size_t operator()(const char* k) const { return binding_name_hash(k); }
};
struct BindingEq {
  using is_transparent = void;
  static std::string_view text_of(const BindingKey& k) { return k.text; }
  static std::string_view text_of(const BindingName& k) { return k.text; }
  static std::string_view text_of(std::string_view k) { return k; }
  static std::string_view text_of(const std::string& k) { return k; }
  static std::string_view text_of(const char* k) { return k; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return text_of(a) == text_of(b);
  }
};
using BindingMap = std::unordered_map<BindingKey, Value, BindingHash, BindingEq>;

// The bindings of one scope: a flat list searched by hash and text while it
// holds at most eight names (a call's parameters, a block's lets), a hash map
// beyond that. Making and dropping a small scope costs one allocation.
class ScopeBindings {
 public:
  static constexpr size_t kFlatLimit = 8;
  bool empty() const { return flat_.empty() && (!map_ || map_->empty()); }
  Value* find(const BindingName& name) {
    if (map_) {
      auto it = map_->find(name);
      return it != map_->end() ? &it->second : nullptr;
    }
    for (auto& [key, value] : flat_)
      if (key.hash == name.hash && key.text == name.text) return &value;
    return nullptr;
  }
  const Value* find(const BindingName& name) const { return const_cast<ScopeBindings*>(this)->find(name); }
  // Adds a name that is not bound here yet.
  void add(BindingKey key, Value v);
  template <class F>
  void for_each_value(F&& f) const {
    for (const auto& entry : flat_) f(entry.second);
    if (map_)
      for (const auto& entry : *map_) f(entry.second);
  }
  void clear() {
    flat_.clear();
    map_.reset();
  }

 private:
  std::vector<std::pair<BindingKey, Value>> flat_;
  std::unique_ptr<BindingMap> map_;
};

struct Env final : Record {
  Env() : Record(TraceKind::Scope) {}
  ScopeBindings map;
  mutable BorrowState borrow;
  Rc<Env> parent;
  uint8_t flag = 0;
  bool is_with = false;
  Value with_object;

  static Rc<Env> new_root();
  static Rc<Env> new_child(const Rc<Env>& parent, uint8_t flag);
  static Rc<Env> new_with_scope(const Rc<Env>& parent, Value object);
  // Adds the binding, or replaces its value when the name is bound here.
  void declare(std::string_view name, Value v);
  // This map's own binding, without walking to the parents.
  std::optional<Value> own_binding(std::string_view name) const;
};

// Walks outward; object scopes answer from their with-object first (own
// property, else the first non-undefined one along its prototype chain).
std::optional<Value> env_lookup(const Env* env, std::string_view name);
// Binding maps only; `hops` receives the parent steps to the binding.
std::optional<Value> env_resolve(const Env* env, std::string_view name, uint32_t& hops);
// Binding maps only, nearest binding; used by direct eval.
std::optional<Value> env_lookup_declared(const Env* env, std::string_view name);
// Exactly `depth` parent steps, then that one map; a short chain is a miss.
std::optional<Value> env_lookup_at_depth(const Env* env, uint32_t depth, std::string_view name);
// True when some map (or with-object that has the name) took the write; a
// with-object takes it as an own property.
bool env_assign(Env* env, std::string_view name, const Value& v);
bool env_assign_at_depth(Env* env, uint32_t depth, std::string_view name, const Value& v);
// On a miss `hops` is that of the last environment walked.
bool env_assign_resolve(Env* env, std::string_view name, const Value& v, uint32_t& hops);

}  // namespace js
