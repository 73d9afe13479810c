// Node members answered from the node's record: each table entry reads the
// document under the caller's shared borrow and makes fresh wrappers.
#include "dom/query_natives.h"
#include "dom/node_members.h"

#include "dom/event_dispatch.h"
#include "dom/class_list.h"
#include "dom/constraint_validity.h"
#include "dom/dataset_map.h"
#include "dom/style_declaration.h"
#include "dom/node_limits.h"
#include "dom/qualified_names.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/unicode.h"
#include "js/buffers.h"
#include "js/custom_elements.h"
#include "js/thread_lookups.h"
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
// An Attr keeps its owner element and the attribute's stored key; its value
// reads and writes the owner's attribute now (DOM §4.9.2). One Attr stands
// for one attribute while it is on its element, so each read of it gives
// the same object. A NamedNodeMap keeps its owner: its length, indices,
// names and methods ask the element each time (DOM §4.9.1), and the element
// hands out one map for its whole life.

constexpr std::string_view kAttrKeySlot = "__attr_key__";
constexpr std::string_view kAttrDetachedSlot = "__attr_value__";
constexpr std::string_view kMapOwnerSlot = "__attr_owner__";

std::optional<Value> element_slot(const Value& self, std::string_view slot) {
  if (!self.is_object()) return std::nullopt;
  std::optional<Value> owner = get_own(self, slot);
  if (!owner || !is_node_wrapper(*owner)) return std::nullopt;
  return owner;
}

Completion attr_value_get(const Value& self, const Value*, size_t) {
  std::optional<Value> owner = element_slot(self, "ownerElement");
  const std::string key = get_own(self, kAttrKeySlot).value_or(Value::from_str("")).to_string();
  if (owner) {
    auto d = owner->dom_document()->borrow();
    if (d->contains(owner->dom_node()))
      if (std::optional<std::string_view> v = d->get_attribute_exact(owner->dom_node(), key))
        return Completion::normal(Value::from_str(*v));
  }
  return Completion::normal(get_own(self, kAttrDetachedSlot).value_or(Value::from_str("")));
}

// DOM "set an existing attribute value": through the owner (with its
// mutation records) while the attribute is still on it, else kept here.
Completion attr_value_set(const Value& self, const Value* args, size_t argc) {
  if (!self.is_object()) return Completion::normal(Value());
  const std::string value = arg_at(args, argc, 0).to_string();
  std::optional<Value> owner = element_slot(self, "ownerElement");
  const std::string key = get_own(self, kAttrKeySlot).value_or(Value::from_str("")).to_string();
  std::optional<std::string> old;
  if (owner) {
    auto d = owner->dom_document()->borrow_mut();
    if (d->contains(owner->dom_node()))
      if (std::optional<std::string_view> v = d->get_attribute_exact(owner->dom_node(), key)) {
        old = std::string(*v);
        d->set_attribute_exact(owner->dom_node(), key, value);
      }
  }
  if (old) note_attribute_change(owner->dom_document(), owner->dom_node(), key, std::move(old));
  set_property(self, kAttrDetachedSlot, Value::from_string(value));
  return Completion::normal(Value());
}

// The parts of an Attr (DOM §4.9.2) as script reads them.
struct AttrParts {
  std::string qualified;
  std::string_view local;
  std::optional<std::string_view> prefix, uri;
  Value owner;  // the element, or null
  std::string_view key, value;
};

