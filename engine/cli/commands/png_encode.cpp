// png-encode --width W --height H [FILE]: reads raw RGBA8 bytes (rows top down)
// and writes them as a PNG file to standard output.
#include <charconv>

#include "command.h"
#include "paint/png.h"

namespace {

// The whole text must be one unsigned decimal: "12px" stops before the end, "-1" and an empty text
// do not parse, and 4294967296 is out of range for uint32_t. 0 is accepted here.
bool parse_dimension(const std::string* text, uint32_t& out) {
  if (!text) return false;
  auto r = std::from_chars(text->data(), text->data() + text->size(), out);
  return r.ec == std::errc() && r.ptr == text->data() + text->size();
}

int run_png_encode(cli::Args args) {
  auto parsed = cli::parse_args(args, {"width", "height"});
  if (!parsed) return cli::fail(parsed.error());
  uint32_t width = 0, height = 0;
  if (!parse_dimension(parsed->option("width"), width) || !parse_dimension(parsed->option("height"), height) ||
      parsed->positional.size() > 1)
    return cli::fail("usage: png-encode --width W --height H [FILE]");
  auto input = cli::read_input(parsed->positional.empty() ? nullptr : &parsed->positional[0]);
  if (!input) return cli::fail(input.error());
  // Four bytes a pixel: 2 by 3 needs 24 bytes. The widening comes first because 65536 by 65536
  // needs 17179869184 bytes, which 32-bit arithmetic would wrap to 0. The check precedes the
  // encoder call, so the encoder gets exactly the bytes the dimensions describe.
  if (input->size() != uint64_t{width} * 4 * height)
    return cli::fail("png: expected " + std::to_string(uint64_t{width} * 4 * height) + " bytes of RGBA, got " +
                     std::to_string(input->size()));
  auto png = paint::encode_png_compressed(width, height,
                               std::span(reinterpret_cast<const uint8_t*>(input->data()), input->size()));
  if (!png) return cli::fail(png.error());
  cli::write_stdout(std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("png-encode", "png-encode --width W --height H [FILE]",
                   "write raw RGBA8 pixels as a PNG file", run_png_encode);
