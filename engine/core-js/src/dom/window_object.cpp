// The window of a page's or a frame's realm, as the realm's global object.
// It is an object of its own: it is not the document, reads none of the
// document's or a node's members, and keeps its own properties apart from
// the document's. Its event listeners and handler properties are its own,
// kept under kWindowNode, where every dispatch path meets them right after
// the document (HTML §7.2: the Window is the Document's event parent); the
// EventTarget methods it shares with the document run through that node.
#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <string_view>

#include "dom/binding_records.h"
#include "dom/document_members.h"
#include "dom/event_handlers.h"
#include "dom/viewport_objects.h"
#include "js/child_frames.h"
#include "js/dom_bindings.h"
#include "js/input_delivery.h"
#include "js/realm.h"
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

namespace {

// The members of the Window interface and its mixins, in the order a
// browser lists them (HTML §7.2, WebIDL §3.7: a [Global] interface's
// attributes and operations are the window's own, enumerable properties).
// Only those this window has are listed.
constexpr std::string_view kWindowMembers =
    "window self document name location customElements history navigation locationbar menubar personalbar "
    "scrollbars statusbar toolbar status closed frames length top opener parent frameElement navigator origin "
    "external screen innerWidth innerHeight scrollX pageXOffset scrollY pageYOffset visualViewport screenX "
    "screenY outerWidth outerHeight devicePixelRatio onpagereveal event clientInformation screenLeft screenTop "
    "onsearch onappinstalled onbeforeinstallprompt onabort onbeforeinput onbeforematch onbeforetoggle onblur "
    "oncancel oncanplay oncanplaythrough onchange onclick onclose oncommand oncontentvisibilityautostatechange "
    "oncontextlost oncontextmenu oncontextrestored oncuechange ondblclick ondrag ondragend ondragenter "
    "ondragleave ondragover ondragstart ondrop ondurationchange onemptied onended onerror onfocus onformdata "
    "oninput oninvalid onkeydown onkeypress onkeyup onload onloadeddata onloadedmetadata onloadstart "
    "onmousedown onmouseenter onmouseleave onmousemove onmouseout onmouseover onmouseup onmousewheel onpause "
    "onplay onplaying onprogress onratechange onreset onresize onscroll onscrollend onsecuritypolicyviolation "
    "onseeked onseeking onselect onslotchange onstalled onsubmit onsuspend ontimeupdate ontoggle "
    "onvolumechange onwaiting onwebkitanimationend onwebkitanimationiteration onwebkitanimationstart "
    "onwebkittransitionend onwheel onauxclick ongotpointercapture onlostpointercapture onpointerdown "
    "onpointermove onpointerup onpointercancel onpointerover onpointerout onpointerenter onpointerleave "
    "onselectstart onselectionchange onanimationcancel onanimationend onanimationiteration onanimationstart "
    "ontransitionrun ontransitionstart ontransitionend ontransitioncancel onafterprint onbeforeprint "
    "onbeforeunload onhashchange onlanguagechange onmessage onmessageerror onoffline ononline onpagehide "
    "onpageshow onpopstate onrejectionhandled onstorage onunhandledrejection onunload isSecureContext "
    "crossOriginIsolated scheduler performance trustedTypes crypto indexedDB localStorage sessionStorage alert "
    "atob blur btoa cancelAnimationFrame cancelIdleCallback captureEvents clearInterval clearTimeout close "
    "confirm createImageBitmap fetch find focus getComputedStyle getSelection matchMedia moveBy moveTo open "
    "postMessage print prompt queueMicrotask releaseEvents reportError requestAnimationFrame "
    "requestIdleCallback resizeBy resizeTo scroll scrollBy scrollTo setInterval setTimeout stop "
    "structuredClone cookieStore ondevicemotion ondeviceorientation ondeviceorientationabsolute "
    "onpointerrawupdate caches originAgentCluster speechSynthesis";

template <class F>
void for_each_window_member(F&& f) {
  std::string_view names = kWindowMembers;
  while (!names.empty()) {
    const size_t space = names.find(' ');
    f(names.substr(0, space));
    names = space == std::string_view::npos ? std::string_view() : names.substr(space + 1);
  }
}

bool is_window_member_name(std::string_view name) {
  bool found = false;
  for_each_window_member([&](std::string_view n) { found = found || n == name; });
  return found;
}

// The [LegacyUnforgeable] members (HTML §7.2) and the three fixed values
// (ECMA-262 §19.1): `delete` refuses them.
bool is_fixed_window_member(std::string_view name) {
  return name == "window" || name == "document" || name == "location" || name == "top" || name == "NaN" ||
         name == "Infinity" || name == "undefined";
}

// The Window members this window has, in the listing's order.
std::vector<std::string> present_window_members(const dom::SharedDocument& doc) {
  std::vector<std::string> out;
  for_each_window_member([&](std::string_view name) {
    const bool present = name.starts_with("on") ? is_handler_name(doc, name) : !get_window_property(doc, name).is_undefined();
    if (present) out.emplace_back(name);
  });
  return out;
}

// What script made on the window, in the order it was made: its var and
// function declarations, the names its assignments bound, and what it set
// on the window itself.
std::vector<std::string> script_made_window_keys(const dom::SharedDocument& doc) {
  std::vector<std::pair<uint64_t, std::string>> made = node_expando_entries(doc, kWindowNode);
  if (Vm* vm = current_vm())
    if (const GlobalBindings* g = realm_bindings_of(*vm, doc))
      g->for_each_script_name([&](std::string_view name, const ScriptGlobalNote& note) {
        if (note.made_by != ScriptGlobal::Lexical && !window_own_property(doc, name)) made.emplace_back(note.serial, name);
      });
  std::sort(made.begin(), made.end());
  std::vector<std::string> names;
  names.reserve(made.size());
  for (auto& [_, name] : made) names.push_back(std::move(name));
  return names;
}

}  // namespace

