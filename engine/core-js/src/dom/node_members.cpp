// Node members answered from the node's record: each table entry reads the
// document under the caller's shared borrow and makes fresh wrappers.
#include "dom/node_members.h"

#include "dom/event_dispatch.h"
#include "dom/class_list.h"
#include "dom/constraint_validity.h"
#include "dom/dataset_map.h"
#include "dom/style_declaration.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/unicode.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/dom_wrappers.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

struct MemberContext {
  const dom::SharedDocument& handle;
  const dom::Document& doc;
  size_t node;
  const dom::Node& record() const { return doc.node(node); }
  Value wrap(size_t n) const { return Value::new_dom_node(handle, n); }
  Value wrap_or_null(std::optional<size_t> n) const { return n ? wrap(*n) : Value::null(); }
  bool is_character_data() const {
    const dom::NodeKind k = record().kind();
    return k == dom::NodeKind::Text || k == dom::NodeKind::Comment || k == dom::NodeKind::ProcessingInstruction;
  }
};

// ---- names ----

Value namespace_uri_of(const MemberContext& m) {
  const dom::ElementData* e = m.record().element();
  if (!e) return Value::null();
  std::optional<std::string_view> uri = m.doc.namespace_uri(e->ns);
  return uri ? Value::from_str(*uri) : Value::null();
}

// The tag as stored: lower case for parsed HTML, the SVG and MathML
// spelling ("foreignObject") for foreign elements, the local name given to
// createElementNS (DOM §4.9 localName).
Value local_name_of(const MemberContext& m) {
  const dom::ElementData* e = m.record().element();
  return e ? Value::from_str(e->tag) : Value();
}

Value prefix_of(const MemberContext& m) {
  if (!m.record().is_element()) return Value();
  std::optional<std::string_view> prefix = m.doc.element_prefix(m.node);
  return prefix ? Value::from_str(*prefix) : Value::null();
}

// ---- character data ----

// The length in UTF-16 code units of stored (valid UTF-8) text: every byte
// that does not continue a sequence starts one unit, and a four-byte
// sequence (a code point past U+FFFF) is a surrogate pair.
double scalar_count(std::string_view text) {
  return static_cast<double>(std::count_if(text.begin(), text.end(), [](char c) {
                               return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
                             }) +
                             std::count_if(text.begin(), text.end(), [](char c) {
                               return (static_cast<unsigned char>(c) & 0xF8) == 0xF0;
                             }));
}

Value own_text(const MemberContext& m) {
  if (!m.is_character_data()) return Value();
  return Value::from_str(*m.record().text());
}

Value text_length(const MemberContext& m) {
  if (!m.is_character_data()) return Value();
  return Value::number(scalar_count(*m.record().text()));
}

// ---- element-only navigation ----

Value end_element_child(const MemberContext& m, bool first) {
  const std::vector<size_t>& kids = m.record().children;
  auto is_element = [&](size_t k) { return m.doc.contains(k) && m.doc.node(k).is_element(); };
  if (first) {
    auto it = std::find_if(kids.begin(), kids.end(), is_element);
    return it == kids.end() ? Value::null() : m.wrap(*it);
  }
  auto it = std::find_if(kids.rbegin(), kids.rend(), is_element);
  return it == kids.rend() ? Value::null() : m.wrap(*it);
}

// DOM nextElementSibling / previousElementSibling: among the parent's
// element children; a receiver that is not one of them has none.
Value element_sibling(const MemberContext& m, bool next) {
  std::optional<size_t> parent = parent_node_of(m.doc, m.node);
  if (!parent || !m.record().is_element()) return Value::null();
  const std::vector<size_t>& kids = m.doc.node(*parent).children;
  auto at = std::find(kids.begin(), kids.end(), m.node);
  if (at == kids.end()) return Value::null();
  if (next) {
    for (auto it = at + 1; it != kids.end(); ++it)
      if (m.doc.node(*it).is_element()) return m.wrap(*it);
  } else {
    for (auto it = at; it != kids.begin();)
      if (m.doc.node(*--it).is_element()) return m.wrap(*it);
  }
  return Value::null();
}

Value child_element_count(const MemberContext& m) {
  const std::vector<size_t>& kids = m.record().children;
  return Value::number(static_cast<double>(
      std::count_if(kids.begin(), kids.end(), [&](size_t k) { return m.doc.node(k).is_element(); })));
}

// ---- template contents and shadow links ----

bool is_template(const MemberContext& m) {
  const dom::ElementData* e = m.record().element();
  return e && base::to_ascii_lower(e->tag) == "template";
}

