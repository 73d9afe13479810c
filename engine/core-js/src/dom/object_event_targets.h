#pragma once
// Event targets that are plain objects, not nodes: AbortSignal and the
// objects `new EventTarget()` makes. Each keeps its listeners in a hidden
// list of its own.
#include <string_view>

#include "js/value.h"

namespace js {

struct Vm;

// addEventListener, removeEventListener and dispatchEvent on such an object.
Completion object_add_event_listener(const Value& self, const Value* args, size_t argc);
Completion object_remove_event_listener(const Value& self, const Value* args, size_t argc);
Completion object_dispatch_event(const Value& self, const Value* args, size_t argc);
// dispatchEvent on a target with event handler attributes: the "on" +
// type handler runs after the listeners, as for the engine's own events.
Completion handler_target_dispatch_event(const Value& self, const Value* args, size_t argc);
// DOM "signal abort" for these targets: the listeners added with `signal`
// leave their targets.
void remove_object_listeners_bound_to(const Value& signal);

// DOM "dispatch" at an object target (no path: the target alone): its
// listeners of the event's type in order (a once listener leaves first),
// then the handler property `handler` when it is not empty and callable.
// A thrown error is a console line and the next listener still runs.
// Answers false when the event was cancelled.
bool dispatch_at_object(Vm& vm, const Value& target, const Value& event, std::string_view handler);

// `new EventTarget()`: an object target with the three methods.
Completion event_target_construct(const Value& self, const Value* args, size_t argc);

}  // namespace js
