// Event objects: ordinary objects with the standard members as plain data
// properties and the propagation controls as natives that write hidden
// slots ("__stopped__", "__stopped_now__"), which the dispatcher reads
// between listeners and between nodes.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dom/query_natives.h"
#include "interp/member_access.h"
#include "js/conversions.h"
#include "js/vm.h"
#include "js/dom_bindings.h"
#include "js/builtins.h"
#include "js/event_objects.h"
#include "js/object.h"
#include "js/realm.h"

namespace js {

namespace {

thread_local std::optional<uint64_t> t_fixed_clock_ms;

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

bool own_true(const Value& event, std::string_view key) {
  std::optional<Value> v = get_own(event, key);
  return v && v->is_bool() && v->as_bool();
}

// DOM §2.2 the legacy returnValue and cancelBubble members.
Completion return_value_get(const Value& self, const Value*, size_t) {
  return Completion::normal(Value::boolean(!(self.is_object() && own_true(self, "defaultPrevented"))));
}

Completion return_value_set(const Value& self, const Value* args, size_t argc) {
  if (!arg_at(args, argc, 0).to_boolean()) (void)event_prevent_default(self, nullptr, 0);
  return Completion::normal(Value());
}

Completion cancel_bubble_get(const Value& self, const Value*, size_t) {
  return Completion::normal(Value::boolean(self.is_object() && own_true(self, "__stopped__")));
}

Completion cancel_bubble_set(const Value& self, const Value* args, size_t argc) {
  if (arg_at(args, argc, 0).to_boolean()) (void)event_stop_propagation(self, nullptr, 0);
  return Completion::normal(Value());
}

// DOM §2.2 initEvent: ignored while the event is being dispatched;
// otherwise the event starts afresh with the given type and flags.
Completion init_event(const Value& self, const Value* args, size_t argc) {
  if (argc == 0) return throw_error("TypeError: initEvent: 1 argument required");
  if (!self.is_object() || own_true(self, "__dispatching__")) return Completion::normal(Value());
  set_property(self, "type", Value::from_string(args[0].to_string()));
  set_property(self, "bubbles", Value::boolean(arg_at(args, argc, 1).to_boolean()));
  set_property(self, "cancelable", Value::boolean(arg_at(args, argc, 2).to_boolean()));
  set_property(self, "defaultPrevented", Value::boolean(false));
  (void)delete_property(self, "__stopped__");
  (void)delete_property(self, "__stopped_now__");
  return Completion::normal(Value());
}

// DOM §2.2 the phase constants, on Event and on every event.
constexpr std::pair<std::string_view, int> kPhaseConstants[] = {
    {"NONE", 0}, {"CAPTURING_PHASE", 1}, {"AT_TARGET", 2}, {"BUBBLING_PHASE", 3}};

// One member of an init dictionary, read as script reads it (getters run).
Completion read_init_member(const Value& init, std::string_view name) {
  if (!init.is_object()) return Completion::normal(Value());
  if (Vm* vm = current_vm()) return read_member(*vm, init, name);
  return Completion::normal(get_member(init, name));
}

// WebIDL: an EventInit dictionary gives bubbles, cancelable and composed,
// read in that order; other keys are not members.
Completion event_init_entries(const Value& init, std::vector<std::pair<std::string, Value>>& out) {
  if (!init.is_nullish() && !init.is_object())
    return throw_error("TypeError: Event: the init argument is not a dictionary");
  for (const char* key : {"bubbles", "cancelable", "composed"}) {
    Completion c = read_init_member(init, key);
    if (c.thrown) return c;
    out.emplace_back(key, Value::boolean(c.value.to_boolean()));
  }
  return Completion::normal(Value());
}

// WebIDL DOMString conversion of the type argument: an object goes through
// its toString (which may throw) as script would convert it.
Completion type_text(const Value& v, std::string& out) {
  if (Vm* vm = current_vm(); vm && (v.is_object() || v.is_array() || v.is_function())) {
    Completion primitive = to_primitive(*vm, v, "string");
    if (primitive.thrown) return primitive;
    out = primitive.value.to_string();
    return Completion::normal(Value());
  }
  out = v.to_string();
  return Completion::normal(Value());
}

}  // namespace

// DOM §2.2 and High Resolution Time: an event's timeStamp is a DOMHighResTimeStamp
// on the clock performance.now() reads, so the two compare directly.
double event_time_stamp() {
  if (t_fixed_clock_ms) return static_cast<double>(*t_fixed_clock_ms);
  return performance_now_ms();
}

void set_fixed_clock_ms(std::optional<uint64_t> ms) { t_fixed_clock_ms = ms; }

Value make_event_object(std::string_view type, std::vector<std::pair<std::string, Value>> extra) {
  std::vector<std::pair<std::string, Value>> entries;
  entries.reserve(24 + extra.size());
  entries.emplace_back("type", Value::from_str(type));
  entries.emplace_back("bubbles", Value::boolean(false));
  entries.emplace_back("cancelable", Value::boolean(false));
  entries.emplace_back("defaultPrevented", Value::boolean(false));
  entries.emplace_back("isTrusted", Value::boolean(false));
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
  entries.push_back(event_interface_field(EventInterface::Event));
  for (const auto& [key, number] : kPhaseConstants) entries.emplace_back(std::string(key), Value::number(number));
  for (auto& [key, value] : extra) {
    bool replaced = false;
    for (auto& entry : entries) {
      if (entry.first != key) continue;
      entry.second = std::move(value);
      replaced = true;
      break;
    }
    if (!replaced) entries.emplace_back(std::move(key), std::move(value));
  }
  return Value::object_from_pairs(std::move(entries));
}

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
  set_property(self, "__stopped__", Value::boolean(true));
  set_property(self, "__stopped_now__", Value::boolean(true));
  return Completion::normal(Value());
}

