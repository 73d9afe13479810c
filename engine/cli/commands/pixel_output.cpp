/*
 * Prepares the output option for parsing and delivers a finished RGBA8 buffer. A command passes
 * its raw arguments through spell_output_option before parse_args, then gives the parsed result
 * and the pixels to emit_pixels. The files are written first, so a failed write returns before the
 * result line is printed.
 */
#include "commands/pixel_output.h"

#include <cstdio>

#include "base/file.h"
#include "base/md5.h"
#include "paint/png.h"

namespace cli {

std::vector<std::string> spell_output_option(Args args) {
  std::vector<std::string> out(args.begin(), args.end());
  for (std::string& a : out)
    if (a == "-o") a = "--o";
  return out;
}

int emit_pixels(const ParsedArgs& parsed, uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
  const std::string_view bytes(reinterpret_cast<const char*>(rgba.data()), rgba.size());
  if (const std::string* path = parsed.option("rgba"))
    if (auto ok = base::write_file(*path, bytes); !ok) return fail(ok.error());
  if (const std::string* path = parsed.option("o")) {
    auto png = paint::encode_png_compressed(width, height, rgba);
    if (!png) return fail(png.error());
    if (auto ok = base::write_file(*path, std::string_view(reinterpret_cast<const char*>(png->data()), png->size())); !ok)
      return fail(ok.error());
  }
  // The digest covers the raw pixels, not the PNG, so it is the same with or without -o.
  std::printf("%ux%u %s\n", width, height, base::md5_hex(bytes).c_str());
  return 0;
}

}  // namespace cli