Value attr_object(const AttrParts& p) {
  Value getter = shared_native(attr_value_get), setter = shared_native(attr_value_set);
  return Value::object_from_pairs({{"__class__", Value::from_str("Attr")},
                                   {"name", Value::from_string(p.qualified)},
                                   {"nodeName", Value::from_string(p.qualified)},
                                   {"nodeType", Value::number(2)},
                                   {"localName", Value::from_str(p.local)},
                                   {"prefix", p.prefix ? Value::from_str(*p.prefix) : Value::null()},
                                   {"namespaceURI", p.uri ? Value::from_str(*p.uri) : Value::null()},
                                   {"__get_value", getter},
                                   {"__set_value", setter},
                                   {"__get_nodeValue", getter},
                                   {"__set_nodeValue", setter},
                                   {"__get_textContent", getter},
                                   {"__set_textContent", setter},
                                   {"specified", Value::boolean(true)},
                                   {"ownerElement", p.owner},
                                   {std::string(kAttrKeySlot), Value::from_str(p.key)},
                                   {std::string(kAttrDetachedSlot), Value::from_str(p.value)}});
}

// An Attr object for one attribute of the element: its qualified name,
// parts and value, with the element as its owner.
Value make_attr_object(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                       const dom::ElementData& e, const dom::Attribute& a) {
  const std::string_view local = dom::Document::attribute_local_name(a);
  const std::optional<std::string_view> prefix = dom::Document::attribute_prefix(a);
  const std::string qualified = prefix ? std::string(*prefix) + ':' + std::string(local) : std::string(local);
  return attr_object({qualified, local, prefix, doc.namespace_uri(dom::Document::attribute_namespace(e, a)),
                      Value::new_dom_node(handle, node), a.name, a.value});
}

constexpr std::string_view kAttrKeptPrefix = "__attr_node:";
constexpr std::string_view kMapKeptAs = "__attributes_map";
// Whether any Attr was handed out: until then an attribute's removal has
// no Attr to let go, and the assignment path skips the look. A hint of the
// thread, read on every attribute change, so a plain thread value.
thread_local bool ATTRS_HANDED_OUT = false;

std::string attr_kept_as(std::string_view key) {
  std::string slot(kAttrKeptPrefix);
  slot += key;
  return slot;
}

// The element's Attr for its attribute `a`: the one handed out before,
// else a new one kept for the next read.
Value kept_attr_object(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                       const dom::ElementData& e, const dom::Attribute& a) {
  const std::string slot = attr_kept_as(a.name);
  if (std::optional<Value> kept = node_expando(handle, node, slot); kept && kept->is_object()) return *kept;
  Value attr = make_attr_object(handle, doc, node, e, a);
  set_node_expando(handle, node, slot, attr);
  ATTRS_HANDED_OUT = true;
  return attr;
}

// The stored key of the owner's first attribute that `matches`.
template <typename Match>
std::optional<std::string> owner_attribute_key(const Value& map, Match matches) {
  std::optional<Value> owner = element_slot(map, kMapOwnerSlot);
  if (!owner) return std::nullopt;
  auto d = owner->dom_document()->borrow();
  const dom::ElementData* e = d->contains(owner->dom_node()) ? d->node(owner->dom_node()).element() : nullptr;
  if (!e) return std::nullopt;
  for (const dom::Attribute& a : e->attrs)
    if (matches(*d, *e, a)) return a.name;
  return std::nullopt;
}

Value owner_attr_object(const Value& map, const std::optional<std::string>& key) {
  std::optional<Value> owner = element_slot(map, kMapOwnerSlot);
  if (!owner || !key) return Value::null();
  auto d = owner->dom_document()->borrow();
  if (!d->contains(owner->dom_node())) return Value::null();
  return attribute_object_of(owner->dom_document(), *d, owner->dom_node(), *key);
}

// getNamedItem(name): the qualified name, ASCII-lower-cased first on an
// HTML element of an HTML document (DOM "get an attribute by name").
std::optional<std::string> key_by_qualified_name(const Value& map, std::string name) {
  return owner_attribute_key(map, [&](const dom::Document&, const dom::ElementData& e, const dom::Attribute& a) {
    const std::string wanted = e.ns == dom::kHtmlNamespace ? base::to_ascii_lower(name) : name;
    const std::optional<std::string_view> prefix = dom::Document::attribute_prefix(a);
    const std::string_view local = dom::Document::attribute_local_name(a);
    const std::string qualified = prefix ? std::string(*prefix) + ':' + std::string(local) : std::string(local);
    return qualified == wanted;
  });
}

