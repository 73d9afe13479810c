#pragma once
// Lexical environments: name-keyed binding maps chained to their parents. A
// function activation (and a root) has flag 1; blocks and with-scopes flag 0.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "js/value.h"

namespace js {

// Binding maps are probed by name views without building a text.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using BindingMap = std::unordered_map<std::string, Value, NameHash, std::equal_to<>>;

struct Env final : Record {
  Env() : Record(TraceKind::Scope) {}
  BindingMap map;
  Rc<Env> parent;
  uint8_t flag = 0;
  bool is_with = false;
  Value with_object;

  static Rc<Env> new_root();
  static Rc<Env> new_child(const Rc<Env>& parent, uint8_t flag);
  static Rc<Env> new_with_scope(const Rc<Env>& parent, Value object);
  void declare(std::string_view name, Value v) {
    if (auto it = map.find(name); it != map.end()) it->second = std::move(v);
    else map.emplace(std::string(name), std::move(v));
  }
};

// Walks outward; object scopes answer from their with value first.
std::optional<Value> env_lookup(const Env* env, std::string_view name);
// Binding maps only; `hops` receives the number of parents walked.
std::optional<Value> env_resolve(const Env* env, std::string_view name, uint32_t& hops);
std::optional<Value> env_lookup_at_depth(const Env* env, uint32_t depth, std::string_view name);
// True when some Env (or with value) took the write.
bool env_assign(Env* env, std::string_view name, const Value& v);
bool env_assign_at_depth(Env* env, uint32_t depth, std::string_view name, const Value& v);
bool env_assign_resolve(Env* env, std::string_view name, const Value& v, uint32_t& hops);

}  // namespace js
