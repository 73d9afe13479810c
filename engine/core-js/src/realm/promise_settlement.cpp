// Promise objects and their settlement: the state slots, adoption of a
// settled or pending promise, and the reaction records turned into jobs.
#include <cstring>
#include <utility>
#include <vector>

#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

Value promise_method(std::string_view name);

namespace {

// Marks a pending promise that has adopted another: only that promise's
// settlement settles it.
constexpr std::string_view kAdoptingSlot = "__adopting__";
// Hops through fulfilled promises holding promises (only a script that writes
// the state slots makes such a chain).
constexpr size_t kAdoptionHopLimit = 100'000;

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

// Settlement with adoption, after ECMA-262 §27.2.1.3 (promise resolve
// functions): a promise value is followed to its outcome, or adopted while
// pending. Adopters settle depth first, as nested calls would, but from an
// explicit stack, so a long chain of adopters needs no native recursion.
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
    for (size_t hops = 0; fulfil && is_promise(value) && hops < kAdoptionHopLimit; ++hops) {
      double inner = promise_state(value);
      if (inner == 1) {
        value = own_or_undefined(value, "_value");
        continue;
      }
      if (inner == 2) {
        fulfil = false;
        value = own_or_undefined(value, "_value");
        break;
      }
      set_property(promise, kAdoptingSlot, Value::boolean(true));
      if (Value cbs = promise_slot(value, "_cbs"); cbs.is_array())
        cbs.array_data()->items.push_back(Value::object_from_pairs({{"adopt", std::move(promise)}}));
      return;
    }
    delete_property(promise, kAdoptingSlot);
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
    // Combinator records belong to Promise.all and its kin.
    if (auto combine = get_own(record, "combine"); combine && combine->is_object()) return;
    Value callee = own_or_undefined(record, fulfil ? "onF" : "onR");
    if (!fulfil && !is_callable(callee)) callee = Value::new_native(rethrow_native);
    if (vm) queue_reaction_job(*vm, std::move(callee), std::move(value), own_or_undefined(record, "result"));
  }

  std::vector<ReactionWalk> walks_;
};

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
  if (!promise.is_object() || !is_pending(promise) || has_own(promise, kAdoptingSlot)) return;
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
    Value handler = is_callable(on_rejected) ? on_rejected : Value::new_native(rethrow_native);
    if (vm) queue_reaction_job(*vm, std::move(handler), own_or_undefined(promise, "_value"), next);
  } else if (Value cbs = promise_slot(promise, "_cbs"); cbs.is_array()) {
    cbs.array_data()->items.push_back(
        Value::object_from_pairs({{"onF", on_fulfilled}, {"onR", on_rejected}, {"result", next}}));
  }
  return next;
}

}  // namespace js
