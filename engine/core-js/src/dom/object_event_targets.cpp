// Event targets that are plain objects: the listeners sit in a hidden Array
// on the object, each entry [type, callback, capture, once], and dispatch
// calls them at the target alone (DOM "dispatch" without a tree path).
#include "dom/object_event_targets.h"

#include <string>
#include <vector>

#include "dom/query_natives.h"
#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/event_objects.h"
#include "js/object.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"

namespace js {

namespace {

// This slot sits on the event target and is replaced as a whole by store_object_listeners; the
// signal slot below sits on the abort signal and grows in place.
constexpr std::string_view kListenersSlot = "__object_listeners__";
constexpr std::string_view kSignalBindingsSlot = "__object_signal_bindings__";

struct ObjectListener {
  std::string type;
  Value callback;
  bool capture = false;
  bool once = false;
};

// The hidden list as records: each entry an Array [type, callback, capture, once].
std::vector<ObjectListener> object_listeners(const Value& target) {
  // A target without the slot, or with something other than an Array in it, has no listeners.
  // Entries that are not Arrays of exactly four items are skipped, so the indexing below stays in
  // range. get_own keeps a list found on another object from being taken for this one's.
  std::vector<ObjectListener> out;
  std::optional<Value> list = get_own(target, kListenersSlot);
  if (!list || !list->is_array()) return out;
  for (const Value& entry : array_snapshot(Rc<ArrayData>::share(list->array_data()))) {
    if (!entry.is_array()) continue;
    std::vector<Value> f = array_snapshot(Rc<ArrayData>::share(entry.array_data()));
    if (f.size() != 4) continue;
    out.push_back({f[0].to_string(), f[1], f[2].to_boolean(), f[3].to_boolean()});
  }
  return out;
}

// Builds a fresh Array for the slot and never edits the old one. Callers work on their own records
// from object_listeners, so no change is visible on the target until this call.
void store_object_listeners(const Value& target, const std::vector<ObjectListener>& listeners) {
  std::vector<Value> entries;
  entries.reserve(listeners.size());
  for (const ObjectListener& l : listeners)
    entries.push_back(Value::new_array(
        {Value::from_string(l.type), l.callback, Value::boolean(l.capture), Value::boolean(l.once)}));
  set_property(target, kListenersSlot, Value::new_array(std::move(entries)));
}

// The capture and once flags of a listener's options (DOM "flatten more").
void listener_flags(const Value* args, size_t argc, bool& capture, bool& once) {
  // Both flags are cleared first, so a missing third argument means neither. A third argument that
  // is not an object sets capture alone: `true` gives capture true and once false.
  capture = once = false;
  if (argc < 3) return;
  if (!args[2].is_object()) {
    capture = args[2].to_boolean();
    return;
  }
  capture = get_member(args[2], "capture").to_boolean();
  once = get_member(args[2], "once").to_boolean();
}

// Only an own property holding the boolean true counts. A missing slot or another truthy value,
// such as 1, answers false.
bool own_true(const Value& v, std::string_view key) {
  std::optional<Value> slot = get_own(v, key);
  return slot && slot->is_bool() && slot->as_bool();
}

}  // namespace

// DOM "add an event listener": a null callback or a duplicate (type,
// callback, capture) adds nothing; so does an aborted signal option. A live
// signal keeps [target, type, callback, capture] in its hidden binding list,
// and its abort removes that listener.
Completion object_add_event_listener(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object()) return Completion::normal(Value());
  if (argc < 2) return throw_error("TypeError: addEventListener: 2 arguments required");
  // The signal is read and type-checked before the null callback test, so a signal of the wrong
  // type throws even when there is no callback to add.
  const Value signal = argc > 2 && args[2].is_object() ? get_member(args[2], "signal") : Value();
  if (!signal.is_undefined() && !signal.is_object())
    return throw_error("TypeError: addEventListener: the signal option is not an AbortSignal");
  if (args[1].is_nullish()) return Completion::normal(Value());
  if (signal.is_object() && get_member(signal, "aborted").to_boolean()) return Completion::normal(Value());
  ObjectListener added{args[0].to_string(), args[1]};
  listener_flags(args, argc, added.capture, added.once);
  std::vector<ObjectListener> list = object_listeners(self);
  // once is not part of the comparison. Adding ("x", f) again with once set returns here, and the
  // first entry keeps its own flag.
  for (const ObjectListener& l : list)
    if (l.type == added.type && l.capture == added.capture && strict_equals(l.callback, added.callback))
      return Completion::normal(Value());
  // Binding comes after the duplicate test, so a call that adds no listener leaves no entry on the
  // signal either.
  if (signal.is_object()) {
    std::optional<Value> bindings = get_own(signal, kSignalBindingsSlot);
    if (!bindings || !bindings->is_array()) {
      bindings = Value::new_array({});
      set_property(signal, kSignalBindingsSlot, *bindings);
    }
    ArrayData& data = *bindings->array_data();
    // The borrow covers the push into the shared Array and ends with this block, before the
    // target's own list is stored.
    WriteBorrow writing(data.borrow);
    data.items.push_back(
        Value::new_array({self, Value::from_string(added.type), added.callback, Value::boolean(added.capture)}));
  }
  list.push_back(std::move(added));
  store_object_listeners(self, list);
  return Completion::normal(Value());
}

