// Proxy objects: an ordinary object whose two engine entries hold the
// target and the handler; the interpreter's reads, writes and `in` consult
// the handler's traps. Revoking clears the handler (ECMA-262 §28.2.2.1.1),
// after which every trapped operation throws.
#include "builtins/property_attributes.h"
#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

// Targets and handlers are objects of any kind that keeps properties or can
// be called; primitives are refused.
bool proxy_operand_ok(const Value& v) {
  return v.is_object() || v.is_array() || v.is_function() || v.is_heap_kind(HeapKind::Native) ||
         v.is_heap_kind(HeapKind::Intrinsic);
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
                                           {"__bound_args__", Value::new_array({})}});
  return Completion::normal(Value::object_from_pairs({{"proxy", made.value}, {"revoke", std::move(revoke)}}));
}

Completion make_proxy(const Value* args, size_t argc) {
  const Value& target = arg_at(args, argc, 0);
  const Value& handler = arg_at(args, argc, 1);
  if (!proxy_operand_ok(target) || !proxy_operand_ok(handler))
    return throw_error("TypeError: Cannot create proxy with a non-object as target or handler");
  return Completion::normal(Value::object_from_pairs({{"__proxy_target__", target}, {"__proxy_handler__", handler}}));
}

bool is_proxy(const Value& v) { return v.is_object() && has_own(v, "__proxy_target__"); }

ProxyTrapCall call_proxy_trap(const Value& proxy, std::string_view trap, std::vector<Value> rest) {
  ProxyTrapCall call;
  if (is_revoked_proxy(proxy, trap, call.result)) {
    call.trapped = true;
    return call;
  }
  call.target = get_own(proxy, "__proxy_target__").value_or(Value());
  Value handler = get_own(proxy, "__proxy_handler__").value_or(Value());
  Vm* vm = current_vm();
  if (!vm) return call;
  // The trap is read as script reads it (ECMA-262 §7.3.11 GetMethod).
  Completion fn = read_member(*vm, handler, trap);
  if (fn.thrown || !fn.value.is_nullish()) call.trapped = true;
  if (fn.thrown) {
    call.result = std::move(fn);
    return call;
  }
  if (!call.trapped) return call;
  if (!is_callable(fn.value)) {
    call.result = throw_error("TypeError: " + fn.value.to_string() + " is not a function");
    return call;
  }
  rest.insert(rest.begin(), call.target);
  call.result = call_function(*vm, fn.value, handler, rest.data(), rest.size());
  return call;
}

bool is_revoked_proxy(const Value& proxy, std::string_view trap, Completion& error) {
  std::optional<Value> handler = get_own(proxy, "__proxy_handler__");
  if (handler && !handler->is_null()) return false;
  error = throw_error("TypeError: Cannot perform '" + std::string(trap) + "' on a proxy that has been revoked");
  return true;
}

}  // namespace js
