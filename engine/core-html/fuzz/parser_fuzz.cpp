// Any byte sequence parses to a document, as a page or as a fragment, and the
// tree stays within the depth cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "html/parser.h"
#include "html/tree_dump.h"

namespace {

// Walks with an explicit stack instead of recursion, so a very deep tree cannot exhaust the call
// stack before its depth is known. The root counts as 0, its children as 1.
size_t depth_of(const dom::Document& doc) {
  size_t deepest = 0;
  std::vector<std::pair<dom::NodeId, size_t>> stack = {{doc.root(), 0}};
  while (!stack.empty()) {
    auto [id, d] = stack.back();
    stack.pop_back();
    if (d > deepest) deepest = d;
    for (dom::NodeId c : doc.node(id).children) stack.emplace_back(c, d + 1);
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  static constexpr std::pair<std::string_view, dom::Namespace> kContexts[] = {
      {"", 0}, {"div", 0}, {"table", 0}, {"tr", 0}, {"select", 0}, {"template", 0}, {"title", 0},
      {"svg", 1}, {"foreignObject", 1}, {"math", 2}, {"annotation-xml", 2}};
  // The first byte picks one of the 11 contexts and still stays in the parsed text: '<' is 60, and
  // 60 % 11 = 5 gives template. Empty input takes entry 0, whose empty tag selects a whole-page
  // parse.
  auto [tag, ns] = kContexts[size ? data[0] % std::size(kContexts) : 0];
  dom::Document doc = tag.empty() ? html::parse_document(text) : html::parse_fragment(text, tag, ns);
  if (depth_of(doc) > html::kMaxOpenElements + 4) std::abort();
  (void)html::dump_tree(doc, doc.root());
  return 0;
}
