// Script front end commands: parse a script and report the result or its tree.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/file.h"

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

constexpr const char* kJsUsage =
    "usage: js [--dump-bytecode] [--print-completion] [--test262 [--strict]] [--debugger] [--step-limit N] "
    "(-e CODE | FILE | -) | js --list-globals [--debugger] | js --batch [--test262] [--print-completion] "
    "[--debugger] [--step-limit N]";
// A batch line longer than this (three paths) is refused, not kept growing.
constexpr size_t kMaxBatchLine = 64 * 1024;

// Parses on an engine thread (large stack), like the engine does: as a
// classic script, or as a module.
base::Result<std::vector<js::Stmt>> parse_on_engine_thread(const std::string& text, bool module = false) {
  base::Result<std::vector<js::Stmt>> result = base::fail("not parsed");
  base::run_with_stack(base::kEngineThreadStack,
                       [&] { result = module ? js::parse_module(text, "") : js::parse_program(text); });
  return result;
}

int run_js_parse(cli::Args args) {
  auto parsed = cli::parse_args(args, {}, {"module"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() > 1) return cli::fail("usage: js-parse [--module] FILE");
  auto text = cli::read_input(parsed->positional.empty() ? nullptr : &parsed->positional[0]);
  if (!text) return cli::fail(text.error());
  auto program = parse_on_engine_thread(*text, parsed->has_flag("module"));
  if (!program) return cli::fail(program.error());
  cli::write_stdout("ok\n");
  return 0;
}

int run_js_ast(cli::Args args) {
  auto parsed = cli::parse_args(args, {}, {"module"});
  if (!parsed) return cli::fail(parsed.error());
  auto text = cli::read_input(parsed->positional.empty() ? nullptr : &parsed->positional[0]);
  if (!text) return cli::fail(text.error());
  auto program = parse_on_engine_thread(*text, parsed->has_flag("module"));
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
void report_prelude_throw(const char* what, const js::Completion& c) {
  if (c.thrown) std::fprintf(stderr, "%s prelude: Uncaught %s\n", what, c.value.to_string().c_str());
}

// The object model the realm has beside the built-ins: WebAssembly's. Its
// steps do not count against the script's --step-limit. (IndexedDB's, which
// pages and workers run, stays out: compiling it would be most of an empty
// script's run.)
void run_realm_preludes(js::Vm& vm) {
  const auto limit = std::exchange(vm.step_limit, 0);
  report_prelude_throw("WebAssembly", js::run_wasm_prelude(vm));
  vm.step_limit = limit;
  vm.steps = 0;
}

// The same preludes, run the first time the script reaches for what they
// make: most scripts use neither, and compiling them would be most of an
// empty script's run. The streams prelude runs on a code vector of its own,
// as it may start in the middle of the script's code.
void defer_realm_preludes(js::Vm& vm) {
  js::defer_prelude(
      vm, [](js::Vm& realm) { report_prelude_throw("WebAssembly", js::run_wasm_prelude(realm)); },
      js::kWasmPreludeGlobals);
  js::defer_prelude(
      vm,
      [](js::Vm& realm) {
        report_prelude_throw("Streams", js::compile_and_run(realm, js::streams_prelude_text(), js::Env::new_root()));
      },
      js::kStreamsPreludeGlobals);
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

// A script file as an error's stack names it: its absolute path, as node
// shows a file it runs.
std::string script_url_of(const std::string& path) {
  std::error_code failed;
  std::filesystem::path absolute = std::filesystem::absolute(path, failed);
  return failed ? path : absolute.lexically_normal().string();
}

// What every script of one command shares.
struct ScriptSetup {
  js::EvalOptions options;
  std::vector<cli::ScriptBytes> files;
  bool test_mode = false;
  bool print_completion = false;
};

// Runs one script in a fresh realm on the calling thread, its console lines
// and `print` on standard output and its failure on standard error; the exit
// status.
int run_script_here(ScriptSetup& setup, std::string text, bool strict) {
  // Strict code as if the text began with the directive; on the first line,
  // so line numbers stay as they are.
  if (strict) text.insert(0, "\"use strict\"; ");
  int status = 0;
  [&] {
    js::EvalOptions options = setup.options;
    // The harness mode's realms live as long as the run.
    std::optional<js::TestHost> host;
    if (setup.test_mode) {
      host.emplace(native_print, true);
      options.extra_globals = [&host, &setup](js::Vm& vm) {
        host->install(vm);
        cli::bind_script_bytes(vm, setup.files);
        run_realm_preludes(vm);
      };
    } else {
      // The harness's own natives hand out the global object, so the test
      // mode above runs its preludes at once.
      options.prelude = {};
      options.extra_globals = [&setup](js::Vm& vm) {
        vm.globals["print"] = js::Value::new_native(native_print);
        cli::bind_script_bytes(vm, setup.files);
        defer_realm_preludes(vm);
      };
    }
    // Console lines go out as they are written, so none is lost to the log's
    // cap; warnings and errors (console.warn, error, trace, assert) go to
    // standard error, as node writes them.
    js::set_console_sink([](uint8_t level, std::string_view line) {
      std::string out(line);
      out += '\n';
      if (level >= 3) {
        std::fflush(stdout);
        std::fwrite(out.data(), 1, out.size(), stderr);
        std::fflush(stderr);
      } else {
        cli::write_stdout(out);
      }
    });
    js::EvalResult r = js::eval_in_fresh_realm(text, options);
    js::set_console_sink(nullptr);
    (void)js::take_console_lines();
    if (r.parse_failed) {
      // An early error is thrown before any of the script runs (ECMA-262 §16.1.7 ParseScript).
      status = cli::fail("Uncaught SyntaxError: " + r.error);
      return;
    }
    if (!r.ok) {
      status = cli::fail(r.error);
      return;
    }
    if (setup.print_completion) cli::write_stdout(r.value.to_string() + "\n");
    // Timers that keep re-queuing themselves past the settle loop's bound.
    if (!r.settled) status = cli::fail("Uncaught RangeError: event loop did not settle");
  }();
  return status;
}

// The same on a thread of its own, so each script of a batch starts with
// fresh thread state.
int run_script(ScriptSetup& setup, std::string text, bool strict) {
  int status = 0;
  base::run_with_stack(base::kEngineThreadStack,
                       [&] { status = run_script_here(setup, std::move(text), strict); });
  return status;
}

// Sanitizer builds take everything down, so their leak check sees a clean end.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kLeaveRealmToExit = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kLeaveRealmToExit = false;
#else
constexpr bool kLeaveRealmToExit = true;
#endif
#else
constexpr bool kLeaveRealmToExit = true;
#endif

// A single script: the command already runs on an engine thread, so the
// script runs there, and the process ends as soon as it is done: freeing the
// realm, the thread's tables and the static objects one by one would be
// most of an empty script's run.
int run_one_script(ScriptSetup& setup, std::string text, bool strict) {
  setup.options.leave_realm_to_exit = kLeaveRealmToExit;
  const int status = run_script_here(setup, std::move(text), strict);
  if (kLeaveRealmToExit) {
    std::fflush(nullptr);
    _exit(status);
  }
  return status;
}

// Points standard output and error at two files for one script of a batch,
// and back at what they were after it.
class StreamsToFiles {
 public:
  StreamsToFiles() : out_(dup(1)), err_(dup(2)) {}
  ~StreamsToFiles() {
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
  }
  bool ready() const { return out_ >= 0 && err_ >= 0; }
  // The batch's own answers go to the standard output it started with.
  int answers() const { return out_; }

  bool redirect(const std::string& out_path, const std::string& err_path) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool opened = out >= 0 && err >= 0;
    if (opened) {
      std::fflush(stdout), std::fflush(stderr);
      dup2(out, 1), dup2(err, 2);
    }
    if (out >= 0) close(out);
    if (err >= 0) close(err);
    return opened;
  }
  void restore() {
    std::fflush(stdout), std::fflush(stderr);
    dup2(out_, 1), dup2(err_, 2);
  }

 private:
  int out_, err_;
};

// The batch form, for conformance runners that run thousands of scripts:
// each line of standard input is `FILE<TAB>OUT<TAB>ERR`, with a fourth field
// "strict" for strict code (with --test262). The script runs in a fresh
// realm as `js FILE` would, its standard output and error written to OUT and
// ERR, and one line answers it, in order and at once: its exit status, or
// "error: " and why it did not run. The process start is paid once.
int run_js_batch(ScriptSetup& setup) {
  StreamsToFiles streams;
  if (!streams.ready()) return cli::fail("js --batch: cannot keep standard output");
  auto answer = [&](const std::string& text) {
    const std::string line = text + "\n";
    for (size_t done = 0; done < line.size();) {
      const ssize_t n = write(streams.answers(), line.data() + done, line.size() - done);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  };
  std::string line;
  for (int c; (c = std::getchar()) != EOF;) {
    if (c != '\n') {
      if (line.size() <= kMaxBatchLine) line += static_cast<char>(c);
      continue;
    }
    std::vector<std::string> fields;
    for (size_t at = 0;;) {
      const size_t tab = line.find('\t', at);
      fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    line.clear();
    const bool strict = fields.size() == 4 && fields[3] == "strict";
    std::string reply;
    if (fields.size() < 3 || fields.size() > 4 || (fields.size() == 4 && !strict) || fields[0].empty() ||
        fields[0] == "-") {
      reply = "error: a batch line is FILE<TAB>OUT<TAB>ERR[<TAB>strict]";
    } else if (strict && !setup.test_mode) {
      reply = "error: strict needs --test262";
    } else if (auto text = base::read_file(fields[0]); !text) {
      reply = "error: " + text.error();
    } else if (!streams.redirect(fields[1], fields[2])) {
      reply = "error: cannot write " + fields[1] + " and " + fields[2];
    } else {
      setup.options.script_url = script_url_of(fields[0]);
      const int status = run_script(setup, std::move(*text), strict);
      streams.restore();
      reply = std::to_string(status);
    }
    if (!answer(reply)) break;
  }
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
                                {"dump-bytecode", "print-completion", "test262", "strict", "list-globals", "debugger",
                                 "batch"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->has_flag("list-globals")) {
    if (inline_code || !parsed->positional.empty()) return cli::fail("usage: js --list-globals");
    return list_globals(parsed->has_flag("debugger"));
  }
  const std::string* code = inline_code ? &*inline_code : nullptr;
  const bool batch = parsed->has_flag("batch");
  ScriptSetup setup;
  setup.test_mode = parsed->has_flag("test262");
  if (parsed->positional.size() > 1 || (code && !parsed->positional.empty()) ||
      (parsed->has_flag("strict") && !setup.test_mode) ||
      (batch && (code || !parsed->positional.empty() || parsed->has_flag("strict") ||
                 parsed->has_flag("dump-bytecode"))))
    return cli::fail(kJsUsage);
  auto files = cli::read_script_bytes(*parsed);
  if (!files) return cli::fail(files.error());
  setup.files = std::move(*files);
  // Streams (WritableStream, TransformStream, the text codec streams) as a
  // page has them.
  setup.options.prelude = js::streams_prelude_text();
  // A debugger session's realm also binds the debugger's script-side natives.
  setup.options.realm.debugger_session = parsed->has_flag("debugger");
  if (const std::string* limit = parsed->option("step-limit")) {
    char* end = nullptr;
    unsigned long long n = std::strtoull(limit->c_str(), &end, 10);
    if (limit->empty() || *end != '\0' || (*limit)[0] == '-') return cli::fail("--step-limit takes a whole number");
    setup.options.step_limit = n;
  }
  setup.print_completion = parsed->has_flag("print-completion");
  if (batch) return run_js_batch(setup);
  std::string text;
  if (code) {
    text = *code;
  } else {
    auto input = cli::read_input(parsed->positional.empty() ? nullptr : &parsed->positional[0]);
    if (!input) return cli::fail(input.error());
    text = std::move(*input);
    if (!parsed->positional.empty() && parsed->positional[0] != "-")
      setup.options.script_url = script_url_of(parsed->positional[0]);
  }
  if (parsed->has_flag("dump-bytecode")) {
    base::Result<std::string> listing = base::fail("not compiled");
    base::run_with_stack(base::kEngineThreadStack, [&] { listing = js::dump_bytecode(text); });
    if (!listing) return cli::fail("SyntaxError: " + listing.error());
    cli::write_stdout(*listing);
    return 0;
  }
  return run_one_script(setup, std::move(text), parsed->has_flag("strict"));
}

}  // namespace

OMBRIX_CLI_COMMAND("js",
                   "js [--dump-bytecode] [--print-completion] [--test262 [--strict]] [--debugger] [--step-limit N] "
                   "[--bytes NAME=PATH]... (-e CODE | FILE | -) | js --list-globals [--debugger] | js --batch [--test262] "
                   "[--step-limit N] [--bytes NAME=PATH]...",
                   "run a script in a fresh realm and print its console output ($262 host with --test262; "
                   "--bytes: the file as a global ArrayBuffer NAME; "
                   "--debugger: a debugger session's realm; --list-globals: the realm's global names in install order; "
                   "--batch: FILE<TAB>OUT<TAB>ERR[<TAB>strict] lines, each answered by its exit status)",
                   run_js);
OMBRIX_CLI_COMMAND("js-parse", "js-parse [--module] FILE", "parse a script: print ok, or the syntax error",
                   run_js_parse);
OMBRIX_CLI_COMMAND("js-ast", "js-ast FILE", "print a script's lowered syntax tree, indented", run_js_ast);
