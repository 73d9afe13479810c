// Promise objects and their settlement: the state a promise's record holds,
// adoption of a settled or pending promise, and the reactions turned into
// jobs.
#include <utility>
#include <vector>

#include "interp/member_access.h"
#include "js/bytecode.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/event_loop.h"
#include "js/object.h"
#include "js/promise_record.h"
#include "js/vm.h"

namespace js {

namespace {

bool is_pending(const Value& promise) {
  const PromiseRecord* r = promise_record(promise);
  return r && r->state == PromiseRecord::Pending;
}

// Adds one reaction to a pending promise: the first costs no list.
void push_reaction(const Value& promise, PromiseReaction reaction) {
  PromiseRecord* r = promise_record(promise);
  if (!r) return;
  if (!r->has_first) {
    r->first = std::move(reaction);
    r->has_first = true;
    return;
  }
  r->more.push_back(std::move(reaction));
}

// The reactions of one settled promise, walked in registration order.
struct ReactionWalk {
  PromiseReaction first;
  bool first_left = false;
  std::vector<PromiseReaction> rest;
  size_t next = 0;
  bool fulfil = true;
  Value value;

  bool done() const { return !first_left && next >= rest.size(); }
  PromiseReaction take() {
    if (first_left) {
      first_left = false;
      return std::move(first);
    }
    return std::move(rest[next++]);
  }
};

Completion run_thenable_job(const Value& self, const Value* args, size_t argc);

// ECMA-262 §27.2.2.1 NewPromiseReactionJob for a reaction script made: its
// handler (a rejection without one rethrows) runs as a job of its own.
void queue_script_reaction(PromiseReaction& reaction, bool fulfil, Value value) {
  Value& callee = fulfil ? reaction.on_fulfilled : reaction.on_rejected;
  if (!fulfil && callee.is_undefined()) callee = shared_native(default_reject_handler);
  if (Vm* vm = current_vm()) queue_reaction_job(*vm, std::move(callee), std::move(value), std::move(reaction.result));
}

// Takes the promise's reaction when it is its only one and script made it,
// which settling only queues as a job, with no walk of the reactions.
bool take_only_script_reaction(PromiseRecord& r, PromiseReaction& out) {
  if (!r.has_first || !r.more.empty() || r.first.engine) return false;
  out = std::move(r.first);
  r.first = PromiseReaction();
  r.has_first = false;
  return true;
}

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