namespace {

// What the realm's deferred preludes make is the window's too: they run
// before script reads, writes, deletes or lists the window's members.
void run_window_preludes() {
  if (Vm* vm = current_vm(); vm && !vm->deferred_preludes.empty()) [[unlikely]]
    run_deferred_preludes(*vm);
}

}  // namespace

bool delete_window_own_property(const dom::SharedDocument& doc, std::string_view name) {
  run_window_preludes();
  if (delete_node_expando(doc, kWindowNode, name)) return true;
  if (is_fixed_window_member(name)) return false;
  Vm* vm = current_vm();
  GlobalBindings* g = vm ? realm_bindings_of(*vm, doc) : nullptr;
  if (!g || name.starts_with("__") || name == "this") return true;
  auto it = g->find(name);
  if (it == g->end()) return true;
  const ScriptGlobalNote* note = g->script_name(name);
  // ECMA-262 §9.1.1.4.7: a var or function declaration made a property
  // that is not configurable; a let binds no property to delete.
  if (note && note->made_by == ScriptGlobal::Declared) return false;
  if (note && note->made_by == ScriptGlobal::Lexical) return true;
  Value dropped = std::move(it->second);  // released after the map has let go of it
  g->erase(name);
  return true;
}

std::vector<std::string> window_own_keys(const dom::SharedDocument& doc) {
  run_window_preludes();
  std::vector<std::string> keys = present_window_members(doc);
  for (std::string& k : script_made_window_keys(doc)) keys.push_back(std::move(k));
  return keys;
}

std::vector<std::string> window_own_property_names(const dom::SharedDocument& doc) {
  run_window_preludes();
  std::vector<std::string> names;
  std::unordered_set<std::string> listed;
  auto add = [&](std::string_view name) {
    if (listed.insert(std::string(name)).second) names.emplace_back(name);
  };
  Vm* vm = current_vm();
  // The realm's built-ins and interfaces in the order it made them, then
  // the rest of what it bound.
  if (vm) {
    for (std::string_view name : realm_table_names()) {
      if (name.starts_with("__") || is_window_member_name(name)) continue;
      if (std::optional<RealmBinding> b = find_realm_binding(*vm, doc, name); b && !b->note) add(name);
    }
    std::vector<std::string> rest;
    if (const GlobalBindings* g = realm_bindings_of(*vm, doc))
      for (const auto& [key, value] : *g)
        if (!key.text.starts_with("__") && key.text != "this" && !g->script_name(key.text) &&
            !is_window_member_name(key.text) && !listed.contains(key.text))
          rest.push_back(key.text);
    std::sort(rest.begin(), rest.end());
    for (const std::string& name : rest) add(name);
  }
  for (const std::string& name : present_window_members(doc)) add(name);
  for (const std::string& name : script_made_window_keys(doc)) add(name);
  return names;
}

