#pragma once
// A promise's own state (ECMA-262 §27.2.6: [[PromiseState]], [[PromiseResult]]
// and the reaction lists), held by the object's property list beside its
// properties, never among them: script sees none of it through keys, for-in,
// JSON or reflection, and a fresh promise has no properties at all.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "js/value.h"

namespace js {

// One reaction of a pending promise. A then reaction holds its two handlers
// (undefined where not callable) and its result (a promise or a capability
// record). An engine reaction (`engine` set) holds in `on_fulfilled` the
// record of an awaiting frame, an adopting promise or a combinator's input.
struct PromiseReaction {
  Value on_fulfilled;
  Value on_rejected;
  Value result;
  bool engine = false;
};

struct PromiseRecord {
  enum State : uint8_t { Pending = 0, Fulfilled = 1, Rejected = 2 };
  State state = Pending;
  // Set while the promise follows a thenable through its adoption job: only
  // that job's resolving functions settle it then.
  bool adopting = false;
  // ECMA-262 [[PromiseIsHandled]]: a then was ever made on it.
  bool handled = false;
  // Whether `first` holds a reaction; the first costs no list, the later
  // ones go to `more` in registration order.
  bool has_first = false;
  Value result;
  PromiseReaction first;
  std::vector<PromiseReaction> more;

  // Records come and go with every promise: freed ones are kept per thread.
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);

  size_t reaction_count() const { return (has_first ? 1 : 0) + more.size(); }
};

// The record of a promise, or null for any other value.
[[gnu::always_inline]] inline PromiseRecord* promise_record(const Value& v) {
  return v.is_object() ? v.props()->promise : nullptr;
}

// Whether a promise is one new_promise made and still has no property of
// its own (asked on every then, so inline).
[[gnu::always_inline]] inline bool has_fresh_promise_layout(const Value& v) {
  return promise_record(v) && v.props()->entries.empty();
}

// Whether a promise with no property of its own is held by one reference
// alone (one strong and no weak reference to its cell, one holder of its
// list): whoever holds that reference is the only one that can ever see it,
// so it may stand for a fresh promise once its record is reset.
[[gnu::always_inline]] inline bool is_sole_held_fresh_promise(const Value& v) {
  if (!v.is_object()) return false;
  const HeapCell* cell = v.cell();
  const PropList& p = *v.props();
  return p.promise && cell->strong == 1 && cell->weak == 1 && p.refs == 1 && p.entries.empty() && !p.write_marks &&
         !p.accessor_listed && !p.generator_linked;
}

// Every value a record holds, for the cycle collector.
template <class Visit>
void for_each_promise_value(const PromiseRecord& r, Visit&& visit) {
  visit(r.result);
  if (r.has_first) {
    visit(r.first.on_fulfilled);
    visit(r.first.on_rejected);
    visit(r.first.result);
  }
  for (const PromiseReaction& reaction : r.more) {
    visit(reaction.on_fulfilled);
    visit(reaction.on_rejected);
    visit(reaction.result);
  }
}

// Moves every value a record holds into `out` and leaves it empty (the
// collector breaks cycles this way before anything is released).
void detach_promise_values(PromiseRecord& r, std::vector<Value>& out);

}  // namespace js
