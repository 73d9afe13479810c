// Promise objects and their settlement: the state slots, adoption of a
// settled or pending promise, and the reaction records turned into jobs.
#include <cstring>
#include <utility>
#include <vector>

#include "js/builtins.h"
#include "js/conversions.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

Value promise_method(std::string_view name);

namespace {

// Marks a pending promise that has adopted another: only that promise's
// settlement settles it.
constexpr std::string_view kAdoptingSlot = "__adopting__";
// A promise has seven slots of its own from the start; the marker is always
// added after them, so a promise with no more keys than that has none.
constexpr size_t kFreshPromiseSlots = 7;

bool has_adopting_marker(const Value& promise) {
  return promise.props()->entries.size() > kFreshPromiseSlots && has_own(promise, kAdoptingSlot);
}
void clear_adopting_marker(const Value& promise) {
  if (promise.props()->entries.size() > kFreshPromiseSlots) delete_property(promise, kAdoptingSlot);
}

bool is_pending(const Value& promise) {
  double state = promise_state(promise);
  return state != 1 && state != 2;
}

Value own_or_undefined(const Value& object, std::string_view key) {
  return promise_slot(object, key);
}

// The position new_promise gives a slot, or an impossible one (told apart
// by length and second letter before the one comparison that decides).
size_t slot_position(std::string_view key) {
  switch (key.size()) {
    case 9: return key == "__promise" ? 0 : ~size_t{0};
    case 6:
      if (key[1] == 's') return key == "_state" ? 1 : ~size_t{0};
      return key == "_value" ? 2 : ~size_t{0};
    case 4: return key == "_cbs" ? 3 : ~size_t{0};
    default: return ~size_t{0};
  }
}

const Value* slot_in_place(const Value& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto& entries = object.props()->entries;
  size_t at = slot_position(key);
  if (at >= entries.size()) return nullptr;
  const std::string& k = entries[at].first;
  return k.size() == key.size() && std::memcmp(k.data(), key.data(), key.size()) == 0 ? &entries[at].second : nullptr;
}

// The reactions of one settled promise, walked in registration order.
struct ReactionWalk {
  std::vector<Value> records;
  size_t next = 0;
  bool fulfil;
  Value value;
};

Completion run_thenable_job(const Value& self, const Value* args, size_t argc);

// Resolution after ECMA-262 §27.2.1.3.2 (promise resolve functions): a value
// that is an object with a callable "then" (a promise or any thenable) is
// adopted by a job that calls its "then" with fresh resolving functions
// (NewPromiseResolveThenableJob, §27.2.2.2), so adoption takes the two turns
// of the job queue that script can observe; until then the promise ignores
// every other settlement. Settling runs the reactions: adopters and
// combinators depth first, as nested calls would, but from an explicit
// stack, so a long chain needs no native recursion.
class Settler {
 public:
  void settle(Value promise, bool fulfil, Value value) {
    store(std::move(promise), fulfil, std::move(value));
    while (!walks_.empty()) {
      ReactionWalk& walk = walks_.back();
      if (walk.next == walk.records.size()) {
        walks_.pop_back();
        continue;
      }
      Value record = walk.records[walk.next++];
      bool fulfilled = walk.fulfil;
      Value settled = walk.value;
      // A finished walk goes before its last record runs, so a chain keeps
      // one walk, not one per link.
      if (walk.next == walk.records.size()) walks_.pop_back();
      react(record, fulfilled, std::move(settled));
    }
  }

 private:
  void store(Value promise, bool fulfil, Value value) {
    if (fulfil && value.is_object()) {
      if (strict_equals(value, promise)) {
        fulfil = false;
        value = error_from_message("TypeError: Chaining cycle detected for promise #<Promise>");
      } else if (std::optional<Value> then = get_method(value, "then")) {
        set_property(promise, kAdoptingSlot, Value::boolean(true));
        if (Vm* vm = current_vm()) {
          Value job = Value::object_from_pairs(
              {{"__bound_target__", Value::new_native(run_thenable_job)},
               {"__bound_this__", promise},
               {"__bound_args__", Value::new_array({std::move(value), std::move(*then)})}});
          queue_reaction_job(*vm, std::move(job), Value(), Value());
        }
        return;
      }
    }
    clear_adopting_marker(promise);
    set_property(promise, "_state", Value::number(fulfil ? 1 : 2));
    set_property(promise, "_value", value);
    Value cbs = promise_slot(promise, "_cbs");
    if (!cbs.is_array()) return;
    std::vector<Value> records = std::move(cbs.array_data()->items);
    cbs.array_data()->items.clear();
    if (records.empty()) return;
    walks_.push_back({std::move(records), 0, fulfil, std::move(value)});
  }

  void react(const Value& record, bool fulfil, Value value) {
    if (!record.is_object()) return;
    Vm* vm = current_vm();
    if (auto id = get_own(record, "__resume__"); id && id->is_number()) {
      if (!vm) return;
      make_async_resume_handlers(*vm, frame_id_of(id->as_number()), std::move(value), !fulfil);
      return;
    }
    if (auto adopter = get_own(record, "adopt"); adopter && adopter->is_object()) {
      if (is_pending(*adopter)) store(std::move(*adopter), fulfil, std::move(value));
      return;
    }
    if (auto combine = get_own(record, "combine"); combine && combine->is_object()) {
      double idx = get_own(record, "idx").value_or(Value()).to_number();
      promise_combinator_step(*combine, frame_id_of(idx), fulfil, value);
      return;
    }
    Value callee = own_or_undefined(record, fulfil ? "onF" : "onR");
    if (!fulfil && !is_callable(callee)) callee = Value::new_native(default_reject_handler);
    if (vm) queue_reaction_job(*vm, std::move(callee), std::move(value), own_or_undefined(record, "result"));
  }

