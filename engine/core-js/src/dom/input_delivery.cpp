// User input handed to the page's scripts (UI Events §4, HTML §6.6 and
// §4.10.5): each entry edits the document as the input's default action does
// and fires the events a browser fires for it, as trusted events, each
// dispatched through the tree like a script's dispatch.
#include "js/input_delivery.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "dom/binding_records.h"
#include "dom/control_values.h"
#include "base/utf8.h"
#include "dom/element_state.h"
#include "dom/event_dispatch.h"
#include "dom/geometry_members.h"
#include "dom/text_walk.h"
#include "dom/constraint_validity.h"
#include "dom/text_selection.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/event_objects.h"
#include "js/vm.h"

namespace js {

namespace {

thread_local ScrollOffset& t_scroll_offset = vm_thread_state().PAGE_SCROLL;

using Fields = std::vector<std::pair<std::string, Value>>;

// A trusted event of `iface`, bubbling and cancelable as its type is in
// UI Events' tables, with the given extra members.
Value trusted_event(std::string_view type, EventInterface iface, bool bubbles, bool cancelable, Fields extra = {}) {
  Fields fields = {{"bubbles", Value::boolean(bubbles)},
                   {"cancelable", Value::boolean(cancelable)},
                   {"isTrusted", Value::boolean(true)},
                   event_interface_field(iface)};
  for (auto& f : extra) fields.push_back(std::move(f));
  return make_event_object(type, std::move(fields));
}

// Dispatches and reports what escapes the dispatch itself (the step limit
// or the nesting bound); true unless a listener cancelled the event.
bool fire(Vm& vm, const dom::SharedDocument& doc, size_t node, const Value& event) {
  vm.steps = 0;
  Completion c = dispatch_event_at(vm, doc, node, event);
  if (c.thrown) {
    push_console_line(4, "Uncaught " + c.value.to_string());
    return false;
  }
  return c.value.to_boolean();
}

float non_negative(float v) { return std::isnan(v) || v < 0 ? 0.0f : v; }

bool is_html_element(const dom::Document& doc, size_t node, std::string_view tag) {
  if (!doc.contains(node)) return false;
  const dom::ElementData* e = doc.node(node).element();
  return e && e->ns == dom::kHtmlNamespace && e->tag == tag;
}

// HTML §4.10.5: the input types whose value typing edits (an unknown type
// is the Text state).
bool takes_typed_text(const dom::Document& doc, size_t node) {
  if (is_html_element(doc, node, "textarea")) return true;
  if (!is_html_element(doc, node, "input")) return false;
  static constexpr std::string_view kNoText[] = {"hidden", "checkbox", "radio", "file",  "submit", "image",
                                                 "reset",  "button",   "color", "range", "date",   "month",
                                                 "week",   "time",     "datetime-local"};
  const std::string type = base::to_ascii_lower(base::trim_ascii_space(doc.get_attribute(node, "type").value_or("")));
  return std::find(std::begin(kNoText), std::end(kNoText), type) == std::end(kNoText);
}


// The value after a key: Backspace drops the last code point, a key that
// is one code point appends it; none for any other key name.
std::optional<std::string> value_after_key(std::string value, std::string_view key) {
  if (key == "Backspace") {
    if (value.empty()) return value;
    size_t cut = value.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    value.resize(cut);
    return value;
  }
  if (key.empty() || !base::utf8_valid(key) || base::utf8_length(key) != 1) return std::nullopt;
  value += key;
  return value;
}

// UI Events §5.3.2: "code" of the keys the engine names; a printable key
// gives its letter or digit code, anything else the empty text.
std::string key_code_of(std::string_view key) {
  if (key.size() == 1) {
    const char c = key[0];
    if (c >= 'a' && c <= 'z') return std::string("Key") + static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return std::string("Key") + c;
    if (c >= '0' && c <= '9') return std::string("Digit") + c;
    if (c == ' ') return "Space";
    return std::string();
  }
  static constexpr std::string_view kNamed[] = {"Backspace", "Enter",     "Tab",       "Escape",    "ArrowLeft",
                                                "ArrowRight", "ArrowUp",  "ArrowDown", "Delete",    "Home",
                                                "End",       "PageUp",    "PageDown"};
  if (std::find(std::begin(kNamed), std::end(kNamed), key) != std::end(kNamed)) return std::string(key);
  return std::string();
}

Value keyboard_event(std::string_view type, std::string_view key) {
  return trusted_event(type, EventInterface::KeyboardEvent, true, true,
                       {{"key", Value::from_str(key)},
                        {"code", Value::from_string(key_code_of(key))},
                        {"repeat", Value::boolean(false)},
                        {"isComposing", Value::boolean(false)},
                        {"view", Value::null()}});
}

Value input_event(std::string_view data, std::string_view input_type) {
  return trusted_event("input", EventInterface::InputEvent, true, false,
                       {{"data", data.empty() ? Value::null() : Value::from_str(data)},
                        {"inputType", Value::from_str(input_type)},
                        {"isComposing", Value::boolean(false)}});
}

void write_value(const dom::SharedDocument& doc, size_t node, std::string_view value) {
  set_node_expando(doc, node, kUserEditedKey, Value::boolean(true));
  store_control_value(doc, node, std::string(value));
}

// A click's point in the coordinate systems a mouse event reports (CSSOM
// View §12.1): the viewport's (client, and screen with the window at the
// screen's origin), the page's and the target's padding box's (offset).
struct PointerPlace {
  double client_x = 0, client_y = 0, page_x = 0, page_y = 0, offset_x = 0, offset_y = 0;
};

PointerPlace pointer_place(size_t node, std::optional<ClickPoint> at) {
  const NodeBox box = ensure_layout(node);
  const ScrollOffset scroll = scroll_offset();
  PointerPlace p;
  if (at) {
    p.client_x = at->client_x;
    p.client_y = at->client_y;
  } else {
    p.client_x = box.x + box.width / 2 - scroll.x;
    p.client_y = box.y + box.height / 2 - scroll.y;
  }
  p.page_x = p.client_x + scroll.x;
  p.page_y = p.client_y + scroll.y;
  p.offset_x = p.page_x - box.x;
  p.offset_y = p.page_y - box.y;
  return p;
}

Value mouse_event(std::string_view type, bool cancelable, double detail, const PointerPlace& at) {
  Fields fields = mouse_event_fields();
  const Fields placed = {{"clientX", Value::number(at.client_x)}, {"clientY", Value::number(at.client_y)},
                         {"screenX", Value::number(at.client_x)}, {"screenY", Value::number(at.client_y)},
                         {"x", Value::number(at.client_x)},       {"y", Value::number(at.client_y)},
                         {"pageX", Value::number(at.page_x)},     {"pageY", Value::number(at.page_y)},
                         {"offsetX", Value::number(at.offset_x)}, {"offsetY", Value::number(at.offset_y)}};
  for (auto& [key, value] : fields)
    for (const auto& [name, v] : placed)
      if (key == name) value = v;
  for (auto& [k, v] : Fields{{"composed", Value::boolean(true)},
                             {"detail", Value::number(detail)},
                             {"button", Value::number(0)},
                             {"buttons", Value::number(type == "mousedown" ? 1 : 0)},
                             {"view", Value::null()}})
    fields.emplace_back(std::move(k), std::move(v));
  return trusted_event(type, EventInterface::MouseEvent, true, cancelable, std::move(fields));
}

// HTML §6.6.3 focusing steps of a click: the nearest focusable inclusive
// ancestor, else the focus goes (the body is the active element then).
// A move of the focus fires the focus update steps' events.
void focus_for_click(Vm& vm, const dom::SharedDocument& doc, size_t node) {
  std::optional<size_t> before, after;
  {
    auto d = doc->borrow_mut();
    if (!d->contains(node)) return;
    before = d->focused();
    std::optional<size_t> at = node;
    for (size_t steps = 0; at && steps <= kMaxDocumentNodes; ++steps, at = d->parent(*at)) {
      if (d->is_focusable(*at)) {
        d->focus(*at);
        break;
      }
    }
    if (!at && before) d->blur(*before);
    after = d->focused();
  }
  if (before != after) (void)run_focus_update(vm, doc, before, after);
}

}  // namespace

std::vector<std::string> typed_keys(std::string_view text) {
  std::vector<std::string> keys;
  for (size_t i = 0; i < text.size();) {
    size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    keys.emplace_back(text.substr(i, n));
    i += n;
  }
  return keys;
}

void deliver_key(Vm& vm, const dom::SharedDocument& doc, std::string_view key) {
  size_t target = 0;
  bool editable = false;
  {
    auto d = doc->borrow();
    const std::optional<size_t> focused = d->focused();
    if (!focused || !d->contains(*focused)) return;
    target = *focused;
    editable = takes_typed_text(*d, target) && !d->has_attribute(target, "readonly") &&
               !is_disabled_control(*d, target);
  }
  // UI Events §5.4.2: a cancelled keydown has no default action (no
  // keypress, no edit).
  const bool go_on = fire(vm, doc, target, keyboard_event("keydown", key));
  if (go_on) {
    const bool character = key.size() >= 1 && base::utf8_valid(key) && base::utf8_length(key) == 1;
    if (character || key == "Enter") (void)fire(vm, doc, target, keyboard_event("keypress", key));
    if (editable) {
      std::string current;
      bool still_editable = false;
      {
        auto d = doc->borrow();
        still_editable = d->contains(target) && takes_typed_text(*d, target);
        if (still_editable) current = current_control_value(*d, target);
      }
      std::optional<std::string> next = still_editable ? value_after_key(current, key) : std::nullopt;
      if (next && *next != current) {
        write_value(doc, target, *next);
        const bool deleting = key == "Backspace";
        (void)fire(vm, doc, target, input_event(deleting ? std::string_view() : key,
                                                 deleting ? "deleteContentBackward" : "insertText"));
      }
    }
  }
  (void)fire(vm, doc, target, keyboard_event("keyup", key));
  if (go_on && key == "Enter" && editable) {
    (void)fire(vm, doc, target, trusted_event("change", EventInterface::Event, true, false));
    submit_implicitly(vm, doc, target);
  }
}

bool deliver_click(Vm& vm, const dom::SharedDocument& doc, size_t node, std::optional<ClickPoint> at) {
  {
    auto d = doc->borrow();
    if (!d->contains(node)) return false;
    // HTML §4.10.18.5: a disabled form control takes no clicks.
    if (is_disabled_control(*d, node)) return false;
  }
  const PointerPlace place = pointer_place(node, at);
  (void)fire(vm, doc, node, mouse_event("mousedown", true, 1, place));
  focus_for_click(vm, doc, node);
  (void)fire(vm, doc, node, mouse_event("mouseup", true, 1, place));
  // The click's activation behaviour runs inside its dispatch. A user's
  // click also leaves its check marks in the checked attributes, which the
  // painted page reads.
  CheckednessLog changed;
  const bool delivered = fire(vm, doc, node, mouse_event("click", true, 1, place));
  for (size_t input : changed.nodes) {
    std::optional<std::string> old;
    {
      auto d = doc->borrow_mut();
      if (!d->contains(input)) continue;
      const bool checked = input_checkedness(*d, input);
      if (std::optional<std::string_view> v = d->get_attribute(input, "checked")) old = std::string(*v);
      if (checked == old.has_value()) continue;
      if (checked) d->set_attribute(input, "checked", "");
      else d->remove_attribute(input, "checked");
    }
    note_attribute_change(doc, input, "checked", std::move(old));
  }
  return delivered;
}

void set_control_value(Vm& vm, const dom::SharedDocument& doc, size_t node, std::string_view text) {
  {
    auto d = doc->borrow();
    if (!d->contains(node) || !d->node(node).element()) return;
  }
  write_value(doc, node, text);
  (void)fire(vm, doc, node, input_event(text, "insertReplacementText"));
  (void)fire(vm, doc, node, trusted_event("change", EventInterface::Event, true, false));
}

void dispatch_resize(Vm& vm, const dom::SharedDocument& doc, float width, float height) {
  set_viewport_size(non_negative(width), non_negative(height));
  const size_t root = doc->borrow()->root();
  (void)fire(vm, doc, root, trusted_event("resize", EventInterface::UIEvent, false, false));
}

void dispatch_scroll(Vm& vm, const dom::SharedDocument& doc, float y) {
  t_scroll_offset = {0.0f, non_negative(y)};
  const size_t root = doc->borrow()->root();
  // CSSOM View §13.1: a viewport scroll fires "scroll" at the document,
  // bubbling (to the window, which the document wrapper also is).
  (void)fire(vm, doc, root, trusted_event("scroll", EventInterface::Event, true, false));
}

ScrollOffset scroll_offset() { return t_scroll_offset; }

void set_scroll_offset(ScrollOffset offset) { t_scroll_offset = offset; }

void reset_scroll_offset() {
  t_scroll_offset = {};
  reset_element_scroll_offsets();
}

}  // namespace js