std::optional<WindowPropertyShape> window_property_shape(const dom::SharedDocument& doc, std::string_view name) {
  run_window_preludes();
  if (window_own_property(doc, name)) return WindowPropertyShape{true, true, true};
  Vm* vm = current_vm();
  if (!vm) return std::nullopt;
  std::optional<RealmBinding> b = find_realm_binding(*vm, doc, name);
  if (!b) {
    // A Window member the engine answers without a binding.
    if (!is_window_member_name(name)) return std::nullopt;
    const bool present = name.starts_with("on") ? is_handler_name(doc, name) : !get_window_property(doc, name).is_undefined();
    if (!present) return std::nullopt;
    return WindowPropertyShape{true, true, !is_fixed_window_member(name)};
  }
  if (b->note) return WindowPropertyShape{true, true, b->note->made_by != ScriptGlobal::Declared};
  if (name == "NaN" || name == "Infinity" || name == "undefined") return WindowPropertyShape{false, false, false};
  if (is_window_member_name(name)) return WindowPropertyShape{true, true, !is_fixed_window_member(name)};
  return WindowPropertyShape{true, false, true};
}

Value get_window_property(const dom::SharedDocument& doc, std::string_view name) {
  run_window_preludes();
  const size_t root = root_of(doc);
  if (name == "document") return Value::new_dom_node(doc, root);
  if (name == "window" || name == "self" || name == "globalThis") return Value::new_window(doc, root);
  if (is_handler_name(doc, name)) return event_handler_idl_get(doc, kWindowNode, name);
  if (node_accessors_defined()) [[unlikely]]
    if (std::optional<Value> getter = node_expando(doc, kWindowNode, std::string("__get_") + std::string(name))) {
      Vm* vm = current_vm();
      if (!vm || !is_callable(*getter)) return Value();
      Completion c = call_function(*vm, *getter, Value::new_window(doc, root), nullptr, 0);
      return c.thrown ? Value() : std::move(c.value);
    }
  if (std::optional<Value> own = window_own_property(doc, name)) return std::move(*own);
  if (is_member_of_document_node(name))
    if (Value v = get_dom_property(doc, root, name); !v.is_undefined()) return v;
  if (Value v = read_window_member(name); !v.is_undefined()) return v;
  if (name == "innerWidth") return Value::number(viewport_size().width);
  if (name == "innerHeight") return Value::number(viewport_size().height);
  if (Value v = read_viewport_member(name); !v.is_undefined()) return v;
  if (name == "scrollX" || name == "pageXOffset") return Value::number(scroll_offset().x);
  if (name == "scrollY" || name == "pageYOffset") return Value::number(scroll_offset().y);
  if (Value v = read_frame_window_member(doc, name); !v.is_undefined()) return v;
  if (Vm* vm = current_vm())
    if (std::optional<Value> v = read_realm_binding(*vm, doc, name)) return std::move(*v);
  // HTML §7.2.2.1: the browsing context's name, empty for this page until
  // script sets one (an own property then).
  if (name == "name") return Value::from_str("");
  // HTML §7.2.2.3: the window's named objects.
  return read_window_named_property(doc, name);
}

Completion set_window_property(const dom::SharedDocument& doc, std::string_view name, const Value& v) {
  run_window_preludes();
  if (is_handler_name(doc, name)) {
    event_handler_idl_set(doc, kWindowNode, name, v);
    return Completion::normal(Value());
  }
  if (name == "location") return set_dom_property(doc, root_of(doc), name, v);
  if (node_accessors_defined()) [[unlikely]]
    if (std::optional<Value> setter = node_expando(doc, kWindowNode, std::string("__set_") + std::string(name))) {
      Vm* vm = current_vm();
      if (!vm || !is_callable(*setter)) return Completion::normal(Value());
      Completion c = call_function(*vm, *setter, Value::new_window(doc, root_of(doc)), &v, 1);
      return c.thrown ? c : Completion::normal(Value());
    }
  // What the realm's own preludes put on the window is one of its
  // built-ins, bound as the others are.
  if (Vm* vm = current_vm())
    if (GlobalBindings* g = realm_bindings_of(*vm, doc); g && !g->notes_script_names && !name.starts_with("__")) {
      g->insert_or_assign(BindingKey(name), v);
      return Completion::normal(Value());
    }
  set_window_own_property(doc, name, v);
  return Completion::normal(Value());
}

}  // namespace js