  std::vector<ReactionWalk> walks_;
};

// The fresh resolving functions of one adoption share one record: the first
// call of either settles the adopting promise, every later call is ignored.
constexpr std::string_view kResolvingTarget = "__resolving_target__";
constexpr std::string_view kResolvingDone = "__resolving_done__";

Completion settle_adopted(const Value& record, const Value* args, size_t argc, bool fulfil) {
  if (!record.is_object() || get_own(record, kResolvingDone).value_or(Value()).to_boolean())
    return Completion::normal(Value());
  set_property(record, kResolvingDone, Value::boolean(true));
  Value promise = get_own(record, kResolvingTarget).value_or(Value());
  if (!promise.is_object() || !is_pending(promise)) return Completion::normal(Value());
  clear_adopting_marker(promise);
  Settler().settle(promise, fulfil, arg_at(args, argc, 0));
  return Completion::normal(Value());
}
Completion adopted_resolve(const Value& self, const Value* args, size_t argc) {
  return settle_adopted(self, args, argc, true);
}
Completion adopted_reject(const Value& self, const Value* args, size_t argc) {
  return settle_adopted(self, args, argc, false);
}

Value adopted_resolving_function(const Value& record, NativeFn fn) {
  return Value::object_from_pairs({{"__bound_target__", Value::new_native(fn)},
                                   {"__bound_this__", record},
                                   {"__bound_args__", Value::new_array({})}});
}

// The adoption job: this is the adopting promise, the arguments the thenable
// and its "then". A "then" that throws before resolving rejects the promise.
Completion run_thenable_job(const Value& self, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value());
  Value record = Value::object_from_pairs({{std::string(kResolvingTarget), self},
                                           {std::string(kResolvingDone), Value::boolean(false)}});
  Value fns[2] = {adopted_resolving_function(record, adopted_resolve),
                  adopted_resolving_function(record, adopted_reject)};
  Completion c = call_function(*vm, arg_at(args, argc, 1), arg_at(args, argc, 0), fns, 2);
  if (c.thrown) (void)settle_adopted(record, &c.value, 1, false);
  return Completion::normal(Value());
}

}  // namespace

Completion return_this(const Value& self, const Value*, size_t) { return Completion::normal(self); }

Completion rethrow_native(const Value&, const Value* args, size_t argc) {
  return Completion::thrown_value(arg_at(args, argc, 0));
}

Value new_promise(int state, Value v) {
  // Every promise starts from one list of keys and shared methods; copying it
  // costs less than building seven keys from their texts.
  using Slots = std::vector<std::pair<std::string, Value>>;
  thread_local const Slots fresh_slots = [] {
    Slots slots;
    slots.reserve(7);
    slots.emplace_back("__promise", Value::boolean(true));
    slots.emplace_back("_state", Value());
    slots.emplace_back("_value", Value());
    slots.emplace_back("_cbs", Value());
    slots.emplace_back("then", promise_method("then"));
    slots.emplace_back("catch", promise_method("catch"));
    slots.emplace_back("finally", promise_method("finally"));
    return slots;
  }();
  Slots slots = fresh_slots;
  slots[1].second = Value::number(state);
  slots[2].second = std::move(v);
  slots[3].second = Value::new_array({});
  return Value::object_from_plain_pairs(std::move(slots));
}

bool is_promise(const Value& v) { return slot_in_place(v, "__promise") || (v.is_object() && has_own(v, "__promise")); }

Value promise_slot(const Value& promise, std::string_view key) {
  if (const Value* v = slot_in_place(promise, key)) return *v;
  return get_own(promise, key).value_or(Value());
}

double promise_state(const Value& promise) {
  if (const Value* v = slot_in_place(promise, "_state"); v && v->is_number()) return v->as_number();
  auto state = get_own(promise, "_state");
  return state ? state->to_number() : 0;
}

void settle_promise(const Value& promise, bool fulfilled, const Value& v) {
  // A promise settles once: a settled one, or one that follows another
  // promise, ignores every later settlement.
  if (!promise.is_object() || !is_pending(promise) || has_adopting_marker(promise)) return;
  Settler().settle(promise, fulfilled, v);
}

// then: a new promise settled by the handler's outcome.
Value promise_then(const Value& promise, const Value& on_fulfilled, const Value& on_rejected) {
  Value next = new_promise(0, Value());
  double state = promise_state(promise);
  Vm* vm = current_vm();
  if (state == 1) {
    if (vm) queue_reaction_job(*vm, on_fulfilled, own_or_undefined(promise, "_value"), next);
  } else if (state == 2) {
    Value handler = is_callable(on_rejected) ? on_rejected : Value::new_native(default_reject_handler);
    if (vm) queue_reaction_job(*vm, std::move(handler), own_or_undefined(promise, "_value"), next);
  } else if (Value cbs = promise_slot(promise, "_cbs"); cbs.is_array()) {
    cbs.array_data()->items.push_back(
        Value::object_from_pairs({{"onF", on_fulfilled}, {"onR", on_rejected}, {"result", next}}));
  }
  return next;
}

}  // namespace js
