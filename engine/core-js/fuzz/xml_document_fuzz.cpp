// Parses arbitrary bytes as an XML document: parsing never crashes, every
// child of the tree is a valid node, and a document that parsed writes back
// to a text that parses and writes back to the same text again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dom/xml_document_parser.h"
#include "js/dom_bindings.h"

namespace {

constexpr size_t kNodes = 1 << 16;

bool children_valid(const dom::Document& doc) {
  for (size_t id = 0; id < doc.size(); ++id)
    for (size_t child : doc.node(id).children)
      if (!doc.contains(child) || doc.node(child).parent != id) return false;
  return true;
}

bool is_error_document(const dom::Document& doc) {
  for (size_t child : doc.node(doc.root()).children)
    if (const dom::ElementData* e = doc.node(child).element())
      return e->tag == "parsererror" && doc.namespace_uri(e->ns) == js::kParserErrorNamespace;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const dom::Document first = js::parse_xml_document(input, "application/xml", kNodes);
  if (!children_valid(first)) __builtin_trap();
  if (is_error_document(first)) return 0;
  const std::string text = js::serialize_node_xml(first, first.root());
  const dom::Document second = js::parse_xml_document(text, "application/xml", kNodes);
  if (is_error_document(second)) __builtin_trap();
  if (js::serialize_node_xml(second, second.root()) != text) __builtin_trap();
  return 0;
}