// A template's contents (its first Fragment child; the template itself
// when it has none). A meta element's content attribute keeps its HTML
// reflection; every other receiver: undefined.
Value content_of(const MemberContext& m) {
  if (is_template(m)) {
    for (size_t child : m.record().children)
      if (m.doc.node(child).kind() == dom::NodeKind::Fragment) return m.wrap(child);
    return m.wrap(m.node);
  }
  if (m.record().is_element() && m.doc.tag(m.node) == "meta")
    return Value::from_str(m.doc.get_attribute(m.node, "content").value_or(std::string_view()));
  return Value();
}

Value shadow_root_member(const MemberContext& m) {
  std::optional<size_t> root = m.doc.shadow_root_of(m.node);
  if (!root) return Value::null();
  if (std::optional<Value> closed = node_expando(m.node, "__shadow_closed"); closed && closed->to_boolean())
    return Value::null();
  return m.wrap(*root);
}

Value host_member(const MemberContext& m) {
  if (!m.doc.is_shadow_root(m.node)) return Value();
  return m.wrap_or_null(m.record().parent);
}

// ---- the attribute list ----

Value attribute_object(const Value& self, size_t index) {
  return self.is_object() ? get_own(self, std::to_string(index)).value_or(Value::null()) : Value::null();
}

Completion attributes_item_native(const Value& self, const Value* args, size_t argc) {
  const double n = arg_at(args, argc, 0).to_number();
  const double length = self.is_object() ? get_own(self, "length").value_or(Value()).to_number() : 0;
  if (!(n >= 0) || !(n < length)) return Completion::normal(Value::null());
  return Completion::normal(attribute_object(self, static_cast<size_t>(n)));
}

Completion attributes_named_item_native(const Value& self, const Value* args, size_t argc) {
  const std::string wanted = argc ? args[0].to_string() : std::string("undefined");
  const double length = self.is_object() ? get_own(self, "length").value_or(Value()).to_number() : 0;
  for (size_t i = 0; static_cast<double>(i) < length; ++i) {
    Value entry = attribute_object(self, i);
    if (entry.is_object() && get_own(entry, "name").value_or(Value()).to_string() == wanted)
      return Completion::normal(entry);
  }
  return Completion::normal(Value::null());
}

// An Attr object for one attribute of the element (DOM §4.9.2): its
// qualified name, parts and value, with the element as its owner.
Value make_attr_object(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                       const dom::ElementData& e, const dom::Attribute& a) {
  const std::string_view local = dom::Document::attribute_local_name(a);
  const std::optional<std::string_view> prefix = dom::Document::attribute_prefix(a);
  const std::optional<std::string_view> uri = doc.namespace_uri(dom::Document::attribute_namespace(e, a));
  const std::string qualified = prefix ? std::string(*prefix) + ':' + std::string(local) : std::string(local);
  return Value::object_from_pairs({{"name", Value::from_string(qualified)},
                                   {"localName", Value::from_str(local)},
                                   {"prefix", prefix ? Value::from_str(*prefix) : Value::null()},
                                   {"namespaceURI", uri ? Value::from_str(*uri) : Value::null()},
                                   {"value", Value::from_str(a.value)},
                                   {"specified", Value::boolean(true)},
                                   {"ownerElement", Value::new_dom_node(handle, node)}});
}

// The element's attributes in their order (DOM §4.9.1: a NamedNodeMap
// lists the attribute list in order), each as make_attr_object makes it,
// then length, item and getNamedItem.
Value attributes_of(const MemberContext& m) {
  std::vector<std::pair<std::string, Value>> entries;
  const dom::ElementData* e = m.record().element();
  const size_t count = e ? e->attrs.size() : 0;
  entries.reserve(count + 3);
  // Each entry is made from its attribute in place: looking every one up by
  // name again made listing an element of n attributes cost n^2 compares.
  for (size_t i = 0; i < count; ++i)
    entries.emplace_back(std::to_string(i), make_attr_object(m.handle, m.doc, m.node, *e, e->attrs[i]));
  entries.emplace_back("length", Value::number(static_cast<double>(count)));
  entries.emplace_back("item", shared_native(attributes_item_native));
  entries.emplace_back("getNamedItem", shared_native(attributes_named_item_native));
  return Value::object_from_pairs(std::move(entries));
}

// ---- reflections (HTML §2.6.1) ----

Value text_reflection(const MemberContext& m, std::string_view attribute) {
  return Value::from_str(m.doc.get_attribute(m.node, attribute).value_or(std::string_view()));
}

