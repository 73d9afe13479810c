// css-gradient TEXT --rect X Y W H [--radius R]: the gradient item of a
// background text in the display-list text form; border-radius TEXT --box W H
// [--em E]: the four corner radii.
#include <charconv>
#include <span>
#include <string>

#include "base/float_text.h"
#include "command.h"
#include "paint/display_list_text.h"
#include "paint/gradient_item.h"
#include "paint/paint_values.h"

namespace {

// Succeeds only if the number fills the whole argument, so "10" passes while "10px", "" and "+10"
// do not. On a parse error out keeps its earlier value, but for "10px" it has already been set to
// 10, so callers must not use it after false.
bool read_cli_float(std::string_view text, float& out) {
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Options and the gradient text may come in any order, and a repeated option overrides the earlier
// one. The first argument that is not an option is the text; a second one is an error.
int run_css_gradient(cli::Args args) {
  const char* usage = "usage: css-gradient TEXT --rect X Y W H [--radius R]";
  std::string text;
  bool has_text = false, has_rect = false;
  float rect[4] = {0, 0, 0, 0};
  float radius = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--rect") {
      // Four values must follow. With five arguments and --rect first, i + 4 is 4, which is below
      // 5, and indexes 1 to 4 are read; with four arguments the test fails before any access.
      if (i + 4 >= args.size()) return cli::fail(usage);
      for (int k = 0; k < 4; ++k) {
        // i is moved along with each value and ends on H, so the loop's own increment goes on to
        // the next argument.
        if (!read_cli_float(args[++i], rect[k])) return cli::fail(usage);
      }
      has_rect = true;
    } else if (a == "--radius") {
      if (i + 1 >= args.size() || !read_cli_float(args[++i], radius)) return cli::fail(usage);
    } else if (!has_text) {
      text = std::string(a);
      has_text = true;
    } else {
      return cli::fail(usage);
    }
  }
  if (!has_text || !has_rect) return cli::fail(usage);
  paint::Radii radii;
  // The single --radius value becomes both the horizontal and the vertical radius of each corner;
  // without the option it is 0, which means square corners.
  for (paint::Point& p : radii.c) p = {radius, radius};
  auto item = paint::gradient_item(text, {rect[0], rect[1], rect[2], rect[3]}, radii);
  if (!item) return cli::fail("no gradient");
  // The text writer takes a list, so the one item is passed as a span of length 1 that points into
  // the optional; item has to outlive the call.
  cli::write_stdout(paint::display_list_text(std::span<const paint::DisplayItem>(&*item, 1)));
  return 0;
}

// Parses its arguments like run_css_gradient, with --box required and --em defaulting to 16. The
// radius parser returns plain radii with no error state, so only a malformed command line makes
// this fail.
int run_border_radius(cli::Args args) {
  const char* usage = "usage: border-radius TEXT --box W H [--em E]";
  std::string text;
  bool has_text = false, has_box = false;
  float width = 0, height = 0, em = 16;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--box") {
      // Both values are read relative to i, which is moved past them only after they have parsed.
      if (i + 2 >= args.size() || !read_cli_float(args[i + 1], width) || !read_cli_float(args[i + 2], height)) {
        return cli::fail(usage);
      }
      i += 2;
      has_box = true;
    } else if (a == "--em") {
      if (i + 1 >= args.size() || !read_cli_float(args[++i], em)) return cli::fail(usage);
    } else if (!has_text) {
      text = std::string(a);
      has_text = true;
    } else {
      return cli::fail(usage);
    }
  }
  if (!has_text || !has_box) return cli::fail(usage);
  const paint::Radii r = paint::parse_border_radius(text, width, height, em);
  std::string out;
  for (const paint::Point& p : r.c) out += base::format_f32(p.x) + ' ' + base::format_f32(p.y) + '\n';
  cli::write_stdout(out);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("css-gradient", "css-gradient TEXT --rect X Y W H [--radius R]",
                   "print the gradient item of a gradient text over a rectangle, in the display-list text form",
                   run_css_gradient);
OMBRIX_CLI_COMMAND("border-radius", "border-radius TEXT --box W H [--em E]",
                   "print the four corner radii of a border-radius value, one (horizontal vertical) pair a line",
                   run_border_radius);
