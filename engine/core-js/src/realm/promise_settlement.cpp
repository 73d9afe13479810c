// Promise objects and their settlement: the state slots, adoption of a
// settled or pending promise, and the reaction records turned into jobs.
#include <cstring>
#include <utility>
#include <vector>

#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/object.h"
#include "js/vm.h"
#include "realm/promise_keys.h"
#include "value/reused_entry_lists.h"

namespace js {

Value promise_method(std::string_view name);

namespace {

// Marks a pending promise that has adopted another: only that promise's
// settlement settles it.
constexpr std::string_view kAdoptingSlot = "__adopting__";
// A promise has ten slots of its own from the start; the marker is always
// added after them, so a promise with no more keys than that has none.
constexpr size_t kFreshPromiseSlots = 10;

// A promise built into another object (a subclass instance) has its slots
// elsewhere and is searched in full.
bool may_hold_marker(const Value& promise) { return !has_fresh_promise_layout(promise); }
bool has_adopting_marker(const Value& promise) {
  return may_hold_marker(promise) && has_own(promise, kAdoptingSlot);
}
void clear_adopting_marker(const Value& promise) {
  if (may_hold_marker(promise)) delete_property(promise, kAdoptingSlot);
}

bool is_pending(const Value& promise) {
  double state = promise_state(promise);
  return state != 1 && state != 2;
}

Value own_or_undefined(const Value& object, std::string_view key) {
  return promise_slot(object, key);
}

// A reaction is three values, so a then reaction costs no object of its own:
// its two handlers (undefined where not callable) and its result promise, or
// an engine record (an adopter, a combinator's input, an async resumption)
// followed by `true` and undefined. A pending promise keeps its first
// reaction in three hidden slots of its own and any later ones in the
// "_cbs" list, made on the second reaction; the first slot's middle value is
// `false` while it is free. No handler is a boolean: a then keeps only
// callable ones.
constexpr size_t kReactionItems = 3;
constexpr std::string_view kFirstReaction[kReactionItems] = {"__react_f__", "__react_r__", "__react_p__"};
constexpr size_t kFirstReactionAt = 7;

// The position new_promise gives a slot, or an impossible one (told apart
// by length and one letter before the one comparison that decides).
[[gnu::always_inline]] inline size_t slot_position(std::string_view key) {
  switch (key.size()) {
    case 9: return key == "__promise" ? 0 : ~size_t{0};
    case 6:
      if (key[1] == 's') return key == "_state" ? 1 : ~size_t{0};
      return key == "_value" ? 2 : ~size_t{0};
    case 4: return key == "_cbs" ? 3 : ~size_t{0};
    case 11:
      if (key[8] == 'f') return key == kFirstReaction[0] ? kFirstReactionAt : ~size_t{0};
      if (key[8] == 'r') return key == kFirstReaction[1] ? kFirstReactionAt + 1 : ~size_t{0};
      return key == kFirstReaction[2] ? kFirstReactionAt + 2 : ~size_t{0};
    default: return ~size_t{0};
  }
}

// The slot at its own position, or none when a script's changes moved it.
[[gnu::always_inline]] inline Value* slot_at(const Value& object, size_t at, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto& entries = object.props()->entries;
  if (at >= entries.size()) return nullptr;
  return key_is(entries[at].first, key) ? &entries[at].second : nullptr;
}

[[gnu::always_inline]] inline Value* slot_in_place(const Value& object, std::string_view key) {
  return slot_at(object, slot_position(key), key);
}

// Writes one of a promise's state slots. They are the engine's record of the
// promise, not script properties, so a frozen promise still settles; a slot
// a script moved is written where it is.
[[gnu::always_inline]] inline void write_slot(const Value& promise, std::string_view key, Value v) {
  if (Value* slot = slot_in_place(promise, key)) *slot = std::move(v);
  else set_property(promise, key, std::move(v));
}

// The three slots of a promise's first reaction, or none when the promise
// has lost them (an object that only carries the brand).
bool first_reaction_slots(const Value& promise, Value* (&slots)[kReactionItems]) {
  for (size_t i = 0; i < kReactionItems; ++i)
    if (!(slots[i] = slot_at(promise, kFirstReactionAt + i, kFirstReaction[i]))) return false;
  return true;
}

bool is_free_first_reaction(const Value& middle) { return middle.is_bool() && !middle.to_boolean(); }

// Adds one reaction to a pending promise.
void push_reaction(const Value& promise, Value a, Value b, Value c) {
  Value* first[kReactionItems];
  if (first_reaction_slots(promise, first) && is_free_first_reaction(*first[1])) {
    *first[0] = std::move(a);
    *first[1] = std::move(b);
    *first[2] = std::move(c);
    return;
  }
  std::vector<Value>* items = nullptr;
  if (Value* slot = slot_in_place(promise, "_cbs")) {
    if (slot->is_undefined()) *slot = Value::new_array({});
    if (slot->is_array()) items = &slot->array_data()->items;
  } else {
    Value cbs = promise_slot(promise, "_cbs");
    if (cbs.is_undefined()) {
      cbs = Value::new_array({});
      set_property(promise, "_cbs", cbs);
    }
    // The list lives on in the promise's slot after `cbs` goes.
    if (cbs.is_array()) items = &cbs.array_data()->items;
  }
  if (!items) return;
  items->push_back(std::move(a));
  items->push_back(std::move(b));
  items->push_back(std::move(c));
}

bool is_record_reaction(const Value* items) { return items[1].is_bool() && items[1].to_boolean(); }

// The reactions of one settled promise, walked in registration order: the
// first from the promise's own slots, the rest from its list.
struct ReactionWalk {
  Value first[kReactionItems];
  bool first_left = false;
  std::vector<Value> rest;
  size_t next = 0;
  bool fulfil;
  Value value;

