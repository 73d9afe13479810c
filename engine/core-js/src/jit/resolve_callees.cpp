// What a loop's calls stand for at the moment it enters a tier: the script
// functions behind its call names with their bodies translated and their free
// values read, and the built-in Math natives behind its Math names. Every
// refusal is silent and keeps nothing.
#include "jit/function_ir.h"

#include "js/builtins.h"
#include "js/bytecode.h"
#include "js/object.h"
#include "realm/global_natives.h"

namespace js {

// Answers a name by walking the scopes outwards and then the globals, and gives up wherever a
// plain read could run script or throw. The resolvers below build on it: jit_resolve_callee looks
// up a call's target from the loop's scope, then the free names of the target's body from the
// function's own scope, and jit_resolve_callees gathers the results in call order. A with-scope
// refuses only when the walk reaches it, so a binding found further in still answers. The Math
// names take a separate path that accepts only the built-in natives.
std::optional<Value> jit_lookup_free_name(const Env* env, const GlobalBindings& globals, std::string_view name) {
  for (const Env* e = env; e; e = e->parent.get()) {
    if (e->is_with) return std::nullopt;
    // An uninitialized binding is the interpreter's to throw for.
    if (std::optional<Value> v = e->own_binding(name)) return v->is_uninitialized() ? std::nullopt : v;
  }
  auto it = globals.find(BindingName(name));
  if (it == globals.end() || it->second.is_uninitialized()) return std::nullopt;
  return it->second;
}

namespace {

// An own data property as a member read finds it when the object has no
// getter or proxy for it; none otherwise (nothing runs).
std::optional<Value> own_data_property(const Value& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  const PropList* list = object.props();
  // The list is looked up in the accessor set only while accessor_flag() is up.
  if (accessor_flag() && in_accessor_set(list)) return std::nullopt;
  for (const auto& [k, v] : list->entries)
    if (k == key) return v;
  return std::nullopt;
}

}  // namespace

std::optional<Value> jit_receiver_method(const Value& object, std::string_view key) {
  return jit_prototype_method(object, key, true);
}

// With own_too false the search starts one level up, at the prototype, and hands over to
// jit_receiver_method, which comes back here with own_too true; the recursion is therefore one
// step deep.
std::optional<Value> jit_prototype_method(const Value& object, std::string_view key, bool own_too) {
  if (!own_too) {
    const Value* proto = object.is_object() ? prototype_slot(object) : nullptr;
    if (!proto) return std::nullopt;
    return jit_receiver_method(*proto, key);
  }
  Value level = object;
  // Looks at 16 objects at most, the receiver and 15 prototypes, which also ends a cyclic chain.
  for (int depth = 0; depth < 16; ++depth) {
    if (!level.is_object() || is_proxy(level)) return std::nullopt;
    const PropList* list = level.props();
    if (accessor_flag() && in_accessor_set(list)) return std::nullopt;
    // A key found with the value undefined ends the search: it hides a same-named method further
    // up, so walking on would find the wrong one.
    for (const auto& [k, v] : list->entries)
      if (k == key) return v.is_undefined() ? std::nullopt : std::optional<Value>(v);
    const Value* proto = prototype_slot(level);
    if (!proto) return std::nullopt;
    // Copied out before level is overwritten, because proto was obtained from the object level
    // still holds.
    Value next = *proto;
    level = std::move(next);
  }
  return std::nullopt;
}

std::optional<InlineCallee> jit_resolve_callee(const std::string& call_name, const CodeVec* main_code,
                                               const GlobalBindings& globals, const Env* env,
                                               const std::set<std::string>& written_names) {
  auto split = jit_split_member_path(call_name);
  std::optional<Value> found = jit_lookup_free_name(env, globals, split ? split->first : call_name);
  if (!found) return std::nullopt;
  Value function = std::move(*found);
  if (split) {
    std::optional<Value> method = jit_receiver_method(function, split->second);
    if (!method) return std::nullopt;
    function = std::move(*method);
  }
  if (!function.is_function()) return std::nullopt;
  const FnDef& def = *function.fn_def();
  // A function without code of its own has its entry in the main code vector.
  const CodeVec* code = def.code ? def.code.get() : main_code;
  if (!code) return std::nullopt;
  // Self calls are off, so a body containing any call is refused. Reads of `this.name` are
  // accepted only for a member call: `o.f()` has a receiver to read from, `f()` has none.
  std::optional<JitFunction> body = jit_translate_function(code->ops, def, false, split.has_value());
  if (!body) return std::nullopt;
  InlineCallee callee;
  for (const std::string& name : body->free) {
    // The free values are read once, here; a name the loop writes could go stale during the run.
    // The test is by name alone, whichever binding the loop writes.
    if (written_names.count(name)) return std::nullopt;
    std::optional<Value> v = jit_lookup_free_name(function.fn_env(), globals, name);
    if (!v) return std::nullopt;
    // Pushed in the order of body->free, since LoadUpvalue carries a position in that list.
    callee.free_values.push_back(std::move(*v));
  }
  callee.params = def.params ? def.params->size() : 0;
  callee.body = std::make_shared<const JitFunction>(std::move(*body));
  callee.function = std::move(function);
  return callee;
}

std::optional<std::vector<InlineCallee>> jit_resolve_callees(const std::vector<std::string>& call_names,
                                                             const CodeVec* main_code, const GlobalBindings& globals,
                                                             const Env* env,
                                                             const std::set<std::string>& written_names) {
  std::vector<InlineCallee> out;
  out.reserve(call_names.size());
  for (const std::string& name : call_names) {
    std::optional<InlineCallee> callee = jit_resolve_callee(name, main_code, globals, env, written_names);
    // One refused call refuses the whole list, so on success the entry at i belongs to
    // call_names[i].
    if (!callee) return std::nullopt;
    out.push_back(std::move(*callee));
  }
  return out;
}

std::optional<ResolvedMath> jit_resolve_math(const std::vector<std::string>& math_names, const GlobalBindings& globals,
                                             const Env* env) {
  ResolvedMath out;
  // A loop without Math names gets an empty result, not a refusal, even under a with-scope or a
  // shadowed Math.
  if (math_names.empty()) return out;
  for (const Env* e = env; e; e = e->parent.get())
    if (e->is_with || e->own_binding("Math")) return std::nullopt;
  auto it = globals.find(BindingName("Math"));
  if (it == globals.end()) return std::nullopt;
  out.math = it->second;
  for (const std::string& name : math_names) {
    std::optional<Value> fn = own_data_property(out.math, name);
    NativeFn builtin = math_function_by_name(name);
    // Compares the native function itself, so a Math.floor that a script has replaced is refused
    // even though the name still matches.
    if (!fn || !builtin || !fn->is_heap_kind(HeapKind::Native) || fn->native_fn() != builtin) return std::nullopt;
    out.natives.push_back(builtin);
  }
  return out;
}

}  // namespace js