Value nullable_reflection(const MemberContext& m, std::string_view attribute) {
  std::optional<std::string_view> v = m.doc.get_attribute(m.node, attribute);
  return v ? Value::from_str(*v) : Value::null();
}

Value boolean_reflection(const MemberContext& m, std::string_view attribute) {
  return Value::boolean(m.doc.has_attribute(m.node, attribute));
}

Value number_reflection(const MemberContext& m, std::string_view attribute, double fallback) {
  std::optional<std::string_view> v = m.doc.get_attribute(m.node, attribute);
  double parsed = 0;
  if (v && parse_number_text(base::trim_white_space(*v), parsed)) return Value::number(parsed);
  return Value::number(fallback);
}

Value nonce_of(const MemberContext& m) {
  if (!m.record().is_element()) return Value();
  const std::string_view tag = m.doc.tag(m.node);
  if (tag != "link" && tag != "style" && tag != "script") return Value();
  return text_reflection(m, "nonce");
}

// ---- trivial methods ----

Completion answer_true(const Value&, const Value*, size_t) { return Completion::normal(Value::boolean(true)); }
Completion answer_false(const Value&, const Value*, size_t) { return Completion::normal(Value::boolean(false)); }
Completion answer_empty_text(const Value&, const Value*, size_t) { return Completion::normal(Value::from_str("")); }
Completion answer_resolved_promise(const Value&, const Value*, size_t) {
  return Completion::normal(new_promise(1, Value()));
}

Value node_type_constant(std::string_view name) {
  for (const auto& [key, number] : kNodeTypeConstants)
    if (key == name) return Value::number(number);
  return Value();
}

// DOM §4.6 DocumentType: name, publicId and systemId ("" when absent).
Value doctype_member(const MemberContext& m, std::string_view name) {
  const dom::Node& n = m.record();
  if (n.kind() != dom::NodeKind::Doctype) return Value();
  const dom::DoctypeData& d = *n.doctype();
  if (name == "name") return Value::from_str(d.name);
  if (name == "publicId") return Value::from_str(d.public_id ? std::string_view(*d.public_id) : std::string_view());
  return Value::from_str(d.system_id ? std::string_view(*d.system_id) : std::string_view());
}

// The interface object of the node's most specific interface, as the
// realm's global of that name holds it (the wrapper's "constructor").
Value interface_object_of(const MemberContext& m) {
  std::string_view name;
  const dom::Node& n = m.record();
  switch (n.kind()) {
    case dom::NodeKind::Document:
      name = m.doc.is_xml_document() ? "XMLDocument" : m.doc.is_xml() ? "Document" : "HTMLDocument";
      break;
    case dom::NodeKind::Doctype: name = "DocumentType"; break;
    case dom::NodeKind::Text: name = m.doc.is_cdata_section(m.node) ? "CDATASection" : "Text"; break;
    case dom::NodeKind::Comment: name = "Comment"; break;
    case dom::NodeKind::Fragment: name = m.doc.is_shadow_root(m.node) ? "ShadowRoot" : "DocumentFragment"; break;
    case dom::NodeKind::Element: {
      const dom::ElementData& e = *n.element();
      const std::optional<std::string_view> own = html_interface_name(e.tag);
      if (e.ns == dom::kHtmlNamespace) name = own.value_or("HTMLUnknownElement");
      else if (e.ns == dom::kSvgNamespace) name = own.value_or("SVGElement");
      else name = "Element";
      break;
    }
  }
  Vm* vm = current_vm();
  if (!vm) return Value();
  auto it = vm->globals.find(name);
  return it == vm->globals.end() ? Value() : it->second;
}

