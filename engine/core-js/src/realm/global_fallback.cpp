// The last resort of a bare name: what script put on the global object
// (plain properties, getters) reads as a global name. The object's own list
// is read through copies, so a getter may change it freely.
#include "dom/viewport_objects.h"
#include "dom/document_members.h"
#include "dom/event_handlers.h"
#include "global_table.h"
#include "js/builtins.h"
#include "js/child_frames.h"
#include "js/conversions.h"
#include "js/dom_bindings.h"
#include "js/object.h"
#include "js/vm.h"
#include "interp/member_access.h"

namespace js {

namespace {

// The global object's chain ends at Object.prototype, so what that holds
// (toString, hasOwnProperty, a script's own additions) is a bare name too.
// Its "constructor" is not taken from there: on a window, Window's stands
// before it.
std::optional<Completion> inherited_from_object_prototype(const Vm& vm, std::string_view name) {
  if (name == "constructor") return std::nullopt;
  if (std::optional<Value> v = builtin_prototype_own(vm, "Object", name)) return Completion::normal(std::move(*v));
  // The methods ECMA-262 §20.1.3 gives Object.prototype, as any object reads them.
  static constexpr std::string_view kMethods[] = {
      "hasOwnProperty", "isPrototypeOf",    "propertyIsEnumerable", "toString",         "toLocaleString",
      "valueOf",        "__defineGetter__", "__defineSetter__",     "__lookupGetter__", "__lookupSetter__"};
  for (std::string_view method : kMethods)
    if (name == method) return Completion::normal(get_member(Value::object_from_pairs({}), name));
  return std::nullopt;
}

}  // namespace

std::optional<Completion> lookup_global_property(Vm& vm, std::string_view name) {
  if (vm.globals.empty()) return std::nullopt;
  // A name a deferred prelude makes, or the top level's this (the global
  // object): the preludes run now, and a binding they made answers.
  if (!vm.deferred_preludes.empty()) [[unlikely]] {
    if (name == "this") run_deferred_preludes(vm);
    else run_deferred_preludes_for(vm, name);
    if (auto made = vm.globals.find(name); made != vm.globals.end()) return Completion::normal(made->second);
  }
  auto it = vm.globals.find("globalThis");
  if (it == vm.globals.end()) return std::nullopt;
  // A page's global object is its window: what script set on it
  // (testharness.js exposes its functions so) reads as a global name.
  if (it->second.is_window()) {
    if (std::optional<Value> v = window_own_property(it->second.dom_document(), name))
      return Completion::normal(std::move(*v));
    // The window's event handlers (`onload`) are bare names too.
    if (name.starts_with("on")) {
      const dom::SharedDocument& doc = it->second.dom_document();
      bool handler = false;
      {
        auto d = doc->borrow();
        handler = is_event_handler_of(*d, kWindowNode, name);
      }
      if (handler) return Completion::normal(event_handler_idl_get(doc, kWindowNode, name));
    }
    // So are where the window sits among frames (frameElement, length).
    if (Value v = read_frame_window_member(it->second.dom_document(), name); !v.is_undefined())
      return Completion::normal(std::move(v));
    // The window's own EventTarget methods are bare names too.
    if (name == "addEventListener" || name == "removeEventListener" || name == "dispatchEvent" ||
        name == "postMessage")
      return Completion::normal(get_member(it->second, name));
    // So are its viewport and scroll members.
    if (name == "innerWidth" || name == "innerHeight" || name == "scrollX" || name == "scrollY" ||
        name == "pageXOffset" || name == "pageYOffset" || name == "scroll" || name == "scrollTo" ||
        name == "scrollBy" || is_viewport_member_name(name))
      return Completion::normal(get_member(it->second, name));
    if (std::optional<Completion> inherited = inherited_from_object_prototype(vm, name)) return inherited;
    // Last, the window's name and then its named objects (HTML §7.2.2.3):
    // elements by id, and iframes, embeds, forms, images and objects by name.
    if (name == "name") return Completion::normal(get_member(it->second, name));
    if (Value named = read_window_named_property(it->second.dom_document(), name); !named.is_undefined())
      return Completion::normal(std::move(named));
    return std::nullopt;
  }
  if (!it->second.is_object()) return std::nullopt;
  Value global_object = it->second;
  std::string key = script_key(name);
  if (std::optional<Value> getter = get_own(global_object, "__get_" + key);
      getter && (getter->is_function() || getter->is_heap_kind(HeapKind::Native)))
    return call_function(vm, *getter, global_object, nullptr, 0);
  if (std::optional<Value> v = get_own(global_object, key)) return Completion::normal(std::move(*v));
  return inherited_from_object_prototype(vm, name);
}

bool assign_global_property(Vm& vm, std::string_view name, const Value& v) {
  if (!name.starts_with("on")) return false;
  auto it = vm.globals.find("globalThis");
  if (it == vm.globals.end() || !it->second.is_window()) return false;
  const dom::SharedDocument& doc = it->second.dom_document();
  {
    auto d = doc->borrow();
    if (!is_event_handler_of(*d, kWindowNode, name)) return false;
  }
  event_handler_idl_set(doc, kWindowNode, name, v);
  return true;
}

namespace {

// Whether a row of the realm's table binds the name.
bool installed_by_realm(std::string_view name) {
  for (size_t i = 0; i < global_row_count(); ++i) {
    const GlobalRow row = global_row(i);
    if (row.kind != GlobalKind::Installer) {
      if (row.name == name) return true;
      continue;
    }
    std::string_view adds = row.adds;
    while (!adds.empty()) {
      size_t space = adds.find(' ');
      if (adds.substr(0, space) == name) return true;
      adds = space == std::string_view::npos ? std::string_view() : adds.substr(space + 1);
    }
  }
  return false;
}

}  // namespace

const std::vector<std::string_view>& realm_table_names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (size_t i = 0; i < global_row_count(); ++i) {
      const GlobalRow row = global_row(i);
      if (row.debugger_only) continue;
      if (row.kind != GlobalKind::Installer) {
        out.push_back(row.name);
        continue;
      }
      std::string_view adds = row.adds;
      while (!adds.empty()) {
        const size_t space = adds.find(' ');
        out.push_back(adds.substr(0, space));
        adds = space == std::string_view::npos ? std::string_view() : adds.substr(space + 1);
      }
    }
    return out;
  }();
  return names;
}

bool drop_deleted_global(Vm& vm, const Value& object, std::string_view name) {
  if (!object.is_object()) return true;
  auto global = vm.globals.find("globalThis");
  if (global == vm.globals.end() || !global->second.is_object() || global->second.props() != object.props())
    return true;
  // NaN, Infinity and undefined are fixed (ECMA-262 §19.1).
  if (name == "NaN" || name == "Infinity" || name == "undefined") return false;
  // A var or function declaration stays (ECMA-262 §9.1.1.4.7 via the
  // property's [[Configurable]] false); a let, const or class is no property.
  const ScriptGlobalNote* note = vm.globals.script_name(name);
  if (note && note->made_by == ScriptGlobal::Declared) return false;
  if (note && note->made_by == ScriptGlobal::Lexical) return true;
  if (name == "globalThis" || name.starts_with("__") || (!note && !installed_by_realm(name))) return true;
  Value dropped;  // released after the map has let go of it
  if (auto it = vm.globals.find(name); it != vm.globals.end()) {
    dropped = std::move(it->second);
    vm.globals.erase(name);
  }
  return true;
}

}  // namespace js
