// The window of a page's or a frame's realm, as the realm's global object.
// It is an object of its own: it is not the document, reads none of the
// document's or a node's members, and keeps its own properties apart from
// the document's. Its event listeners and handler properties are its own,
// kept under kWindowNode, where every dispatch path meets them right after
// the document (HTML §7.2: the Window is the Document's event parent); the
// EventTarget methods it shares with the document run through that node.
#include <cstdint>
#include <string_view>

#include "dom/binding_records.h"
#include "dom/document_members.h"
#include "dom/event_handlers.h"
#include "js/child_frames.h"
#include "js/dom_bindings.h"
#include "js/input_delivery.h"
#include "js/vm.h"

namespace js {

namespace {

// Members the window answers through its document node: the EventTarget
// methods (which keep a window's listeners under its own id), scrolling, focus, messaging and
// the selection.
bool is_member_of_document_node(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "addEventListener", "removeEventListener", "dispatchEvent", "scrollTo", "scrollBy", "scroll",
      "postMessage",      "getSelection",        "focus",         "blur",     "location"};
  for (std::string_view n : kNames)
    if (n == name) return true;
  return false;
}

size_t root_of(const dom::SharedDocument& doc) { return doc->borrow()->root(); }

bool is_handler_name(const dom::SharedDocument& doc, std::string_view name) {
  if (!name.starts_with("on")) return false;
  auto d = doc->borrow();
  return is_event_handler_of(*d, kWindowNode, name);
}

}  // namespace

std::optional<Value> window_own_property(const dom::SharedDocument& doc, std::string_view name) {
  return node_expando(doc, kWindowNode, name);
}

void set_window_own_property(const dom::SharedDocument& doc, std::string_view name, Value v) {
  set_node_expando(doc, kWindowNode, name, std::move(v));
}

bool delete_window_own_property(const dom::SharedDocument& doc, std::string_view name) {
  (void)delete_node_expando(doc, kWindowNode, name);
  return true;
}

std::vector<std::string> window_own_keys(const dom::SharedDocument& doc) {
  return node_expando_names(doc, kWindowNode);
}

Value get_window_property(const dom::SharedDocument& doc, std::string_view name) {
  const size_t root = root_of(doc);
  if (name == "document") return Value::new_dom_node(doc, root);
  if (name == "window" || name == "self" || name == "globalThis") return Value::new_window(doc, root);
  if (is_handler_name(doc, name)) return event_handler_idl_get(doc, kWindowNode, name);
  if (std::optional<Value> own = window_own_property(doc, name)) return std::move(*own);
  if (is_member_of_document_node(name))
    if (Value v = get_dom_property(doc, root, name); !v.is_undefined()) return v;
  if (Value v = read_window_member(name); !v.is_undefined()) return v;
  if (name == "innerWidth") return Value::number(viewport_size().width);
  if (name == "innerHeight") return Value::number(viewport_size().height);
  if (name == "scrollX" || name == "pageXOffset") return Value::number(scroll_offset().x);
  if (name == "scrollY" || name == "pageYOffset") return Value::number(scroll_offset().y);
  if (Value v = read_frame_window_member(doc, name); !v.is_undefined()) return v;
  if (Vm* vm = current_vm())
    if (std::optional<Value> v = read_realm_binding(*vm, doc, name)) return std::move(*v);
  return Value();
}

Completion set_window_property(const dom::SharedDocument& doc, std::string_view name, const Value& v) {
  if (is_handler_name(doc, name)) {
    event_handler_idl_set(doc, kWindowNode, name, v);
    return Completion::normal(Value());
  }
  if (name == "location") return set_dom_property(doc, root_of(doc), name, v);
  set_window_own_property(doc, name, v);
  return Completion::normal(Value());
}

}  // namespace js
