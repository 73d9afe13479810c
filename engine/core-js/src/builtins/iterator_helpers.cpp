// The Iterator prototype's methods (ECMA-262 §27.1.4, the iterator helpers):
// map, filter, take, drop and flatMap build a lazy helper object whose
// state lives in its own hidden properties and whose "next" (HIterNext)
// pulls from the source as far as one value needs; reduce, toArray,
// forEach, some, every and find consume the receiver. Iterator.from wraps
// any iterable in a pass-through helper. Callbacks run with `this`
// undefined; a thrown value is returned as it is and closes nothing (only
// take's exhaustion calls the source's "return").
#include <cmath>

#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"

namespace js {

namespace {

// One step of `source`: a thrown completion, or done (true) / a value (false, in `value`).
Completion step_of(Vm& vm, const Value& source, Value& value) { return iter_step(vm, source, value); }

double number_slot(const Value& helper, std::string_view key) { return get_member(helper, key).to_number(); }

Completion finish(const Value& helper) {
  if (helper.is_object()) set_property(helper, "__hdone__", Value::boolean(true));
  return Completion::normal(iter_result_done());
}

Completion give(Value v) { return Completion::normal(iter_result_of(std::move(v), false)); }

Completion call_with_counter(Vm& vm, const Value& fn, const Value& v, double counter) {
  Value args[2] = {v, Value::number(counter)};
  return call_function(vm, fn, Value(), args, 2);
}

// filter's and flatMap's pull: a source value `v`, the counter moved past it
// (before the call, so values whose callback throws count too), then the
// callback's completion in `out`. False when the source is done; a throw
// of the source or the callback is in `out`.
bool pull_and_call(Vm& vm, const Value& self, const Value& source, const Value& fn, Value& v, Completion& out) {
  out = step_of(vm, source, v);
  if (out.thrown) return true;
  if (out.value.to_boolean()) return false;
  const double i = number_slot(self, "__hi__");
  set_property(self, "__hi__", Value::number(i + 1));
  out = call_with_counter(vm, fn, v, i);
  return true;
}

Completion helper_next(Vm& vm, const Value& self) {
  if (get_member(self, "__hdone__").to_boolean()) return Completion::normal(iter_result_done());
  const std::string op = get_member(self, "__hop__").to_string();
  const Value source = get_member(self, "__hsrc__");
  const Value fn = get_member(self, "__harg__");
  Value v;
  if (op == "map") {
    Completion s = step_of(vm, source, v);
    if (s.thrown) return s;
    if (s.value.to_boolean()) return finish(self);
    const double i = number_slot(self, "__hi__");
    Completion r = call_with_counter(vm, fn, v, i);
    if (r.thrown) return r;
    set_property(self, "__hi__", Value::number(i + 1));
    return give(std::move(r.value));
  }
  if (op == "filter") {
    for (;;) {
      Completion r;
      if (!pull_and_call(vm, self, source, fn, v, r)) return finish(self);
      if (r.thrown) return r;
      if (r.value.to_boolean()) return give(std::move(v));
    }
  }
  if (op == "take") {
    const double remaining = number_slot(self, "__hstate__");
    if (!(remaining > 0)) {
      Completion ret = read_member(vm, source, "return");
      if (!ret.thrown && is_callable(ret.value)) (void)call_function(vm, ret.value, source, nullptr, 0);
      return finish(self);
    }
    Completion s = step_of(vm, source, v);
    if (s.thrown) return s;
    if (s.value.to_boolean()) return finish(self);
    set_property(self, "__hstate__", Value::number(remaining - 1));
    return give(std::move(v));
  }
  if (op == "drop") {
    for (double remaining = number_slot(self, "__hstate__"); remaining > 0; --remaining) {
      Completion s = step_of(vm, source, v);
      if (s.thrown) return s;
      if (s.value.to_boolean()) return finish(self);
    }
    set_property(self, "__hstate__", Value::number(0));
    Completion s = step_of(vm, source, v);
    if (s.thrown) return s;
    if (s.value.to_boolean()) return finish(self);
    return give(std::move(v));
  }
  if (op == "flatMap") {
    for (;;) {
      Value inner = get_member(self, "__hinner__");
      if (!inner.is_undefined()) {
        Completion s = step_of(vm, inner, v);
        if (s.thrown) return s;
        if (!s.value.to_boolean()) return give(std::move(v));
        set_property(self, "__hinner__", Value());
      }
      Completion r;
      if (!pull_and_call(vm, self, source, fn, v, r)) return finish(self);
      if (r.thrown) return r;
      Completion opened = open_iterator(vm, r.value);
      if (opened.thrown) return opened;
      set_property(self, "__hinner__", std::move(opened.value));
    }
  }
  return finish(self);
}

// take(n) and drop(n): the count floored, refused when NaN, infinite or negative.
Completion counted_helper(const Value& self, const Value* args, size_t argc, const char* op) {
  const double count = argc ? args[0].to_number() : NAN;
  if (std::isnan(count) || std::isinf(count) || count < 0)
    return throw_error("RangeError: take/drop count must be a non-negative number");
  Value helper = make_iterator_helper(self, op, Value());
  set_property(helper, "__hstate__", Value::number(std::floor(count)));
  return Completion::normal(std::move(helper));
}

// reduce, toArray, forEach, some, every and find: the receiver stepped until
// it ends or a callback's answer decides.
Completion consume(Vm& vm, IntrinsicId id, const Value& self, const Value* args, size_t argc) {
  const Value& fn = arg_at(args, argc, 0);
  std::vector<Value> collected;
  Value acc = argc >= 2 ? args[1] : Value();
  bool have_acc = id == IntrinsicId::IterReduce && argc >= 2;
  Value v;
  for (double counter = 0;; ++counter) {
    Completion s = step_of(vm, self, v);
    if (s.thrown) return s;
    if (s.value.to_boolean()) break;
    switch (id) {
      case IntrinsicId::IterToArray:
        if (collected.size() >= kMaxArrayLength) return throw_error("RangeError: Invalid array length");
        collected.push_back(std::move(v));
        continue;
      case IntrinsicId::IterReduce: {
        if (!have_acc) {
          acc = std::move(v);
          have_acc = true;
          continue;
        }
        Value call_args[3] = {acc, v, Value::number(counter)};
        Completion r = call_function(vm, fn, Value(), call_args, 3);
        if (r.thrown) return r;
        acc = std::move(r.value);
        continue;
      }
      default: break;
    }
    Completion r = call_with_counter(vm, fn, v, counter);
    if (r.thrown) return r;
    const bool truthy = r.value.to_boolean();
    if (id == IntrinsicId::IterSome && truthy) return Completion::normal(Value::boolean(true));
    if (id == IntrinsicId::IterEvery && !truthy) return Completion::normal(Value::boolean(false));
    if (id == IntrinsicId::IterFind && truthy) return Completion::normal(std::move(v));
  }
  switch (id) {
    case IntrinsicId::IterToArray: return Completion::normal(Value::new_array(std::move(collected)));
    case IntrinsicId::IterReduce:
      if (!have_acc) return throw_error("TypeError: Reduce of empty iterator with no initial value");
      return Completion::normal(std::move(acc));
    case IntrinsicId::IterSome: return Completion::normal(Value::boolean(false));
    case IntrinsicId::IterEvery: return Completion::normal(Value::boolean(true));
    default: return Completion::normal(Value());
  }
}

}  // namespace

Value make_iterator_helper(Value source, std::string_view op, Value arg) {
  return Value::object_from_pairs({{"__hop__", Value::from_str(op)},
                                   {"__hsrc__", std::move(source)},
                                   {"__harg__", std::move(arg)},
                                   {"__hstate__", Value::number(0)},
                                   {"__hdone__", Value::boolean(false)},
                                   {"__hinner__", Value()},
                                   {"__hi__", Value::number(0)},
                                   {"next", Value::new_intrinsic(IntrinsicId::HIterNext)},
                                   {"@@iterator", Value::new_native(return_this)},
                                   {"__proto_override__", iterator_prototype()}});
}

Completion call_iterator_intrinsic(Vm& vm, IntrinsicId id, const Value& self, const Value* args, size_t argc) {
  switch (id) {
    case IntrinsicId::IterMap: return Completion::normal(make_iterator_helper(self, "map", arg_at(args, argc, 0)));
    case IntrinsicId::IterFilter:
      return Completion::normal(make_iterator_helper(self, "filter", arg_at(args, argc, 0)));
    case IntrinsicId::IterFlatMap:
      return Completion::normal(make_iterator_helper(self, "flatMap", arg_at(args, argc, 0)));
    case IntrinsicId::IterTake: return counted_helper(self, args, argc, "take");
    case IntrinsicId::IterDrop: return counted_helper(self, args, argc, "drop");
    case IntrinsicId::HIterNext: return helper_next(vm, self);
    case IntrinsicId::IterFrom: {
      Completion it = open_iterator(vm, arg_at(args, argc, 0));
      if (it.thrown) return it;
      return Completion::normal(make_iterator_helper(std::move(it.value), "drop", Value()));
    }
    default: return consume(vm, id, self, args, argc);
  }
}

}  // namespace js
