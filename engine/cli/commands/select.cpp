// select: the elements of an HTML page that match a selector list, as
// querySelectorAll would list them.
#if __has_include("html/parser.h") && __has_include("css/selector.h")
#include <string>
#include <vector>

#include "base/unicode.h"
#include "command.h"
#include "css/selector.h"
#include "css/stylesheet.h"
#include "html/parser.h"

namespace {

// The document's elements in tree order; template contents (fragments) are
// not part of the document tree and are skipped.
std::vector<dom::NodeId> document_elements(const dom::Document& doc) {
  std::vector<dom::NodeId> out;
  std::vector<dom::NodeId> stack(doc.node(doc.root()).children.rbegin(), doc.node(doc.root()).children.rend());
  while (!stack.empty()) {
    dom::NodeId id = stack.back();
    stack.pop_back();
    const dom::Node& n = doc.node(id);
    if (n.kind() == dom::NodeKind::Fragment) continue;
    if (n.is_element()) out.push_back(id);
    stack.insert(stack.end(), n.children.rbegin(), n.children.rend());
  }
  return out;
}

int run_select(cli::Args args) {
  if (args.size() != 2) return cli::fail("usage: select FILE SELECTOR");
  auto text = cli::read_input(&args[0]);
  if (!text) return cli::fail(text.error());
  dom::Document doc = html::parse_document(*text);
  std::vector<std::shared_ptr<const css::CompiledSelector>> selectors;
  for (std::string_view item : css::split_top_level_commas(args[1])) {
    std::string_view trimmed = base::trim_white_space(item);
    if (!trimmed.empty()) selectors.push_back(css::compile_selector(trimmed));
  }
  css::stamp_query_document(doc);
  std::string out;
  std::vector<dom::NodeId> elements = document_elements(doc);
  for (size_t i = 0; i < elements.size(); ++i) {
    for (const auto& selector : selectors) {
      if (css::match_compiled(doc, elements[i], *selector)) {
        out += std::to_string(i);
        out += ' ';
        out += doc.tag(elements[i]);
        out += '\n';
        break;
      }
    }
  }
  cli::write_stdout(out);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("select", "select FILE SELECTOR",
                   "print the elements matching a selector list: pre-order element index and tag", run_select);
#endif
