// dash-border X Y W H --width BW [--radii R0 … R7] [--dotted] [--color R,G,B,A]:
// the items of a dashed or dotted border, one per line in the display-list
// text form (the radii are the x and y radius of the top-left, top-right,
// bottom-right and bottom-left corners).
#if __has_include("paint/dash_border.h")
#include <charconv>
#include <string>

#include "command.h"
#include "paint/dash_border.h"
#include "paint/display_list_text.h"

namespace {

// Reads a rectangle, a border width and optional corner radii, colour and style from the
// arguments, has the paint code build the border's items, and prints them as text. The arguments
// are walked by hand in one loop, so options may stand before, between or after the four rectangle
// numbers. An option's values are consumed by advancing the loop index.
constexpr const char* kDashBorderUsage =
    "usage: dash-border X Y W H --width BW [--radii R0 R1 R2 R3 R4 R5 R6 R7] [--dotted] [--color R,G,B,A]";

// Succeeds only when the whole text is a number: "1.5" passes, "1.5px" does not.
bool read_dash_float(std::string_view text, float& out) {
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Four decimal bytes separated by commas.
bool read_dash_color(std::string_view text, paint::Color& out) {
  std::uint8_t channels[4];
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int k = 0; k < 4; ++k) {
    if (k > 0) {
      if (p == end || *p != ',') return false;
      ++p;
    }
    unsigned value = 0;
    auto r = std::from_chars(p, end, value);
    // Reading into an unsigned int first lets 256 be seen and refused instead of wrapping to 0 in
    // a byte.
    if (r.ec != std::errc() || value > 255) return false;
    channels[k] = static_cast<std::uint8_t>(value);
    p = r.ptr;
  }
  // Text left after the fourth number is an error, so "1,2,3,4,5" fails; out is written only on
  // success.
  if (p != end) return false;
  out = {channels[0], channels[1], channels[2], channels[3]};
  return true;
}

int run_dash_border(cli::Args args) {
  float rect[4] = {0, 0, 0, 0};
  int rect_count = 0;
  bool has_width = false, dotted = false;
  float width = 0;
  paint::Radii radii;
  // Opaque black unless --color replaces it.
  paint::Color color{0, 0, 0, 255};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--width") {
      if (i + 1 >= args.size() || !read_dash_float(args[++i], width)) return cli::fail(kDashBorderUsage);
      has_width = true;
    } else if (a == "--radii") {
      // Eight values must follow: with --radii at index 5 they occupy 6 to 13, so at least 14
      // arguments are needed.
      if (i + 8 >= args.size()) return cli::fail(kDashBorderUsage);
      for (paint::Point& corner : radii.c) {
        if (!read_dash_float(args[++i], corner.x) || !read_dash_float(args[++i], corner.y)) {
          return cli::fail(kDashBorderUsage);
        }
      }
    } else if (a == "--dotted") {
      dotted = true;
    } else if (a == "--color") {
      if (i + 1 >= args.size()) return cli::fail(kDashBorderUsage);
      if (!read_dash_color(args[++i], color)) return cli::fail("bad color: " + args[i]);
    } else if (rect_count < 4 && read_dash_float(a, rect[rect_count])) {
      // Counts rectangle numbers in the order X, Y, W, H. A negative number such as -3 gets here
      // because it matches no option name; a fifth number falls through to the usage error.
      ++rect_count;
    } else {
      return cli::fail(kDashBorderUsage);
    }
  }
  // The flag, rather than the value, tells whether --width was given, since 0 is also the
  // variable's starting value.
  if (rect_count != 4 || !has_width) return cli::fail(kDashBorderUsage);
  const paint::DisplayList items =
      paint::dash_border({rect[0], rect[1], rect[2], rect[3]}, width, radii, color, dotted);
  cli::write_stdout(paint::display_list_text(items));
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("dash-border",
                   "dash-border X Y W H --width BW [--radii R0 … R7] [--dotted] [--color R,G,B,A]",
                   "print the items of a dashed or dotted border, one item a line", run_dash_border);
#endif
