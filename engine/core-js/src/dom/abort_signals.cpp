// AbortController and AbortSignal (DOM Standard §3.1-3.2) as plain objects:
// a signal holds "aborted" and "reason" as data properties and is an event
// target of its own: its listeners sit in a hidden list on the signal.
// Aborting sets the two properties, removes the listeners registered with
// the signal, then fires one "abort" event: the listeners in order, then
// "onabort".
#include <string>
#include <vector>

#include "dom/listener_registry.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"
#include "js/event_objects.h"
#include "js/object.h"

namespace js {

namespace {

Value aborted_signal(Value reason) {
  Value signal = make_abort_signal();
  set_property(signal, "aborted", Value::boolean(true));
  set_property(signal, "reason", std::move(reason));
  return signal;
}

// The DOMException an abort without a reason stands for.
Value abort_error() {
  return new_dom_exception("AbortError", "signal is aborted without reason");
}

constexpr std::string_view kListenersSlot = "__signal_listeners__";

struct SignalListener {
  std::string type;
  Value callback;
  bool capture = false;
  bool once = false;
};

// The hidden list as records: each entry an Array [type, callback, capture, once].
std::vector<SignalListener> signal_listeners(const Value& signal) {
  std::vector<SignalListener> out;
  std::optional<Value> list = get_own(signal, kListenersSlot);
  if (!list || !list->is_array()) return out;
  for (const Value& entry : array_snapshot(Rc<ArrayData>::share(list->array_data()))) {
    if (!entry.is_array()) continue;
    std::vector<Value> f = array_snapshot(Rc<ArrayData>::share(entry.array_data()));
    if (f.size() != 4) continue;
    out.push_back({f[0].to_string(), f[1], f[2].to_boolean(), f[3].to_boolean()});
  }
  return out;
}

void store_signal_listeners(const Value& signal, const std::vector<SignalListener>& listeners) {
  std::vector<Value> entries;
  entries.reserve(listeners.size());
  for (const SignalListener& l : listeners)
    entries.push_back(Value::new_array(
        {Value::from_string(l.type), l.callback, Value::boolean(l.capture), Value::boolean(l.once)}));
  set_property(signal, kListenersSlot, Value::new_array(std::move(entries)));
}

// The capture and once flags of a listener's options (DOM "flatten more").
void listener_flags(const Value* args, size_t argc, bool& capture, bool& once) {
  capture = once = false;
  if (argc < 3) return;
  if (!args[2].is_object()) {
    capture = args[2].to_boolean();
    return;
  }
  capture = get_member(args[2], "capture").to_boolean();
  once = get_member(args[2], "once").to_boolean();
}

// DOM "signal abort", the event: the listeners of "abort" in order (a once
// listener leaves first), then the "onabort" handler; a thrown error is a
// console line and the next one still runs.
void fire_abort_event(const Value& signal) {
  Vm* vm = current_vm();
  if (!vm) return;
  Value event = make_event_object("abort", {{"isTrusted", Value::boolean(true)},
                                            {"target", signal},
                                            {"currentTarget", signal},
                                            {"srcElement", signal},
                                            {"eventPhase", Value::number(2)}});
  std::vector<SignalListener> all = signal_listeners(signal);
  std::vector<Value> callbacks;
  std::vector<SignalListener> kept;
  for (SignalListener& l : all) {
    if (l.type == "abort") callbacks.push_back(l.callback);
    if (!(l.type == "abort" && l.once)) kept.push_back(std::move(l));
  }
  store_signal_listeners(signal, kept);
  (void)call_event_listeners(*vm, callbacks, signal, event);
  Value handler = get_member(signal, "onabort");
  if (is_callable(handler)) (void)call_event_listeners(*vm, {handler}, signal, event);
  set_property(event, "eventPhase", Value::number(0));
  set_property(event, "currentTarget", Value::null());
}

}  // namespace

Value make_abort_signal() {
  return Value::object_from_pairs({{"aborted", Value::boolean(false)},
                                   {"reason", Value()},
                                   {"onabort", Value::null()},
                                   {"throwIfAborted", Value::new_native(abort_signal_throw_if_aborted)},
                                   {"addEventListener", Value::new_native(abort_signal_add_listener)},
                                   {"removeEventListener", Value::new_native(abort_signal_remove_listener)}});
}

Completion abort_controller_construct(const Value&, const Value*, size_t) {
  return Completion::normal(Value::object_from_pairs(
      {{"signal", make_abort_signal()}, {"abort", Value::new_native(abort_controller_abort)}}));
}

// A reason defaults to an "AbortError" DOMException (DOM Standard "signal
// abort"), so `reason` and throwIfAborted agree.
Completion abort_controller_abort(const Value& self, const Value* args, size_t argc) {
  Value signal = get_member(self, "signal");
  if (!signal.is_object()) return Completion::normal(Value());
  // A second abort does nothing (DOM "signal abort" step 1).
  if (get_member(signal, "aborted").to_boolean()) return Completion::normal(Value());
  Value reason = argc && !args[0].is_undefined() ? args[0] : abort_error();
  set_property(signal, "aborted", Value::boolean(true));
  set_property(signal, "reason", std::move(reason));
  remove_listeners_bound_to(signal);
  fire_abort_event(signal);
  return Completion::normal(Value());
}

Completion abort_signal_abort(const Value&, const Value* args, size_t argc) {
  return Completion::normal(aborted_signal(argc && !args[0].is_undefined() ? args[0] : abort_error()));
}

// No timer is started: the signal never aborts by itself.
Completion abort_signal_timeout(const Value&, const Value*, size_t) {
  return Completion::normal(make_abort_signal());
}

Completion abort_signal_throw_if_aborted(const Value& self, const Value*, size_t) {
  Value aborted = get_member(self, "aborted");
  if (!aborted.is_bool() || !aborted.as_bool()) return Completion::normal(Value());
  Value reason = get_member(self, "reason");
  if (reason.is_undefined()) return Completion::thrown_value(abort_error());
  return Completion::thrown_value(std::move(reason));
}

// DOM "add an event listener" on a signal: a null callback or a duplicate
// (type, callback, capture) adds nothing.
Completion abort_signal_add_listener(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object()) return Completion::normal(Value());
  if (argc < 2) return throw_error("TypeError: addEventListener: 2 arguments required");
  if (args[1].is_nullish()) return Completion::normal(Value());
  SignalListener added{args[0].to_string(), args[1]};
  listener_flags(args, argc, added.capture, added.once);
  std::vector<SignalListener> list = signal_listeners(self);
  for (const SignalListener& l : list)
    if (l.type == added.type && l.capture == added.capture && strict_equals(l.callback, added.callback))
      return Completion::normal(Value());
  list.push_back(std::move(added));
  store_signal_listeners(self, list);
  return Completion::normal(Value());
}

// Removes the one matching listener; returns undefined.
Completion abort_signal_remove_listener(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object() || argc < 2) return Completion::normal(Value());
  const std::string type = args[0].to_string();
  bool capture = false, once = false;
  listener_flags(args, argc, capture, once);
  std::vector<SignalListener> list = signal_listeners(self);
  std::erase_if(list, [&](const SignalListener& l) {
    return l.type == type && l.capture == capture && strict_equals(l.callback, args[1]);
  });
  store_signal_listeners(self, list);
  return Completion::normal(Value());
}

}  // namespace js
