// svg: render the first svg element of a file and print the pixels' digest.
#include <charconv>

#include "command.h"
#include "commands/pixel_output.h"
#include "html/parser.h"
#include "layout/css_color.h"
#include "layout/svg_readers.h"
#include "layout/svg_render.h"
#include "shot/box_images.h"

namespace {

// Renders the first svg element of a parsed file and hands the pixels to the output code shared
// with other commands. The side reader leaves the caller's default alone when the option is
// missing and otherwise wants the whole text to be a number, so "12px" is refused. All options are
// checked before the input is read, but a missing height is settled only once the document is
// parsed, since it comes from the view box.
bool read_side(const std::string* text, float& out) {
  if (!text) return true;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), out);
  return ec == std::errc() && end == text->data() + text->size();
}

int run_svg(cli::Args raw) {
  // The parser is given the output option under the name "o", so the raw arguments are respelled
  // before it sees them.
  const auto args = cli::spell_output_option(raw);
  auto parsed = cli::parse_args(args, {"width", "height", "color", "rgba", "o"});
  if (!parsed) return cli::fail(parsed.error());
  constexpr const char* usage = "usage: svg FILE [--width W] [--height H] [--color COLOUR] [--rgba OUT] [-o OUT.png]";
  float width = 512, height = 0;
  const std::string* height_text = parsed->option("height");
  if (parsed->positional.size() != 1 || !read_side(parsed->option("width"), width) || !read_side(height_text, height))
    return cli::fail(usage);
  layout::PackedRgba color = layout::pack_rgba(0, 0, 0, 255);
  if (const std::string* c = parsed->option("color")) {
    auto read = layout::parse_css_color(*c);
    if (!read) return cli::fail("svg: --color is not a colour");
    color = *read;
  }
  auto input = cli::read_input(&parsed->positional[0]);
  if (!input) return cli::fail(input.error());
  const dom::Document doc = html::parse_document(*input);
  auto svg = shot::find_svg(doc, doc.root());
  if (!svg) return cli::fail("svg: no svg element");
  // The option's presence is tested, not its value, so an explicit 0 is kept. With the default
  // width of 512 and a view box 200 wide and 100 high, the height is 512 * 100 / 200 = 256;
  // without a view box the image is square.
  if (!height_text) {
    auto vb = layout::svg_view_box(doc, *svg);
    height = vb ? width * (*vb)[3] / (*vb)[2] : width;
  }
  const layout::SvgRaster raster = layout::layout_svg_root(doc, *svg, width, height, color);
  return cli::emit_pixels(*parsed, raster.width, raster.height, raster.pixels);
}

}  // namespace

OMBRIX_CLI_COMMAND("svg", "svg FILE [--width W] [--height H] [--color COLOUR] [--rgba OUT] [-o OUT.png]",
                   "render the first svg element of FILE; print WIDTHxHEIGHT MD5", run_svg);
