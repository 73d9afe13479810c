// Moving a loop's variables between the interpreter's scopes and the JIT.
#include "jit/register_binding.h"

#include <cstdlib>

namespace js {

namespace {

// The scope a `var` of this code declares into: the first function-level
// scope walking outwards, else the outermost one. Its depth and whether it
// is the outermost (top-level code, whose vars are globals).
struct VarScope {
  uint32_t depth = 0;
  bool outermost = false;
};

VarScope var_scope_of(const Env& env) {
  VarScope s;
  const Env* e = &env;
  while (e->flag == 0 && e->parent) {
    e = e->parent.get();
    ++s.depth;
  }
  s.outermost = !e->parent;
  return s;
}

// A with-scope answers names from its object, which no register models.
bool chain_has_with_scope(const Env& env) {
  for (const Env* e = &env; e; e = e->parent.get())
    if (e->is_with) return true;
  return false;
}

}  // namespace

std::optional<BoundRegisters> jit_bind_registers(const TranslatedLoop& loop, const GlobalBindings& globals, Env& env) {
  if (chain_has_with_scope(env)) return std::nullopt;
  BoundRegisters out;
  out.values.reserve(loop.regs.size());
  out.bindings.reserve(loop.regs.size());
  const VarScope var_scope = var_scope_of(env);
  for (size_t r = 0; r < loop.regs.size(); ++r) {
    const std::string& name = loop.regs[r];
    uint32_t hops = 0;
    std::optional<Value> found = env_resolve(&env, name, hops);
    if (loop.let_regs[r]) {
      // A let of the loop must shadow nothing the loop could also mean.
      if (found || globals.find(BindingName(name)) != globals.end()) return std::nullopt;
      out.values.emplace_back();
      out.bindings.push_back({RegisterBinding::Fresh, 0});
      continue;
    }
    // An uninitialized binding is the interpreter's to throw for.
    if (found && found->is_uninitialized()) return std::nullopt;
    if (found) {
      if (loop.var_regs[r] && (var_scope.outermost || hops != var_scope.depth)) return std::nullopt;
      out.values.push_back(std::move(*found));
      out.bindings.push_back({RegisterBinding::Env, hops});
      continue;
    }
    auto global = globals.find(BindingName(name));
    if (global == globals.end() || global->second.is_uninitialized()) return std::nullopt;
    // A script's top-level const refuses the loop's writes: the interpreter throws.
    if (const ScriptGlobalNote* note = globals.script_name(name); note && note->constant && loop.written_names.contains(name))
      return std::nullopt;
    if (loop.var_regs[r] && !var_scope.outermost) return std::nullopt;
    out.values.push_back(global->second);
    out.bindings.push_back({RegisterBinding::Global, 0});
  }
  return out;
}

void jit_write_back_registers(const std::vector<std::string>& names, const std::vector<Value>& values,
                              const std::vector<RegisterBinding>& bindings, GlobalBindings& globals, Env& env) {
  if (values.size() < bindings.size() || names.size() < bindings.size()) std::abort();
  for (size_t r = 0; r < bindings.size(); ++r) {
    switch (bindings[r].kind) {
      case RegisterBinding::Env:
        if (env_assign_at_depth(&env, bindings[r].depth, names[r], values[r])) break;
        [[fallthrough]];
      case RegisterBinding::Global: {
        auto it = globals.find(BindingName(names[r]));
        if (it != globals.end()) it->second = values[r];
        else globals.emplace(BindingKey(names[r]), values[r]);
        break;
      }
      default: break;
    }
  }
}

}  // namespace js
