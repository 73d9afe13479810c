// Small shared helpers of the built-in library.
#include <unordered_map>

#include "js/builtins.h"
#include "js/env.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

Value primitive_of(Value v) {
  switch (v.kind()) {
    case ValueKind::Function:
    case ValueKind::Array: return Value::from_string(v.to_string());
    case ValueKind::Native:
    case ValueKind::Intrinsic: return Value::from_str("function");
    case ValueKind::Object:
      if (auto p = get_own(v, "__primitive__")) return *p;
      return Value::from_string(v.to_string());
    default: return v;
  }
}

void bind_parameters(Env& env, const std::vector<std::string>& params, const Value* args, size_t argc) {
  static constexpr std::string_view kRest("\0rest:", 6);
  for (size_t i = 0; i < params.size(); ++i) {
    const std::string& p = params[i];
    if (std::string_view(p).starts_with(kRest)) {
      std::vector<Value> rest;
      for (size_t j = i; j < argc; ++j) rest.push_back(args[j]);
      env.declare(std::string_view(p).substr(kRest.size()), Value::new_array(std::move(rest)));
      continue;
    }
    env.declare(p, i < argc ? args[i] : Value());
  }
}

std::string join_values(const Value* args, size_t argc) {
  std::string params, body;
  for (size_t i = 0; i + 1 < argc; ++i) {
    if (i) params += ",";
    args[i].to_string(params);
  }
  if (argc) args[argc - 1].to_string(body);
  return "(function anonymous(" + params + "\n) {\n" + body + "\n})";
}

Completion noop_native(const Value&, const Value*, size_t) { return Completion::normal(Value()); }

Value intern_str(std::string_view text) {
  // Kept for the thread's life and never destroyed: releasing cells while the
  // thread's other records are being torn down is not safe.
  thread_local auto* table = new std::unordered_map<std::string, Value>();
  auto it = table->find(std::string(text));
  if (it == table->end()) it = table->emplace(std::string(text), Value::from_str(text)).first;
  return it->second;
}

Value new_promise(int state, Value v) {
  return Value::object_from_pairs({{"__promise", Value::boolean(true)},
                                   {"_state", Value::number(state)},
                                   {"_value", std::move(v)},
                                   {"_cbs", Value::new_array({})}});
}

// Settles a pending promise once; reactions run as jobs.
void settle_promise(const Value& promise, bool fulfilled, const Value& v) {
  auto state = get_own(promise, "_state");
  if (!state || state->to_number() != 0) return;
  set_property(promise, "_state", Value::number(fulfilled ? 1 : 2));
  set_property(promise, "_value", v);
  Vm* vm = current_vm();
  auto cbs = get_own(promise, "_cbs");
  if (!vm || !cbs || !cbs->is_array()) return;
  for (const Value& reaction : cbs->array_data()->items) {
    auto handler = get_own(reaction, fulfilled ? "onFulfilled" : "onRejected");
    if (handler && is_callable(*handler)) vm->jobs.push_back({*handler, Value(), {v}});
  }
}

}  // namespace js