// Detaches the binding list from the signal before walking it, so a second call finds nothing to
// do. The local `bindings` keeps the Array alive after the property is gone.
void remove_object_listeners_bound_to(const Value& signal) {
  std::optional<Value> bindings = signal.is_object() ? get_own(signal, kSignalBindingsSlot) : std::nullopt;
  if (!bindings || !bindings->is_array()) return;
  (void)delete_property(signal, kSignalBindingsSlot);
  for (const Value& entry : array_snapshot(Rc<ArrayData>::share(bindings->array_data()))) {
    if (!entry.is_array()) continue;
    std::vector<Value> f = array_snapshot(Rc<ArrayData>::share(entry.array_data()));
    if (f.size() != 4 || !f[0].is_object()) continue;
    const std::string type = f[1].to_string();
    const bool capture = f[3].to_boolean();
    // The list is read again for each binding, because bindings may name different targets and an
    // earlier round may have rewritten this one's list.
    std::vector<ObjectListener> list = object_listeners(f[0]);
    // This is the same three-part match as in object_add_event_listener, so at most one listener
    // leaves per binding. A listener script has already removed simply matches nothing.
    std::erase_if(list, [&](const ObjectListener& l) {
      return l.type == type && l.capture == capture && strict_equals(l.callback, f[2]);
    });
    store_object_listeners(f[0], list);
  }
}

// Removes the one matching listener; returns undefined.
Completion object_remove_event_listener(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object() || argc < 2) return Completion::normal(Value());
  const std::string type = args[0].to_string();
  bool capture = false, once = false;
  listener_flags(args, argc, capture, once);
  std::vector<ObjectListener> list = object_listeners(self);
  // capture must agree with the value given when adding: a listener added with capture true stays
  // when it is removed without the third argument.
  std::erase_if(list, [&](const ObjectListener& l) {
    return l.type == type && l.capture == capture && strict_equals(l.callback, args[1]);
  });
  store_object_listeners(self, list);
  return Completion::normal(Value());
}

// Works in three stages: fill in the event's fields, settle which callbacks run and which
// listeners stay, then call. The callbacks are copied out beforehand, so a listener added by a
// running callback waits for the next dispatch.
bool dispatch_at_object(Vm& vm, const Value& target, const Value& event, std::string_view handler) {
  const std::string type = get_member(event, "type").to_string();
  set_property(event, "__dispatching__", Value::boolean(true));
  set_property(event, "target", target);
  set_property(event, "srcElement", target);
  set_property(event, "currentTarget", target);
  set_property(event, "eventPhase", Value::number(2));
  std::vector<ObjectListener> all = object_listeners(target);
  std::vector<Value> callbacks;
  std::vector<ObjectListener> kept;
  // The callback is copied before the record may be moved into `kept`. Moving leaves the size of
  // `all` unchanged, so the comparison after the loop still tells whether a once listener was
  // dropped. With three listeners of which one is a matching once listener, kept has 2, all has 3,
  // and the shorter list is stored before a callback can dispatch again.
  for (ObjectListener& l : all) {
    if (l.type == type) callbacks.push_back(l.callback);
    if (!(l.type == type && l.once)) kept.push_back(std::move(l));
  }
  if (kept.size() != all.size()) store_object_listeners(target, kept);
  // `__stopped__` is tested once, before the first callback. Set during the loop it does not hold
  // back the remaining listeners of this target; `__stopped_now__` does, and it also skips the
  // handler.
  if (!own_true(event, "__stopped__")) {
    for (const Value& callback : callbacks) {
      (void)call_event_listeners(vm, {callback}, target, event);
      if (own_true(event, "__stopped_now__")) break;
    }
    if (!handler.empty() && !own_true(event, "__stopped_now__")) {
      // Read as script reads it: a handler may sit behind an accessor.
      Completion h = read_member(vm, target, handler);
      if (!h.thrown && is_callable(h.value)) (void)call_event_listeners(vm, {h.value}, target, event);
    }
  }
  // The event returns to its idle state with the stop flags gone, so an earlier stop does not
  // silence a later dispatch of the same object. target and srcElement keep naming the target.
  set_property(event, "eventPhase", Value::number(0));
  set_property(event, "currentTarget", Value::null());
  (void)delete_property(event, "__dispatching__");
  (void)delete_property(event, "__stopped__");
  (void)delete_property(event, "__stopped_now__");
  return !own_true(event, "defaultPrevented");
}

namespace {

Completion dispatch_from_script(const Value& self, const Value* args, size_t argc, bool with_handler) {
  const Value event = arg_at(args, argc, 0);
  // A throw from the preparation goes back to script before a listener runs. Without a current Vm,
  // or with a receiver that is not an object, the answer is true, as for an event nobody
  // cancelled.
  if (Completion checked = prepare_script_dispatch(event); checked.thrown) return checked;
  Vm* vm = current_vm();
  if (!vm || !self.is_object()) return Completion::normal(Value::boolean(true));
  // An event of type "abort" gives the handler name "onabort". The empty string tells
  // dispatch_at_object to look up no handler.
  const std::string handler = with_handler ? "on" + get_member(event, "type").to_string() : std::string();
  return Completion::normal(Value::boolean(dispatch_at_object(*vm, self, event, handler)));
}

}  // namespace

Completion object_dispatch_event(const Value& self, const Value* args, size_t argc) {
  // An AbortSignal's "on" + type handler runs after its listeners; a plain
  // EventTarget has no handler properties.
  return dispatch_from_script(self, args, argc, get_own(self, "throwIfAborted").has_value());
}

Completion handler_target_dispatch_event(const Value& self, const Value* args, size_t argc) {
  return dispatch_from_script(self, args, argc, true);
}

// The arguments are ignored. The new object has no listener slot yet; the first successful
// addEventListener creates it.
Completion event_target_construct(const Value&, const Value*, size_t) {
  return Completion::normal(Value::object_from_pairs({{"addEventListener", shared_native(object_add_event_listener)},
                                                      {"removeEventListener", shared_native(object_remove_event_listener)},
                                                      {"dispatchEvent", shared_native(object_dispatch_event)}}));
}

}  // namespace js