std::optional<std::string> key_by_namespace(const Value& map, const Value& ns, std::string local) {
  const std::optional<std::string> uri =
      ns.is_nullish() || ns.to_string().empty() ? std::nullopt : std::optional<std::string>(ns.to_string());
  return owner_attribute_key(map, [&](const dom::Document& doc, const dom::ElementData& e, const dom::Attribute& a) {
    const std::optional<std::string_view> have = doc.namespace_uri(dom::Document::attribute_namespace(e, a));
    const bool same_ns = have ? uri && *have == *uri : !uri;
    return same_ns && dom::Document::attribute_local_name(a) == local;
  });
}

Completion attributes_length_get(const Value& self, const Value*, size_t) {
  std::optional<Value> owner = element_slot(self, kMapOwnerSlot);
  if (!owner) return Completion::normal(Value::number(0));
  auto d = owner->dom_document()->borrow();
  const dom::ElementData* e = d->contains(owner->dom_node()) ? d->node(owner->dom_node()).element() : nullptr;
  return Completion::normal(Value::number(e ? static_cast<double>(e->attrs.size()) : 0));
}

Completion attributes_item_native(const Value& self, const Value* args, size_t argc) {
  const double n = arg_at(args, argc, 0).to_number();
  std::optional<Value> owner = element_slot(self, kMapOwnerSlot);
  if (!owner || !(n >= 0)) return Completion::normal(Value::null());
  auto d = owner->dom_document()->borrow();
  const dom::ElementData* e = d->contains(owner->dom_node()) ? d->node(owner->dom_node()).element() : nullptr;
  if (!e || !(n < static_cast<double>(e->attrs.size()))) return Completion::normal(Value::null());
  return Completion::normal(
      kept_attr_object(owner->dom_document(), *d, owner->dom_node(), *e, e->attrs[static_cast<size_t>(n)]));
}

Completion attributes_named_item_native(const Value& self, const Value* args, size_t argc) {
  const std::string wanted = argc ? args[0].to_string() : std::string("undefined");
  return Completion::normal(owner_attr_object(self, key_by_qualified_name(self, wanted)));
}

Completion attributes_named_item_ns_native(const Value& self, const Value* args, size_t argc) {
  const std::string local = argc > 1 ? args[1].to_string() : std::string("undefined");
  return Completion::normal(owner_attr_object(self, key_by_namespace(self, arg_at(args, argc, 0), local)));
}

// removeNamedItem and removeNamedItemNS: the removed Attr (now without an
// owner, keeping its value), or NotFoundError.
Completion remove_owner_attribute(const Value& self, const std::optional<std::string>& key) {
  std::optional<Value> owner = element_slot(self, kMapOwnerSlot);
  Value removed = owner_attr_object(self, key);
  if (!owner || !key || !removed.is_object())
    return Completion::thrown_value(new_dom_exception("NotFoundError", "no attribute of that name"));
  std::optional<std::string> old;
  {
    auto d = owner->dom_document()->borrow_mut();
    old = std::string(d->get_attribute_exact(owner->dom_node(), *key).value_or(""));
    d->remove_attribute_exact(owner->dom_node(), *key);
  }
  note_attribute_change(owner->dom_document(), owner->dom_node(), *key, std::move(old));
  return Completion::normal(removed);
}

Completion attributes_remove_named_item_native(const Value& self, const Value* args, size_t argc) {
  const std::string wanted = argc ? args[0].to_string() : std::string("undefined");
  return remove_owner_attribute(self, key_by_qualified_name(self, wanted));
}

