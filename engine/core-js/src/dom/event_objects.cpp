// Event objects: ordinary objects with the standard members as plain data
// properties and the propagation controls as natives that write hidden
// slots ("__stopped__", "__stopped_now__"), which the dispatcher reads
// between listeners and between nodes.
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dom/query_natives.h"
#include "js/dom_bindings.h"
#include "js/builtins.h"
#include "js/event_objects.h"
#include "js/object.h"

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

}  // namespace

uint64_t now_ms() {
  if (t_fixed_clock_ms) return *t_fixed_clock_ms;
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void set_fixed_clock_ms(std::optional<uint64_t> ms) { t_fixed_clock_ms = ms; }

Value make_event_object(std::string_view type, std::vector<std::pair<std::string, Value>> extra) {
  std::vector<std::pair<std::string, Value>> entries;
  entries.reserve(11 + extra.size());
  entries.emplace_back("type", Value::from_str(type));
  entries.emplace_back("bubbles", Value::boolean(false));
  entries.emplace_back("cancelable", Value::boolean(false));
  entries.emplace_back("defaultPrevented", Value::boolean(false));
  entries.emplace_back("isTrusted", Value::boolean(false));
  entries.emplace_back("timeStamp", Value::number(static_cast<double>(now_ms())));
  entries.emplace_back("eventPhase", Value::number(0));
  entries.emplace_back("composedPath", Value::new_native(event_composed_path));
  entries.emplace_back("preventDefault", Value::new_native(event_prevent_default));
  entries.emplace_back("stopPropagation", Value::new_native(event_stop_propagation));
  entries.emplace_back("stopImmediatePropagation", Value::new_native(event_stop_immediate_propagation));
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
  if (is_node_wrapper(target)) {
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
  const std::string type = argc ? args[0].to_string() : std::string();
  return Completion::normal(make_event_object(type, init_entries(arg_at(args, argc, 1))));
}

Completion custom_event_construct(const Value&, const Value* args, size_t argc) {
  const std::string type = argc ? args[0].to_string() : std::string();
  std::vector<std::pair<std::string, Value>> extra{{"detail", Value::null()}};
  for (auto& entry : init_entries(arg_at(args, argc, 1))) extra.push_back(std::move(entry));
  return Completion::normal(make_event_object(type, std::move(extra)));
}

std::vector<std::pair<std::string, Value>> mouse_event_fields() {
  return {{"__mouse_event__", Value::boolean(true)}};
}

Completion mouse_event_construct(const Value&, const Value* args, size_t argc) {
  const std::string type = argc ? args[0].to_string() : std::string();
  std::vector<std::pair<std::string, Value>> extra = mouse_event_fields();
  for (auto& entry : init_entries(arg_at(args, argc, 1))) extra.push_back(std::move(entry));
  return Completion::normal(make_event_object(type, std::move(extra)));
}

}  // namespace js