// The table: switch on the name's length, then compare.
Value read_member(const MemberContext& m, std::string_view name) {
  if (name.ends_with("_NODE")) return node_type_constant(name);
  if (name == "name" || name == "publicId" || name == "systemId")
    if (Value v = doctype_member(m, name); !v.is_undefined()) return v;
  switch (name.size()) {
    case 4:
      if (name == "host") return host_member(m);
      if (name == "slot") return text_reflection(m, "slot");
      if (name == "part") return text_reflection(m, "part");
      if (name == "role") return nullable_reflection(m, "role");
      break;
    case 5:
      if (name == "inert") return boolean_reflection(m, "inert");
      if (name == "style") return style_declaration_of(m.handle, m.node);
      if (name == "async") return boolean_reflection(m, "async");
      if (name == "defer") return boolean_reflection(m, "defer");
      if (name == "nonce") return nonce_of(m);
      if (name == "title") return text_reflection(m, "title");
      break;
    case 6:
      if (name == "length") return text_length(m);
      if (name == "prefix") return prefix_of(m);
      if (name == "hidden") return m.node == m.doc.root() ? Value::boolean(false) : boolean_reflection(m, "hidden");
      break;
    case 7:
      if (name == "content") return content_of(m);
      if (name == "dataset") return dataset_of(m.handle, m.node);
      if (name == "checked" && m.record().is_element() && m.doc.tag(m.node) == "input")
        return Value::boolean(input_checkedness(m.doc, m.node));
      if (name == "popover") return nullable_reflection(m, "popover");
      break;
    case 8:
      if (name == "tabIndex") return number_reflection(m, "tabindex", -1);
      if (name == "readOnly") return boolean_reflection(m, "readonly");
      if (name == "disabled" && m.record().is_element()) return boolean_reflection(m, "disabled");
      if (name == "required") return boolean_reflection(m, "required");
      if (name == "multiple") return boolean_reflection(m, "multiple");
      if (name == "hasFocus") return shared_native(answer_true);
      break;
    case 9:
      if (name == "localName") return local_name_of(m);
      if (name == "classList") return class_list_of(m.handle, m.node);
      if (name == "wholeText") return own_text(m);
      if (name == "accessKey") return text_reflection(m, "accesskey");
      if (name == "ariaLabel") return nullable_reflection(m, "aria-label");
      if (name == "autofocus") return boolean_reflection(m, "autofocus");
      break;
    case 10:
      if (name == "shadowRoot") return shadow_root_member(m);
      if (name == "attributes") return attributes_of(m);
      if (name == "ariaHidden") return nullable_reflection(m, "aria-hidden");
      if (name == "noValidate") return boolean_reflection(m, "novalidate");
      break;
    case 11:
      if (name == "constructor") return interface_object_of(m);
      break;
    case 12:
      if (name == "namespaceURI") return namespace_uri_of(m);
      break;
    case 14:
      if (name == "scrollIntoView") return shared_native(noop_native);
      break;
    case 17:
      if (name == "firstElementChild") return end_element_child(m, true);
      if (name == "childElementCount") return child_element_count(m);
      if (name == "queryCommandState") return shared_native(answer_false);
      if (name == "queryCommandValue") return shared_native(answer_empty_text);
      if (name == "setCustomValidity" && m.record().is_element()) {
        const std::string_view tag = m.doc.tag(m.node);
        if (tag == "input" || tag == "select" || tag == "textarea") return shared_native(set_custom_validity_native);
        return shared_native(noop_native);
      }
      if (name == "setPointerCapture") return shared_native(noop_native);
      if (name == "hasPointerCapture") return shared_native(answer_false);
      if (name == "requestFullscreen") return shared_native(answer_resolved_promise);
      break;
    case 16:
      if (name == "lastElementChild") return end_element_child(m, false);
      break;
    case 18:
      if (name == "nextElementSibling") return element_sibling(m, true);
      if (name == "requestPointerLock") return shared_native(answer_resolved_promise);
      break;
    case 19:
      if (name == "queryCommandEnabled") return shared_native(answer_false);
      break;
    case 21:
      if (name == "releasePointerCapture") return shared_native(noop_native);
      break;
    case 22:
      if (name == "previousElementSibling") return element_sibling(m, false);
      if (name == "scrollIntoViewIfNeeded") return shared_native(noop_native);
      break;
    default: break;
  }
  return Value();
}

}  // namespace

Value attribute_object_of(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                          std::string_view key) {
  const dom::ElementData* e = doc.node(node).element();
  if (!e) return Value::null();
  for (const dom::Attribute& a : e->attrs)
    if (a.name == key) return make_attr_object(handle, doc, node, *e, a);
  return Value::null();
}

std::optional<size_t> parent_node_of(const dom::Document& doc, size_t node) {
  if (doc.node(node).kind() == dom::NodeKind::Fragment) return std::nullopt;
  return doc.node(node).parent;
}

std::vector<size_t> listed_children(const dom::Document& doc, size_t node) {
  std::vector<size_t> out;
  for (size_t child : doc.node(node).children)
    if (doc.node(child).kind() != dom::NodeKind::Fragment) out.push_back(child);
  return out;
}

Value read_tree_member(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                       std::string_view name) {
  return read_member(MemberContext{handle, doc, node}, name);
}

}  // namespace js