  void settle(Value promise, bool fulfil, Value value, bool may_be_thenable = true) {
    store(std::move(promise), fulfil, std::move(value), may_be_thenable);
    while (!walks_.empty()) {
      ReactionWalk& walk = walks_.back();
      if (walk.done()) {
        walks_.pop_back();
        continue;
      }
      PromiseReaction reaction = walk.take();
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
  void store(Value promise, bool fulfil, Value value, bool may_be_thenable = true) {
    if (!promise_record(promise)) return;
    if (fulfil && may_be_thenable && value.is_object()) {
      if (strict_equals(value, promise)) {
        fulfil = false;
        value = error_from_message("TypeError: Chaining cycle detected for promise #<Promise>");
      } else if (Completion then = then_of(value); then.thrown) {
        // ECMA-262 §27.2.1.3.2 step 10: a "then" that cannot be read
        // rejects with what the read threw.
        fulfil = false;
        value = std::move(then.value);
      } else if (is_callable(then.value)) {
        promise_record(promise)->adopting = true;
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
    // Read again: the "then" read above may have run script.
    PromiseRecord& r = *promise_record(promise);
    r.adopting = false;
    r.state = fulfil ? PromiseRecord::Fulfilled : PromiseRecord::Rejected;
    r.result = value;
    if (!fulfil && !r.handled) note_unhandled_rejection(promise);
    if (!r.has_first) return;
    // One script reaction alone (a load's promise and its "then") only
    // queues its job: the walk it would take next, depth first, is done here.
    if (PromiseReaction only; take_only_script_reaction(r, only)) {
      queue_script_reaction(only, fulfil, std::move(value));
      return;
    }
    ReactionWalk walk;
    walk.first = std::move(r.first);
    walk.first_left = true;
    r.first = PromiseReaction();
    r.has_first = false;
    // A settled promise keeps no reactions.
    walk.rest = std::move(r.more);
    r.more = {};
    walk.fulfil = fulfil;
    walk.value = std::move(value);
    walks_.push_back(std::move(walk));
  }

  void react(PromiseReaction& reaction, bool fulfil, Value value) {
    if (!reaction.engine) {
      queue_script_reaction(reaction, fulfil, std::move(value));
      return;
    }
    Vm* vm = current_vm();
    const Value& record = reaction.on_fulfilled;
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
  if (!is_pending(promise)) return Completion::normal(Value());
  promise_record(promise)->adopting = false;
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
  Value fns[2] = {bind_promise_function(adopted_resolve, record), bind_promise_function(adopted_reject, record)};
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
  const auto s = state == 1 ? PromiseRecord::Fulfilled : state == 2 ? PromiseRecord::Rejected : PromiseRecord::Pending;
  // A promise a finished job let go is reused: nothing can tell it from a
  // new one (keep_spare_promise).
  if (Vm* vm = current_vm(); vm && !vm->spare_promises.empty()) {
    Value promise = vm->spare_promises.take();
    PromiseRecord& r = *promise.props()->promise;
    r.state = s;
    r.result = std::move(v);
    r.handled = false;
    if (s == PromiseRecord::Rejected) note_unhandled_rejection(promise);
    return promise;
  }
  Value promise = Value::new_object();
  auto* r = new PromiseRecord;
  r->state = s;
  r->result = std::move(v);
  promise.props()->promise = r;
  if (s == PromiseRecord::Rejected) note_unhandled_rejection(promise);
  return promise;
}

void make_promise_in(const Value& object) {
  if (object.is_object() && !object.props()->promise) object.props()->promise = new PromiseRecord;
}

bool is_promise(const Value& v) { return promise_record(v) != nullptr; }

Value promise_result(const Value& promise) {
  const PromiseRecord* r = promise_record(promise);
  return r ? r->result : Value();
}

double promise_state(const Value& promise) {
  const PromiseRecord* r = promise_record(promise);
  return r ? r->state : 0;
}

void settle_promise(const Value& promise, bool fulfilled, const Value& v) {
  // A promise settles once: a settled one, or one that follows another
  // promise, ignores every later settlement.
  PromiseRecord* r = promise_record(promise);
  if (!r || r->state != PromiseRecord::Pending || r->adopting) return;
  // Nothing waits on it and nothing is to adopt: the state is all there is.
  if (!r->has_first && (!fulfilled || !v.is_object())) {
    r->state = fulfilled ? PromiseRecord::Fulfilled : PromiseRecord::Rejected;
    r->result = v;
    if (!fulfilled && !r->handled) note_unhandled_rejection(promise);
    return;
  }
  Settler().settle(promise, fulfilled, v);
}

void fulfil_promise_with_non_thenable(const Value& promise, const Value& v) {
  PromiseRecord* r = promise_record(promise);
  if (!r || r->state != PromiseRecord::Pending || r->adopting) return;
  if (!r->has_first) {
    r->state = PromiseRecord::Fulfilled;
    r->result = v;
    return;
  }
  if (PromiseReaction only; take_only_script_reaction(*r, only)) {
    r->state = PromiseRecord::Fulfilled;
    r->result = v;
    queue_script_reaction(only, true, v);
    return;
  }
  Settler().settle(promise, true, v, false);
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
  PromiseRecord* r = promise_record(promise);
  if (!r) return;
  if (!r->handled) [[unlikely]]
    mark_promise_handled(promise);
  Vm* vm = current_vm();
  if (r->state == PromiseRecord::Fulfilled) {
    if (vm) queue_reaction_job(*vm, on_fulfilled, r->result, next);
  } else if (r->state == PromiseRecord::Rejected) {
    Value handler = is_callable(on_rejected) ? on_rejected : shared_native(default_reject_handler);
    if (vm) queue_reaction_job(*vm, std::move(handler), r->result, next);
  } else {
    // ECMA-262 §27.2.5.4.1 steps 3-4: a handler that is not callable is kept
    // as undefined.
    push_reaction(promise, {is_callable(on_fulfilled) ? on_fulfilled : Value(),
                            is_callable(on_rejected) ? on_rejected : Value(), next, false});
  }
}

void mark_promise_handled(const Value& promise) {
  PromiseRecord* r = promise_record(promise);
  if (!r || r->handled) return;
  r->handled = true;
  if (r->state == PromiseRecord::Rejected) note_rejection_handled(promise);
}

void add_promise_reaction(const Value& promise, Value record) {
  mark_promise_handled(promise);
  if (is_pending(promise)) push_reaction(promise, {std::move(record), Value(), Value(), true});
}

}  // namespace js
