// AbortController and AbortSignal (DOM Standard §3.1-3.2) as plain objects:
// a signal holds "aborted" and "reason" as data properties; aborting sets
// them and removes the listeners registered with the signal. It runs no
// script: no "abort" event is dispatched and "onabort" is never called.
#include <string>

#include "dom/listener_registry.h"
#include "js/builtins.h"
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
  Value message = Value::from_str("signal is aborted without reason");
  return new_error_object("AbortError", &message, 1);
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
  Value reason = argc && !args[0].is_undefined() ? args[0] : abort_error();
  set_property(signal, "aborted", Value::boolean(true));
  set_property(signal, "reason", std::move(reason));
  remove_listeners_bound_to(signal);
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
  if (!self.is_object() || argc == 0) return Completion::normal(Value());
  set_property(self, "on" + args[0].to_string(), arg_at(args, argc, 1));
  return Completion::normal(Value());
}

Completion abort_signal_remove_listener(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object() || argc == 0) return Completion::normal(Value());
  set_property(self, "on" + args[0].to_string(), Value::null());
  return Completion::normal(Value());
}

}  // namespace js
