// svg-path: read SVG path data and print its flattened subpaths.
#include "base/float_text.h"
#include "command.h"
#include "layout/svg_shapes.h"

namespace {

// Parses path data from a file, or from standard input when no argument is given, and prints the
// flattened points. The index ties each subpath to its closed state, so a closed triangle prints
// as "closed 0,0 10,0 10,10" when those are its stored points.
int run_svg_path(cli::Args args) {
  if (args.size() > 1) return cli::fail("usage: svg-path [FILE]");
  auto input = cli::read_input(args.empty() ? nullptr : &args[0]);
  if (!input) return cli::fail(input.error());
  const layout::SvgShape shape = layout::parse_svg_path(*input);
  std::string out;
  for (size_t i = 0; i < shape.subpaths.size(); ++i) {
    out += shape.is_closed(i) ? "closed" : "open";
    for (const layout::PointF& p : shape.subpaths[i]) out += " " + base::format_f32(p.x) + "," + base::format_f32(p.y);
    out += "\n";
  }
  cli::write_stdout(out);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("svg-path", "svg-path [FILE]",
                   "flatten SVG path data; print one line per subpath: closed|open x,y ...", run_svg_path);
