// URL parsing: `url [--base BASE] INPUT` and `url --jsonl [FILE]`, printing the
// values a URL object shows as one JSON object per URL.
#include <string>

#include "base/json.h"
#include "base/split.h"
#include "command.h"
#include "url/url.h"

namespace {

// Turns URLs into one-line JSON objects, for a single argument or for a file of JSON records, with
// both modes sharing the same object builder. A URL that does not parse is a normal result,
// printed as a failure object, while a malformed record stops the run. Members are added to a
// string that must start as just the opening brace, since a length above one is what tells this
// helper that a comma is due.
void append_member(std::string& out, const char* key, std::string_view value) {
  if (out.size() > 1) out.push_back(',');
  base::append_json_string(out, key);
  out.push_back(':');
  base::append_json_string(out, value);
}

std::string url_json(std::string_view input, const std::string* base_text) {
  std::optional<url::Url> base;
  if (base_text) {
    // The base is parsed first and a bad one fails the whole result, even when the input is an
    // absolute URL that would not need it.
    base = url::parse(*base_text);
    if (!base) return "{\"failure\":true}";
  }
  std::optional<url::Url> u = url::parse(input, base);
  if (!u) return "{\"failure\":true}";
  std::string out = "{";
  append_member(out, "href", u->serialize());
  append_member(out, "origin", u->origin());
  append_member(out, "protocol", u->protocol());
  append_member(out, "username", u->username);
  append_member(out, "password", u->password);
  append_member(out, "host", u->host_and_port());
  append_member(out, "hostname", u->host_str());
  append_member(out, "port", u->port_str());
  append_member(out, "pathname", u->path_str());
  append_member(out, "search", u->search());
  append_member(out, "hash", u->hash());
  out.push_back('}');
  return out;
}

int run_jsonl(const std::string* path) {
  auto text = cli::read_input(path);
  if (!text) return cli::fail(text.error());
  std::string out;
  const std::vector<std::string_view> lines = base::split_lines(*text);
  // Counting starts at 1 and includes the blank lines skipped below, so the number in an error
  // matches the line in the input file.
  for (size_t line_number = 1; line_number <= lines.size(); ++line_number) {
    const std::string_view line = lines[line_number - 1];
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    auto record = base::parse_json(line);
    const base::JsonValue* input = record ? record->find("input") : nullptr;
    const base::JsonValue* base_value = record ? record->find("base") : nullptr;
    // The base may be absent or null, but any other non-string value is refused. The pointers are
    // null when the JSON did not parse, so record is tested first.
    if (!record || !input || !input->is_string() || (base_value && !base_value->is_null() && !base_value->is_string())) {
      // The results of the earlier lines are still written before the command fails.
      cli::write_stdout(out);
      return cli::fail("line " + std::to_string(line_number) + ": " +
                       (record ? std::string("expected {\"input\": string, \"base\": string or null}") : record.error()));
    }
    // This points into record, so it is valid only within this pass of the loop. An absent base
    // and a null one both mean no base.
    const std::string* base_text = base_value && base_value->is_string() ? &base_value->string : nullptr;
    out += url_json(input->string, base_text);
    out.push_back('\n');
  }
  cli::write_stdout(out);
  return 0;
}

int run_url(cli::Args args) {
  auto parsed = cli::parse_args(args, {"base"}, {"jsonl"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->has_flag("jsonl")) {
    if (parsed->positional.size() > 1) return cli::fail("usage: url --jsonl [FILE]");
    // Without a file name the records come from standard input.
    return run_jsonl(parsed->positional.empty() ? nullptr : &parsed->positional[0]);
  }
  if (parsed->positional.size() != 1) return cli::fail("usage: url [--base BASE] INPUT");
  cli::write_stdout(url_json(parsed->positional[0], parsed->option("base")) + "\n");
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("url", "url [--base BASE] INPUT | url --jsonl [FILE]",
                   "parse a URL and print its components as JSON (one line per input with --jsonl)", run_url);
