#pragma once
// Event objects, abort signals and external script sources as the DOM
// bindings make them: events and signals are ordinary objects whose members
// are plain data properties and natives.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "js/value.h"

namespace js {

// An event's timeStamp: the thread's fixed clock (whole milliseconds) when
// one is set, else what performance.now() reads.
double event_time_stamp();
// Sets (or, with nullopt, clears) this thread's fixed event clock.
void set_fixed_clock_ms(std::optional<uint64_t> ms);

// A new event: "type", "bubbles", "cancelable", "defaultPrevented",
// "isTrusted", "timeStamp", "eventPhase", "composedPath", "preventDefault",
// "stopPropagation", "stopImmediatePropagation" in this order, then `extra`
// (an entry whose key is already there replaces that value in place); its
// hidden class names its interface, so String(event) is "[object Event]".
Value make_event_object(std::string_view type, std::vector<std::pair<std::string, Value>> extra);

// A trusted "message" event (HTML §9.4.3 MessageEvent) as a worker or a
// message port delivers it: "data", "origin", "lastEventId" (empty),
// "source" and "ports" (empty), at `target`; it neither bubbles nor cancels.
Value make_message_event(Value data, Value target, std::string origin, Value source);
// A trusted, cancelable "error" event (HTML §8.1.4.5 ErrorEvent) for an
// uncaught error: "message", "filename", "lineno", "colno" and "error";
// a window's onerror hears its fields as arguments.
Value make_error_event(std::string message, std::string filename, double lineno, double colno, Value error);

Completion event_prevent_default(const Value& self, const Value* args, size_t argc);
Completion event_stop_propagation(const Value& self, const Value* args, size_t argc);
Completion event_stop_immediate_propagation(const Value& self, const Value* args, size_t argc);
Completion event_composed_path(const Value& self, const Value* args, size_t argc);
// new Event(type, init): the EventInit members (bubbles, cancelable,
// composed) are read with their getters; other keys are not members.
Completion event_construct(const Value& self, const Value* args, size_t argc);
// Calling an event interface without `new`: a TypeError.
Completion event_call_without_new(const Value& self, const Value* args, size_t argc);
// The interface object of an event interface: constructible, throwing when
// called, with the phase constants.
Value make_event_constructor(std::string_view name, NativeFn construct);
// new CustomEvent(type, init): an Event with "detail" (null when absent).
Completion custom_event_construct(const Value& self, const Value* args, size_t argc);
// The hidden mark that makes a click an activation event (DOM §2.9) and
// the MouseEvent interface, for the mouse events the engine makes.
std::vector<std::pair<std::string, Value>> mouse_event_fields();

// The event interfaces the engine makes, each with one parent (UI Events
// §3, DOM §2.2); an event records its own in a hidden slot, which
// instanceof reads.
enum class EventInterface : uint8_t {
  Event, CustomEvent, UIEvent, MouseEvent, PointerEvent, WheelEvent, DragEvent, KeyboardEvent, FocusEvent,
  InputEvent, TouchEvent, CompositionEvent, ClipboardEvent, ProgressEvent, MessageEvent, PopStateEvent,
  HashChangeEvent, AnimationEvent, TransitionEvent, ErrorEvent, StorageEvent, CloseEvent, SubmitEvent,
  FormDataEvent, ToggleEvent, PromiseRejectionEvent,
};
// The hidden entry naming an event's interface, for `extra`.
std::pair<std::string, Value> event_interface_field(EventInterface iface);
// Whether `v` is an event whose interface is `name` or derives from it.
bool event_has_interface(const Value& v, std::string_view name);
// The interface of that name, when the engine makes it.
std::optional<EventInterface> event_interface_named(std::string_view name);
// The interface's hidden entry and its members at their defaults, for
// `extra`.
void append_default_members(EventInterface iface, std::vector<std::pair<std::string, Value>>& out);
// document.createEvent's event of that interface: members at their
// defaults, not initialized (initEvent or the interface's init method
// initializes it).
Value make_created_event(std::string_view interface_name);
// DOM §2.7 dispatchEvent's checks: an Event (else TypeError), not being
// dispatched and initialized (else InvalidStateError); an event sent again
// after a dispatch is no longer trusted (the engine's trusted events reach
// the same entry before their first dispatch).
Completion prepare_script_dispatch(const Value& event);
// new X(type, init) for an event interface with a larger init dictionary:
// the interface's dictionary members are read and converted (WebIDL), the
// absent ones at their defaults; mouse events get the mark.
Completion construct_event_of(EventInterface iface, const Value* args, size_t argc);
template <EventInterface I>
Completion event_interface_construct_of(const Value&, const Value* args, size_t argc) {
  return construct_event_of(I, args, argc);
}

// A new AbortSignal: "aborted" false, "reason" undefined, "onabort" null,
// then "throwIfAborted", "addEventListener", "removeEventListener".
Value make_abort_signal();
Completion abort_controller_construct(const Value& self, const Value* args, size_t argc);
Completion abort_controller_abort(const Value& self, const Value* args, size_t argc);
Completion abort_signal_abort(const Value& self, const Value* args, size_t argc);
Completion abort_signal_timeout(const Value& self, const Value* args, size_t argc);
Completion abort_signal_throw_if_aborted(const Value& self, const Value* args, size_t argc);
Completion abort_signal_add_listener(const Value& self, const Value* args, size_t argc);
Completion abort_signal_remove_listener(const Value& self, const Value* args, size_t argc);

// ---- external script sources ----

// What the embedder's network stack answers for one script URL.
struct ScriptResponse {
  uint16_t status = 0;
  std::string text;  // the body as UTF-8, ill-formed sequences replaced
  std::string content_type;  // the Content-Type header's value (empty: none)
  std::string url;           // the URL answered, after redirects (empty: the one asked)
};
// Loads an absolute URL (GET, redirects followed) or gives the network
// stack's error text.
using ScriptFetcher = base::Result<ScriptResponse> (*)(std::string_view absolute_url);
// The fetcher of this thread (null: every non-data source fails with "no
// network for script sources").
void set_script_fetcher(ScriptFetcher fetcher);
bool script_fetcher_installed();
// This thread's fetcher, to hand to a thread that loads on the page's behalf.
ScriptFetcher script_fetcher();

// A script URL text as loading reads it: a data URL as it is, any other
// resolved against the page URL (nullopt when it does not parse).
std::optional<std::string> resolve_script_url(std::string_view text);

// The most external sources one page run may load, and the largest source.
inline constexpr size_t kMaxScriptSourcesPerRun = 1000;
inline constexpr size_t kMaxScriptSourceBytes = size_t{32} << 20;

// The text of the script at `url`: a data URL decoded in place, any other
// URL resolved against the page URL and fetched. A status outside 200-299
// is "script load failed: status N": an error page is not a script.
base::Result<std::string> fetch_script_source(std::string_view url);
// A document a frame navigates to (HTML §7.4.2): its text, the MIME type
// essence it was served with (lower case; "text/html" when it gave none)
// and the URL it came from after redirects. Errors and statuses as for
// fetch_script_source.
struct DocumentSource {
  std::string text, content_type, url;
  std::string content_type_header;  // the Content-Type value as served (its charset)
};
base::Result<DocumentSource> fetch_document_source(std::string_view url);
// Forgets how many sources this run loaded (a page's scripts start).
void reset_script_source_count();

}  // namespace js