Completion attributes_remove_named_item_ns_native(const Value& self, const Value* args, size_t argc) {
  const std::string local = argc > 1 ? args[1].to_string() : std::string("undefined");
  return remove_owner_attribute(self, key_by_namespace(self, arg_at(args, argc, 0), local));
}

// setNamedItem(attr) and setNamedItemNS(attr) (DOM "set an attribute"): an
// Attr owned by another element is refused with InUseAttributeError; the
// Attr's name and value go onto the owner, the Attr it replaced (or null)
// is returned and the given Attr now belongs to the owner.
Completion attributes_set_named_item_native(const Value& self, const Value* args, size_t argc) {
  const Value attr = arg_at(args, argc, 0);
  std::optional<Value> owner = element_slot(self, kMapOwnerSlot);
  if (!attr.is_object() || !get_own(attr, kAttrKeySlot))
    return throw_error("TypeError: Failed to execute 'setNamedItem': parameter 1 is not of type 'Attr'.");
  if (!owner) return Completion::normal(Value::null());
  if (std::optional<Value> held = element_slot(attr, "ownerElement")) {
    if (held->dom_document() == owner->dom_document() && held->dom_node() == owner->dom_node())
      return Completion::normal(attr);
    return Completion::thrown_value(new_dom_exception("InUseAttributeError", "the attribute is in use"));
  }
  std::string key = get_own(attr, kAttrKeySlot)->to_string();
  const std::string value = get_own(attr, kAttrDetachedSlot).value_or(Value::from_str("")).to_string();
  // DOM "set an attribute": the one of the same namespace and local name is
  // replaced. An Attr in a namespace is stored as setAttributeNS stores it.
  const Value uri = get_own(attr, "namespaceURI").value_or(Value::null());
  std::optional<dom::Namespace> ns;
  std::string local, prefix;
  if (!uri.is_nullish()) {
    local = get_own(attr, "localName").value_or(Value::from_str("")).to_string();
    if (const Value p = get_own(attr, "prefix").value_or(Value::null()); !p.is_nullish()) prefix = p.to_string();
    auto d = owner->dom_document()->borrow_mut();
    ns = d->intern_namespace(uri.to_string());
    if (!ns) return throw_error("RangeError: too many namespaces in the document");
    if (std::optional<std::string> before = d->find_attribute_ns(owner->dom_node(), *ns, local)) key = *before;
  }
  Value replaced = owner_attr_object(self, std::optional<std::string>(key));
  std::optional<std::string> old;
  {
    auto d = owner->dom_document()->borrow_mut();
    if (!d->contains(owner->dom_node())) return Completion::normal(Value::null());
    if (!ns || d->find_attribute_ns(owner->dom_node(), *ns, local))
      if (std::optional<std::string_view> v = d->get_attribute_exact(owner->dom_node(), key)) old = std::string(*v);
    if (!old && attribute_limit_reached(*d, owner->dom_node())) return attribute_limit_error();
    if (ns) {
      d->set_attribute_ns(owner->dom_node(), *ns, prefix.empty() ? std::nullopt : std::optional<std::string_view>(prefix),
                          local, value);
      std::optional<std::string> stored = d->find_attribute_ns(owner->dom_node(), *ns, local);
      // A prefix another namespace holds on this element: nothing was set.
      if (!stored) return Completion::normal(Value::null());
      key = std::move(*stored);
      if (!old) replaced = Value::null();
    } else {
      d->set_attribute_exact(owner->dom_node(), key, value);
    }
  }
  set_property(attr, std::string(kAttrKeySlot), Value::from_string(key));
  // The replaced Attr lets go of the element and the given one stands for
  // the attribute from now on.
  if (replaced.is_object()) {
    set_property(replaced, kAttrDetachedSlot, Value::from_string(*old));
    set_property(replaced, "ownerElement", Value::null());
  }
  set_property(attr, "ownerElement", *owner);
  set_node_expando(owner->dom_document(), owner->dom_node(), attr_kept_as(key), attr);
  ATTRS_HANDED_OUT = true;
  note_attribute_change(owner->dom_document(), owner->dom_node(), key, std::move(old));
  return Completion::normal(replaced);
}

