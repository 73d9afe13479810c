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
#include "page_elements.h"

namespace {

// Parses a page, compiles each part of the selector list and prints the elements that match at
// least one of them. The document is stamped once, after parsing and before the first match.
int run_select(cli::Args args) {
  if (args.size() != 2) return cli::fail("usage: select FILE SELECTOR");
  auto text = cli::read_input(&args[0]);
  if (!text) return cli::fail(text.error());
  dom::Document doc = html::parse_document(*text);
  std::vector<std::shared_ptr<const css::CompiledSelector>> selectors;
  for (std::string_view item : css::split_top_level_commas(args[1])) {
    std::string_view trimmed = base::trim_white_space(item);
    // Blank parts are dropped, so "a, ,b" gives two selectors.
    if (!trimmed.empty()) selectors.push_back(css::compile_selector(trimmed));
  }
  css::stamp_query_document(doc);
  std::string out;
  std::vector<dom::NodeId> elements = cli::page_elements(doc);
  for (size_t i = 0; i < elements.size(); ++i) {
    for (const auto& selector : selectors) {
      if (css::match_compiled(doc, elements[i], *selector)) {
        // The index counts all the page's elements, not just the matches.
        out += std::to_string(i);
        out += ' ';
        out += doc.tag(elements[i]);
        out += '\n';
        // One match is enough: with "p, .x" a p of class x is printed once.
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
