// regex: runs the script engine's regular expressions.
//   regex --jsonl [FILE]           one {"pattern","flags","subject","start"} object per line
//   regex PATTERN FLAGS SUBJECT    one search from --start N (default 0)
// Each search prints one line: {"index":I,"end":E,"groups":[[S,E] or null,...]},
// null for no match, or {"error":TEXT}. Positions count code points (a lone
// surrogate escaped in a JSON subject reads as U+FFFD, still one code point).
#include <charconv>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/json.h"
#include "base/utf8.h"
#include "command.h"
#include "js/regex.h"

namespace {

// Compiles a pattern, runs one search and formats the outcome as JSON text; both forms of the
// command end in search_line. The argument form prints that one line. The JSONL form cuts its
// input into lines, turns each into a search and gathers the answers in one string, written at the
// end or just before a bad line stops the run. A pattern that does not compile or a search that
// fails is an ordinary answer and the command still returns 0, while a malformed line or argument
// ends it through cli::fail.
std::string search_line(std::string_view pattern, std::string_view flags, std::u32string_view subject, size_t start) {
  auto re = js::Regex::compile(pattern, flags);
  if (!re) return "{\"error\":" + base::json_string(re.error()) + "}";
  auto found = re->exec_at(subject, start);
  if (!found) return "{\"error\":" + base::json_string(found.error()) + "}";
  if (!*found) return "null";
  const js::RegexMatch& m = **found;
  std::string out = "{\"index\":" + std::to_string(m.start) + ",\"end\":" + std::to_string(m.end) + ",\"groups\":[";
  for (size_t i = 0; i < m.captures.size(); ++i) {
    if (i) out += ',';
    const auto& g = m.captures[i];
    // A group without a capture still fills its place with null, so later groups keep their index.
    out += g ? "[" + std::to_string(g->first) + "," + std::to_string(g->second) + "]" : "null";
  }
  return out + "]}";
}

base::Result<size_t> parse_start(std::string_view text) {
  size_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end must be checked as well:
  // "12x" parses as 12 but is refused. Empty text, a sign and a value too large for size_t come
  // back as an error code.
  if (ec != std::errc() || end != text.data() + text.size()) return base::fail("bad start: " + std::string(text));
  return value;
}

base::Result<std::string> search_json_line(std::string_view line) {
  auto doc = base::parse_json(line);
  if (!doc) return std::unexpected(doc.error());
  if (!doc->is_object()) return base::fail("a line must be a JSON object");
  const base::JsonValue* pattern = doc->find("pattern");
  const base::JsonValue* flags = doc->find("flags");
  const base::JsonValue* subject = doc->find("subject");
  const base::JsonValue* start = doc->find("start");
  if (!pattern || !pattern->is_string() || !subject || !subject->is_string())
    return base::fail("a line needs \"pattern\" and \"subject\" strings");
  if (flags && !flags->is_string() && !flags->is_null()) return base::fail("bad value for \"flags\"");
  size_t from = 0;
  if (start && !start->is_null()) {
    double n = start->number;
    // The range test comes before the casts, because converting a double outside the range of
    // size_t is undefined; its negated form refuses NaN too. The round trip then refuses
    // fractions: 1.5 casts to 1, which differs.
    if (start->kind != base::JsonValue::Kind::Number || !(n >= 0 && n <= 9007199254740992.0) ||
        n != static_cast<double>(static_cast<size_t>(n)))
      return base::fail("bad value for \"start\"");
    from = static_cast<size_t>(n);
  }
  // Missing and null flags both mean empty flags. The view points into doc, which lives until this
  // function returns.
  std::string_view flag_text = flags && flags->is_string() ? std::string_view(flags->string) : std::string_view();
  return search_line(pattern->string, flag_text, base::utf8_to_utf32(subject->string), from);
}

int run_regex(cli::Args args) {
  auto parsed = cli::parse_args(args, {"start"}, {"jsonl"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->has_flag("jsonl")) {
    if (parsed->positional.size() > 1) return cli::fail("usage: regex --jsonl [FILE]");
    auto input = cli::read_input(parsed->positional.empty() ? nullptr : &parsed->positional[0]);
    if (!input) return cli::fail(input.error());
    std::string_view rest = *input;
    size_t line_number = 0;
    std::string out;
    while (!rest.empty()) {
      size_t nl = rest.find('\n');
      std::string_view line = rest.substr(0, nl);
      // The last line may lack a newline. Then nl is npos, and nl + 1 would wrap to 0 and yield
      // the same text forever, so the rest is set to empty instead.
      rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
      // Blank lines are counted before they are skipped, so the number in an error is the line's
      // place in the input.
      ++line_number;
      if (base::trim_ascii_space(line).empty()) continue;
      auto result = search_json_line(line);
      if (!result) {
        // The answers of the lines before the bad one are still printed.
        cli::write_stdout(out);
        return cli::fail("line " + std::to_string(line_number) + ": " + result.error());
      }
      out += *result;
      out += '\n';
    }
    cli::write_stdout(out);
    return 0;
  }
  if (parsed->positional.size() != 3) return cli::fail("usage: regex PATTERN FLAGS SUBJECT [--start N]");
  size_t start = 0;
  if (const std::string* s = parsed->option("start")) {
    auto n = parse_start(*s);
    if (!n) return cli::fail(n.error());
    start = *n;
  }
  const auto& pos = parsed->positional;
  cli::write_stdout(search_line(pos[0], pos[1], base::utf8_to_utf32(pos[2]), start) + "\n");
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("regex", "regex --jsonl [FILE] | regex PATTERN FLAGS SUBJECT [--start N]",
                   "run regular expressions; one JSON result line per search", run_regex);
