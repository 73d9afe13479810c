// cookies [FILE]: runs a cookie jar over JSON lines. {"url":U,"set":[...]}
// applies Set-Cookie values for a request to U; {"url":U} prints the Cookie
// line of a request to U as {"cookie":"..."} or {"cookie":null}.
#include "base/json.h"
#include "base/split.h"
#include "command.h"
#include "net/cookie.h"

namespace {

// Feeds the input line by line through a single cookie jar, so a line that stores cookies affects
// the lines after it and their order matters. A line with a "set" member only updates the jar and
// prints nothing; other lines print one JSON answer. The first bad line ends the command with an
// error naming that line.
int run_cookies(cli::Args args) {
  if (args.size() > 1) return cli::fail("usage: cookies [FILE]");
  auto input = cli::read_input(args.empty() ? nullptr : &args[0]);
  if (!input) return cli::fail(input.error());
  net::CookieJar jar;
  size_t line_number = 0;
  for (std::string_view line : base::split_lines(*input)) {
    ++line_number;
    // Blank lines are skipped after being counted, so the number in an error matches the input's
    // own lines.
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    const std::string where = "line " + std::to_string(line_number) + ": ";
    auto json = base::parse_json(line);
    if (!json) return cli::fail(where + json.error());
    const base::JsonValue* url_text = json->is_object() ? json->find("url") : nullptr;
    if (!url_text || !url_text->is_string()) return cli::fail(where + "expected an object with a \"url\" string");
    auto url = url::parse(url_text->string);
    if (!url) return cli::fail(where + "bad url " + url_text->string);
    // The presence of "set" picks the action: an empty array still counts as a store and prints no
    // answer.
    if (const base::JsonValue* set = json->find("set")) {
      if (!set->is_array()) return cli::fail(where + "\"set\" must be an array of strings");
      std::vector<std::string> values;
      for (const base::JsonValue& v : set->array) {
        if (!v.is_string()) return cli::fail(where + "\"set\" must be an array of strings");
        values.push_back(v.string);
      }
      net::store_set_cookies(jar, *url, values);
      continue;
    }
    const auto cookie = net::cookie_header(jar, *url);
    cli::write_stdout(cookie ? "{\"cookie\":" + base::json_string(*cookie) + "}\n" : "{\"cookie\":null}\n");
  }
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("cookies", "cookies [FILE]",
                   "apply Set-Cookie values and print Cookie lines from JSON lines", run_cookies);
