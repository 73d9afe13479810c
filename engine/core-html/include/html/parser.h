#pragma once
// Parsing HTML into the document arena (HTML §13.2): whole documents and
// fragments parsed in the context of an element (HTML §13.4).
#include <optional>
#include <string_view>

#include "dom/document.h"

namespace html {

// Never fails: every input, the empty one included, gives a document.
dom::Document parse_document(std::string_view text);

// The parsed nodes are the children of the html element (id 2) appended to the
// document node; the context element (id 1) exists parentless beside the tree.
// `context_tag` is the context element's tag as stored (SVG "foreignObject").
dom::Document parse_fragment(std::string_view text, std::string_view context_tag, dom::Namespace context_ns);

// A fragment context as the public tree-construction tests and ombrix-cli
// name it: a tag, or "svg NAME" / "math NAME" for a foreign element.
struct FragmentContext {
  std::string_view tag;
  dom::Namespace ns = dom::kHtmlNamespace;
};
FragmentContext fragment_context_named(std::string_view name);

// The first child of the document node that is an element with tag "html".
std::optional<dom::NodeId> document_element(const dom::Document& doc);

// area, base, br, col, embed, hr, img, input, link, meta, param, source, track, wbr.
bool is_void_element(std::string_view tag);

// The deepest the stack of open elements grows; deeper markup nests at this
// depth, so every later recursive walk over a parsed tree stays bounded.
inline constexpr size_t kMaxOpenElements = 512;

}  // namespace html
