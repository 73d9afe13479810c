// js-json: reads a JSON text (UTF-8; bytes that are not UTF-8 read as
// U+FFFD) through the script engine's JSON parser and prints
// JSON.stringify(JSON.parse(text)) on one line.
//   js-json (FILE | -)
// A text the parser refuses prints "SyntaxError: <message>" on standard
// error and exits 1.
#include <string>

#include "base/utf8.h"
#include "command.h"
#include "js/json.h"
#include "js/object.h"

namespace {

int run_js_json(cli::Args args) {
  if (args.size() != 1) return cli::fail("usage: js-json (FILE | -)");
  auto input = cli::read_input(&args[0]);
  if (!input) return cli::fail(input.error());
  std::string text = base::utf8_valid(*input) ? std::move(*input) : base::utf8_lossy(*input);
  js::Completion parsed = js::json_parse(text);
  if (parsed.thrown) return cli::fail("SyntaxError: " + js::get_own(parsed.value, "message").value_or(js::Value()).to_string());
  std::optional<std::string> out = js::json_stringify_value(parsed.value);
  cli::write_stdout(out.value_or("undefined") + "\n");
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("js-json", "js-json (FILE | -)",
                   "JSON.stringify(JSON.parse(text)) of a JSON text, on one line", run_js_json);
