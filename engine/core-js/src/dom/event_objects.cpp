// Event objects: ordinary objects with the standard members as plain data
// properties and the propagation controls as natives that write hidden
// slots ("__stopped__", "__stopped_now__"), which the dispatcher reads
// between listeners and between nodes.
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dom/query_natives.h"
#include "interp/member_access.h"
#include "js/conversions.h"
#include "js/vm.h"
#include "js/dom_bindings.h"
#include "dom/binding_records.h"
#include "js/builtins.h"
#include "js/event_objects.h"
#include "js/object.h"
#include "js/realm.h"

namespace js {

namespace {

// The own properties of an init dictionary as extra entries, hidden keys
// ("__" and more) left out; values are shared.
std::vector<std::pair<std::string, Value>> init_entries(const Value& init) {
  std::vector<std::pair<std::string, Value>> out;
  if (!init.is_object()) return out;
  const PropList* props = init.props();
  ReadBorrow borrow(props->borrow);
  for (const auto& [key, value] : props->entries) {
    if (key.size() >= 2 && key.starts_with("__")) continue;
    if (!is_public_key(key)) continue;
    out.emplace_back(key, value);
  }
  return out;
}

// Reads an own property and accepts nothing but the boolean true. A missing key, 1 or "yes" all
// count as false, so a flag slot needs no default entry on the event.
bool own_true(const Value& event, std::string_view key) {
  std::optional<Value> v = get_own(event, key);
  return v && v->is_bool() && v->as_bool();
}

// The hidden own slot behind isTrusted. make_event_object stores an extra named "isTrusted" under
// this key, and prepare_script_dispatch clears it when an event is sent again.
constexpr std::string_view kTrustedSlot = "__trusted__";

Completion is_trusted_get(const Value& self, const Value*, size_t) {
  return Completion::normal(Value::boolean(self.is_object() && own_true(self, kTrustedSlot)));
}

// DOM §2.2 the legacy returnValue and cancelBubble members.
Completion return_value_get(const Value& self, const Value*, size_t) {
  // The value is worked out from defaultPrevented on each read, so the two cannot disagree. A
  // receiver that is not an object reads as true, meaning not cancelled.
  return Completion::normal(Value::boolean(!(self.is_object() && own_true(self, "defaultPrevented"))));
}

Completion return_value_set(const Value& self, const Value* args, size_t argc) {
  // Only a falsy value acts, and it goes through event_prevent_default, so the cancelable and
  // passive rules hold here too. Assigning true does not take back an earlier cancel.
  if (!arg_at(args, argc, 0).to_boolean()) (void)event_prevent_default(self, nullptr, 0);
  return Completion::normal(Value());
}

Completion cancel_bubble_get(const Value& self, const Value*, size_t) {
  // This is the slot stopPropagation() writes, so cancelBubble reads true after that call as well
  // as after an assignment to cancelBubble.
  return Completion::normal(Value::boolean(self.is_object() && own_true(self, "__stopped__")));
}

Completion cancel_bubble_set(const Value& self, const Value* args, size_t argc) {
  // Assigning false does nothing: once propagation is stopped, it is init_event that clears the
  // slot again.
  if (arg_at(args, argc, 0).to_boolean()) (void)event_stop_propagation(self, nullptr, 0);
  return Completion::normal(Value());
}

// DOM §2.2 initEvent: ignored while the event is being dispatched;
// otherwise the event starts afresh with the given type and flags.
Completion init_event(const Value& self, const Value* args, size_t argc) {
  // The argument count is checked ahead of the dispatch state, so a call with no arguments throws
  // even while the event is being dispatched.
  if (argc == 0) return throw_error("TypeError: initEvent: 1 argument required");
  // During a dispatch the call is dropped without an error. Going on would clear the stop and
  // cancel flags that the listeners already run have set.
  if (!self.is_object() || own_true(self, "__dispatching__")) return Completion::normal(Value());
  set_property(self, "type", Value::from_string(args[0].to_string()));
  set_property(self, "bubbles", Value::boolean(arg_at(args, argc, 1).to_boolean()));
  set_property(self, "cancelable", Value::boolean(arg_at(args, argc, 2).to_boolean()));
  // An earlier cancel or stop must not carry over into the next dispatch. Dropping
  // "__uninitialized__" below is what makes an event from make_created_event acceptable to
  // prepare_script_dispatch. The target and the trusted slot are left as they are.
  set_property(self, "defaultPrevented", Value::boolean(false));
  (void)delete_property(self, "__uninitialized__");
  (void)delete_property(self, "__stopped__");
  (void)delete_property(self, "__stopped_now__");
  return Completion::normal(Value());
}

// DOM §2.2 the phase constants, on Event and on every event.
constexpr std::pair<std::string_view, int> kPhaseConstants[] = {
    {"NONE", 0}, {"CAPTURING_PHASE", 1}, {"AT_TARGET", 2}, {"BUBBLING_PHASE", 3}};

// One member of an init dictionary, read as script reads it (getters run).
Completion read_init_member(const Value& init, std::string_view name) {
  // A null or undefined init gives undefined for every member asked for, which convert_member then
  // turns into that member's default.
  if (!init.is_object()) return Completion::normal(Value());
  // With a current Vm the read can run a getter, so the completion may be a throw and callers have
  // to test it. Without one, the member is fetched with get_member and the result is a normal
  // completion.
  if (Vm* vm = current_vm()) return read_member(*vm, init, name);
  return Completion::normal(get_member(init, name));
}

// WebIDL: an EventInit dictionary gives bubbles, cancelable and composed,
// read in that order; other keys are not members.
Completion event_init_entries(const Value& init, std::vector<std::pair<std::string, Value>>& out) {
  // Null and undefined stand for an empty dictionary. Another value that is not an object, such as
  // the number 5, is a TypeError before any member is read.
  if (!init.is_nullish() && !init.is_object())
    return throw_error("TypeError: Event: the init argument is not a dictionary");
  for (const char* key : {"bubbles", "cancelable", "composed"}) {
    Completion c = read_init_member(init, key);
    if (c.thrown) return c;
    // An absent member is undefined and so stored as false. If a later read throws, the entries
    // added so far stay in out, and the constructors return the throw without using them.
    out.emplace_back(key, Value::boolean(c.value.to_boolean()));
  }
  return Completion::normal(Value());
}

// WebIDL DOMString conversion of the type argument: an object goes through
// its toString (which may throw) as script would convert it.
Completion type_text(const Value& v, std::string& out) {
  // Objects need the Vm because their conversion can run script. On a throw, out is left untouched
  // and the completion must be passed on. Primitives, and any value when no Vm is current, are
  // converted directly.
  if (Vm* vm = current_vm(); vm && (v.is_object() || v.is_array() || v.is_function())) {
    Completion primitive = to_primitive(*vm, v, "string");
    if (primitive.thrown) return primitive;
    out = primitive.value.to_string();
    return Completion::normal(Value());
  }
  out = v.to_string();
  return Completion::normal(Value());
}

// The interface name an event's interface slot holds ("Event" for any
// other value).
std::string_view interface_name_of(const Value& slot);

}  // namespace

// DOM §2.2 and High Resolution Time: an event's timeStamp is a DOMHighResTimeStamp
// on the clock performance.now() reads, so the two compare directly.
double event_time_stamp() {
  // A fixed clock takes precedence over the running one, so while it is set all new events carry
  // the same whole number of milliseconds.
  if (const std::optional<uint64_t>& fixed = vm_thread_state().EVENT_CLOCK_MS) return static_cast<double>(*fixed);
  return performance_now_ms();
}

// Passing nullopt returns event_time_stamp to the performance clock. The setting belongs to the
// thread's state, and events already made keep their stamps.
void set_fixed_clock_ms(std::optional<uint64_t> ms) { vm_thread_state().EVENT_CLOCK_MS = ms; }

// Builds every event in three steps: the standard members with their defaults, then extra laid
// over them by key, then the class name taken from the interface slot as it stands at the end.
// Methods and accessors are entries of the object itself, and none are looked up on a prototype
// here.
Value make_event_object(std::string_view type, std::vector<std::pair<std::string, Value>> extra) {
  std::vector<std::pair<std::string, Value>> entries;
  entries.reserve(24 + extra.size());
  entries.emplace_back("type", Value::from_str(type));
  entries.emplace_back("bubbles", Value::boolean(false));
  entries.emplace_back("cancelable", Value::boolean(false));
  entries.emplace_back("defaultPrevented", Value::boolean(false));
  // DOM §2.2: isTrusted is an unforgeable getter, one function for every
  // event; the engine's trusted events set the hidden slot it reads.
  entries.emplace_back("__get_isTrusted", shared_native(is_trusted_get));
  // Untrusted unless extra says otherwise. The accessor above reads this slot, so the two entries
  // belong together.
  entries.emplace_back(std::string(kTrustedSlot), Value::boolean(false));
  entries.emplace_back("timeStamp", Value::number(event_time_stamp()));
  entries.emplace_back("eventPhase", Value::number(0));
  entries.emplace_back("composedPath", Value::new_native(event_composed_path));
  entries.emplace_back("preventDefault", Value::new_native(event_prevent_default));
  entries.emplace_back("stopPropagation", Value::new_native(event_stop_propagation));
  entries.emplace_back("stopImmediatePropagation", Value::new_native(event_stop_immediate_propagation));
  entries.emplace_back("target", Value::null());
  entries.emplace_back("currentTarget", Value::null());
  entries.emplace_back("srcElement", Value::null());
  entries.emplace_back("composed", Value::boolean(false));
  entries.emplace_back("__get_returnValue", shared_native(return_value_get));
  entries.emplace_back("__set_returnValue", shared_native(return_value_set));
  entries.emplace_back("__get_cancelBubble", shared_native(cancel_bubble_get));
  entries.emplace_back("__set_cancelBubble", shared_native(cancel_bubble_set));
  entries.emplace_back("initEvent", shared_native(init_event));
  // An extra of the same key replaces these in place, so they stay where
  // they are put.
  const size_t interface_at = entries.size();
  // Event is the default interface. An extra made by event_interface_field has the same key and so
  // overwrites the value at this position.
  entries.push_back(event_interface_field(EventInterface::Event));
  // Both saved indices stay right because the loop below either changes a value in place or
  // appends at the end, and removes nothing. A "__class__" passed in extra is replaced afterwards
  // by the name that goes with the interface slot.
  const size_t class_at = entries.size();
  entries.emplace_back("__class__", Value::from_str("Event"));
  for (const auto& [key, number] : kPhaseConstants) entries.emplace_back(std::string(key), Value::number(number));
  // For a key given twice the last value wins: the first occurrence is appended or overwrites a
  // default, and the second finds that entry and replaces it. Callers can therefore add their own
  // values after a block of defaults.
  for (auto& [given_key, value] : extra) {
    // Stored under its own name, isTrusted would be a plain data property beside the getter.
    // Renaming it keeps the getter as the single way to read the flag.
    std::string key = given_key == "isTrusted" ? std::string(kTrustedSlot) : std::move(given_key);
    bool replaced = false;
    for (auto& entry : entries) {
      if (entry.first != key) continue;
      entry.second = std::move(value);
      replaced = true;
      // The break matters because value has been moved from, and a second match would store what
      // the move left behind.
      break;
    }
    if (!replaced) entries.emplace_back(std::move(key), std::move(value));
  }
  // WebIDL §3.7.6 class strings: String(event) and Object.prototype.toString
  // name the event's interface, "[object MessageEvent]".
  entries[class_at].second = Value::from_str(interface_name_of(entries[interface_at].second));
  return Value::object_from_pairs(std::move(entries));
}

Value make_message_event(Value data, Value target, std::string origin, Value source) {
  // The event comes with its target already filled in and with bubbles and cancelable at their
  // default of false, so preventDefault() on it has no effect.
  return make_event_object("message", {{"isTrusted", Value::boolean(true)},
                                       {"target", target},
                                       {"currentTarget", target},
                                       {"data", std::move(data)},
                                       {"origin", Value::from_string(std::move(origin))},
                                       {"lastEventId", Value::from_str("")},
                                       {"source", std::move(source)},
                                       {"ports", Value::new_array({})},
                                       event_interface_field(EventInterface::MessageEvent)});
}

Value make_error_event(std::string message, std::string filename, double lineno, double colno, Value error) {
  // It is cancelable so that a window handler can suppress the console report. The
  // "__error_event__" mark makes invoke_registration call the window's error handler with five
  // arguments and treat a returned true as the cancel. An ErrorEvent from construct_event_of has
  // no such mark, so its handler gets the event alone.
  return make_event_object("error", {{"isTrusted", Value::boolean(true)},
                                     {"cancelable", Value::boolean(true)},
                                     {"message", Value::from_string(std::move(message))},
                                     {"filename", Value::from_string(std::move(filename))},
                                     {"lineno", Value::number(lineno)},
                                     {"colno", Value::number(colno)},
                                     {"error", std::move(error)},
                                     {"__error_event__", Value::boolean(true)},
                                     event_interface_field(EventInterface::ErrorEvent)});
}

// The one place that sets defaultPrevented to true: returnValue and the handler return-value rule
// both come through it. Outside the conditions below the call is silently ignored, without a
// throw.
Completion event_prevent_default(const Value& self, const Value*, size_t) {
  if (!self.is_object()) return Completion::normal(Value());
  // DOM §2.9 "inner invoke": a passive listener cannot cancel the event.
  if (own_true(self, "__in_passive__")) return Completion::normal(Value());
  if (std::optional<Value> cancelable = get_own(self, "cancelable"); cancelable && cancelable->as_bool() &&
                                                                     cancelable->is_bool())
    set_property(self, "defaultPrevented", Value::boolean(true));
  return Completion::normal(Value());
}

Completion event_stop_propagation(const Value& self, const Value*, size_t) {
  if (self.is_object()) set_property(self, "__stopped__", Value::boolean(true));
  return Completion::normal(Value());
}

Completion event_stop_immediate_propagation(const Value& self, const Value*, size_t) {
  if (!self.is_object()) return Completion::normal(Value());
  // Both slots are needed. "__stopped__" ends the walk to further nodes and is what cancelBubble
  // reads, while "__stopped_now__" also holds back the remaining listeners of the current node.
  set_property(self, "__stopped__", Value::boolean(true));
  set_property(self, "__stopped_now__", Value::boolean(true));
  return Completion::normal(Value());
}

Completion event_composed_path(const Value& self, const Value*, size_t) {
  std::vector<Value> path;
  Value target = get_member(self, "target");
  // DOM §2.9: the path is the dispatch's; outside one it is empty.
  const Value dispatching = get_member(self, "__dispatching__");
  // Both conditions must hold, so an event whose target is not a node wrapper gets an empty array
  // even in the middle of a dispatch.
  if (is_node_wrapper(target) && dispatching.is_bool() && dispatching.as_bool()) {
    const dom::SharedDocument& doc = target.dom_document();
    auto d = doc->borrow();
    std::optional<size_t> parent = d->parent(target.dom_node());
    // The path runs from the target outwards. For a p inside body it is p, body, html, document;
    // for a detached subtree it ends at that subtree's top node. The window is not added.
    path.push_back(target);
    // Parent links end at the top of the tree; the node limit bounds the walk.
    while (parent && path.size() <= kMaxDocumentNodes) {
      path.push_back(Value::new_dom_node(doc, *parent));
      parent = d->parent(*parent);
    }
  }
  return Completion::normal(Value::new_array(std::move(path)));
}

Completion event_construct(const Value&, const Value* args, size_t argc) {
  // Arguments are handled in order: the type is converted first, then the init dictionary is read.
  // A throw in either leaves no event behind.
  if (argc == 0) return throw_error("TypeError: Event: 1 argument required");
  std::string type;
  if (Completion c = type_text(args[0], type); c.thrown) return c;
  std::vector<std::pair<std::string, Value>> extra;
  // The three flags go into extra and replace the false defaults of make_event_object. Keys such
  // as detail are not read for a plain Event, so they do not show up on it.
  if (Completion c = event_init_entries(arg_at(args, argc, 1), extra); c.thrown) return c;
  return Completion::normal(make_event_object(type, std::move(extra)));
}

// DOM §2.4 CustomEventInit: the EventInit members and detail.
Completion custom_event_construct(const Value&, const Value* args, size_t argc) {
  return construct_event_of(EventInterface::CustomEvent, args, argc);
}

// WebIDL §3.7.1: an interface object called without `new` throws.
Completion event_call_without_new(const Value&, const Value*, size_t) {
  return throw_error("TypeError: Failed to construct 'Event': Please use the 'new' operator");
}

Value make_event_constructor(std::string_view name, NativeFn construct) {
  // "__construct__" serves `new` and "__call__" a plain call, which throws. The prototype is a
  // fresh empty object, since make_event_object puts the members on each event.
  std::vector<std::pair<std::string, Value>> pairs{{"__construct__", Value::new_native(construct)},
                                                   {"__call__", Value::new_native(event_call_without_new)},
                                                   {"name", Value::from_str(name)},
                                                   {"prototype", Value::new_object()}};
  for (const auto& [key, number] : kPhaseConstants) pairs.emplace_back(std::string(key), Value::number(number));
  return Value::object_from_pairs(std::move(pairs));
}

namespace {

// One row of the inheritance table. Names, instance checks and the order of init members are all
// derived from the parent links, so a new interface needs its row here and its members in
// own_members.
struct EventInterfaceRow {
  std::string_view name;
  EventInterface parent;
};

// Indexed by EventInterface; Event is its own parent and ends every walk.
constexpr auto kEventInterfaces = std::to_array<EventInterfaceRow>({
    {"Event", EventInterface::Event},
    {"CustomEvent", EventInterface::Event},
    {"UIEvent", EventInterface::Event},
    {"MouseEvent", EventInterface::UIEvent},
    {"PointerEvent", EventInterface::MouseEvent},
    {"WheelEvent", EventInterface::MouseEvent},
    {"DragEvent", EventInterface::MouseEvent},
    {"KeyboardEvent", EventInterface::UIEvent},
    {"FocusEvent", EventInterface::UIEvent},
    {"InputEvent", EventInterface::UIEvent},
    {"TouchEvent", EventInterface::UIEvent},
    {"CompositionEvent", EventInterface::UIEvent},
    {"ClipboardEvent", EventInterface::Event},
    {"ProgressEvent", EventInterface::Event},
    {"MessageEvent", EventInterface::Event},
    {"PopStateEvent", EventInterface::Event},
    {"HashChangeEvent", EventInterface::Event},
    {"AnimationEvent", EventInterface::Event},
    {"TransitionEvent", EventInterface::Event},
    {"ErrorEvent", EventInterface::Event},
    {"StorageEvent", EventInterface::Event},
    {"CloseEvent", EventInterface::Event},
    {"SubmitEvent", EventInterface::Event},
    {"FormDataEvent", EventInterface::Event},
    {"ToggleEvent", EventInterface::Event},
    {"PromiseRejectionEvent", EventInterface::Event},
    {"GamepadEvent", EventInterface::Event},
});
// This checks the number of rows, not their order. Two rows swapped would still compile and give
// events the wrong name and parent, so rows must follow the enumerators and GamepadEvent must stay
// the last of them.
static_assert(kEventInterfaces.size() == static_cast<size_t>(EventInterface::GamepadEvent) + 1);

// Holds the interface as its row number. Having this own slot is also what makes an object an
// Event for prepare_script_dispatch.
constexpr std::string_view kInterfaceSlot = "__event_iface__";

// There is no bounds check, so a number read from an object's slot has to be range-checked before
// it is cast and passed here.
const EventInterfaceRow& row_of(EventInterface iface) { return kEventInterfaces[static_cast<size_t>(iface)]; }

std::string_view interface_name_of(const Value& slot) {
  const double index = slot.is_number() ? slot.as_number() : -1;
  // Written as a negated range test so that NaN fails it as well. A fraction is cut off below: 3.7
  // becomes 3, the MouseEvent row.
  if (!(index >= 0 && index < static_cast<double>(kEventInterfaces.size()))) return "Event";
  return row_of(static_cast<EventInterface>(static_cast<size_t>(index))).name;
}

bool derives_from(EventInterface iface, EventInterface ancestor) {
  // Each step moves one level up; the deepest chain is four long.
  for (size_t steps = 0; steps < kEventInterfaces.size(); ++steps) {
    // An interface derives from itself. For PointerEvent against UIEvent the steps are
    // PointerEvent, MouseEvent, UIEvent, and the third one matches.
    if (iface == ancestor) return true;
    // This test has to come after the comparison above, or asking whether something derives from
    // Event would be answered with false.
    if (iface == EventInterface::Event) return false;
    iface = row_of(iface).parent;
  }
  return false;
}

// How an init dictionary member converts (WebIDL §3.2): the integer kinds
// wrap modulo their width, double refuses NaN and the infinities, the
// object kinds default to null.
enum class MemberKind : uint8_t {
  // Any and Undefined both pass a value through and differ in their default, null against
  // undefined. Text turns null into text while NullableText keeps it null. RequiredObject refuses
  // a missing member.
  Bool, Double, Float, Long, UnsignedLong, Short, UnsignedShort, Text, NullableText, Any, Undefined, ObjectOrNull,
  WindowOrNull, List, RequiredObject,
};

// One row serves reading, converting and defaulting: name is the key looked up in the dictionary
// and, through member_key, the key stored on the event.
struct InitMember {
  std::string_view name;
  MemberKind kind;
  double number = 0;  // the default of the number kinds
};

using MK = MemberKind;

// UI Events §3 EventModifierInit: the four modifier attributes and the
// key states only getModifierState reads.
constexpr InitMember kModifierMembers[] = {
    {"altKey", MK::Bool},           {"ctrlKey", MK::Bool},           {"metaKey", MK::Bool},
    {"modifierAltGraph", MK::Bool}, {"modifierCapsLock", MK::Bool},  {"modifierFn", MK::Bool},
    {"modifierFnLock", MK::Bool},   {"modifierHyper", MK::Bool},     {"modifierNumLock", MK::Bool},
    {"modifierScrollLock", MK::Bool}, {"modifierSuper", MK::Bool},   {"modifierSymbol", MK::Bool},
    {"modifierSymbolLock", MK::Bool}, {"shiftKey", MK::Bool},
};
// Rows in this and the following tables are in lexicographic order because construct_event_of
// reads them as they stand, and script can observe that order through getters. New rows must keep
// to it.
constexpr InitMember kCustomMembers[] = {{"detail", MK::Any}};
// Here detail is an integer with default 0, unlike CustomEvent's, which takes any value and
// defaults to null. init_with_members looks the row up by interface, so both init methods convert
// their own detail correctly.
constexpr InitMember kUiMembers[] = {{"detail", MK::Long}, {"view", MK::WindowOrNull}, {"which", MK::UnsignedLong}};
// CSSOM View makes the coordinates doubles.
constexpr InitMember kMouseMembers[] = {
    {"button", MK::Short},    {"buttons", MK::UnsignedShort}, {"clientX", MK::Double},
    {"clientY", MK::Double},  {"movementX", MK::Double},      {"movementY", MK::Double},
    {"relatedTarget", MK::ObjectOrNull}, {"screenX", MK::Double}, {"screenY", MK::Double},
};
// The defaults other than 0 are written out. An altitudeAngle of 1.5707963267948966 is π/2, a pen
// standing upright, which agrees with tiltX and tiltY of 0. Width and height default to 1.
constexpr InitMember kPointerMembers[] = {
    {"altitudeAngle", MK::Double, 1.5707963267948966}, {"azimuthAngle", MK::Double}, {"height", MK::Double, 1},
    {"isPrimary", MK::Bool},       {"pointerId", MK::Long},        {"pointerType", MK::Text},
    {"pressure", MK::Float},       {"tangentialPressure", MK::Float}, {"tiltX", MK::Long},
    {"tiltY", MK::Long},           {"twist", MK::Long},            {"width", MK::Double, 1},
};
constexpr InitMember kWheelMembers[] = {
    {"deltaMode", MK::UnsignedLong}, {"deltaX", MK::Double}, {"deltaY", MK::Double}, {"deltaZ", MK::Double}};
constexpr InitMember kDragMembers[] = {{"dataTransfer", MK::ObjectOrNull}};
constexpr InitMember kKeyboardMembers[] = {
    {"charCode", MK::UnsignedLong}, {"code", MK::Text},     {"isComposing", MK::Bool}, {"key", MK::Text},
    {"keyCode", MK::UnsignedLong},  {"location", MK::UnsignedLong}, {"repeat", MK::Bool},
};
constexpr InitMember kFocusMembers[] = {{"relatedTarget", MK::ObjectOrNull}};
constexpr InitMember kInputMembers[] = {
    {"data", MK::NullableText}, {"dataTransfer", MK::ObjectOrNull}, {"inputType", MK::Text}, {"isComposing", MK::Bool}};
constexpr InitMember kTouchMembers[] = {{"changedTouches", MK::List}, {"targetTouches", MK::List}, {"touches", MK::List}};
constexpr InitMember kCompositionMembers[] = {{"data", MK::Text}};
constexpr InitMember kClipboardMembers[] = {{"clipboardData", MK::ObjectOrNull}};
constexpr InitMember kProgressMembers[] = {
    {"lengthComputable", MK::Bool}, {"loaded", MK::Double}, {"total", MK::Double}};
constexpr InitMember kMessageMembers[] = {
    {"data", MK::Any}, {"lastEventId", MK::Text}, {"origin", MK::Text}, {"ports", MK::List}, {"source", MK::ObjectOrNull}};
constexpr InitMember kPopStateMembers[] = {{"hasUAVisualTransition", MK::Bool}, {"state", MK::Any}};
constexpr InitMember kHashChangeMembers[] = {{"newURL", MK::Text}, {"oldURL", MK::Text}};
constexpr InitMember kAnimationMembers[] = {
    {"animationName", MK::Text}, {"elapsedTime", MK::Double}, {"pseudoElement", MK::Text}};
constexpr InitMember kTransitionMembers[] = {
    {"elapsedTime", MK::Double}, {"propertyName", MK::Text}, {"pseudoElement", MK::Text}};
// An error left out reads as undefined, not as null, which is why it has a kind of its own.
constexpr InitMember kErrorMembers[] = {
    {"colno", MK::UnsignedLong}, {"error", MK::Undefined}, {"filename", MK::Text}, {"lineno", MK::UnsignedLong},
    {"message", MK::Text}};
// HTML §12.2.6 StorageEventInit.
constexpr InitMember kStorageMembers[] = {{"key", MK::NullableText},
                                          {"newValue", MK::NullableText},
                                          {"oldValue", MK::NullableText},
                                          {"storageArea", MK::ObjectOrNull},
                                          {"url", MK::Text}};
// WebSockets §4 CloseEventInit.
constexpr InitMember kCloseMembers[] = {{"code", MK::UnsignedShort}, {"reason", MK::Text}, {"wasClean", MK::Bool}};
// HTML §4.10.21.3 SubmitEventInit, §4.10.21.4 FormDataEventInit (formData
// required), §6.1 ToggleEventInit, §8.1.4.7 PromiseRejectionEventInit
// (promise required).
constexpr InitMember kSubmitMembers[] = {{"submitter", MK::ObjectOrNull}};
// There is no default to fall back on: `new FormDataEvent("formdata")` ends in a TypeError reading
// "FormDataEvent: the member formData is not given".
constexpr InitMember kFormDataMembers[] = {{"formData", MK::RequiredObject}};
constexpr InitMember kToggleMembers[] = {{"newState", MK::Text}, {"oldState", MK::Text}};
// Each member is converted before the next is read, so a missing promise throws before a getter
// for reason could run.
constexpr InitMember kPromiseRejectionMembers[] = {{"promise", MK::RequiredObject}, {"reason", MK::Any}};
// Gamepad §8.2 GamepadEventInit; no gamepad is connected here, so an event
// made without one has null (as browsers make it).
constexpr InitMember kGamepadMembers[] = {{"gamepad", MK::ObjectOrNull}};

// The init members an interface adds to its parent's (Event's own, bubbles,
// cancelable and composed, are read by event_init_entries).
std::span<const InitMember> own_members(EventInterface iface) {
  // The switch has no default label, so a compiler that warns about unhandled enumerators points
  // out a new interface. The spans refer to the constant tables above and stay valid for the whole
  // program.
  switch (iface) {
    case EventInterface::Event: return {};
    case EventInterface::CustomEvent: return kCustomMembers;
    case EventInterface::UIEvent: return kUiMembers;
    case EventInterface::MouseEvent: return kMouseMembers;
    case EventInterface::PointerEvent: return kPointerMembers;
    case EventInterface::WheelEvent: return kWheelMembers;
    case EventInterface::DragEvent: return kDragMembers;
    case EventInterface::KeyboardEvent: return kKeyboardMembers;
    case EventInterface::FocusEvent: return kFocusMembers;
    case EventInterface::InputEvent: return kInputMembers;
    case EventInterface::TouchEvent: return kTouchMembers;
    case EventInterface::CompositionEvent: return kCompositionMembers;
    case EventInterface::ClipboardEvent: return kClipboardMembers;
    case EventInterface::ProgressEvent: return kProgressMembers;
    case EventInterface::MessageEvent: return kMessageMembers;
    case EventInterface::PopStateEvent: return kPopStateMembers;
    case EventInterface::HashChangeEvent: return kHashChangeMembers;
    case EventInterface::AnimationEvent: return kAnimationMembers;
    case EventInterface::TransitionEvent: return kTransitionMembers;
    case EventInterface::ErrorEvent: return kErrorMembers;
    case EventInterface::StorageEvent: return kStorageMembers;
    case EventInterface::CloseEvent: return kCloseMembers;
    case EventInterface::SubmitEvent: return kSubmitMembers;
    case EventInterface::FormDataEvent: return kFormDataMembers;
    case EventInterface::ToggleEvent: return kToggleMembers;
    case EventInterface::PromiseRejectionEvent: return kPromiseRejectionMembers;
    case EventInterface::GamepadEvent: return kGamepadMembers;
  }
  return {};
}

// EventModifierInit sits between UIEventInit and the mouse, keyboard and
// touch dictionaries.
bool takes_modifiers(EventInterface iface) {
  // The match is exact on purpose. members_of runs for every interface in the chain, so accepting
  // PointerEvent here as well would read and append the modifier members twice, once for it and
  // once for MouseEvent.
  return iface == EventInterface::MouseEvent || iface == EventInterface::KeyboardEvent ||
         iface == EventInterface::TouchEvent;
}

// The interfaces from Event down to `iface`; the deepest chain is four long.
std::vector<EventInterface> interface_chain(EventInterface iface) {
  std::vector<EventInterface> chain;
  for (size_t steps = 0; steps < kEventInterfaces.size(); ++steps) {
    chain.push_back(iface);
    if (iface == EventInterface::Event) break;
    iface = row_of(iface).parent;
  }
  // The walk collects from the interface upwards, but WebIDL reads inherited dictionaries first.
  // PointerEvent thus comes out as Event, UIEvent, MouseEvent, PointerEvent.
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// An interface's members with the modifier ones ahead when it takes them.
std::vector<InitMember> members_of(EventInterface iface) {
  std::vector<InitMember> out;
  // The modifier dictionary is a parent of these three, so its members come before the interface's
  // own. MouseEvent yields 14 modifier rows followed by its 9.
  if (takes_modifiers(iface)) out.assign(std::begin(kModifierMembers), std::end(kModifierMembers));
  for (const InitMember& m : own_members(iface)) out.push_back(m);
  return out;
}

// The key a member is kept under: the key states only getModifierState
// reads are no attributes, so they stay hidden.
std::string member_key(std::string_view name) {
  // For example "modifierCapsLock" is kept as "__modifierCapsLock". get_modifier_state puts the
  // same key together from "CapsLock", so the prefix must agree in both places.
  return name.starts_with("modifier") ? "__" + std::string(name) : std::string(name);
}

Value default_of(const InitMember& m) {
  switch (m.kind) {
    case MK::Bool: return Value::boolean(false);
    case MK::Text: return Value::from_str("");
    case MK::Any:
    case MK::NullableText:
    case MK::ObjectOrNull:
    case MK::WindowOrNull: return Value::null();
    case MK::Undefined: return Value();
    // A new array is made on every call, so events that were given no list do not share one that
    // script could change.
    case MK::List: return Value::new_array({});
    // The number kinds use the row's own default: 1 for a pointer's width, 0 where the row names
    // none.
    default: return Value::number(m.number);
  }
}

// WebIDL §3.2.4 ConvertToInt for a width and signedness.
double webidl_integer(double x, int bits, bool is_signed) {
  // The integer kinds accept NaN and the infinities and turn them into 0, where the Double and
  // Float kinds throw.
  if (!std::isfinite(x)) return 0;
  x = std::trunc(x);
  const double modulo = std::ldexp(1.0, bits);
  // fmod keeps the sign of x, so a negative result is moved up into the range from 0 to modulo.
  // For 16 unsigned bits, -1 becomes 65535.
  x = std::fmod(x, modulo);
  if (x < 0) x += modulo;
  // The upper half of the range stands for the negative numbers. For 16 signed bits, 40000 is at
  // least 32768 and becomes 40000 - 65536 = -25536.
  if (is_signed && x >= modulo / 2) x -= modulo;
  // Also turns -0 into 0: truncating -0.5 gives -0, which script could otherwise tell apart.
  return x == 0 ? 0 : x;
}

Completion number_of(const Value& v, double& out) {
  // The counterpart of type_text with the hint "number": valueOf may run and throw, in which case
  // out keeps its old value.
  if (Vm* vm = current_vm(); vm && (v.is_object() || v.is_array() || v.is_function())) {
    Completion primitive = to_primitive(*vm, v, "number");
    if (primitive.thrown) return primitive;
    out = primitive.value.to_number();
  } else {
    out = v.to_number();
  }
  return Completion::normal(Value());
}

bool is_window_value(const Value& v) { return v.is_window(); }

// Gives the value to store for one member, or a thrown TypeError. iface is used for the error text
// alone, so a member inherited from UIEvent is reported under the name of the interface being
// built.
Completion convert_member(const InitMember& m, const Value& v, std::string_view iface) {
  auto not_of_type = [&](std::string_view what) {
    return throw_error("TypeError: " + std::string(iface) + ": the member " + std::string(m.name) + " is not " +
                       std::string(what));
  };
  // A member set to undefined is treated like an absent one. This comes before the kinds are told
  // apart, so Bool, Text and the number kinds do not convert undefined themselves.
  if (v.is_undefined()) return m.kind == MK::RequiredObject ? not_of_type("given") : Completion::normal(default_of(m));
  double number = 0;
  switch (m.kind) {
    case MK::Bool: return Completion::normal(Value::boolean(v.to_boolean()));
    case MK::Any:
    case MK::Undefined: return Completion::normal(v);
    case MK::Text:
    case MK::NullableText: {
      if (m.kind == MK::NullableText && v.is_null()) return Completion::normal(Value::null());
      std::string text;
      if (Completion c = type_text(v, text); c.thrown) return c;
      return Completion::normal(Value::from_string(std::move(text)));
    }
    case MK::RequiredObject:
      if (!v.is_object_type()) return not_of_type("an object");
      return Completion::normal(v);
    case MK::ObjectOrNull:
      if (v.is_null()) return Completion::normal(v);
      if (!v.is_object() && !v.is_heap_kind(HeapKind::Dom)) return not_of_type("an object");
      return Completion::normal(v);
    case MK::WindowOrNull:
      if (v.is_null() || is_window_value(v)) return Completion::normal(v);
      return not_of_type("a Window");
    case MK::List:
      // Only an array is accepted, and its elements are not checked here.
      if (!v.is_array()) return not_of_type("a sequence");
      return Completion::normal(v);
    // What is left are the number kinds. They share the conversion below, so valueOf runs once,
    // and the second switch merely fits the result to its width.
    default: break;
  }
  if (Completion c = number_of(v, number); c.thrown) return c;
  switch (m.kind) {
    case MK::Double:
    case MK::Float:
      // Tested after the conversion, so text such as "abc", which converts to NaN, is refused for
      // clientX. For button the same text gives 0.
      if (!std::isfinite(number)) return not_of_type("a finite number");
      // Rounded to single precision: a pressure of 0.1 reads back as 0.10000000149011612.
      if (m.kind == MK::Float) number = static_cast<float>(number);
      return Completion::normal(Value::number(number));
    case MK::Long: return Completion::normal(Value::number(webidl_integer(number, 32, true)));
    case MK::UnsignedLong: return Completion::normal(Value::number(webidl_integer(number, 32, false)));
    case MK::Short: return Completion::normal(Value::number(webidl_integer(number, 16, true)));
    // Of the kinds that reach this point, UnsignedShort is the only one without a case above.
    default: return Completion::normal(Value::number(webidl_integer(number, 16, false)));
  }
}

// UI Events §4.3.1 getModifierState: the four attribute keys, else the
// key states the init dictionary gave.
Completion get_modifier_state(const Value& self, const Value* args, size_t argc) {
  // Names are compared exactly, so "shift" is not "Shift" and gives false.
  const std::string key = arg_at(args, argc, 0).to_string();
  static constexpr std::pair<std::string_view, std::string_view> kAttributes[] = {
      {"Alt", "altKey"}, {"Control", "ctrlKey"}, {"Meta", "metaKey"}, {"Shift", "shiftKey"}};
  for (const auto& [name, member] : kAttributes)
    if (key == name) return Completion::normal(Value::boolean(self.is_object() && own_true(self, member)));
  static constexpr std::string_view kStates[] = {"AltGraph", "CapsLock", "Fn", "FnLock", "Hyper", "NumLock",
                                                 "ScrollLock", "Super", "Symbol", "SymbolLock"};
  // An unknown name stops here, before a slot key is built from text that script supplied.
  if (std::find(std::begin(kStates), std::end(kStates), key) == std::end(kStates))
    return Completion::normal(Value::boolean(false));
  return Completion::normal(Value::boolean(self.is_object() && own_true(self, "__modifier" + key)));
}

// The legacy init methods (DOM §2.4, UI Events §7): ignored while the
// event is dispatched, else initEvent's reset plus the listed members,
// converted as the constructor converts them.
Completion init_with_members(const Value& self, const Value* args, size_t argc, EventInterface iface,
                             std::initializer_list<std::string_view> names) {
  if (argc == 0) return throw_error("TypeError: " + std::string(row_of(iface).name) + " init: 1 argument required");
  // init_event makes the same test but returns normally, so without this one the loop below would
  // still overwrite members of an event in dispatch.
  if (!self.is_object() || own_true(self, "__dispatching__")) return Completion::normal(Value());
  // At most three arguments are passed on: type, bubbles and cancelable. The rest belong to names.
  if (Completion c = init_event(self, args, std::min<size_t>(argc, 3)); c.thrown) return c;
  // Arguments are matched to names by position from index 3. For initMouseEvent, argument 3 is
  // view, 4 is detail and 5 is screenX, so the order of names must be the method's parameter
  // order, not that of the tables.
  size_t at = 3;
  for (std::string_view name : names) {
    const Value given = arg_at(args, argc, at++);
    // Any is a fallback for a name no table lists. The search goes from Event down to the
    // interface and the last match stays, so the nearest definition decides the conversion.
    InitMember member{name, MK::Any};
    for (EventInterface step : interface_chain(iface))
      for (const InitMember& m : members_of(step))
        if (m.name == name) member = m;
    Completion converted = convert_member(member, given, row_of(iface).name);
    if (converted.thrown) return converted;
    // Stored under the plain name, without member_key, so names must not hold one of the hidden
    // modifier keys. Members are written one at a time: if a later one throws, the reset and the
    // earlier members stay in place.
    set_property(self, name, converted.value);
  }
  if (derives_from(iface, EventInterface::MouseEvent)) {
    // x and y are plain copies and not getters, so they have to be written again once clientX and
    // clientY have changed.
    set_property(self, "x", get_member(self, "clientX"));
    set_property(self, "y", get_member(self, "clientY"));
  }
  return Completion::normal(Value());
}

Completion init_custom_event(const Value& self, const Value* args, size_t argc) {
  return init_with_members(self, args, argc, EventInterface::CustomEvent, {"detail"});
}
Completion init_ui_event(const Value& self, const Value* args, size_t argc) {
  return init_with_members(self, args, argc, EventInterface::UIEvent, {"view", "detail"});
}
Completion init_mouse_event(const Value& self, const Value* args, size_t argc) {
  return init_with_members(self, args, argc, EventInterface::MouseEvent,
                           {"view", "detail", "screenX", "screenY", "clientX", "clientY", "ctrlKey", "altKey",
                            "shiftKey", "metaKey", "button", "relatedTarget"});
}
Completion init_keyboard_event(const Value& self, const Value* args, size_t argc) {
  return init_with_members(self, args, argc, EventInterface::KeyboardEvent,
                           {"view", "key", "location", "ctrlKey", "altKey", "shiftKey", "metaKey"});
}

// What an interface has beyond its init members: the mouse coordinates'
// aliases, constants and the legacy init methods.
void append_interface_extras(EventInterface iface, std::vector<std::pair<std::string, Value>>& out) {
  // Finds a member already in out, or gives 0. The members must therefore be appended before this
  // method runs. The result is a copy, so the emplace_back calls below may reallocate out without
  // harm.
  auto member = [&](std::string_view name) {
    for (const auto& [key, value] : out)
      if (key == name) return value;
    return Value::number(0);
  };
  if (derives_from(iface, EventInterface::MouseEvent)) {
    // CSSOM View: without a layout box the page and offset coordinates are
    // the client ones.
    for (const auto& [alias, from] : {std::pair{"x", "clientX"}, {"y", "clientY"}, {"pageX", "clientX"},
                                      {"pageY", "clientY"}, {"offsetX", "clientX"}, {"offsetY", "clientY"}})
      out.emplace_back(alias, member(from));
    out.emplace_back("initMouseEvent", shared_native(init_mouse_event));
  }
  // The second test brings in PointerEvent, WheelEvent and DragEvent. They inherit the modifier
  // members through MouseEvent, but takes_modifiers says no to them.
  if (takes_modifiers(iface) || derives_from(iface, EventInterface::MouseEvent))
    out.emplace_back("getModifierState", shared_native(get_modifier_state));
  // Every interface below UIEvent gets this one too, so a MouseEvent carries both initUIEvent and
  // initMouseEvent.
  if (derives_from(iface, EventInterface::UIEvent)) out.emplace_back("initUIEvent", shared_native(init_ui_event));
  if (iface == EventInterface::CustomEvent) out.emplace_back("initCustomEvent", shared_native(init_custom_event));
  if (iface == EventInterface::KeyboardEvent) {
    out.emplace_back("initKeyboardEvent", shared_native(init_keyboard_event));
    for (const auto& [name, n] : {std::pair{"DOM_KEY_LOCATION_STANDARD", 0}, {"DOM_KEY_LOCATION_LEFT", 1},
                                  {"DOM_KEY_LOCATION_RIGHT", 2}, {"DOM_KEY_LOCATION_NUMPAD", 3}})
      out.emplace_back(name, Value::number(n));
  }
  if (iface == EventInterface::WheelEvent)
    for (const auto& [name, n] : {std::pair{"DOM_DELTA_PIXEL", 0}, {"DOM_DELTA_LINE", 1}, {"DOM_DELTA_PAGE", 2}})
      out.emplace_back(name, Value::number(n));
}

}  // namespace

std::pair<std::string, Value> event_interface_field(EventInterface iface) {
  return {std::string(kInterfaceSlot), Value::number(static_cast<double>(iface))};
}

// An instance check by name that follows the parent links: a WheelEvent has the interfaces
// "WheelEvent", "MouseEvent", "UIEvent" and "Event", but not "PointerEvent". An unknown name, or
// an object without the slot, gives false.
bool event_has_interface(const Value& v, std::string_view name) {
  if (!v.is_object()) return false;
  std::optional<Value> slot = get_own(v, kInterfaceSlot);
  if (!slot || !slot->is_number()) return false;
  const double index = slot->as_number();
  if (!(index >= 0 && index < static_cast<double>(kEventInterfaces.size()))) return false;
  for (size_t i = 0; i < kEventInterfaces.size(); ++i)
    if (kEventInterfaces[i].name == name)
      return derives_from(static_cast<EventInterface>(static_cast<size_t>(index)), static_cast<EventInterface>(i));
  return false;
}

std::vector<std::pair<std::string, Value>> mouse_event_fields() {
  // Meant as the start of the extra list for make_event_object. Values appended after it under the
  // same keys win, but the aliases x, y, pageX, pageY, offsetX and offsetY are already set to 0
  // and need their own entries.
  std::vector<std::pair<std::string, Value>> fields{{"__mouse_event__", Value::boolean(true)}};
  append_default_members(EventInterface::MouseEvent, fields);
  return fields;
}

// The comparison is exact and case-sensitive. An unknown name gives none, which make_created_event
// answers with the plain Event members.
std::optional<EventInterface> event_interface_named(std::string_view name) {
  for (size_t i = 0; i < kEventInterfaces.size(); ++i)
    if (kEventInterfaces[i].name == name) return static_cast<EventInterface>(i);
  return std::nullopt;
}

void append_default_members(EventInterface iface, std::vector<std::pair<std::string, Value>>& out) {
  // The slot comes with the members, so the class name that make_event_object derives from it fits
  // them.
  out.push_back(event_interface_field(iface));
  for (EventInterface step : interface_chain(iface))
    for (const InitMember& m : members_of(step)) out.emplace_back(member_key(m.name), default_of(m));
  // Must come after the loop, as the coordinate aliases are copied from the clientX and clientY
  // entries it has added.
  append_interface_extras(iface, out);
}

Completion construct_event_of(EventInterface iface, const Value* args, size_t argc) {
  // Nothing has been read from the arguments yet, so this failure runs no script.
  if (argc == 0) return throw_error("TypeError: " + std::string(row_of(iface).name) + ": 1 argument required");
  std::string type;
  if (Completion c = type_text(args[0], type); c.thrown) return c;
  const Value init = arg_at(args, argc, 1);
  std::vector<std::pair<std::string, Value>> extra;
  // Reads the members of Event, whose row in own_members is empty. The loop below passes over
  // Event in the chain without adding anything.
  if (Completion c = event_init_entries(init, extra); c.thrown) return c;
  if (derives_from(iface, EventInterface::MouseEvent)) extra.emplace_back("__mouse_event__", Value::boolean(true));
  extra.push_back(event_interface_field(iface));
  // WebIDL §3.2.17: the inherited dictionaries' members first, each
  // dictionary's own in lexicographic order, every one read once.
  for (EventInterface step : interface_chain(iface))
    for (const InitMember& m : members_of(step)) {
      // Reading and converting alternate member by member, so a getter's effects are visible to
      // the next read, and after the first throw no further getter runs. The half-filled extra is
      // then dropped.
      Completion read = read_init_member(init, m.name);
      if (read.thrown) return read;
      Completion converted = convert_member(m, read.value, row_of(iface).name);
      if (converted.thrown) return converted;
      extra.emplace_back(member_key(m.name), std::move(converted.value));
    }
  // Last for the same reason as in append_default_members: with an init of clientX 10, x, pageX
  // and offsetX are copied as 10.
  append_interface_extras(iface, extra);
  return Completion::normal(make_event_object(type, std::move(extra)));
}

}  // namespace js

namespace js {

Value make_created_event(std::string_view interface_name) {
  // The mark makes prepare_script_dispatch refuse the event until init_event has removed it. The
  // legacy init methods remove it as well, since they go through init_event.
  std::vector<std::pair<std::string, Value>> extra{{"__uninitialized__", Value::boolean(true)},
                                                   {"__class__", Value::from_str(interface_name)}};
  // No init dictionary is involved, so the members take their defaults and no script runs. With an
  // unknown name the event has the base members alone and its class name is "Event".
  if (std::optional<EventInterface> iface = event_interface_named(interface_name)) {
    if (derives_from(*iface, EventInterface::MouseEvent)) extra.emplace_back("__mouse_event__", Value::boolean(true));
    append_default_members(*iface, extra);
  }
  return make_event_object("", std::move(extra));
}

Completion prepare_script_dispatch(const Value& event) {
  // An object that merely has a type property is not enough: the interface slot must be its own,
  // as make_event_object sets it.
  if (!event.is_object() || !get_own(event, kInterfaceSlot))
    return throw_error("TypeError: dispatchEvent: the argument is not an Event");
  // Both states give an InvalidStateError and differ in the message. The dispatch state is looked
  // at first, so it is the one named should both hold.
  if (own_true(event, "__dispatching__") || own_true(event, "__uninitialized__"))
    return Completion::thrown_value(new_dom_exception(
        "InvalidStateError", own_true(event, "__dispatching__") ? "the event is already being dispatched"
                                                                : "the event is not initialized"));
  // The engine's own trusted events come here fresh; one that already has
  // a target went through a dispatch and is being sent again by script.
  if (std::optional<Value> target = get_own(event, "target"); target && !target->is_nullish())
    set_property(event, kTrustedSlot, Value::boolean(false));
  return Completion::normal(Value());
}

}  // namespace js
