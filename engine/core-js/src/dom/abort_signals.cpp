// AbortController and AbortSignal (DOM Standard §3.1-3.2) as plain objects:
// a signal holds "aborted" and "reason" as data properties and is an event
// target of its own: its listeners sit in a hidden list on the signal.
// Aborting sets the two properties, removes the listeners registered with
// the signal, then fires one "abort" event: the listeners in order, then
// "onabort".
#include <string>
#include <vector>

#include "dom/listener_registry.h"
#include "dom/object_event_targets.h"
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

// DOM "signal abort", the event: one trusted "abort" event to the signal's
// listeners, then its "onabort" handler.
void fire_abort_event(const Value& signal) {
  Vm* vm = current_vm();
  if (!vm) return;
  Value event = make_event_object("abort", {{"isTrusted", Value::boolean(true)}});
  dispatch_at_object(*vm, signal, event, "onabort");
}

}  // namespace

Value make_abort_signal() {
  return Value::object_from_pairs({{"aborted", Value::boolean(false)},
                                   {"reason", Value()},
                                   {"onabort", Value::null()},
                                   {"throwIfAborted", Value::new_native(abort_signal_throw_if_aborted)},
                                   {"addEventListener", Value::new_native(abort_signal_add_listener)},
                                   {"removeEventListener", Value::new_native(abort_signal_remove_listener)},
                                   {"dispatchEvent", Value::new_native(object_dispatch_event)}});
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
  remove_object_listeners_bound_to(signal);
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

Completion abort_signal_add_listener(const Value& self, const Value* args, size_t argc) {
  return object_add_event_listener(self, args, argc);
}

Completion abort_signal_remove_listener(const Value& self, const Value* args, size_t argc) {
  return object_remove_event_listener(self, args, argc);
}

}  // namespace js
