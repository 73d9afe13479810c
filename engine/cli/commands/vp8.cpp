// vp8: decodes an IVF file of VP8 frames; prints the MD5 of each shown frame
// as raw I420 (the convention of the VP8 test vectors' .md5 files).
#include <cstdio>
#include <string>

#include "base/file.h"
#include "base/md5.h"
#include "command.h"
#include "media/vp8.h"
#include "media/vp8_ivf.h"

namespace {

// The displayed picture as I420: Y cropped to the frame size, then U and V
// of ((w + 1) / 2) x ((h + 1) / 2).
std::string i420_bytes(const media::Vp8Frame& f) {
  std::string out;
  const int cw = (f.width + 1) / 2, ch = (f.height + 1) / 2;
  out.reserve(static_cast<std::size_t>(f.width) * f.height + 2 * cw * ch);
  for (int r = 0; r < f.height; ++r)
    out.append(reinterpret_cast<const char*>(f.y.data()) + r * f.y_stride(), f.width);
  for (const auto* plane : {&f.u, &f.v})
    for (int r = 0; r < ch; ++r) out.append(reinterpret_cast<const char*>(plane->data()) + r * f.uv_stride(), cw);
  return out;
}

int run_vp8(cli::Args args) {
  auto parsed = cli::parse_args(args, {"rgba"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() > 1) return cli::fail("usage: vp8 [--rgba DIR] [FILE.ivf]");
  auto input = cli::read_input(parsed->positional.empty() ? nullptr : &parsed->positional[0]);
  if (!input) return cli::fail(input.error());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(input->data());
  auto stream = media::parse_ivf({bytes, input->size()});
  if (!stream) return cli::fail(stream.error());
  const std::string* rgba_dir = parsed->option("rgba");

  media::Vp8Decoder decoder;
  unsigned shown = 0;
  for (std::size_t i = 0; i < stream->frames.size(); ++i) {
    auto decoded = decoder.decode_frame(stream->frames[i]);
    if (!decoded) return cli::fail("frame " + std::to_string(i) + ": " + decoded.error().text());
    const media::Vp8Frame& frame = **decoded;
    if (!frame.show_frame) continue;
    ++shown;
    std::printf("%s\n", base::md5_hex(i420_bytes(frame)).c_str());
    if (rgba_dir) {
      const media::RgbaFrame rgba = media::vp8_frame_to_rgba(frame);
      char name[64];
      std::snprintf(name, sizeof name, "/frame-%04u-%ux%u.rgba", shown, rgba.width, rgba.height);
      auto written = base::write_file(*rgba_dir + name, {reinterpret_cast<const char*>(rgba.rgba.data()), rgba.rgba.size()});
      if (!written) return cli::fail(written.error());
    }
  }
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("vp8", "vp8 [--rgba DIR] [FILE.ivf]",
                   "decode VP8 frames of an IVF file; print each shown frame's I420 MD5", run_vp8);
