// Proxy objects: an ordinary object whose two engine entries hold the
// target and the handler; the interpreter's reads, writes and `in` consult
// the handler's traps. Revoking clears the handler (ECMA-262 §28.2.2.1.1),
// after which every trapped operation throws. A proxy over a callable target
// carries a third entry, "__proxy_call__", fixed when it is made (ECMA-262
// §10.5.14 ProxyCreate gives it [[Call]], and [[Construct]] when the target
// has one): it stays callable, and constructible, after revocation.
#include <array>
#include <initializer_list>

#include "builtins/property_attributes.h"
#include "builtins/proxy_invariants.h"
#include "interp/member_access.h"
#include "interp/relational_ops.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

constexpr int kProxyCallable = 1, kProxyConstructor = 2;

// A read or `in` that a proxy hands to its target may meet another proxy on
// the target's prototype chain, and so on: the nesting is bounded so that
// script cannot build a chain deep enough to exhaust the native stack.
constexpr int kMaxProxyNesting = 256;
thread_local int t_proxy_nesting = 0;

struct ProxyNesting {
  bool ok;
  ProxyNesting() : ok(++t_proxy_nesting <= kMaxProxyNesting) {}
  ~ProxyNesting() { --t_proxy_nesting; }
};

Completion nested_too_deep() { return throw_error("RangeError: Maximum call stack size exceeded"); }

// Every trapped operation on a revoked proxy throws (ECMA-262 §10.5).
Completion revoked_proxy_error(std::string_view trap) {
  return throw_error("TypeError: Cannot perform '" + std::string(trap) + "' on a proxy that has been revoked");
}

// Targets and handlers are objects of any kind (ECMA-262 §10.5.14
// ProxyCreate); primitives are refused.
bool proxy_operand_ok(const Value& v) {
  return v.is_heap() && !v.is_str() && !v.is_heap_kind(HeapKind::Symbol) && !v.is_heap_kind(HeapKind::BigInt);
}

// The revoke function's this is the proxy it was made with.
Completion proxy_revoke(const Value& self, const Value*, size_t) {
  if (self.is_object() && has_own(self, "__proxy_target__")) {
    set_property(self, "__proxy_handler__", Value::null());
    set_property(self, "__proxy_target__", Value::null());
  }
  return Completion::normal(Value());
}

}  // namespace

Completion proxy_construct_native(const Value&, const Value* args, size_t argc) { return make_proxy(args, argc); }

Completion proxy_call_native(const Value&, const Value*, size_t) {
  return throw_error("TypeError: Constructor Proxy requires 'new'");
}

Completion proxy_revocable_native(const Value&, const Value* args, size_t argc) {
  Completion made = make_proxy(args, argc);
  if (made.thrown) return made;
  Value revoke = Value::object_from_pairs({{"__bound_target__", shared_native(proxy_revoke)},
                                           {"__bound_this__", made.value},
                                           {"__bound_args__", Value::new_array({})},
                                           // An anonymous built-in function of no parameters (ECMA-262 §28.2.2.1.1).
                                           {"length", Value::number(0)},
                                           {"name", Value::from_str("")},
                                           {"__nonenum_length", Value::boolean(true)},
                                           {"__nonenum_name", Value::boolean(true)},
                                           {"__nonwritable_length", Value::boolean(true)},
                                           {"__nonwritable_name", Value::boolean(true)}});
  return Completion::normal(Value::object_from_pairs({{"proxy", made.value}, {"revoke", std::move(revoke)}}));
}

Completion make_proxy(const Value* args, size_t argc) {
  const Value& target = arg_at(args, argc, 0);
  const Value& handler = arg_at(args, argc, 1);
  if (!proxy_operand_ok(target) || !proxy_operand_ok(handler))
    return throw_error("TypeError: Cannot create proxy with a non-object as target or handler");
  if (!is_callable(target))
    return Completion::normal(Value::object_from_pairs({{"__proxy_target__", target}, {"__proxy_handler__", handler}}));
  double kind = is_constructor(target) ? kProxyConstructor : kProxyCallable;
  return Completion::normal(Value::object_from_pairs(
      {{"__proxy_target__", target}, {"__proxy_handler__", handler}, {"__proxy_call__", Value::number(kind)}}));
}

namespace {

// The mark make_platform_proxy adds after the target and handler slots.
constexpr char kChainFirstSlot[] = "__proxy_chain_first__";

}  // namespace

Completion make_platform_proxy(const Value& target, const Value& handler) {
  const Value operands[2] = {target, handler};
  Completion made = make_proxy(operands, 2);
  if (!made.thrown && !is_callable(target)) set_property(made.value, kChainFirstSlot, Value::boolean(true));
  return made;
}

int proxy_call_kind(const Value& proxy) {
  std::optional<Value> kind = get_own(proxy, "__proxy_call__");
  return kind && kind->is_number() ? static_cast<int>(kind->as_number()) : 0;
}