Completion event_composed_path(const Value& self, const Value*, size_t) {
  std::vector<Value> path;
  Value target = get_member(self, "target");
  // DOM §2.9: the path is the dispatch's; outside one it is empty.
  const Value dispatching = get_member(self, "__dispatching__");
  if (is_node_wrapper(target) && dispatching.is_bool() && dispatching.as_bool()) {
    const dom::SharedDocument& doc = target.dom_document();
    auto d = doc->borrow();
    std::optional<size_t> parent = d->parent(target.dom_node());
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
  if (argc == 0) return throw_error("TypeError: Event: 1 argument required");
  std::string type;
  if (Completion c = type_text(args[0], type); c.thrown) return c;
  std::vector<std::pair<std::string, Value>> extra;
  if (Completion c = event_init_entries(arg_at(args, argc, 1), extra); c.thrown) return c;
  return Completion::normal(make_event_object(type, std::move(extra)));
}

// DOM §2.4 CustomEventInit: the EventInit members and detail.
Completion custom_event_construct(const Value&, const Value* args, size_t argc) {
  if (argc == 0) return throw_error("TypeError: CustomEvent: 1 argument required");
  std::string type;
  if (Completion c = type_text(args[0], type); c.thrown) return c;
  std::vector<std::pair<std::string, Value>> extra;
  if (Completion c = event_init_entries(arg_at(args, argc, 1), extra); c.thrown) return c;
  Completion detail = read_init_member(arg_at(args, argc, 1), "detail");
  if (detail.thrown) return detail;
  extra.emplace_back("detail", detail.value.is_undefined() ? Value::null() : detail.value);
  extra.push_back(event_interface_field(EventInterface::CustomEvent));
  return Completion::normal(make_event_object(type, std::move(extra)));
}

// WebIDL §3.7.1: an interface object called without `new` throws.
Completion event_call_without_new(const Value&, const Value*, size_t) {
  return throw_error("TypeError: Failed to construct 'Event': Please use the 'new' operator");
}

Value make_event_constructor(std::string_view name, NativeFn construct) {
  std::vector<std::pair<std::string, Value>> pairs{{"__construct__", Value::new_native(construct)},
                                                   {"__call__", Value::new_native(event_call_without_new)},
                                                   {"name", Value::from_str(name)},
                                                   {"prototype", Value::new_object()}};
  for (const auto& [key, number] : kPhaseConstants) pairs.emplace_back(std::string(key), Value::number(number));
  return Value::object_from_pairs(std::move(pairs));
}

namespace {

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
});
static_assert(kEventInterfaces.size() == static_cast<size_t>(EventInterface::ErrorEvent) + 1);

constexpr std::string_view kInterfaceSlot = "__event_iface__";

const EventInterfaceRow& row_of(EventInterface iface) { return kEventInterfaces[static_cast<size_t>(iface)]; }

bool derives_from(EventInterface iface, EventInterface ancestor) {
  // Each step moves one level up; the deepest chain is four long.
  for (size_t steps = 0; steps < kEventInterfaces.size(); ++steps) {
    if (iface == ancestor) return true;
    if (iface == EventInterface::Event) return false;
    iface = row_of(iface).parent;
  }
  return false;
}

}  // namespace

std::pair<std::string, Value> event_interface_field(EventInterface iface) {
  return {std::string(kInterfaceSlot), Value::number(static_cast<double>(iface))};
}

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
  return {{"__mouse_event__", Value::boolean(true)}, event_interface_field(EventInterface::MouseEvent)};
}

Completion construct_event_of(EventInterface iface, const Value* args, size_t argc) {
  if (argc == 0) return throw_error("TypeError: " + std::string(row_of(iface).name) + ": 1 argument required");
  const std::string type = args[0].to_string();
  std::vector<std::pair<std::string, Value>> extra;
  if (derives_from(iface, EventInterface::MouseEvent)) extra.emplace_back("__mouse_event__", Value::boolean(true));
  extra.push_back(event_interface_field(iface));
  for (auto& entry : init_entries(arg_at(args, argc, 1))) extra.push_back(std::move(entry));
  return Completion::normal(make_event_object(type, std::move(extra)));
}

}  // namespace js
