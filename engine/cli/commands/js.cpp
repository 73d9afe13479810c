// Script front end commands: parse a script and report the result or its tree.
#include <cstdio>

#include "base/thread.h"
#include "command.h"
#include "js/ast.h"
#include "js/parser.h"

namespace {

// Parses on an engine thread (large stack), like the engine does.
base::Result<std::vector<js::Stmt>> parse_on_engine_thread(const std::string& text) {
  base::Result<std::vector<js::Stmt>> result = base::fail("not parsed");
  base::run_with_stack(base::kEngineThreadStack, [&] { result = js::parse_program(text); });
  return result;
}

int run_js_parse(cli::Args args) {
  auto parsed = cli::parse_args(args, {}, {"module"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() > 1) return cli::fail("usage: js-parse [--module] FILE");
  auto text = cli::read_input(parsed->positional.empty() ? nullptr : &parsed->positional[0]);
  if (!text) return cli::fail(text.error());
  // Module and classic scripts share one grammar here: import and export are
  // read wherever they stand.
  auto program = parse_on_engine_thread(*text);
  if (!program) return cli::fail(program.error());
  cli::write_stdout("ok\n");
  return 0;
}

int run_js_ast(cli::Args args) {
  auto parsed = cli::parse_args(args, {}, {"module"});
  if (!parsed) return cli::fail(parsed.error());
  auto text = cli::read_input(parsed->positional.empty() ? nullptr : &parsed->positional[0]);
  if (!text) return cli::fail(text.error());
  auto program = parse_on_engine_thread(*text);
  if (!program) return cli::fail(program.error());
  cli::write_stdout(js::dump_ast(*program));
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("js-parse", "js-parse [--module] FILE", "parse a script: print ok, or the syntax error",
                   run_js_parse);
OMBRIX_CLI_COMMAND("js-ast", "js-ast FILE", "print a script's lowered syntax tree, indented", run_js_ast);
