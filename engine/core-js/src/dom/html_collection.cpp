// Live HTMLCollection and NodeList objects (DOM §4.2.10, §4.2.10.1): a
// plain object holding only its root wrapper and a selector, or the note
// that it lists the root's children; every access (length, an index, item,
// namedItem, iteration) asks the tree again, so the members follow it.
// getElementsByTagName and getElementsByClassName hand out the selector
// kind, childNodes (a NodeList) and children the child-list kind.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "dom/binding_records.h"
#include "dom/element_queries.h"
#include "dom/html_collection.h"
#include "dom/node_members.h"
#include "dom/query_natives.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/runtime_helpers.h"

namespace js {

namespace {

size_t collection_member_count(const Value& collection);
const std::vector<size_t>& live_collection_ids(const Value& collection, std::optional<Value>& root);
Value next_collection_serial();

thread_local KeptCollectionMembers& KEPT_MEMBERS = vm_thread_state().LIVE_COLLECTION_MEMBERS;
thread_local double& NEXT_COLLECTION_SERIAL = vm_thread_state().NEXT_COLLECTION_SERIAL;

constexpr std::string_view kSerialSlot = "__coll_serial__";

Value next_collection_serial() {
  NEXT_COLLECTION_SERIAL += 1;
  return Value::number(NEXT_COLLECTION_SERIAL);
}

Completion collection_length_native(const Value& self, const Value*, size_t) {
  return Completion::normal(Value::number(static_cast<double>(collection_member_count(self))));
}

// The index converted with ToNumber; from 0 (−0 too), truncated and
// saturating; NaN, negative and too large indices give null.
Completion collection_item_native(const Value& self, const Value* args, size_t argc) {
  const double n = arg_at(args, argc, 0).to_number();
  if (!(n >= 0)) return Completion::normal(Value::null());
  std::optional<Value> root;
  const std::vector<size_t>& members = live_collection_ids(self, root);
  const double at = std::trunc(n);
  if (at >= static_cast<double>(members.size())) return Completion::normal(Value::null());
  return Completion::normal(Value::new_dom_node(root->dom_document(), members[static_cast<size_t>(at)]));
}

// DOM §4.2.10.1 namedItem: the first member whose id is the key, else the
// first HTML element member whose name attribute is; the empty key names
// nothing.
Value named_member(const Value& collection, std::string_view key) {
  if (key.empty()) return Value::null();
  std::optional<Value> root;
  const std::vector<size_t> members = live_collection_ids(collection, root);
  if (members.empty()) return Value::null();
  const std::optional<std::string_view> wanted(key);
  std::optional<size_t> by_name;
  {
    auto d = root->dom_document()->borrow();
    for (size_t n : members) {
      if (d->get_attribute(n, "id") == wanted) return Value::new_dom_node(root->dom_document(), n);
      const dom::ElementData* e = d->node(n).element();
      if (!by_name && e && e->ns == dom::kHtmlNamespace && d->get_attribute(n, "name") == wanted) by_name = n;
    }
  }
  return by_name ? Value::new_dom_node(root->dom_document(), *by_name) : Value::null();
}

Completion collection_named_item_native(const Value& self, const Value* args, size_t argc) {
  const std::string key = argc ? args[0].to_string() : std::string("undefined");
  return Completion::normal(named_member(self, key));
}

bool has_named_properties(const Value& collection) {
  const std::optional<Value> kind = get_own(collection, "__class__");
  return !(kind && kind->is_str() && kind->str() == "NodeList");
}

// The named property a script reads: a member by id or name, else none.
Value collection_named_property(const Value& collection, std::string_view key) {
  if (is_attribute_map(collection)) return attribute_map_named(collection, key);
  if (!has_named_properties(collection)) return Value();
  Value found = named_member(collection, key);
  return found.is_null() ? Value() : found;
}

// DOM §4.2.10.1 supported property names: each member's non-empty id, then
// an HTML member's non-empty name, each name once, in tree order.
std::vector<std::string> collection_supported_names(const Value& collection) {
  if (is_attribute_map(collection)) return attribute_map_names(collection);
  std::vector<std::string> names;
  if (!has_named_properties(collection)) return names;
  std::optional<Value> root;
  const std::vector<size_t> members = live_collection_ids(collection, root);
  if (members.empty()) return names;
  auto d = root->dom_document()->borrow();
  auto add = [&](std::optional<std::string_view> name) {
    if (name && !name->empty() && std::find(names.begin(), names.end(), *name) == names.end())
      names.emplace_back(*name);
  };
  for (size_t n : members) {
    add(d->get_attribute(n, "id"));
    const dom::ElementData* e = d->node(n).element();
    if (e && e->ns == dom::kHtmlNamespace) add(d->get_attribute(n, "name"));
  }
  return names;
}

Completion collection_iterator_native(const Value& self, const Value*, size_t) {
  return Completion::normal(make_list_iterator(live_collection_nodes(self)));
}

size_t collection_member_count(const Value& collection) {
  if (is_attribute_map(collection)) return attribute_map_length(collection);
  std::optional<Value> root;
  return live_collection_ids(collection, root).size();
}

// CSSOM "serialize an identifier", with every escape in hex and six digits
// long: a class name or tag of any text becomes a selector that names
// exactly it, holding no comma, quote or bracket for the list split to see.
void append_css_identifier(std::string_view text, std::string& out) {
  // Six hex digits need no terminating space, which the selector
  // tokenizer would read as a combinator.
  auto hex_escape = [&](unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\0000";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool digit = c >= '0' && c <= '9';
    if (c == 0) out += "\xEF\xBF\xBD";
    else if (c < 0x20 || c == 0x7F) hex_escape(c);
    else if (digit && (i == 0 || (i == 1 && text[0] == '-'))) hex_escape(c);
    else if (i == 0 && c == '-' && text.size() == 1) hex_escape(c);
    else if (c >= 0x80 || c == '-' || c == '_' || digit || static_cast<unsigned>((c | 0x20) - 'a') < 26u) out += static_cast<char>(c);
    else hex_escape(c);  // the selector-list split knows no escapes
  }
}

}  // namespace

Value make_html_collection(const dom::SharedDocument& doc, size_t root, std::string selector) {
  return Value::object_from_pairs({{"__htmlcollection__", Value::boolean(true)},
                                   {std::string(kSerialSlot), next_collection_serial()},
                                   {"__coll_root__", Value::new_dom_node(doc, root)},
                                   {"__coll_sel__", Value::from_string(std::move(selector))},
                                   {"__class__", Value::from_str("HTMLCollection")},
                                   {"__nonenum_item", Value::boolean(true)},
                                   {"__nonenum_namedItem", Value::boolean(true)},
                                   {"__get_length", shared_native(collection_length_native)},
                                   {"item", shared_native(collection_item_native)},
                                   {"namedItem", shared_native(collection_named_item_native)},
                                   {"@@iterator", shared_native(collection_iterator_native)}});
}

namespace {

// The child-list kind's members: every listed child, or the elements only.
constexpr std::string_view kChildListSlot = "__coll_kids__";

// A live collection's hidden entries: the root, the entry naming which
// members it keeps, and the members of an HTMLCollection or a NodeList.
Value make_live_collection(const dom::SharedDocument& doc, size_t node, std::string_view kind_slot, Value kind,
                           bool html_collection) {
  std::vector<std::pair<std::string, Value>> slots = {
      {"__htmlcollection__", Value::boolean(true)},
      {std::string(kSerialSlot), next_collection_serial()},
      {"__coll_root__", Value::new_dom_node(doc, node)},
      {std::string(kind_slot), std::move(kind)},
      {"__class__", Value::from_str(html_collection ? "HTMLCollection" : "NodeList")},
      {"__nonenum_item", Value::boolean(true)},
      {"__get_length", shared_native(collection_length_native)},
      {"item", shared_native(collection_item_native)},
      {"@@iterator", html_collection ? shared_native(collection_iterator_native) : array_method_native("@@iterator")}};
  if (html_collection) {
    slots.emplace_back("__nonenum_namedItem", Value::boolean(true));
    slots.emplace_back("namedItem", shared_native(collection_named_item_native));
  } else {
    // WebIDL §3.7.9: an iterable with indexed properties takes these four
    // from Array.prototype.
    for (const char* name : {"keys", "values", "entries"}) {
      slots.emplace_back(std::string("__nonenum_") + name, Value::boolean(true));
      slots.emplace_back(name, array_method_native(name));
    }
    slots.emplace_back("__nonenum_forEach", Value::boolean(true));
    slots.emplace_back("forEach", shared_intrinsic(IntrinsicId::ForEach));
  }
  return Value::object_from_pairs(std::move(slots));
}

Value make_child_collection(const dom::SharedDocument& doc, size_t node, bool elements_only) {
  return make_live_collection(doc, node, kChildListSlot, Value::from_str(elements_only ? "elements" : "all"),
                              elements_only);
}

// The document's filtered collections and getElementsByName's list.
constexpr std::string_view kDocumentFilterSlot = "__coll_filter__";
constexpr std::string_view kElementNameSlot = "__coll_name__";
constexpr std::string_view kDocumentNameSlot = "__coll_named__";
constexpr std::string_view kWindowNameSlot = "__coll_window_named__";

bool is_html_child(const dom::Document& doc, size_t node, std::string_view tag) {
  const dom::ElementData* e = doc.node(node).element();
  return e && e->ns == dom::kHtmlNamespace && e->tag == tag;
}

// HTML §3.1.6: images are the img elements, embeds (and plugins) the embed
// elements, forms the form elements, scripts the script elements, links the
// a and area elements with an href attribute, anchors the a elements with a
// name attribute; applets is always empty. Each in tree order.
bool passes_document_filter(const dom::Document& doc, size_t n, std::string_view filter) {
  if (filter == "links")
    return (is_html_child(doc, n, "a") || is_html_child(doc, n, "area")) &&
           doc.has_attribute(n, "href");
  if (filter == "anchors") return is_html_child(doc, n, "a") && doc.has_attribute(n, "name");
  if (filter == "images") return is_html_child(doc, n, "img");
  if (filter == "embeds" || filter == "plugins") return is_html_child(doc, n, "embed");
  if (filter == "forms") return is_html_child(doc, n, "form");
  if (filter == "scripts") return is_html_child(doc, n, "script");
  return false;
}

bool has_object_or_embed_below(const dom::Document& doc, size_t n) {
  std::vector<size_t> below;
  for (size_t child : doc.node(n).children) elements_in_tree_order(doc, child, below);
  for (size_t e : below)
    if (is_html_child(doc, e, "object") || is_html_child(doc, e, "embed")) return true;
  return false;
}

// An object can be exposed when it is not showing its fallback content
// (here: it has a data attribute to show) or holds no object or embed.
bool object_passes_fallback_rule(const dom::Document& doc, size_t object) {
  return doc.has_attribute(object, "data") || !has_object_or_embed_below(doc, object);
}

// HTML §3.1.6 "exposed": an embed or object with no exposed object above
// it, an object only when it also passes the fallback rule. The outermost
// object ancestor that passes it is exposed, so any such ancestor hides `n`.
bool is_exposed(const dom::Document& doc, size_t n) {
  // An object above `n` holds an object or embed (`n`), so it passes the
  // rule only by its data attribute: no subtree walk per ancestor.
  for (std::optional<size_t> at = doc.parent(n); at; at = doc.parent(*at))
    if (is_html_child(doc, *at, "object") && doc.has_attribute(*at, "data")) return false;
  return !is_html_child(doc, n, "object") || object_passes_fallback_rule(doc, n);
}

}  // namespace

// HTML §3.1.6 "Document named properties": exposed embed, form, iframe, img
// and object elements whose name is the key, exposed object elements whose
// id is, and img elements whose id is and whose name is not empty.
bool is_document_named_element(const dom::Document& doc, size_t n, std::string_view key) {
  const dom::ElementData* e = doc.node(n).element();
  if (!e || e->ns != dom::kHtmlNamespace || key.empty()) return false;
  const std::string_view tag = e->tag;
  const bool img = tag == "img", object = tag == "object";
  if (!img && !object && tag != "embed" && tag != "form" && tag != "iframe") return false;
  const std::optional<std::string_view> name = doc.get_attribute(n, "name");
  if (name == std::optional<std::string_view>(key) && ((tag != "embed" && !object) || is_exposed(doc, n))) return true;
  if (doc.get_attribute(n, "id") != std::optional<std::string_view>(key)) return false;
  if (object) return is_exposed(doc, n);
  return img && name && !name->empty();
}

// HTML §7.2.2.3 the window's named objects: iframes (their windows),
// embed, form, img and object elements whose name is the key, and HTML
// elements whose id is.
bool is_window_named_element(const dom::Document& doc, size_t n, std::string_view key) {
  const dom::ElementData* e = doc.node(n).element();
  if (!e || e->ns != dom::kHtmlNamespace || key.empty()) return false;
  if (doc.get_attribute(n, "id") == std::optional<std::string_view>(key)) return true;
  const std::string_view tag = e->tag;
  return (tag == "iframe" || tag == "embed" || tag == "form" || tag == "img" || tag == "object") &&
         doc.get_attribute(n, "name") == std::optional<std::string_view>(key);
}

void document_named_elements(const dom::Document& doc, std::string_view key, std::vector<size_t>& out,
                             bool of_window) {
  if (key.empty()) return;
  std::vector<size_t> elements;
  for (size_t child : doc.node(doc.root()).children) elements_in_tree_order(doc, child, elements);
  for (size_t n : elements)
    if (of_window ? is_window_named_element(doc, n, key) : is_document_named_element(doc, n, key)) out.push_back(n);
}

Value make_document_named_collection(const dom::SharedDocument& doc, size_t root, std::string key, bool of_window) {
  return make_live_collection(doc, root, of_window ? kWindowNameSlot : kDocumentNameSlot,
                              Value::from_string(std::move(key)), true);
}

bool is_document_collection_name(std::string_view name) {
  static constexpr std::string_view kNames[] = {"images", "embeds", "plugins", "forms",
                                                "scripts", "links", "anchors", "applets"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// [SameObject]: the document keeps each collection; plugins is embeds.
Value document_collection(const dom::SharedDocument& doc, size_t root, std::string_view name) {
  const std::string_view filter = name == "plugins" ? std::string_view("embeds") : name;
  const std::string slot = "__" + std::string(filter) + "_collection";
  if (std::optional<Value> kept = node_expando(doc, root, slot); kept && kept->is_object()) return *kept;
  Value made = make_live_collection(doc, root, kDocumentFilterSlot, Value::from_str(filter), true);
  set_node_expando(doc, root, slot, made);
  return made;
}

// HTML §3.1.5 getElementsByName: a live NodeList of the HTML elements whose
// name attribute is the argument.
Value make_name_node_list(const dom::SharedDocument& doc, size_t root, std::string name) {
  return make_live_collection(doc, root, kElementNameSlot, Value::from_string(std::move(name)), false);
}

namespace {

}  // namespace

// DOM childNodes and children are [SameObject]: the first read makes the
// collection and the node keeps it under a hidden entry.
Value child_collection(const dom::SharedDocument& doc, size_t node, bool elements_only) {
  const std::string_view slot = elements_only ? "__children_collection" : "__child_nodes_collection";
  if (std::optional<Value> kept = node_expando(doc, node, slot); kept && kept->is_object()) return *kept;
  Value made = make_child_collection(doc, node, elements_only);
  set_node_expando(doc, node, slot, made);
  return made;
}

namespace {

constexpr std::string_view kClassNamesSlot = "__coll_classes__";

// The names of an ordered set (DOM "ordered set parser"): split at ASCII
// white space, empty pieces dropped.
std::vector<std::string_view> ascii_white_space_names(std::string_view text) {
  std::vector<std::string_view> names;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find_first_of(" \t\n\f\r", at), text.size());
    if (end > at) names.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

// DOM §4.4 "list of elements with class names": an element whose classes
// hold every wanted name; in quirks mode the names compare ASCII
// case-insensitively (other letters stay case-sensitive).
bool has_every_class(const dom::Document& doc, size_t node, const std::vector<std::string_view>& wanted, bool fold) {
  const std::vector<std::string_view> classes =
      ascii_white_space_names(doc.get_attribute(node, "class").value_or(std::string_view()));
  for (std::string_view want : wanted) {
    bool found = false;
    for (std::string_view c : classes)
      if (fold ? base::equals_ignore_ascii_case(c, want) : c == want) {
        found = true;
        break;
      }
    if (!found) return false;
  }
  return true;
}

void elements_with_classes(const dom::Document& doc, size_t root, std::string_view names, std::vector<size_t>& out) {
  const std::vector<std::string_view> wanted = ascii_white_space_names(names);
  if (wanted.empty()) return;
  std::vector<size_t> elements;
  for (size_t child : doc.node(root).children) elements_in_tree_order(doc, child, elements);
  for (size_t n : elements)
    if (has_every_class(doc, n, wanted, doc.quirks_mode())) out.push_back(n);
}

constexpr std::string_view kQualifiedNameSlot = "__coll_tag__";

// DOM §4.4 "list of elements with qualified name": "*" takes every element;
// otherwise an HTML element whose tag is the name in ASCII lower case, or
// another element whose tag is the name as given ("foreignObject").
void elements_with_qualified_name(const dom::Document& doc, size_t root, std::string_view name,
                                  std::vector<size_t>& out) {
  std::vector<size_t> elements;
  for (size_t child : doc.node(root).children) elements_in_tree_order(doc, child, elements);
  if (name == "*") {
    out.insert(out.end(), elements.begin(), elements.end());
    return;
  }
  const std::string lower = base::to_ascii_lower(name);
  std::string qualified;
  for (size_t n : elements) {
    const dom::ElementData& e = *doc.node(n).element();
    // The qualified name: the prefix and a colon before the local name.
    qualified.clear();
    if (std::optional<std::string_view> prefix = doc.element_prefix(n)) {
      qualified += *prefix;
      qualified += ':';
    }
    qualified += e.tag;
    if (e.ns == dom::kHtmlNamespace ? qualified == lower : qualified == name) out.push_back(n);
  }
}

constexpr std::string_view kTablePartSlot = "__coll_table__";

}  // namespace

// HTML §4.9: a table's tBodies (its tbody children) and rows (the rows of
// its thead children, then its own tr children and those of its tbody
// children in tree order, then the rows of its tfoot children); a table
// section's rows (its tr children); a row's cells (its td and th children).
void table_part_members(const dom::Document& doc, size_t root, std::string_view part, std::vector<size_t>& out) {
  const std::vector<size_t>& kids = doc.node(root).children;
  auto rows_of = [&](size_t section) {
    for (size_t row : doc.node(section).children)
      if (is_html_child(doc, row, "tr")) out.push_back(row);
  };
  if (part == "cells") {
    for (size_t k : kids)
      if (is_html_child(doc, k, "td") || is_html_child(doc, k, "th")) out.push_back(k);
  } else if (part == "tBodies") {
    for (size_t k : kids)
      if (is_html_child(doc, k, "tbody")) out.push_back(k);
  } else if (!is_html_child(doc, root, "table")) {
    rows_of(root);
  } else {
    for (size_t k : kids)
      if (is_html_child(doc, k, "thead")) rows_of(k);
    for (size_t k : kids) {
      if (is_html_child(doc, k, "tr")) out.push_back(k);
      else if (is_html_child(doc, k, "tbody")) rows_of(k);
    }
    for (size_t k : kids)
      if (is_html_child(doc, k, "tfoot")) rows_of(k);
  }
}

namespace {

constexpr std::string_view kNamespaceSlot = "__coll_ns__";
constexpr std::string_view kLocalNameSlot = "__coll_local__";

// DOM §4.4 "list of elements with namespace and local name": "*" for either
// takes any; a namespace the document never interned names no element.
void elements_with_namespace_and_local_name(const dom::Document& doc, size_t root, const Value& ns,
                                            std::string_view local, std::vector<size_t>& out) {
  const bool any_namespace = ns.is_str() && ns.str() == "*";
  std::optional<dom::Namespace> byte;
  if (!any_namespace) {
    if (ns.is_str()) {
      byte = doc.find_namespace(ns.str());
      if (!byte) return;
    } else {
      byte = dom::kNoNamespace;
    }
  }
  std::vector<size_t> elements;
  for (size_t child : doc.node(root).children) elements_in_tree_order(doc, child, elements);
  for (size_t n : elements) {
    const dom::ElementData& e = *doc.node(n).element();
    if ((any_namespace || e.ns == *byte) && (local == "*" || e.tag == local)) out.push_back(n);
  }
}

}  // namespace

Value make_tag_collection(const dom::SharedDocument& doc, size_t root, std::string name) {
  Value collection = make_html_collection(doc, root, tag_name_selector(name));
  set_property(collection, kQualifiedNameSlot, Value::from_string(std::move(name)));
  return collection;
}

Value make_tag_ns_collection(const dom::SharedDocument& doc, size_t root, std::optional<std::string> ns,
                            std::string local) {
  Value collection = make_html_collection(doc, root, "");
  set_property(collection, kNamespaceSlot, ns ? Value::from_string(std::move(*ns)) : Value::null());
  set_property(collection, kLocalNameSlot, Value::from_string(std::move(local)));
  return collection;
}

// [SameObject]: the first read makes the collection and the node keeps it.
Value make_table_part_collection(const dom::SharedDocument& doc, size_t root, std::string_view part) {
  const std::string slot = "__" + std::string(part) + "_collection";
  if (std::optional<Value> kept = node_expando(root, slot); kept && kept->is_object()) return *kept;
  Value collection = make_html_collection(doc, root, "");
  set_property(collection, kTablePartSlot, Value::from_str(part));
  set_node_expando(root, slot, collection);
  return collection;
}

Value make_class_collection(const dom::SharedDocument& doc, size_t root, std::string names) {
  Value collection = make_html_collection(doc, root, class_names_selector(names));
  set_property(collection, kClassNamesSlot, Value::from_string(std::move(names)));
  return collection;
}

namespace {

std::vector<size_t> compute_collection_ids(const Value& collection, const Value& root);

// The members' node ids now, and the root wrapper that names their
// document (none when the hidden entries are missing).
const std::vector<size_t>& live_collection_ids(const Value& collection, std::optional<Value>& root) {
  static const std::vector<size_t> kNone;
  if (!collection.is_object()) return kNone;
  root = get_own(collection, "__coll_root__");
  if (!root || !is_node_wrapper(*root)) {
    root.reset();
    return kNone;
  }
  const std::optional<Value> serial = get_own(collection, kSerialSlot);
  if (!serial || !serial->is_number()) {
    KEPT_MEMBERS.serial = -1;
    KEPT_MEMBERS.ids = compute_collection_ids(collection, *root);
    return KEPT_MEMBERS.ids;
  }
  if (KEPT_MEMBERS.serial != serial->as_number() || KEPT_MEMBERS.tree_version != dom_tree_version()) {
    KEPT_MEMBERS.ids = compute_collection_ids(collection, *root);
    KEPT_MEMBERS.serial = serial->as_number();
    KEPT_MEMBERS.tree_version = dom_tree_version();
  }
  return KEPT_MEMBERS.ids;
}

std::vector<size_t> compute_collection_ids(const Value& collection, const Value& root) {
  auto d = root.dom_document()->borrow();
  const size_t top = root.dom_node();
  std::vector<size_t> nodes;
  if (std::optional<Value> kids = get_own(collection, kChildListSlot)) {
    const bool elements_only = kids->to_string() == "elements";
    for (size_t child : listed_children(*d, top))
      if (!elements_only || d->node(child).is_element()) nodes.push_back(child);
  } else if (std::optional<Value> tag = get_own(collection, kQualifiedNameSlot)) {
    elements_with_qualified_name(*d, top, tag->to_string(), nodes);
  } else if (std::optional<Value> part = get_own(collection, kTablePartSlot)) {
    table_part_members(*d, top, part->to_string(), nodes);
  } else if (std::optional<Value> local = get_own(collection, kLocalNameSlot)) {
    elements_with_namespace_and_local_name(*d, top, get_own(collection, kNamespaceSlot).value_or(Value::null()),
                                           local->to_string(), nodes);
  } else if (std::optional<Value> classes = get_own(collection, kClassNamesSlot)) {
    elements_with_classes(*d, top, classes->to_string(), nodes);
  } else if (std::optional<Value> filter = get_own(collection, kDocumentFilterSlot)) {
    const std::string kept = filter->to_string();
    std::vector<size_t> elements;
    for (size_t child : d->node(top).children) elements_in_tree_order(*d, child, elements);
    for (size_t n : elements)
      if (passes_document_filter(*d, n, kept)) nodes.push_back(n);
  } else if (std::optional<Value> key = get_own(collection, kDocumentNameSlot)) {
    document_named_elements(*d, key->to_string(), nodes, false);
  } else if (std::optional<Value> window_key = get_own(collection, kWindowNameSlot)) {
    document_named_elements(*d, window_key->to_string(), nodes, true);
  } else if (std::optional<Value> wanted = get_own(collection, kElementNameSlot)) {
    const std::string name = wanted->to_string();
    std::vector<size_t> elements;
    for (size_t child : d->node(top).children) elements_in_tree_order(*d, child, elements);
    for (size_t n : elements)
      if (d->node(n).element()->ns == dom::kHtmlNamespace &&
          d->get_attribute(n, "name") == std::optional<std::string_view>(name))
        nodes.push_back(n);
  } else {
    const std::string selector = get_own(collection, "__coll_sel__").value_or(Value::from_str("")).to_string();
    for (size_t child : d->node(top).children) query_selector_all_in(*d, child, selector, nodes);
  }
  return nodes;
}

}  // namespace

std::vector<Value> live_collection_nodes(const Value& collection) {
  if (is_attribute_map(collection)) return attribute_map_items(collection);
  std::optional<Value> root;
  const std::vector<size_t>& nodes = live_collection_ids(collection, root);
  std::vector<Value> members;
  members.reserve(nodes.size());
  for (size_t n : nodes) members.push_back(Value::new_dom_node(root->dom_document(), n));
  return members;
}

std::string tag_name_selector(std::string_view name) {
  if (name == "*") return "*";
  std::string out;
  append_css_identifier(base::to_ascii_lower(name), out);
  return out;
}

// "." and each name split at ASCII white space (DOM "ordered set parser"),
// concatenated: the names a and b give .a.b; no names give no selector.
std::string class_names_selector(std::string_view names) {
  std::string out;
  for (std::string_view name : ascii_white_space_names(names)) {
    out += '.';
    append_css_identifier(name, out);
  }
  return out;
}

namespace {

Value live_collection_member_at(const Value& collection, uint64_t index) {
  if (is_attribute_map(collection)) return attribute_map_item(collection, index);
  std::optional<Value> root;
  const std::vector<size_t>& ids = live_collection_ids(collection, root);
  return index < ids.size() ? Value::new_dom_node(root->dom_document(), ids[static_cast<size_t>(index)]) : Value();
}

}  // namespace

void install_live_collections() {
  set_live_collection_counter(collection_member_count);
  set_live_collection_members(live_collection_nodes);
  set_live_collection_member_at(live_collection_member_at);
  set_live_collection_named(collection_named_property, collection_supported_names);
}

}  // namespace js