  bool done() const { return !first_left && next + kReactionItems > rest.size(); }
  void take(Value (&reaction)[kReactionItems]) {
    if (first_left) {
      first_left = false;
      for (size_t i = 0; i < kReactionItems; ++i) reaction[i] = std::move(first[i]);
      return;
    }
    for (Value& item : reaction) item = std::move(rest[next++]);
  }
};

Completion run_thenable_job(const Value& self, const Value* args, size_t argc);

// A resolution's "then", read as script reads it (getters run) when a realm
// runs.
Completion then_of(const Value& value) {
  if (Vm* vm = current_vm()) return read_member(*vm, value, "then");
  return Completion::normal(get_method(value, "then").value_or(Value()));
}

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
  // The walk list of the thread's last settlement is kept for the next one,
  // so settling one promise after another allocates no list; a settlement
  // nested in another (a combinator finishing) makes its own.
  Settler() : walks_(std::move(spare_walks())) {}
  ~Settler() {
    walks_.clear();
    if (spare_walks().capacity() < walks_.capacity()) spare_walks() = std::move(walks_);
  }
  Settler(const Settler&) = delete;
  Settler& operator=(const Settler&) = delete;

  void settle(Value promise, bool fulfil, Value value) {
    store(std::move(promise), fulfil, std::move(value));
    while (!walks_.empty()) {
      ReactionWalk& walk = walks_.back();
      if (walk.done()) {
        walks_.pop_back();
        continue;
      }
      Value reaction[kReactionItems];
      walk.take(reaction);
      bool fulfilled = walk.fulfil;
      // A finished walk goes before its last reaction runs, so a chain keeps
      // one walk, not one per link.
      bool last = walk.done();
      Value settled = last ? std::move(walk.value) : walk.value;
      if (last) walks_.pop_back();
      react(reaction, fulfilled, std::move(settled));
    }
  }

