#pragma once
// The records of the document arena: a node is its parent link, its ordered
// child list and a tagged payload. Nodes refer to each other by index only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>


namespace dom {

// Index into the document's node store; handed out in creation order, never reused.
using NodeId = size_t;

// The namespace byte of an element.
using Namespace = uint8_t;
inline constexpr Namespace kHtmlNamespace = 0;
inline constexpr Namespace kSvgNamespace = 1;
inline constexpr Namespace kMathmlNamespace = 2;
// The null namespace (an attribute's usual one), then the namespaces of
// attributes the parser adjusts; bytes past these name URIs a document
// interned for script (Document::intern_namespace).
inline constexpr Namespace kNoNamespace = 3;
inline constexpr Namespace kXlinkNamespace = 4;
inline constexpr Namespace kXmlNamespace = 5;
inline constexpr Namespace kXmlnsNamespace = 6;
inline constexpr Namespace kFirstInternedNamespace = 7;

struct DocumentData {};

struct DoctypeData {
  std::string name;
  std::optional<std::string> public_id;  // absent differs from empty
  std::optional<std::string> system_id;
};

// A document has one doctype at most, so its fields live apart (never changed
// once made) and every node record stays the size of an element's.
struct DoctypeRef {
  std::shared_ptr<const DoctypeData> fields;
};

// `name` is the key: the local name, or a prefix, a space and the local
// name ("xlink href"); a namespaced attribute without a prefix is keyed by a
// space and its local name. `ns` is set for attributes script made with a
// namespace; kNoNamespace otherwise (the parser's prefixed keys give theirs,
// see Document::attribute_namespace).
struct Attribute {
  std::string name, value;
  Namespace ns = kNoNamespace;
  bool operator==(const Attribute&) const = default;
};

// Positions in an element's attribute list by name, once the list is long:
// an open-addressed table of position + 1 (0 is a free slot). Positions, not
// pointers, so a copied element's table stays right.
struct AttributeIndex {
  std::vector<uint32_t> slots;
};

struct ElementData {
  std::string tag;
  // In the order the names were first set; names unique. Elements nearly
  // always carry a handful, searched in order; past a few the list is also
  // indexed, so a script that sets thousands stays linear. Changed only
  // through the Document, which keeps the index in step.
  std::vector<Attribute> attrs;
  Namespace ns = kHtmlNamespace;
  AttributeIndex attr_index;
  // A style attribute the CSSOM made (the last attribute) that nothing has
  // read since: an attribute added meanwhile goes before it, as chromium
  // writes a changed inline style into the attribute only once something
  // reads the attributes. A read settles it (Document::settle_style_attribute).
  mutable bool style_attribute_floats = false;
};

struct TextData {
  std::string text;
  bool cdata = false;  // a CDATASection (DOM §4.12), a Text node otherwise
};

struct CommentData {
  std::string text;
};

// Script-made fragments, shadow roots and template contents.
struct FragmentData {};

// A processing instruction (DOM §4.13): its target and its data.
struct ProcessingInstructionData {
  std::string target, text;
};

// The variants in this order; `NodeKind` numbers them the same way.
using NodeData =
    std::variant<DocumentData, DoctypeRef, ElementData, TextData, CommentData, FragmentData, ProcessingInstructionData>;

enum class NodeKind : uint8_t { Document, Doctype, Element, Text, Comment, Fragment, ProcessingInstruction };

struct Node {
  std::optional<NodeId> parent;
  std::vector<NodeId> children;  // tree order
  NodeData data;

  NodeKind kind() const { return static_cast<NodeKind>(data.index()); }
  bool is_element() const { return kind() == NodeKind::Element; }
  bool is_text() const { return kind() == NodeKind::Text; }
  const ElementData* element() const { return std::get_if<ElementData>(&data); }
  ElementData* element() { return std::get_if<ElementData>(&data); }
  // The fields of a Doctype node, else null.
  const DoctypeData* doctype() const;
  // The data of a Text, Comment or ProcessingInstruction node, else null.
  const std::string* text() const;
};

}  // namespace dom
