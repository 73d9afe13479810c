// svg-image: an SVG file rasterised as a CSS image, or as an <img> with the
// given attributes; writes the PNG and prints WIDTHxHEIGHT.
#include <filesystem>

#include "base/file.h"
#include "command.h"
#include "commands/pixel_output.h"
#include "paint/png.h"
#include "shot/box_images.h"

namespace {

// Rasterises an SVG file by one of two routes and writes the result as PNG. With an image width or
// height, the file is treated as the source of an img element in a small page built here;
// otherwise its bytes are rasterised directly. Both routes fill the same optional image, so the
// empty check, encoding and writing are shared, and the size is printed only after the file is
// written.
constexpr const char* kUsage = "usage: svg-image FILE [--img-width W] [--img-height H] -o OUT.png";

int run_svg_image(cli::Args raw) {
  const auto args = cli::spell_output_option(raw);
  auto parsed = cli::parse_args(args, {"img-width", "img-height", "o"});
  if (!parsed || parsed->positional.size() != 1 || !parsed->option("o")) return cli::fail(kUsage);
  const std::string& path = parsed->positional[0];
  auto text = base::read_file(path);
  if (!text) return cli::fail(text.error());
  // This is a view of the text just read, not a copy, so text must outlive the rasterising below.
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text->data()), text->size());
  std::optional<shot::SessionImage> image;
  const std::string* img_width = parsed->option("img-width");
  const std::string* img_height = parsed->option("img-height");
  // One attribute is enough to take this route; the other is then left off the element, not set to
  // zero.
  if (img_width || img_height) {
    // The file as the source of an <img> carrying the given attributes.
    dom::Document page;
    const dom::NodeId img = page.create_element("img");
    (void)page.append_child(page.root(), img);
    if (img_width) page.set_attribute(img, "width", *img_width);
    if (img_height) page.set_attribute(img, "height", *img_height);
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(path, ec).string();
    const std::optional<url::Url> file_url = url::parse("file://" + absolute);
    if (!file_url) return cli::fail("svg-image: bad path " + path);
    image = shot::rasterize_img_svg(page, img, *file_url, bytes);
  } else {
    image = shot::rasterize_svg_image(bytes);
  }
  if (!image) return cli::fail("no image");
  auto png = paint::encode_png_compressed(image->width, image->height, *image->pixels);
  if (!png) return cli::fail(png.error());
  if (auto w = base::write_file(*parsed->option("o"), std::string_view(reinterpret_cast<const char*>(png->data()),
                                                                          png->size()));
      !w)
    return cli::fail(w.error());
  cli::write_stdout(std::to_string(image->width) + "x" + std::to_string(image->height) + "\n");
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("svg-image", "svg-image FILE [--img-width W] [--img-height H] -o OUT.png",
                   "rasterise an SVG file as an image and write it as PNG", run_svg_image);