 private:
  void store(Value promise, bool fulfil, Value value) {
    if (fulfil && value.is_object()) {
      if (strict_equals(value, promise)) {
        fulfil = false;
        value = error_from_message("TypeError: Chaining cycle detected for promise #<Promise>");
      } else if (Completion then = then_of(value); then.thrown) {
        // ECMA-262 §27.2.1.3.2 step 10: a "then" that cannot be read
        // rejects with what the read threw.
        fulfil = false;
        value = std::move(then.value);
      } else if (is_callable(then.value)) {
        set_property(promise, kAdoptingSlot, Value::boolean(true));
        if (Vm* vm = current_vm()) {
          Value job = Value::object_from_pairs(
              {{"__bound_target__", Value::new_native(run_thenable_job)},
               {"__bound_this__", promise},
               {"__bound_args__", Value::new_array({std::move(value), std::move(then.value)})}});
          queue_reaction_job(*vm, std::move(job), Value(), Value());
        }
        return;
      }
    }
    clear_adopting_marker(promise);
    write_slot(promise, "_state", Value::number(fulfil ? 1 : 2));
    write_slot(promise, "_value", value);
    ReactionWalk walk;
    Value* first[kReactionItems];
    if (first_reaction_slots(promise, first) && !is_free_first_reaction(*first[1])) {
      for (size_t i = 0; i < kReactionItems; ++i) walk.first[i] = std::move(*first[i]);
      *first[1] = Value::boolean(false);
      walk.first_left = true;
    }
    const Value* cbs_slot = slot_in_place(promise, "_cbs");
    if (Value cbs = cbs_slot ? *cbs_slot : promise_slot(promise, "_cbs"); cbs.is_array()) {
      walk.rest = std::move(cbs.array_data()->items);
      cbs.array_data()->items.clear();
      // A settled promise keeps no list.
      write_slot(promise, "_cbs", Value());
    }
    if (walk.done()) return;
    walk.fulfil = fulfil;
    walk.value = std::move(value);
    walks_.push_back(std::move(walk));
  }

  void react(Value* reaction, bool fulfil, Value value) {
    Vm* vm = current_vm();
    if (!is_record_reaction(reaction)) {
      Value& callee = reaction[fulfil ? 0 : 1];
      if (!fulfil && callee.is_undefined()) callee = shared_native(default_reject_handler);
      if (vm) queue_reaction_job(*vm, std::move(callee), std::move(value), std::move(reaction[2]));
      return;
    }
    const Value& record = reaction[0];
    if (!record.is_object()) return;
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
    }
  }

  static std::vector<ReactionWalk>& spare_walks() {
    thread_local std::vector<ReactionWalk> spare;
    return spare;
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


// The adoption job: this is the adopting promise, the arguments the thenable
// and its "then". A "then" that throws before resolving rejects the promise.
Completion run_thenable_job(const Value& self, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value());
  Value record = Value::object_from_pairs({{std::string(kResolvingTarget), self},
                                           {std::string(kResolvingDone), Value::boolean(false)}});
  Value fns[2] = {bind_promise_native(adopted_resolve, record), bind_promise_native(adopted_reject, record)};
  Completion c = call_function(*vm, arg_at(args, argc, 1), arg_at(args, argc, 0), fns, 2);
  if (c.thrown) (void)settle_adopted(record, &c.value, 1, false);
  return Completion::normal(Value());
}

}  // namespace

Completion return_this(const Value& self, const Value*, size_t) { return Completion::normal(self); }

Completion rethrow_native(const Value&, const Value* args, size_t argc) {
  return Completion::thrown_value(arg_at(args, argc, 0));
}

namespace {

// Whether a list still has the keys new_promise gives, in its order (the
// keys of a reused list are not written again).
bool has_fresh_promise_keys(const std::vector<std::pair<std::string, Value>>& e) {
  return e.size() == kFreshPromiseSlots && key_is(e[0].first, "__promise") && key_is(e[1].first, "_state") &&
         key_is(e[2].first, "_value") && key_is(e[3].first, "_cbs") && key_is(e[4].first, "then") &&
         key_is(e[5].first, "catch") && key_is(e[6].first, "finally") && key_is(e[7].first, kFirstReaction[0]) &&
         key_is(e[8].first, kFirstReaction[1]) && key_is(e[9].first, kFirstReaction[2]);
}

}  // namespace

