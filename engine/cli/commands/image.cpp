// image: decode an image and print its size and the MD5 of its RGBA8 pixels.
#include <cstdio>
#include <span>

#include "base/file.h"
#include "base/md5.h"
#include "command.h"
#include "media/png.h"

namespace {

int run_image(cli::Args args) {
  auto parsed = cli::parse_args(args, {"rgba"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1) return cli::fail("usage: image [--rgba OUT] FILE");
  auto input = cli::read_input(&parsed->positional[0]);
  if (!input) return cli::fail(input.error());
  auto image = media::decode_png(std::span(reinterpret_cast<const uint8_t*>(input->data()), input->size()));
  if (!image) return cli::fail(image.error());
  std::string_view pixels(reinterpret_cast<const char*>(image->rgba.data()), image->rgba.size());
  if (const std::string* out = parsed->option("rgba")) {
    if (auto ok = base::write_file(*out, pixels); !ok) return cli::fail(ok.error());
  }
  std::printf("%ux%u %s\n", image->width, image->height, base::md5_hex(pixels).c_str());
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("image", "image [--rgba OUT] FILE",
                   "decode an image; print WIDTHxHEIGHT and the MD5 of its RGBA8 pixels", run_image);