// [[Call]] (ECMA-262 §10.5.12): the apply trap gets (target, this, the
// arguments as an array); without one the target is called. A chain of
// proxies without apply traps is walked here, not recursed.
Completion proxy_call(Vm& vm, const Value& proxy, const Value& self, const Value* args, size_t argc) {
  Value cur = proxy;
  for (;;) {
    ProxyTrapCall call = call_proxy_trap(cur, "apply", {self, Value::new_array(std::vector<Value>(args, args + argc))});
    if (call.trapped) return std::move(call.result);
    if (!is_proxy(call.target)) return call_function(vm, call.target, self, args, argc);
    cur = std::move(call.target);
  }
}

// [[Construct]] (ECMA-262 §10.5.13): the construct trap gets (target, the
// arguments as an array, newTarget) and must answer an object; without one
// the target is constructed with the same newTarget.
Completion proxy_construct(Vm& vm, const Value& proxy, const Value* args, size_t argc, const Value& new_target) {
  Value cur = proxy;
  for (;;) {
    if (proxy_call_kind(cur) != kProxyConstructor)
      return throw_error("TypeError: " + cur.to_string() + " is not a constructor");
    ProxyTrapCall call =
        call_proxy_trap(cur, "construct", {Value::new_array(std::vector<Value>(args, args + argc)), new_target});
    if (call.trapped) {
      if (call.result.thrown) return std::move(call.result);
      const Value& made = call.result.value;
      if (!(made.is_heap() && !made.is_str() && !made.is_heap_kind(HeapKind::Symbol) &&
            !made.is_heap_kind(HeapKind::BigInt)))
        return throw_error("TypeError: proxy [[Construct]] must return an object");
      return std::move(call.result);
    }
    if (!is_proxy(call.target)) return construct_with_new_target(vm, call.target, args, argc, new_target, "");
    cur = std::move(call.target);
  }
}

bool is_proxy(const Value& v) { return v.is_object() && has_own(v, "__proxy_target__"); }

bool is_proxy_list(const PropList& p) {
  if (!p.entries.holds_hook_slots()) return false;
  {
    ReadBorrow reading(p.borrow);
    if (!p.entries.empty() && same_key(p.entries[0].first, "__proxy_target__")) return true;
  }
  return find_own_property(p, "__proxy_target__").has_value();
}

namespace {

// A proxy's target or handler entry. make_proxy puts them first and second
// (revoking writes them in place), so that place is tried before a search.
template <size_t N>
std::optional<Value> proxy_slot(const Value& proxy, size_t at, const char (&key)[N]) {
  if (proxy.is_object()) {
    const PropList& p = *proxy.props();
    ReadBorrow reading(p.borrow);
    if (at < p.entries.size() && same_key(p.entries[at].first, key)) return p.entries[at].second;
  }
  return get_own(proxy, key);
}

// A proxy's trap before its arguments are made: `call` is done (trapped,
// with its result) when the proxy was revoked or the trap could not be
// read or called; otherwise `fn` is the trap to call, or undefined for none.
struct FoundTrap {
  ProxyTrapCall call;
  Value handler, fn;
  Vm* vm = nullptr;
};

FoundTrap find_proxy_trap(const Value& proxy, std::string_view trap) {
  FoundTrap found;
  std::optional<Value> handler = proxy_slot(proxy, 1, "__proxy_handler__");
  if (!handler || handler->is_null()) {
    found.call.result = revoked_proxy_error(trap);
    found.call.trapped = true;
    return found;
  }
  found.call.target = proxy_slot(proxy, 0, "__proxy_target__").value_or(Value());
  found.vm = current_vm();
  if (!found.vm) return found;
  // The trap is read as script reads it (ECMA-262 §7.3.11 GetMethod); a
  // plain data value on the handler's chain is the common answer.
  PlainRead plain;
  if (handler->is_object()) plain = plain_chain_read(*handler, trap);
  Completion fn = plain.value ? Completion::normal(*plain.value) : read_member(*found.vm, *handler, trap);
  if (fn.thrown) {
    found.call.trapped = true;
    found.call.result = std::move(fn);
    return found;
  }
  if (fn.value.is_nullish()) return found;
  if (!is_callable(fn.value)) {
    found.call.trapped = true;
    found.call.result = throw_error("TypeError: " + fn.value.to_string() + " is not a function");
    return found;
  }
  found.handler = std::move(*handler);
  found.fn = std::move(fn.value);
  return found;
}

// Calls a found trap with the target, then the operation's own arguments:
// no trap takes more than three of those, so they sit on the stack.
ProxyTrapCall call_found_trap(FoundTrap& found, std::initializer_list<Value> rest) {
  std::array<Value, 4> args;
  size_t argc = 0;
  args[argc++] = found.call.target;
  for (const Value& v : rest)
    if (argc < args.size()) args[argc++] = v;
  found.call.trapped = true;
  found.call.result = call_function(*found.vm, found.fn, found.handler, args.data(), argc);
  return std::move(found.call);
}

// Whether the trap is one to call (not done already, not absent).
bool trap_to_call(const FoundTrap& found) { return !found.call.trapped && !found.fn.is_undefined(); }

}  // namespace

