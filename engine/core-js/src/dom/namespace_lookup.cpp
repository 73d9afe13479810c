// DOM §4.4 "locate a namespace" and "locate a namespace prefix", and the
// three Node methods made of them. The walks go up parent links, bounded by
// the document's node count.
#include "dom/namespace_lookup.h"

#include <optional>
#include <string>
#include <string_view>

#include "dom/document.h"
#include "dom/query_natives.h"
#include "js/builtins.h"
#include "js/dom_wrappers.h"

namespace js {

namespace {

// These two prefixes are bound by the XML namespaces standard, so locate_namespace answers them
// without looking at the tree.
constexpr std::string_view kXmlUri = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsUri = "http://www.w3.org/2000/xmlns/";

// The element a lookup starts from (DOM §4.4 the switch on the node's
// type): an element itself, a document's document element, the parent
// element of character data; none for doctypes, fragments and the rest.
std::optional<size_t> lookup_element(const dom::Document& d, size_t node) {
  if (!d.contains(node)) return std::nullopt;
  // The root stands for the document itself, so its first element child is used; a document with
  // no element yet yields none.
  if (node == d.root()) {
    for (size_t child : d.node(node).children)
      if (d.node(child).is_element()) return child;
    return std::nullopt;
  }
  const dom::NodeKind kind = d.node(node).kind();
  if (kind == dom::NodeKind::Element) return node;
  if (kind == dom::NodeKind::Doctype || kind == dom::NodeKind::Fragment) return std::nullopt;
  // What is left is text, comments and the like, which take the namespaces in scope at their
  // parent. Detached ones, or ones directly under the document, have no element to ask.
  std::optional<size_t> parent = d.parent(node);
  if (parent && d.node(*parent).is_element()) return parent;
  return std::nullopt;
}

// Yields none at the document or a fragment, which is what ends the walks below.
std::optional<size_t> parent_element(const dom::Document& d, size_t element) {
  std::optional<size_t> parent = d.parent(element);
  if (parent && d.node(*parent).is_element()) return parent;
  return std::nullopt;
}

std::optional<std::string> element_namespace(const dom::Document& d, const dom::ElementData& e) {
  std::optional<std::string_view> uri = d.namespace_uri(e.ns);
  return uri ? std::optional<std::string>(*uri) : std::nullopt;
}

// The element is needed as well as the attribute to work out the attribute's namespace.
std::optional<std::string> attribute_namespace(const dom::Document& d, const dom::ElementData& e,
                                               const dom::Attribute& a) {
  std::optional<std::string_view> uri = d.namespace_uri(dom::Document::attribute_namespace(e, a));
  return uri ? std::optional<std::string>(*uri) : std::nullopt;
}

// "locate a namespace" for `prefix` (none: the default namespace).
std::optional<std::string> locate_namespace(const dom::Document& d, size_t node,
                                            const std::optional<std::string>& prefix) {
  if (prefix == "xml") return std::string(kXmlUri);
  if (prefix == "xmlns") return std::string(kXmlnsUri);
  // Starts at the nearest element, so an inner declaration wins over an outer one.
  std::optional<size_t> at = lookup_element(d, node);
  for (size_t steps = 0; at && steps <= d.size(); ++steps, at = parent_element(d, *at)) {
    const dom::ElementData& e = *d.node(*at).element();
    std::optional<std::string> ns = element_namespace(d, e);
    std::optional<std::string_view> own_prefix = d.element_prefix(*at);
    // A prefixed element answers only for its own prefix, an unprefixed one only for the default
    // namespace. For svg:rect, "svg" returns here, while a default lookup goes on to the
    // attributes.
    if (ns && (own_prefix ? prefix && *own_prefix == *prefix : !prefix)) return ns;
    for (const dom::Attribute& a : e.attrs) {
      if (attribute_namespace(d, e, a) != kXmlnsUri) continue;
      std::optional<std::string_view> attr_prefix = dom::Document::attribute_prefix(a);
      std::string_view local = dom::Document::attribute_local_name(a);
      // For prefix "x" this accepts xmlns:x="u", split into prefix "xmlns" and local name "x"; for
      // the default namespace it accepts plain xmlns="u", which has no prefix.
      const bool declares = prefix ? attr_prefix == "xmlns" && local == *prefix : !attr_prefix && local == "xmlns";
      // An empty value ends the search with none instead of going on upwards, so xmlns="" hides a
      // default namespace declared further out.
      if (declares) return a.value.empty() ? std::nullopt : std::optional<std::string>(a.value);
    }
  }
  return std::nullopt;
}

// "locate a namespace prefix" for `ns`.
std::optional<std::string> locate_prefix(const dom::Document& d, size_t node, std::string_view ns) {
  std::optional<size_t> at = lookup_element(d, node);
  for (size_t steps = 0; at && steps <= d.size(); ++steps, at = parent_element(d, *at)) {
    const dom::ElementData& e = *d.node(*at).element();
    // The element's own prefix is tried before the declarations on it.
    if (std::optional<std::string_view> own_prefix = d.element_prefix(*at); own_prefix && element_namespace(d, e) == ns)
      return std::string(*own_prefix);
    // With xmlns:p="u" on the parent, a lookup of "u" from a bare child finds nothing on the
    // child, then returns "p". A plain xmlns="u" has no prefix to offer and is passed over.
    for (const dom::Attribute& a : e.attrs)
      if (dom::Document::attribute_prefix(a) == "xmlns" && a.value == ns)
        return std::string(dom::Document::attribute_local_name(a));
  }
  return std::nullopt;
}

// A `DOMString?` argument: null and undefined are none; the empty string
// is none too for these methods.
std::optional<std::string> optional_text(const Value* args, size_t argc) {
  const Value& v = arg_at(args, argc, 0);
  // Tested before the conversion, so that null is not looked up as the text "null".
  if (v.is_nullish()) return std::nullopt;
  std::string text = v.to_string();
  if (text.empty()) return std::nullopt;
  return text;
}

Value text_or_null(const std::optional<std::string>& text) {
  return text ? Value::from_string(*text) : Value::null();
}

}  // namespace

Completion lookup_prefix_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return throw_error("TypeError: Illegal invocation");
  std::optional<std::string> ns = optional_text(args, argc);
  // No namespace can have no prefix, so the answer is null without a walk.
  if (!ns) return Completion::normal(Value::null());
  // The borrow is held while the tree is read; the result is an owned string, so nothing points
  // into the document afterwards.
  auto d = self.dom_document()->borrow();
  return Completion::normal(text_or_null(locate_prefix(*d, self.dom_node(), *ns)));
}

Completion lookup_namespace_uri_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return throw_error("TypeError: Illegal invocation");
  // None here is a real question, asking for the default namespace, so unlike lookup_prefix_native
  // there is no early return.
  std::optional<std::string> prefix = optional_text(args, argc);
  auto d = self.dom_document()->borrow();
  return Completion::normal(text_or_null(locate_namespace(*d, self.dom_node(), prefix)));
}

Completion is_default_namespace_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return throw_error("TypeError: Illegal invocation");
  std::optional<std::string> ns = optional_text(args, argc);
  auto d = self.dom_document()->borrow();
  // Compares two optionals, so none equals none: null or "" gives true exactly where no default
  // namespace is in scope.
  return Completion::normal(Value::boolean(locate_namespace(*d, self.dom_node(), std::nullopt) == ns));
}

}  // namespace js
