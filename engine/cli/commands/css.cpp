// Style-sheet subcommands: the flattened rules of a sheet and media-query answers.
#include <cstdio>
#include <string>

#include "base/json.h"
#include "command.h"
#include "css/length.h"
#include "css/media_query.h"
#include "css/stylesheet.h"

namespace {

// Answers questions about style sheets on the command line: the rules of a sheet as JSON, whether
// a media query matches, and which properties one declaration sets. The first two share a parser
// for the viewport width, optional for rules and required for a query. Rules are formatted one by
// one into a single string that is written once at the end. The declaration command takes its two
// arguments directly and prints plain text lines.
std::string rule_json(const css::StyleRule& rule) {
  std::string out = "{\"selectors\":[";
  for (size_t i = 0; i < rule.selectors.size(); ++i) {
    if (i) out += ',';
    base::append_json_string(out, rule.selectors[i]);
  }
  out += "],\"declarations\":[";
  for (size_t i = 0; i < rule.declarations.size(); ++i) {
    const css::Declaration& d = rule.declarations[i];
    if (i) out += ',';
    out += "{\"name\":";
    base::append_json_string(out, d.property);
    out += ",\"value\":";
    base::append_json_string(out, d.value);
    out += d.important ? ",\"important\":true}" : ",\"important\":false}";
  }
  out += "],\"layer\":" + std::to_string(rule.layer) + ",\"containers\":";
  // A rule without container conditions gives null, while one with them gives an array in the
  // order the rule holds them.
  if (!rule.containers) {
    out += "null";
  } else {
    out += '[';
    for (size_t i = 0; i < rule.containers->size(); ++i) {
      const css::ContainerCondition& c = (*rule.containers)[i];
      if (i) out += ',';
      out += "{\"name\":";
      // A condition without a name is written with a null name, which keeps it distinct from an
      // empty string.
      if (c.name) {
        base::append_json_string(out, *c.name);
      } else {
        out += "null";
      }
      out += ",\"query\":";
      base::append_json_string(out, c.query);
      out += '}';
    }
    out += ']';
  }
  out += "}\n";
  return out;
}

base::Result<float> width_option(const cli::ParsedArgs& parsed, bool required) {
  const std::string* w = parsed.option("width");
  if (w == nullptr) {
    if (required) return base::fail("missing --width");
    // Without --width, the sheet is evaluated at the engine's constant for an unbounded viewport.
    return css::kUnboundedViewportWidth;
  }
  auto v = css::parse_number(*w, false);
  // Text that is not a number and negative numbers share this error; zero is accepted.
  if (!v || *v < 0) return base::fail("bad width: " + *w);
  return *v;
}

int run_css_rules(cli::Args args) {
  auto parsed = cli::parse_args(args, {"width"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() > 1) return cli::fail("usage: css-rules [--width W] [FILE]");
  auto width = width_option(*parsed, false);
  if (!width) return cli::fail(width.error());
  auto text = cli::read_input(parsed->positional.empty() ? nullptr : &parsed->positional[0]);
  if (!text) return cli::fail(text.error());
  std::string out;
  // The width goes into the parser, so it can affect which rules come back, not just how they
  // print. A sheet that yields no rules prints nothing.
  for (const css::StyleRule& rule : css::parse_stylesheet(*text, *width)) out += rule_json(rule);
  cli::write_stdout(out);
  return 0;
}

int run_css_media(cli::Args args) {
  auto parsed = cli::parse_args(args, {"width"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1) return cli::fail("usage: css-media QUERY --width W");
  auto width = width_option(*parsed, true);
  if (!width) return cli::fail(width.error());
  cli::write_stdout(css::media_query_matches(parsed->positional[0], *width) ? "true\n" : "false\n");
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("css-rules", "css-rules [--width W] [FILE]",
                   "print the flattened style rules of a sheet, one JSON object a line", run_css_rules);
OMBRIX_CLI_COMMAND("css-media", "css-media QUERY --width W", "print whether a media query matches",
                   run_css_media);

#include <algorithm>
#include <vector>

#include "css/apply_declaration.h"

namespace {
// Runs one declaration against an empty property map, so the output holds just what that
// declaration wrote. The arguments skip the option parser, so a property such as --x is taken as a
// name and not as an option.
int run_css_apply(cli::Args args) {
  if (args.size() != 2) return cli::fail("usage: css-apply PROPERTY VALUE");
  css::PropertyMap props;
  css::apply_declaration(props, args[0], args[1]);
  // The entries are copied into a vector to be sorted, which makes the output independent of the
  // map's own order.
  std::vector<std::pair<std::string, std::string>> sorted;
  for (const auto& [name, value] : props) sorted.emplace_back(name, value);
  std::sort(sorted.begin(), sorted.end());
  std::string out;
  for (const auto& [name, value] : sorted) out += name + ": " + value + "\n";
  cli::write_stdout(out);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("css-apply", "css-apply PROPERTY VALUE",
                   "print the property map one declaration writes, sorted by name", run_css_apply);
