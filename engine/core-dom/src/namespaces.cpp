// Namespaces of elements and attributes: the built-in URIs, the ones script
// interned, element prefixes and namespaced attributes (DOM §4.9).
#include <string>

#include "base/invariant.h"
#include "dom/document.h"

namespace dom {

namespace {

// The position in this table is the Namespace value: find_namespace casts an index to it and
// namespace_uri indexes with it, so the order must match the namespace constants.
constexpr std::string_view kBuiltInUris[] = {
    "http://www.w3.org/1999/xhtml", "http://www.w3.org/2000/svg", "http://www.w3.org/1998/Math/MathML", "",
    "http://www.w3.org/1999/xlink", "http://www.w3.org/XML/1998/namespace", "http://www.w3.org/2000/xmlns/"};

// Bounds built-in and interned namespaces together, so the highest value handed out is 255.
constexpr size_t kMostNamespaces = 256;

}  // namespace

// A namespaced attribute's key is its prefix, one space, then the local name: "xlink href" gives
// "href". A key without a space is its own local name.
std::string_view Document::attribute_local_name(const Attribute& a) {
  const size_t space = a.name.find(' ');
  return space == std::string::npos ? std::string_view(a.name) : std::string_view(a.name).substr(space + 1);
}

std::optional<std::string_view> Document::attribute_prefix(const Attribute& a) {
  const size_t space = a.name.find(' ');
  // A leading space marks a namespaced attribute without a prefix, so " href" has a local name but
  // no prefix.
  if (space == std::string::npos || space == 0) return std::nullopt;
  return std::string_view(a.name).substr(0, space);
}

// A namespace stored on the attribute wins. Otherwise it is inferred from the three well-known
// prefixes, and a bare "xmlns" counts as a namespace declaration only on SVG and MathML elements.
Namespace Document::attribute_namespace(const ElementData& e, const Attribute& a) {
  if (a.ns != kNoNamespace) return a.ns;
  if (std::optional<std::string_view> prefix = attribute_prefix(a)) {
    if (*prefix == "xlink") return kXlinkNamespace;
    if (*prefix == "xml") return kXmlNamespace;
    if (*prefix == "xmlns") return kXmlnsNamespace;
  }
  if (a.name == "xmlns" && (e.ns == kSvgNamespace || e.ns == kMathmlNamespace)) return kXmlnsNamespace;
  return kNoNamespace;
}

std::optional<Namespace> Document::find_namespace(std::string_view uri) const {
  for (size_t i = 0; i < std::size(kBuiltInUris); ++i)
    if (kBuiltInUris[i] == uri) return static_cast<Namespace>(i);
  for (size_t i = 0; i < interned_namespaces_.size(); ++i)
    if (interned_namespaces_[i] == uri) return static_cast<Namespace>(kFirstInternedNamespace + i);
  return std::nullopt;
}

// A URI already known still resolves when the table is full; only a new one then gets nullopt.
std::optional<Namespace> Document::intern_namespace(std::string_view uri) {
  if (std::optional<Namespace> known = find_namespace(uri)) return known;
  if (kFirstInternedNamespace + interned_namespaces_.size() >= kMostNamespaces) return std::nullopt;
  interned_namespaces_.emplace_back(uri);
  return static_cast<Namespace>(kFirstInternedNamespace + interned_namespaces_.size() - 1);
}

// Gives nullopt both for no namespace and for a value that was never interned in this document.
std::optional<std::string_view> Document::namespace_uri(Namespace ns) const {
  if (ns == kNoNamespace) return std::nullopt;
  if (ns < kFirstInternedNamespace) return kBuiltInUris[ns];
  const size_t at = ns - kFirstInternedNamespace;
  if (at >= interned_namespaces_.size()) return std::nullopt;
  return std::string_view(interned_namespaces_[at]);
}

// Returns a copy of the stored key, not the local name, so the caller can hand it to the key-based
// setters.
std::optional<std::string> Document::find_attribute_ns(NodeId id, Namespace ns, std::string_view local) const {
  const ElementData* e = node(id).element();
  if (!e) return std::nullopt;
  for (const Attribute& a : e->attrs)
    if (attribute_namespace(*e, a) == ns && attribute_local_name(a) == local) return a.name;
  return std::nullopt;
}

void Document::set_attribute_ns(NodeId id, Namespace ns, std::optional<std::string_view> prefix,
                                std::string_view local, std::string_view value) {
  ElementData* e = element_mut(id);
  if (!e) return;
  // A match on namespace and local name keeps its existing key, so the `prefix` passed in is
  // ignored and only the value changes.
  if (std::optional<std::string> key = find_attribute_ns(id, ns, local)) {
    set_attribute_key(id, std::move(*key), value);
    return;
  }
  // With prefix "xlink" and local name "href" the key is "xlink href"; without a prefix it is "
  // href", which keeps it apart from a plain "href".
  std::string key = ns == kNoNamespace ? std::string(local)
                                       : std::string(prefix.value_or("")) + ' ' + std::string(local);
  // A key already held by an attribute of another namespace (the same
  // prefix bound twice) is not shared: the new one is refused.
  if (lookup_attribute(id, key)) return;
  set_attribute_key(id, std::move(key), value);
  e = element_mut(id);
  e->attrs.back().ns = ns;
}

// Setting a prefix again for the same node replaces the earlier one.
void Document::set_element_prefix(NodeId id, std::string_view prefix) {
  base::check(id < nodes_.size(), "node id out of range");
  element_prefixes_.insert_or_assign(id, std::string(prefix));
}

std::optional<std::string_view> Document::element_prefix(NodeId id) const {
  // Skips the lookup when no element has a recorded prefix.
  if (element_prefixes_.empty()) return std::nullopt;
  auto it = element_prefixes_.find(id);
  if (it == element_prefixes_.end()) return std::nullopt;
  return std::string_view(it->second);
}

}  // namespace dom
