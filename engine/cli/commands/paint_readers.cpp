// Page-colour and filter-list subcommands: the painter's readers of colour
// and filter texts tried from outside.
#include <cstdio>
#include <optional>
#include <string>

#include "base/float_text.h"
#include "base/split.h"
#include "command.h"
#include "css/style_settings.h"
#include "paint/color_parse.h"
#include "paint/display_list_text.h"
#include "paint/filter_list.h"

namespace {

// "R G B A", or with `unrounded` the four float channels; none when the
// text is not a colour.
std::optional<std::string> color_line(std::string_view text, bool unrounded) {
  // Each mode has its own parser: this one keeps the channels as floats, the one below yields a
  // paint::Color whose channels print as integers. Both give nullopt for a text that is not a
  // colour, and the callers decide what that means.
  if (unrounded) {
    std::optional<paint::ColorF> c = paint::parse_css_color_unrounded(text);
    if (!c) return std::nullopt;
    return base::format_f32(c->r) + ' ' + base::format_f32(c->g) + ' ' + base::format_f32(c->b) + ' ' +
           base::format_f32(c->a);
  }
  std::optional<paint::Color> c = paint::parse_css_color(text);
  if (!c) return std::nullopt;
  return std::to_string(c->r) + ' ' + std::to_string(c->g) + ' ' + std::to_string(c->b) + ' ' + std::to_string(c->a);
}

int run_paint_color(cli::Args args) {
  auto parsed = cli::parse_args(args, {}, {"dark", "float", "each"});
  if (!parsed) return cli::fail(parsed.error());
  const bool each = parsed->has_flag("each");
  const bool unrounded = parsed->has_flag("float");
  // Set before any colour is read, and also without --dark, when it passes false.
  css::set_preferred_color_scheme(parsed->has_flag("dark"));
  if (each) {
    if (parsed->positional.size() > 1) return cli::fail("usage: paint-color [--dark] [--float] --each [FILE]");
    // Without a FILE argument read_input gets a null path.
    auto text = cli::read_input(parsed->positional.empty() ? nullptr : &parsed->positional[0]);
    if (!text) return cli::fail(text.error());
    std::string out;
    for (std::string_view line : base::split_lines(*text)) {
      // A line that is not a colour prints "none", so line N of the output answers line N of the
      // input, and the command still returns 0. The inputs "red" and "xyz" would give two lines,
      // the second being "none".
      out += color_line(line, unrounded).value_or("none");
      out += '\n';
    }
    cli::write_stdout(out);
    return 0;
  }
  if (parsed->positional.size() != 1) return cli::fail("usage: paint-color [--dark] [--float] VALUE");
  std::optional<std::string> line = color_line(parsed->positional[0], unrounded);
  // Unlike --each, a single bad value fails the command and writes no result line.
  if (!line) return cli::fail("not a colour");
  cli::write_stdout(*line + "\n");
  return 0;
}

int run_paint_filter(cli::Args args) {
  // The arguments are not run through parse_args, so a TEXT that starts with dashes is taken as it
  // stands.
  if (args.size() != 1) return cli::fail("usage: paint-filter TEXT");
  std::string out;
  paint::StringSink sink(out);
  // The sink and the newline both append to `out`, which is what puts each operation on its own
  // line. A list with no operations writes empty output and returns 0.
  for (const paint::FilterOp& op : paint::parse_filter_list(args[0])) {
    paint::write_filter_op(op, sink);
    out += '\n';
  }
  cli::write_stdout(out);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("paint-color", "paint-color [--dark] [--float] VALUE | --each [FILE]",
                   "print a page colour text as R G B A (or its float channels), one line per text with --each",
                   run_paint_color);
OMBRIX_CLI_COMMAND("paint-filter", "paint-filter TEXT", "print the filter operations of a filter value, one a line",
                   run_paint_filter);
