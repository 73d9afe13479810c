// Script front end commands: parse a script and report the result or its tree.
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "base/thread.h"
#include "command.h"
#include "commands/script_bytes.h"
#include "js/ast.h"
#include "js/parser.h"
#include "js/realm.h"
#include "js/streams.h"
#include "js/test_host.h"
#include "js/vm.h"
#include "js/wasm_api.h"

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

// The shell's `print`: its arguments' text forms joined by one space, as one
// stdout line.
js::Completion native_print(const js::Value&, const js::Value* args, size_t argc) {
  std::string line;
  for (size_t i = 0; i < argc; ++i) {
    if (i) line += ' ';
    args[i].to_string(line);
  }
  line += '\n';
  cli::write_stdout(line);
  return js::Completion::normal(js::Value());
}

// The realm's WebAssembly prelude is built in; should it ever throw, the
// script still runs and the throw is on stderr.
void report_prelude_throw(const js::Completion& c) {
  if (c.thrown) std::fprintf(stderr, "WebAssembly prelude: Uncaught %s\n", c.value.to_string().c_str());
}

// Every global name of a fresh realm, one a line, in install order.
int list_globals(bool debugger_session) {
  std::string out;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    for (const std::string& name : js::global_install_order({.debugger_session = debugger_session})) {
      out += name;
      out += '\n';
    }
  });
  cli::write_stdout(out);
  return 0;
}

int run_js(cli::Args args) {
  // `-e CODE` is taken out first; the rest are long options and the file.
  std::optional<std::string> inline_code;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-e") {
      if (i + 1 >= args.size()) return cli::fail("missing value for -e");
      inline_code = args[++i];
    } else {
      rest.push_back(args[i]);
    }
  }
  auto parsed = cli::parse_args(rest, {"step-limit", "bytes"},
                                {"dump-bytecode", "print-completion", "test262", "strict", "list-globals", "debugger"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->has_flag("list-globals")) {
    if (inline_code || !parsed->positional.empty()) return cli::fail("usage: js --list-globals");
    return list_globals(parsed->has_flag("debugger"));
  }
  const std::string* code = inline_code ? &*inline_code : nullptr;
  bool test_mode = parsed->has_flag("test262");
  if (parsed->positional.size() > 1 || (code && !parsed->positional.empty()) ||
      (parsed->has_flag("strict") && !test_mode))
    return cli::fail(
        "usage: js [--dump-bytecode] [--print-completion] [--test262 [--strict]] [--debugger] [--step-limit N] (-e CODE | FILE | -) | "
        "js --list-globals [--debugger]");
  auto files = cli::read_script_bytes(*parsed);
  if (!files) return cli::fail(files.error());
  js::EvalOptions options;
  // Streams (WritableStream, TransformStream, the text codec streams) as a
  // page has them.
  options.prelude = js::streams_prelude_text();
  // A debugger session's realm also binds the debugger's script-side natives.
  options.realm.debugger_session = parsed->has_flag("debugger");
  if (const std::string* limit = parsed->option("step-limit")) {
    char* end = nullptr;
    unsigned long long n = std::strtoull(limit->c_str(), &end, 10);
    if (limit->empty() || *end != '\0' || (*limit)[0] == '-') return cli::fail("--step-limit takes a whole number");
    options.step_limit = n;
  }
  std::string text;
  if (code) {
    text = *code;
  } else {
    auto input = cli::read_input(parsed->positional.empty() ? nullptr : &parsed->positional[0]);
    if (!input) return cli::fail(input.error());
    text = std::move(*input);
  }
  if (parsed->has_flag("dump-bytecode")) {
    base::Result<std::string> listing = base::fail("not compiled");
    base::run_with_stack(base::kEngineThreadStack, [&] { listing = js::dump_bytecode(text); });
    if (!listing) return cli::fail("SyntaxError: " + listing.error());
    cli::write_stdout(*listing);
    return 0;
  }
  // Strict code as if the text began with the directive; on the first line,
  // so line numbers stay as they are.
  if (parsed->has_flag("strict")) text.insert(0, "\"use strict\"; ");
  bool print_completion = parsed->has_flag("print-completion");
  int status = 0;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    // The harness mode's realms live as long as the run.
    std::optional<js::TestHost> host;
    if (test_mode) {
      host.emplace(native_print, true);
      options.extra_globals = [&host, &files](js::Vm& vm) {
        host->install(vm);
        cli::bind_script_bytes(vm, *files);
        report_prelude_throw(js::run_wasm_prelude(vm));
      };
    } else {
      options.extra_globals = [&files](js::Vm& vm) {
        vm.globals["print"] = js::Value::new_native(native_print);
        cli::bind_script_bytes(vm, *files);
        report_prelude_throw(js::run_wasm_prelude(vm));
      };
    }
    // Console lines go out as they are written, so none is lost to the log's cap.
    js::set_console_sink([](uint8_t, std::string_view line) {
      std::string out(line);
      out += '\n';
      cli::write_stdout(out);
    });
    js::EvalResult r = js::eval_in_fresh_realm(text, options);
    js::set_console_sink(nullptr);
    (void)js::take_console_lines();
    if (r.parse_failed) {
      status = cli::fail("SyntaxError: " + r.error);
      return;
    }
    if (!r.ok) {
      status = cli::fail(r.error);
      return;
    }
    if (print_completion) cli::write_stdout(r.value.to_string() + "\n");
    // Timers that keep re-queuing themselves past the settle loop's bound.
    if (!r.settled) status = cli::fail("Uncaught RangeError: event loop did not settle");
  });
  return status;
}

}  // namespace

OMBRIX_CLI_COMMAND("js",
                   "js [--dump-bytecode] [--print-completion] [--test262 [--strict]] [--debugger] [--step-limit N] "
                   "[--bytes NAME=PATH]... (-e CODE | FILE | -) | js --list-globals [--debugger]",
                   "run a script in a fresh realm and print its console output ($262 host with --test262; "
                   "--bytes: the file as a global ArrayBuffer NAME; "
                   "--debugger: a debugger session's realm; --list-globals: the realm's global names in install order)",
                   run_js);
OMBRIX_CLI_COMMAND("js-parse", "js-parse [--module] FILE", "parse a script: print ok, or the syntax error",
                   run_js_parse);
OMBRIX_CLI_COMMAND("js-ast", "js-ast FILE", "print a script's lowered syntax tree, indented", run_js_ast);