// The members of a NamedNodeMap, on an object between it and the global
// NamedNodeMap.prototype, so the map's own names are its indices and its
// attributes' names only.
Value named_node_map_members() {
  std::vector<std::pair<std::string, Value>> members = {
      {"__get_length", shared_native(attributes_length_get)},
      {"item", shared_native(attributes_item_native)},
      {"getNamedItem", shared_native(attributes_named_item_native)},
      {"getNamedItemNS", shared_native(attributes_named_item_ns_native)},
      {"setNamedItem", shared_native(attributes_set_named_item_native)},
      {"setNamedItemNS", shared_native(attributes_set_named_item_native)},
      {"removeNamedItem", shared_native(attributes_remove_named_item_native)},
      {"removeNamedItemNS", shared_native(attributes_remove_named_item_ns_native)},
      // WebIDL §3.7.9: indexed properties make the map iterable as an array.
      {"@@iterator", array_method_native("@@iterator")}};
  if (Vm* vm = current_vm())
    if (auto it = vm->globals.find("NamedNodeMap"); it != vm->globals.end() && it->second.is_object())
      if (std::optional<Value> proto = get_own(it->second, "prototype"); proto && proto->is_object())
        members.emplace_back("__proto_override__", *proto);
  return Value::object_from_pairs(std::move(members));
}

