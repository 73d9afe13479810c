#pragma once
// The records of the document arena: a node is its parent link, its ordered
// child list and a tagged payload. Nodes refer to each other by index only.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>


namespace dom {

// Index into the document's node vector; handed out in creation order, never reused.
using NodeId = size_t;

// The namespace byte of an element.
using Namespace = uint8_t;
inline constexpr Namespace kHtmlNamespace = 0;
inline constexpr Namespace kSvgNamespace = 1;
inline constexpr Namespace kMathmlNamespace = 2;

struct DocumentData {};

struct DoctypeData {
  std::string name;
  std::optional<std::string> public_id;  // absent differs from empty
  std::optional<std::string> system_id;
};

struct Attribute {
  std::string name, value;
  bool operator==(const Attribute&) const = default;
};

struct ElementData {
  std::string tag;
  // In the order the names were first set; names unique. Elements carry a
  // handful of attributes, so a list searched in order is both the smallest
  // record and the quickest lookup.
  std::vector<Attribute> attrs;
  Namespace ns = kHtmlNamespace;
};

struct TextData {
  std::string text;
};

struct CommentData {
  std::string text;
};

// Script-made fragments, shadow roots and template contents.
struct FragmentData {};

// The variants in this order; `NodeKind` numbers them the same way.
using NodeData = std::variant<DocumentData, DoctypeData, ElementData, TextData, CommentData, FragmentData>;

enum class NodeKind : uint8_t { Document, Doctype, Element, Text, Comment, Fragment };

struct Node {
  std::optional<NodeId> parent;
  std::vector<NodeId> children;  // tree order
  NodeData data;

  NodeKind kind() const { return static_cast<NodeKind>(data.index()); }
  bool is_element() const { return kind() == NodeKind::Element; }
  bool is_text() const { return kind() == NodeKind::Text; }
  const ElementData* element() const { return std::get_if<ElementData>(&data); }
  ElementData* element() { return std::get_if<ElementData>(&data); }
  // The text of a Text or Comment node, else null.
  const std::string* text() const;
};

}  // namespace dom
