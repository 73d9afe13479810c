// `value instanceof ctor`. Constructed objects hold the prototype they were
// made with (and a class chain in "__ctorchain__") and built-in constructors
// carry brand slots, so the answer is a fixed order of slot tests.
#include <array>

#include "dom/document.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/dom_wrappers.h"
#include "js/event_objects.h"
#include "js/object.h"
#include "js/runtime_helpers.h"
#include "js/thread_lookups.h"
#include "js/vm.h"
#include "member_access.h"
#include "relational_ops.h"

namespace js {

namespace {

Completion answer(bool b) { return Completion::normal(Value::boolean(b)); }

// One compiled function: closures made from one definition share its entry
// in one code vector.
bool same_definition(const FnDef* a, const FnDef* b) {
  return a == b || (a->entry == b->entry && a->code == b->code);
}

bool is_function_of(const Value& candidate, const FnDef* def) {
  return candidate.is_function() && same_definition(candidate.fn_def(), def);
}

// An own "__ctorchain__" Array holding a Function of the definition.
bool chain_lists(const Value& object, const FnDef* def) {
  if (!object.is_object()) return false;
  std::optional<Value> chain = get_ctor_chain(*object.props());
  if (!chain || !chain->is_array()) return false;
  std::vector<Value> members = array_snapshot(Rc<ArrayData>::share(chain->array_data()));
  for (const Value& m : members)
    if (is_function_of(m, def)) return true;
  return false;
}

// A custom element is an instance of the class registered for its tag.
bool is_custom_element_instance(const Value& v, const Value& ctor) {
  std::string tag;
  {
    const dom::SharedDocument& doc = v.dom_document();
    if (!doc) return false;
    auto reading = doc->borrow();
    const dom::Document& d = *reading;
    size_t node = v.dom_node();
    if (!d.contains(node) || !d.node(node).is_element()) return false;
    tag = d.node(node).element()->tag;
  }
  std::optional<Value> def = ce_definition_lookup(tag);
  if (!def) return false;
  const FnDef* want = ctor.fn_def();
  return is_function_of(*def, want) || chain_lists(*def, want);
}

// Rule for a bytecode constructor: the object's own constructor slots.
// An object given the constructor's prototype object (Object.create, a
// "__proto__" literal) along its chain of at most 64 prototypes.
bool has_prototype_of(const Value& v, const Value& ctor) {
  std::optional<Value> proto = get_own(ctor, "prototype");
  if (!proto || !proto->is_object()) return false;
  std::optional<Value> next = get_prototype(v);
  for (int depth = 0; next && depth < 64; ++depth) {
    if (next->props() == proto->props()) return true;
    next = get_prototype(*next);
  }
  return false;
}

bool constructed_by(const Value& v, const Value& ctor) {
  if (v.is_array()) return has_prototype_of(v, ctor);
  if (!v.is_object()) return false;
  const FnDef* def = ctor.fn_def();
  if (chain_lists(v, def)) return true;
  return has_prototype_of(v, ctor);
}

// The interface names of a node, most specific first, by its kind.
bool node_has_interface(const Value& v, std::string_view name) {
  if (v.is_window()) return name == "Window" || name == "EventTarget";
  const dom::SharedDocument& doc = v.dom_document();
  if (!doc) return false;
  auto reading = doc->borrow();
  const dom::Document& d = *reading;
  const dom::Node& n = d.node(v.dom_node());
  auto among = [&](std::initializer_list<std::string_view> names) {
    for (std::string_view x : names)
      if (x == name) return true;
    return false;
  };
  switch (n.kind()) {
    case dom::NodeKind::Document:
      if (d.is_xml_document()) return among({"XMLDocument", "Document", "Node", "EventTarget"});
      if (d.is_xml()) return among({"Document", "Node", "EventTarget"});
      return among({"HTMLDocument", "Document", "Node", "EventTarget"});
    case dom::NodeKind::Doctype: return among({"DocumentType", "Node", "EventTarget"});
    case dom::NodeKind::Text:
      if (d.is_cdata_section(v.dom_node())) return among({"CDATASection", "Text", "CharacterData", "Node", "EventTarget"});
      return among({"Text", "CharacterData", "Node", "EventTarget"});
    case dom::NodeKind::Comment: return among({"Comment", "CharacterData", "Node", "EventTarget"});
    case dom::NodeKind::Fragment: return among({"DocumentFragment", "Node", "EventTarget"});
    case dom::NodeKind::ProcessingInstruction:
      return among({"ProcessingInstruction", "CharacterData", "Node", "EventTarget"});
    case dom::NodeKind::Element: {
      const dom::ElementData& e = *n.element();
      std::optional<std::string_view> own = html_interface_name(e.tag);
      if (e.ns == dom::kSvgNamespace) {
        if (own && *own == name) return true;
        return among({"SVGElement", "Element", "Node", "EventTarget"});
      }
      if (e.ns != dom::kHtmlNamespace) return among({"Element", "Node", "EventTarget"});
      if (own.value_or("HTMLUnknownElement") == name) return true;
      return among({"HTMLElement", "Element", "Node", "EventTarget"});
    }
  }
  return false;
}

bool own_present(const Value& v, std::string_view key) {
  return v.is_object() && find_own_property(*v.props(), key).has_value();
}

bool class_tag(const Value& v, std::string_view tag) { return v.is_object() && class_tag_is(v.props(), tag); }

// Whether `v` carries the brand of a built-in constructor.
bool has_brand(const Value& v, std::string_view brand) {
  if (brand.ends_with("Event")) return event_has_interface(v, brand);
  switch (brand.size() ? brand[0] : 0) {
    case 'A':
      if (brand == "Array") return v.is_array();
      if (brand == "ArrayBuffer") return is_array_buffer(v);
      break;
    case 'B':
      if (brand == "Blob") return is_blob(v);
      if (brand == "Boolean") return class_tag(v, "Boolean");
      if (brand == "BigInt") return class_tag(v, "BigInt");
      break;
    case 'D':
      if (brand == "Date") return class_tag(v, "Date");
      if (brand == "DOMMatrix") return class_tag(v, "DOMMatrix");
      break;
    case 'F':
      if (brand == "File") return class_tag(v, "File");
      if (brand == "Function")
        return v.is_function() || v.is_heap_kind(HeapKind::Native) || v.is_heap_kind(HeapKind::Intrinsic);
      if (brand == "FileReader") return class_tag(v, "FileReader");
      if (brand == "FormData") return own_present(v, "__fddata__");
      break;
    case 'H':
      if (brand == "Headers") return own_present(v, "__hdrs__");
      break;
    case 'M':
      if (brand == "Map") return own_present(v, "__mapdata__");
      break;
    case 'N':
      if (brand == "Number") return class_tag(v, "Number");
      break;
    case 'O':
      if (brand == "Object")
        return v.is_function() || v.is_array() || v.is_object() || v.is_heap_kind(HeapKind::Regex) ||
               v.is_heap_kind(HeapKind::Dom);
      break;
    case 'P':
      if (brand == "Promise") return is_promise(v);
      break;
    case 'R':
      if (brand == "RegExp") return v.is_heap_kind(HeapKind::Regex);
      if (brand == "Range") return class_tag(v, "Range");
      if (brand == "Request") return own_present(v, "__request__");
      if (brand == "Response") return own_present(v, "__body_bytes") && !own_present(v, "__request__");
      break;
    case 'S':
      if (brand == "Set") return own_present(v, "__setdata__");
      if (brand == "String") return class_tag(v, "String");
      if (brand == "Symbol") return class_tag(v, "Symbol");
      if (brand == "Selection") return class_tag(v, "Selection");
      break;
    case 'U':
      if (brand == "URL") return own_present(v, "__href__");
      if (brand == "URLSearchParams") return own_present(v, "__spdata__");
      break;
    case 'W':
      if (brand == "WeakMap") return own_present(v, "__weakmapdata__");
      if (brand == "WeakSet") return own_present(v, "__weaksetdata__");
      break;
    case 'X':
      if (brand == "XMLHttpRequest") return own_present(v, "__xhr__");
      break;
    default: break;
  }
  return v.is_object() && typed_array_tag_is(v.props(), brand);
}

// A constructor object's first text slot among the three decides.
bool instance_of_constructor_object(const Value& v, const Value& ctor) {
  static constexpr std::array<std::string_view, 3> kSlots = {"__dom_iface__", "__errctor__", "__brand__"};
  for (size_t slot = 0; slot < kSlots.size(); ++slot) {
    std::optional<Value> name = get_own(ctor, kSlots[slot]);
    if (!name || !name->is_str()) continue;
    std::string_view text = name->str();
    switch (slot) {
      case 0:
        // Node wrappers by their kind and tag; the collection objects the
        // bindings make (HTMLCollection, NodeList) by their class tag.
        if (v.is_object()) {
          // Other binding objects (NamedNodeMap, Attr) by their class tag
          // alone.
          const std::optional<Value> tag = get_own(v, "__class__");
          if (!is_html_collection(*v.props())) return tag && tag->is_str() && tag->str() == text;
          return tag && tag->is_str() ? tag->str() == text : text == "HTMLCollection";
        }
        return v.is_heap_kind(HeapKind::Dom) && node_has_interface(v, text);
      case 1: {
        if (!v.is_object()) return false;
        std::optional<Value> err = get_own(v, "__errname__");
        if (err && err->is_str()) return text == "Error" || err->str() == text;
        return has_prototype_of(v, ctor);
      }
      default: return has_brand(v, text);
    }
  }
  // No brand (Iterator, for one): OrdinaryHasInstance along the chain.
  return has_prototype_of(v, ctor);
}

// OrdinaryHasInstance (ECMA-262 §7.3.22) asked as script asks it, for a
// proxy on either side: the constructor's "prototype" through its get trap,
// the value's chain through getPrototypeOf traps, at most 64 links.
Completion has_instance_through_traps(Vm& vm, const Value& v, const Value& ctor) {
  if (!v.is_object() && !v.is_function()) return answer(false);
  Completion proto = read_member(vm, ctor, "prototype");
  if (proto.thrown) return proto;
  if (!proto.value.is_object() && !proto.value.is_function())
    return throw_error("TypeError: Function has non-object prototype '" + proto.value.to_string() +
                       "' in instanceof check");
  NativeFn get_prototype_of = object_static_native("getPrototypeOf");
  Value cur = v;
  for (int depth = 0; depth < 64; ++depth) {
    Completion next = get_prototype_of(Value(), &cur, 1);
    if (next.thrown) return next;
    if (!next.value.is_object() && !next.value.is_function()) return answer(false);
    if (next.value.bits() == proto.value.bits()) return answer(true);
    cur = std::move(next.value);
  }
  return answer(false);
}

}  // namespace

Completion instance_of(Vm& vm, const Value& v, const Value& ctor) {
  // A "@@hasInstance" method decides alone, for any right operand.
  if (ctor.is_heap()) {
    Value method = get_member(ctor, "@@hasInstance");
    if (is_callable(method)) {
      Completion c = call_function(vm, method, ctor, &v, 1);
      if (c.thrown) return c;
      return answer(c.value.to_boolean());
    }
  }
  if ((is_proxy(v) || is_proxy(ctor)) && is_callable(ctor))
    return has_instance_through_traps(vm, v, ctor);
  if (ctor.is_function()) {
    if (v.is_heap_kind(HeapKind::Dom) && is_custom_element_instance(v, ctor)) return answer(true);
    return answer(constructed_by(v, ctor));
  }
  // An async or generator function's chain starts at its kind's prototype.
  if (ctor.is_object() && function_kind_of(v) != FunctionKind::Normal) return has_instance_through_traps(vm, v, ctor);
  if (ctor.is_object()) return answer(instance_of_constructor_object(v, ctor));
  return answer(false);
}

}  // namespace js