// The element's NamedNodeMap (DOM §4.9.1): made on the first read and kept,
// so el.attributes === el.attributes. Its indices and names are answered
// by the live-collection reads (attribute_map_item, attribute_map_names).
Value attributes_of(const MemberContext& m) {
  m.doc.settle_style_attribute(m.node);
  if (std::optional<Value> kept = node_expando(m.handle, m.node, kMapKeptAs); kept && kept->is_object()) return *kept;
  Value map = Value::object_from_pairs({{"__htmlcollection__", Value::boolean(true)},
                                        {std::string(kMapOwnerSlot), Value::new_dom_node(m.handle, m.node)},
                                        {"__class__", Value::from_str("NamedNodeMap")},
                                        {"__proto_override__", named_node_map_members()}});
  set_node_expando(m.handle, m.node, kMapKeptAs, map);
  return map;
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

// HTML §3.2.6.3: the translation mode of the nearest element whose
// translate attribute is "yes" or "" (enabled) or "no" (not); translation
// is enabled at the top.
Value translate_member(const MemberContext& m) {
  const dom::ElementData* e = m.record().element();
  if (!e || e->ns != dom::kHtmlNamespace) return Value();
  for (std::optional<size_t> at = m.node; at; at = m.doc.parent(*at)) {
    if (!m.doc.node(*at).is_element()) continue;
    const std::optional<std::string_view> v = m.doc.get_attribute(*at, "translate");
    if (!v) continue;
    if (v->empty() || base::equals_ignore_ascii_case(*v, "yes")) return Value::boolean(true);
    if (base::equals_ignore_ascii_case(*v, "no")) return Value::boolean(false);
  }
  return Value::boolean(true);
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
      // An upgraded custom element is an instance of its class.
      if (e.ns == dom::kHtmlNamespace && node_is_ce_upgraded(m.node))
        if (std::optional<Value> ctor = ce_definition_lookup(e.tag)) return *ctor;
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
      if (name == "translate") return translate_member(m);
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
        if (tag == "input" || tag == "select" || tag == "textarea" || tag == "button" || tag == "fieldset" ||
            tag == "output" || tag == "object")
          return shared_native(set_custom_validity_native);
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
    if (a.name == key) return kept_attr_object(handle, doc, node, *e, a);
  return Value::null();
}

bool is_element_wrapper(const Value& v) {
  if (!is_node_wrapper(v)) return false;
  auto d = v.dom_document()->borrow();
  return d->contains(v.dom_node()) && d->node(v.dom_node()).is_element();
}

Value detached_attr_object(std::string name) {
  return attr_object({name, name, std::nullopt, std::nullopt, Value::null(), name, ""});
}

namespace {

// An Attr of no element in a namespace: its key is made when an element
// takes it (the stored form keeps the namespace apart from the prefix).
Value detached_attr_object_ns(const ExtractedName& name, const std::optional<std::string>& uri) {
  const std::string qualified = name.prefix ? *name.prefix + ':' + name.local : name.local;
  std::optional<std::string_view> prefix, ns;
  if (name.prefix) prefix = *name.prefix;
  if (uri) ns = *uri;
  return attr_object({qualified, name.local, prefix, ns, Value::null(), qualified, ""});
}

}  // namespace

void let_go_of_removed_attr(const dom::SharedDocument& handle, size_t node, std::string_view key,
                            const std::optional<std::string>& old_value) {
  if (!ATTRS_HANDED_OUT || !old_value) return;
  {
    auto d = handle->borrow();
    if (d->contains(node) && d->get_attribute_exact(node, key)) return;
  }
  const std::string slot = attr_kept_as(key);
  std::optional<Value> kept = node_expando(handle, node, slot);
  if (!kept || !kept->is_object()) return;
  set_property(*kept, kAttrDetachedSlot, Value::from_string(*old_value));
  set_property(*kept, "ownerElement", Value::null());
  set_node_expando(handle, node, slot, Value());
}

bool is_attribute_map(const Value& v) { return v.is_object() && get_own(v, kMapOwnerSlot).has_value(); }

size_t attribute_map_length(const Value& map) {
  std::optional<Value> owner = element_slot(map, kMapOwnerSlot);
  if (!owner) return 0;
  auto d = owner->dom_document()->borrow();
  const dom::ElementData* e = d->contains(owner->dom_node()) ? d->node(owner->dom_node()).element() : nullptr;
  return e ? e->attrs.size() : 0;
}

Value attribute_map_item(const Value& map, uint64_t index) {
  std::optional<Value> owner = element_slot(map, kMapOwnerSlot);
  if (!owner) return Value();
  auto d = owner->dom_document()->borrow();
  const dom::ElementData* e = d->contains(owner->dom_node()) ? d->node(owner->dom_node()).element() : nullptr;
  if (!e || index >= e->attrs.size()) return Value();
  return kept_attr_object(owner->dom_document(), *d, owner->dom_node(), *e, e->attrs[static_cast<size_t>(index)]);
}

std::vector<Value> attribute_map_items(const Value& map) {
  std::vector<Value> out;
  const size_t n = attribute_map_length(map);
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) out.push_back(attribute_map_item(map, i));
  return out;
}

// DOM §4.9.1 supported property names: each attribute's qualified name once,
// in order; on an HTML element only names without ASCII upper-case letters
// (which getNamedItem could not find). Index-like names are left to the
// indices.
std::vector<std::string> attribute_map_names(const Value& map) {
  std::vector<std::string> names;
  std::optional<Value> owner = element_slot(map, kMapOwnerSlot);
  if (!owner) return names;
  auto d = owner->dom_document()->borrow();
  const dom::ElementData* e = d->contains(owner->dom_node()) ? d->node(owner->dom_node()).element() : nullptr;
  if (!e) return names;
  // The names taken so far, in a set: a storm of distinct names stays linear.
  std::unordered_set<std::string> named;
  named.reserve(e->attrs.size());
  for (const dom::Attribute& a : e->attrs) {
    const std::optional<std::string_view> prefix = dom::Document::attribute_prefix(a);
    const std::string_view local = dom::Document::attribute_local_name(a);
    std::string name = prefix ? std::string(*prefix) + ':' + std::string(local) : std::string(local);
    uint64_t index = 0;
    if (name.empty() || (index_property_name(name, index) && std::to_string(index) == name)) continue;
    if (e->ns == dom::kHtmlNamespace && std::any_of(name.begin(), name.end(), [](char c) { return base::is_ascii_upper(c); }))
      continue;
    if (named.insert(name).second) names.push_back(std::move(name));
  }
  return names;
}