std::optional<Value> proxy_target_of(const Value& proxy) { return proxy_slot(proxy, 0, "__proxy_target__"); }

ProxyTrapCall call_proxy_trap(const Value& proxy, std::string_view trap, std::initializer_list<Value> rest) {
  FoundTrap found = find_proxy_trap(proxy, trap);
  if (!trap_to_call(found)) return std::move(found.call);
  return call_found_trap(found, rest);
}

namespace {

// A platform proxy's read of a name its target's chain holds as plain
// data: the value there, or none (revoked, another kind of proxy, or a name
// the trap decides). The target's own plain data property is the value the
// trap's invariant check (ECMA-262 §10.5.8 step 9) would demand, so
// answering it here is what the trap would answer.
std::optional<Value> platform_chain_read(const Value& proxy, std::string_view name) {
  const PropList& p = *proxy.props();
  ReadBorrow reading(p.borrow);
  if (p.entries.size() != 3 || !same_key(p.entries[2].first, kChainFirstSlot)) return std::nullopt;
  const Value& target = p.entries[0].second;
  if (!target.is_object() || p.entries[1].second.is_null()) return std::nullopt;
  PlainRead found = plain_chain_read(target, name);
  if (!found.value) return std::nullopt;
  return *found.value;
}

}  // namespace

// [[Get]] (ECMA-262 §10.5.8): the get trap gets (target, key, receiver);
// without one the target answers with the same receiver. A trap that
// answers the proxy itself is read once: its answer is a value like any
// other.
Completion proxy_get(Vm& vm, const Value& proxy, std::string_view name, const Value& receiver) {
  ProxyNesting nesting;
  if (!nesting.ok) return nested_too_deep();
  Value cur = proxy;
  for (;;) {
    if (std::optional<Value> held = platform_chain_read(cur, name)) return Completion::normal(std::move(*held));
    FoundTrap found = find_proxy_trap(cur, "get");
    ProxyTrapCall call = trap_to_call(found) ? call_found_trap(found, {key_as_value(name), receiver}) : std::move(found.call);
    if (call.trapped) {
      if (call.result.thrown) return std::move(call.result);
      if (Completion c = check_get_result(call.target, name, call.result.value); c.thrown) return c;
      return std::move(call.result);
    }
    if (!is_proxy(call.target)) return ordinary_get_with_receiver(vm, call.target, name, receiver);
    cur = std::move(call.target);
  }
}

// [[Set]] (ECMA-262 §10.5.9) as a boolean: the set trap gets (target, key,
// value, receiver); without one the target's [[Set]] runs with the same
// receiver, which defines the property on it through its own traps.
Completion proxy_set(Vm& vm, const Value& proxy, std::string_view name, const Value& v, const Value& receiver) {
  ProxyNesting nesting;
  if (!nesting.ok) return nested_too_deep();
  Value cur = proxy;
  for (;;) {
    FoundTrap found = find_proxy_trap(cur, "set");
    ProxyTrapCall call = trap_to_call(found) ? call_found_trap(found, {key_as_value(name), v, receiver}) : std::move(found.call);
    if (call.trapped) {
      if (call.result.thrown) return std::move(call.result);
      if (!call.result.value.to_boolean()) return Completion::normal(Value::boolean(false));
      if (Completion c = check_set_true(call.target, name, v); c.thrown) return c;
      return Completion::normal(Value::boolean(true));
    }
    if (!is_proxy(call.target)) return ordinary_set_with_receiver(vm, call.target, name, v, receiver);
    cur = std::move(call.target);
  }
}

// [[HasProperty]] (ECMA-262 §10.5.7): the has trap gets (target, key).
Completion proxy_has(Vm& vm, const Value& proxy, std::string_view name) {
  ProxyNesting nesting;
  if (!nesting.ok) return nested_too_deep();
  Value cur = proxy;
  for (;;) {
    FoundTrap found = find_proxy_trap(cur, "has");
    ProxyTrapCall call = trap_to_call(found) ? call_found_trap(found, {key_as_value(name)}) : std::move(found.call);
    if (call.trapped) {
      if (call.result.thrown) return std::move(call.result);
      bool answer = call.result.value.to_boolean();
      if (!answer)
        if (Completion c = check_has_false(call.target, name); c.thrown) return c;
      return Completion::normal(Value::boolean(answer));
    }
    if (!is_proxy(call.target)) return in_operator(vm, key_as_value(name), call.target);
    cur = std::move(call.target);
  }
}

bool is_revoked_proxy(const Value& proxy, std::string_view trap, Completion& error) {
  std::optional<Value> handler = proxy_slot(proxy, 1, "__proxy_handler__");
  if (handler && !handler->is_null()) return false;
  error = revoked_proxy_error(trap);
  return true;
}

}  // namespace js