Value new_promise(int state, Value v) {
  // Every promise starts from one list of keys and shared methods; copying it
  // costs less than building its keys from their texts.
  using Slots = std::vector<std::pair<std::string, Value>>;
  thread_local const Slots fresh_slots = [] {
    Slots slots;
    slots.reserve(kFreshPromiseSlots);
    slots.emplace_back("__promise", Value::boolean(true));
    slots.emplace_back("_state", Value());
    slots.emplace_back("_value", Value());
    slots.emplace_back("_cbs", Value());
    slots.emplace_back("then", promise_method("then"));
    slots.emplace_back("catch", promise_method("catch"));
    slots.emplace_back("finally", promise_method("finally"));
    slots.emplace_back(kFirstReaction[0], Value());
    slots.emplace_back(kFirstReaction[1], Value::boolean(false));
    slots.emplace_back(kFirstReaction[2], Value());
    return slots;
  }();
  // A dead promise's list of the same keys is taken when one is kept, so
  // only the values are written.
  thread_local const bool layout_named = (set_reused_entry_layout(has_fresh_promise_keys), true);
  Slots slots;
  if (layout_named && take_reused_entry_list(slots)) {
    slots[0].second = Value::boolean(true);
    for (size_t i = 4; i < 7; ++i) slots[i].second = fresh_slots[i].second;
    slots[8].second = Value::boolean(false);
  } else {
    slots = fresh_slots;
  }
  slots[1].second = Value::number(state);
  slots[2].second = std::move(v);
  return Value::object_from_plain_pairs(std::move(slots));
}

bool has_fresh_promise_layout(const Value& promise) {
  if (!promise.is_object()) return false;
  const auto& entries = promise.props()->entries;
  return entries.size() == kFreshPromiseSlots && key_is(entries[0].first, "__promise");
}

void make_promise_in(const Value& object) {
  if (!object.is_object()) return;
  set_property(object, "__promise", Value::boolean(true));
  set_property(object, "_state", Value::number(0));
  set_property(object, "_value", Value());
  set_property(object, "_cbs", Value());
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

// A capability record: its resolve function first, then its reject
// function and its promise.
constexpr std::string_view kCapabilityResolve = "__cap_resolve__";

Value capability_record(const PromiseCapability& cap) {
  return Value::object_from_plain_pairs(
      {{std::string(kCapabilityResolve), cap.resolve}, {"__cap_reject__", cap.reject}, {"promise", cap.promise}});
}

void settle_reaction_result(Vm& vm, const Value& result, bool fulfilled, const Value& v) {
  if (result.is_object()) {
    const auto& entries = result.props()->entries;
    if (!entries.empty() && std::string_view(entries[0].first) == kCapabilityResolve) {
      // ECMA-262 §27.2.2.1 steps 8-9: the capability's own function; what
      // it throws goes nowhere.
      Value fn = entries.size() > 1 ? entries[fulfilled ? 0 : 1].second : Value();
      (void)call_function(vm, fn, Value(), &v, 1);
      return;
    }
  }
  settle_promise(result, fulfilled, v);
}

// then: a new promise settled by the handler's outcome.
Value promise_then(const Value& promise, const Value& on_fulfilled, const Value& on_rejected) {
  Value next = new_promise(0, Value());
  perform_promise_then(promise, on_fulfilled, on_rejected, next);
  return next;
}

void perform_promise_then(const Value& promise, const Value& on_fulfilled, const Value& on_rejected, const Value& next) {
  double state = promise_state(promise);
  Vm* vm = current_vm();
  if (state == 1) {
    if (vm) queue_reaction_job(*vm, on_fulfilled, own_or_undefined(promise, "_value"), next);
  } else if (state == 2) {
    Value handler = is_callable(on_rejected) ? on_rejected : shared_native(default_reject_handler);
    if (vm) queue_reaction_job(*vm, std::move(handler), own_or_undefined(promise, "_value"), next);
  } else {
    // ECMA-262 §27.2.5.4.1 steps 3-4: a handler that is not callable is kept
    // as undefined.
    push_reaction(promise, is_callable(on_fulfilled) ? on_fulfilled : Value(),
                  is_callable(on_rejected) ? on_rejected : Value(), next);
  }
}

void add_promise_reaction(const Value& promise, Value record) {
  if (is_pending(promise)) push_reaction(promise, std::move(record), Value::boolean(true), Value());
}

}  // namespace js