Value attribute_map_named(const Value& map, std::string_view name) {
  std::optional<std::string> key;
  {
    const std::vector<std::string> names = attribute_map_names(map);
    if (std::find(names.begin(), names.end(), name) == names.end()) return Value();
    key = key_by_qualified_name(map, std::string(name));
  }
  Value attr = owner_attr_object(map, key);
  return attr.is_object() ? attr : Value();
}

Value attribute_map_of(const dom::SharedDocument& handle, const dom::Document& doc, size_t node) {
  return attributes_of(MemberContext{handle, doc, node});
}

namespace {

Value element_attribute_map(const Value& element) {
  auto d = element.dom_document()->borrow();
  return attributes_of(MemberContext{element.dom_document(), *d, element.dom_node()});
}

}  // namespace

// setAttributeNode(attr) and setAttributeNodeNS(attr): the map's
// setNamedItem on the element's map.
Completion set_attribute_node_native(const Value& self, const Value* args, size_t argc) {
  if (!is_element_wrapper(self)) return Completion::normal(Value::null());
  return attributes_set_named_item_native(element_attribute_map(self), args, argc);
}

// removeAttributeNode(attr): NotFoundError unless the Attr stands for an
// attribute of this element (DOM §4.9).
Completion remove_attribute_node_native(const Value& self, const Value* args, size_t argc) {
  if (!is_element_wrapper(self)) return Completion::normal(Value::null());
  const Value attr = arg_at(args, argc, 0);
  if (!attr.is_object() || !get_own(attr, kAttrKeySlot))
    return throw_error("TypeError: Failed to execute 'removeAttributeNode': parameter 1 is not of type 'Attr'.");
  std::optional<Value> held = element_slot(attr, "ownerElement");
  if (!held || held->dom_document() != self.dom_document() || held->dom_node() != self.dom_node())
    return Completion::thrown_value(new_dom_exception("NotFoundError", "the attribute is not on this element"));
  return remove_owner_attribute(element_attribute_map(self), get_own(attr, kAttrKeySlot)->to_string());
}

// document.createAttribute(localName): InvalidCharacterError for a name
// that is not an XML Name; an HTML document lower-cases it (DOM §4.5).
Completion create_attribute_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return Completion::normal(Value::null());
  if (argc < 1)
    return throw_error("TypeError: Failed to execute 'createAttribute' on 'Document': 1 argument required, but only 0 present.");
  std::string name = args[0].to_string();
  if (!is_xml_name(name))
    return Completion::thrown_value(new_dom_exception("InvalidCharacterError", "the name is not a valid attribute name"));
  if (!self.dom_document()->borrow()->is_xml()) name = base::to_ascii_lower(name);
  return Completion::normal(detached_attr_object(std::move(name)));
}

// document.createAttributeNS(namespace, qualifiedName): DOM §4.5, the
// name validated and split as for createElementNS (InvalidCharacterError,
// NamespaceError), never lower-cased.
Completion create_attribute_ns_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return Completion::normal(Value::null());
  if (argc < 2)
    return throw_error("TypeError: Failed to execute 'createAttributeNS' on 'Document': 2 arguments required, but only " +
                       std::to_string(argc) + " present.");
  const std::optional<std::string> ns = namespace_argument(args[0]);
  const std::string qualified = args[1].to_string();
  ExtractedName name;
  {
    auto d = self.dom_document()->borrow_mut();
    if (Completion c = validate_and_extract(*d, ns, qualified, name); c.thrown) return c;
  }
  return Completion::normal(detached_attr_object_ns(name, ns));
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
