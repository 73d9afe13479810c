#pragma once
// Event handlers (HTML §8.1.8.1): the `on…` IDL attributes of elements, the
// document and the window, and the `on…` content attributes, compiled the
// first time they are needed. A handler that is not null has one record in
// the listener list, made where the handler was first set, so it runs in
// registration order with the listeners script added.
#include <cstddef>
#include <string_view>

#include "dom/listener_registry.h"
#include "js/value.h"

namespace js {

struct Vm;

// Whether `name` ("onclick") is an event handler of the node: every element
// and the document wrapper (which is also the window) has them; text,
// comments, doctypes and fragments have none.
bool is_event_handler_of(const dom::Document& doc, size_t node, std::string_view name);

// The IDL attribute's getter: the handler (a content attribute compiled
// now), or null.
Value event_handler_idl_get(const dom::SharedDocument& doc, size_t node, std::string_view name);
// The IDL attribute's setter: an object becomes the handler, anything else
// null (WebIDL [LegacyTreatNonObjectAsNull]).
void event_handler_idl_set(const dom::SharedDocument& doc, size_t node, std::string_view name, const Value& v);

// After script set or removed the content attribute `attribute` of an
// element: an `on…` name replaces the handler with the new text, or with
// null once the attribute is gone.
void note_handler_attribute(const dom::SharedDocument& doc, size_t node, std::string_view attribute);

// Before listeners of `type` on the node are taken: a content attribute the
// parser made (never seen by script) becomes the handler, its record placed
// before the node's other listeners of that type, as it was set first.
void prepare_handler_for_dispatch(const dom::SharedDocument& doc, size_t node, std::string_view type);

// Calls one registration for an event at `current`: a listener through
// call_event_listener, a handler record through its handler with the
// return-value rule (false cancels; for the window's error handler with an
// ErrorEvent, true cancels and the arguments are the error's fields).
Completion invoke_registration(Vm& vm, const dom::SharedDocument& doc, const ListenerRegistration& r,
                               const Value& current, const Value& event);

// Forgets every handler (a new page starts).
void clear_event_handlers();

}  // namespace js
