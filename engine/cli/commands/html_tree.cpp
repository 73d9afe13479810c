// html-tree: the parsed tree in the html5lib tree-construction dump format.
#include <string>

#include "command.h"
#include "html/parser.h"
#include "html/tree_dump.h"

namespace {

// Without --fragment the input is parsed as a whole document and dumped from the root. With it,
// the named context element decides how the text is parsed, and its namespace is passed on
// together with the tag.
int run_html_tree(cli::Args args) {
  auto parsed = cli::parse_args(args, {"fragment"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() > 1) return cli::fail("too many arguments");
  auto text = cli::read_input(parsed->positional.empty() ? nullptr : &parsed->positional[0]);
  if (!text) return cli::fail(text.error());
  if (const std::string* context = parsed->option("fragment")) {
    html::FragmentContext ctx = html::fragment_context_named(*context);
    if (ctx.tag.empty()) return cli::fail("empty fragment context");
    dom::Document doc = html::parse_fragment(*text, ctx.tag, ctx.ns);
    // The fragment algorithm puts its nodes under an html element of its own, so the dump starts
    // from that element and not from the document. If there is none, the output is empty and the
    // command still succeeds.
    auto html = html::document_element(doc);
    cli::write_stdout(html ? html::dump_tree(doc, *html) : std::string());
    return 0;
  }
  dom::Document doc = html::parse_document(*text);
  cli::write_stdout(html::dump_tree(doc, doc.root()));
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("html-tree", "html-tree [--fragment CONTEXT] [FILE]",
                   "print the parsed HTML tree in the html5lib tree-construction dump format", run_html_tree);
