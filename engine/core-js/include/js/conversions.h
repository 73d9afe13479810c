#pragma once
// The conversions that may run script (ToPrimitive, ToString), the method
// lookup they use, and the small entries built on them: the global-name
// fallback, the event-listener call and the coercion of values stored into
// text-valued DOM properties. Every entry runs on the realm's script thread.
#include <optional>
#include <string_view>
#include <vector>

#include "js/value.h"

namespace js {

struct Vm;

// ToPrimitive with a hint ("default", "number" or "string"; any other text
// acts as "default"): a primitive, or the thrown value.
Completion to_primitive(Vm& vm, const Value& v, std::string_view hint);
// ToString: a Str, or the value a conversion method threw.
Completion coerce_to_string(Vm& vm, const Value& v);
// ECMA-262 §7.1.13 ToBigInt: a BigInt, or the thrown value (a Number,
// undefined, null or a Symbol is a TypeError, text that is no BigInt a
// SyntaxError).
Completion to_bigint(const Value& v);
// ToPrimitive of a proxy: reads through its handler's "get" trap.
Completion proxy_to_primitive(Vm& vm, const Value& proxy, const Value& target, const Value& handler,
                              std::string_view hint);
// A callable (bytecode function or native) found as an own property of an
// Object or, when the name is not own, along its prototype chain; runs no
// script. An own property that is not callable shadows the chain.
std::optional<Value> get_method(const Value& v, std::string_view name);

// The last resort of a name the scopes and global bindings do not hold: an
// own property (or getter) of the global object, or a property set on the
// window wrapper. None: not found.
std::optional<Completion> lookup_global_property(Vm& vm, std::string_view name);
// A bare assignment to a name no scope or global binding holds: the page
// window's event handlers (`onload = f`) take it as window.onload would.
// False: the name becomes a global binding.
bool assign_global_property(Vm& vm, std::string_view name, const Value& v);
// After a delete from `object` answered true: when it is the global object,
// a global the realm installed (Proxy, Object, parseInt…) is unbound, as
// deleting its configurable property does. False for the realm's fixed
// values (NaN, Infinity, undefined), which stay; what script declared stays.
bool drop_deleted_global(Vm& vm, const Value& object, std::string_view name);

// One listener's call for an event: a callable listener with `self` as this,
// else the "handleEvent" method read from the object (own or inherited) with
// the listener as this; one that is not callable is a TypeError.
Completion call_event_listener(Vm& vm, const Value& listener, Value self, const Value& event);
// Calls each listener in order; a listener that throws is reported as an
// error console line ("Uncaught " and the thrown value's text) and the next
// one still runs. Answers how many returned normally.
size_t call_event_listeners(Vm& vm, const std::vector<Value>& listeners, const Value& self, const Value& event);

// The value to store into a DOM wrapper's property: an Object stored into
// one of the text-valued properties becomes its string form (the object
// itself when the conversion throws); everything else passes unchanged.
Value coerce_reflected_property(Vm& vm, std::string_view name, const Value& v);

}  // namespace js
