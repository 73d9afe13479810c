// The main job's default run: parses an HTML file and prints the tree the
// engine built from it, in the html5lib tree-construction dump format.
#include "command.h"
#include "html/parser.h"
#include "html/tree_dump.h"

namespace {

int run_demo(cli::Args args) {
  if (args.size() > 1) return cli::fail("too many arguments");
  const std::string* path = args.empty() ? nullptr : &args[0];
  auto text = cli::read_input(path);
  if (!text) return cli::fail(text.error());
  dom::Document doc = html::parse_document(*text);
  cli::write_stdout(html::dump_tree(doc, doc.root()));
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("demo", "demo [FILE]", "parse an HTML file and print the document tree", run_demo);
