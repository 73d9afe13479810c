// image: decode an image and print its size and the MD5 of its RGBA8 pixels;
// with --frames, every frame of an animation.
#include <cstdio>
#include <span>

#include "base/file.h"
#include "base/md5.h"
#include "command.h"
#include "media/gif.h"
#include "media/image_decode.h"

namespace {

// Decodes one input file and prints the MD5 of its pixels along with its dimensions. run_image
// parses the arguments, reads the file and either prints a single line itself or hands the same
// bytes to print_frames, which brings GIFs and stills into one animation structure and prints from
// that. Both paths hash and write pixels through as_text, a view that copies nothing, so the
// vector behind it must outlive its use.
std::string_view as_text(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// One line per frame, "INDEX WIDTHxHEIGHT DELAY_MS MD5", then "loop COUNT".
// A still image is one frame without delay.
int print_frames(std::span<const uint8_t> bytes, const std::string* rgba_out) {
  media::GifAnimation animation;
  if (media::sniff_image_format(bytes) == media::ImageFormat::Gif) {
    auto decoded = media::decode_gif_frames(bytes);
    if (!decoded) return cli::fail(decoded.error());
    animation = std::move(*decoded);
  } else {
    auto image = media::decode_image(bytes);
    if (!image) return cli::fail(image.error());
    animation.width = image->width;
    animation.height = image->height;
    animation.frames.push_back({std::move(image->rgba), 0});
  }
  std::string all, lines;
  for (size_t i = 0; i < animation.frames.size(); ++i) {
    const media::GifFrame& f = animation.frames[i];
    char line[128];
    // The longest line fits the buffer: 20 digits of index, three 10-digit numbers, 32 hex digits
    // and the separators come to 87 characters plus the terminator.
    std::snprintf(line, sizeof line, "%zu %ux%u %u %s\n", i, animation.width, animation.height, f.delay_ms,
                  base::md5_hex(as_text(f.rgba)).c_str());
    lines += line;
    // Frames are joined in order with no header or separator, and the copy is built only when an
    // output path was given.
    if (rgba_out) all += as_text(f.rgba);
  }
  if (rgba_out) {
    // The write comes before any printing, so when it fails no frame line is printed.
    if (auto ok = base::write_file(*rgba_out, all); !ok) return cli::fail(ok.error());
  }
  lines += "loop " + std::to_string(animation.loop_count) + "\n";
  cli::write_stdout(lines);
  return 0;
}

int run_image(cli::Args args) {
  auto parsed = cli::parse_args(args, {"rgba"}, {"frames"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1) return cli::fail("usage: image [--frames] [--rgba OUT] FILE");
  auto input = cli::read_input(&parsed->positional[0]);
  if (!input) return cli::fail(input.error());
  std::span bytes(reinterpret_cast<const uint8_t*>(input->data()), input->size());
  const std::string* rgba_out = parsed->option("rgba");
  if (parsed->has_flag("frames")) return print_frames(bytes, rgba_out);

  auto image = media::decode_image(bytes);
  if (!image) return cli::fail(image.error());
  if (rgba_out) {
    if (auto ok = base::write_file(*rgba_out, as_text(image->rgba)); !ok) return cli::fail(ok.error());
  }
  std::printf("%ux%u %s\n", image->width, image->height, base::md5_hex(as_text(image->rgba)).c_str());
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("image", "image [--frames] [--rgba OUT] FILE",
                   "decode an image; print WIDTHxHEIGHT and the MD5 of its RGBA8 pixels (per frame with --frames)",
                   run_image);
