// Function.prototype.bind (ECMA-262 §20.2.3.2): the bound-function object
// over its three slots, with the "name" ("bound " + the target's) and
// "length" (the target's less the bound arguments) that BoundFunctionCreate
// and SetFunctionLength give it, both neither enumerable nor writable.
#include <cmath>

#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

constexpr size_t kMaxBoundName = 1024;

}  // namespace

Completion bind_function(Vm& vm, const Value& target, const Value* args, size_t argc) {
  // A bound function was callable when it was made (a long chain of them
  // is past what is_callable follows).
  bool already_bound = target.is_object() && has_own(target, "__bound_target__");
  if (!already_bound && !is_callable(target)) return throw_error("TypeError: Bind must be called on a function");
  size_t bound_count = argc > 1 ? argc - 1 : 0;
  double length = 0;
  Completion len = read_member(vm, target, "length");
  if (len.thrown) return len;
  if (len.value.is_number()) {
    double n = len.value.as_number();
    if (n == INFINITY) length = n;
    else if (n == n && n != -INFINITY) length = std::max(0.0, std::trunc(n) - static_cast<double>(bound_count));
  }
  Completion name = read_member(vm, target, "name");
  if (name.thrown) return name;
  // Each binding puts "bound " in front of its target's name; past
  // kMaxBoundName a chain keeps its target's name, so binding in a loop
  // does not grow names (and memory) quadratically.
  std::string bound_name;
  std::string_view target_name = name.value.is_str() ? name.value.str() : std::string_view();
  if (target_name.size() + 6 > kMaxBoundName) bound_name = target_name;
  else bound_name = "bound " + std::string(target_name);
  std::vector<Value> bound;
  if (argc > 1) bound.assign(args + 1, args + argc);
  return Completion::normal(Value::object_from_pairs({{"__bound_target__", target},
                                                      {"__bound_this__", arg_at(args, argc, 0)},
                                                      {"__bound_args__", Value::new_array(std::move(bound))},
                                                      {"length", Value::number(length)},
                                                      {"name", Value::from_string(std::move(bound_name))},
                                                      {"__nonenum_length", Value::boolean(true)},
                                                      {"__nonenum_name", Value::boolean(true)},
                                                      {"__nonwritable_length", Value::boolean(true)},
                                                      {"__nonwritable_name", Value::boolean(true)}}));
}

}  // namespace js
